#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A side panel (the material drawer) over a page: it slides in from the left or the right edge
// over a dimmed scrim. A click on the scrim, Escape or the back request close it and do nothing
// else. While it is open the keyboard focus stays inside it (Tab goes round its controls); once
// closed the focus goes back to where it was, and the drawer deletes itself.
class Cajon : public QWidget {
    Q_OBJECT
public:
    enum class Lado { izquierdo, derecho };
    static constexpr int ancho_panel = 304;
    static constexpr int duracion_ms = 250;

    // Covers the page (following its size) and holds contenido in its panel; shown by abrir().
    Cajon(QWidget *pagina, Lado lado, QWidget *contenido);

    Lado lado() const { return lado_; }
    QWidget *panel() const { return panel_; }
    // From abrir() until cerrar() is asked.
    bool abierto() const { return abierto_; }
    // The control that had the focus before the panel opened (the menu button).
    QWidget *foco_previo() const { return foco_previo_; }

    void abrir();
    // Slides out; the caller may go on at once (a new page may already cover it meanwhile).
    void cerrar();

signals:
    // Once, when it has slid out, right before it deletes itself.
    void cerrado();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool focusNextPrevChild(bool siguiente) override;

private:
    void colocar();
    void terminar();
    QList<QWidget *> enfocables() const;

    Lado lado_;
    QWidget *panel_;
    QVariantAnimation *animacion_;
    qreal avance_ = 0;  // 0 closed, 1 open
    bool abierto_ = false;
    QPointer<QWidget> foco_previo_;
};
