#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

class QPainter;
class QVariantAnimation;
class QVBoxLayout;

// The painted pieces of the shared look. The application style sheet names them by class;
// screens use these instead of styling widgets.

// A column that fills widget edge to edge, its items touching.
QVBoxLayout *columna_llena(QWidget *widget);

// A busy indicator: the material circular arc, or the ticks of an activity indicator.
class Indicador : public QWidget {
    Q_OBJECT
public:
    enum class Forma { arco, rayas };

    explicit Indicador(QWidget *parent = nullptr, int radio = 18, Forma forma = Forma::arco);
    void poner_color(const QColor &color);
    QSize sizeHint() const override;

    // fase runs from 0 to 1 once per turn.
    static void pintar(QPainter &pintor, QPointF centro, qreal radio, qreal fase, Forma forma,
                       const QColor &color);

protected:
    bool event(QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    int radio_;
    Forma forma_;
    QColor color_;
    QVariantAnimation *giro_;
};

// The soft shadow of a raised material surface, cast downwards: a widget that paints itself as an
// opaque rectangle with corners of radio (logical pixels).
struct Sombra {
    qreal desenfoque;
    qreal caida;
    int opacidad;
    qreal radio;
};
void poner_sombra(QWidget *widget, const Sombra &sombra);

// A white card with rounded corners and a soft shadow.
class Tarjeta : public QFrame {
    Q_OBJECT
public:
    explicit Tarjeta(QWidget *parent = nullptr, int elevacion = 2);
};

// A flat text button in the accent colour (dialog actions).
class BotonTexto : public QPushButton {
    Q_OBJECT
public:
    explicit BotonTexto(const QString &texto, QWidget *parent = nullptr);
};

// A raised button whose colours come from the company's design (the sign-in button).
// Painted here rather than by the style sheet: the company's colours would need a sheet of
// their own on every button, and a widget's own sheet costs a style pass of its own.
class BotonRelleno : public QPushButton {
    Q_OBJECT
public:
    explicit BotonRelleno(const QString &texto, QWidget *parent = nullptr);
    void poner_colores(const QColor &fondo, const QColor &texto);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QColor fondo_;
    QColor texto_{Qt::white};
};

// A round icon button drawn in one colour: menu, back, close.
class BotonIcono : public QToolButton {
    Q_OBJECT
public:
    enum class Icono { menu, atras, cerrar };

    explicit BotonIcono(Icono icono, QWidget *parent = nullptr);
    void poner_color(const QColor &color);
    QColor color() const { return color_; }
    Icono icono() const { return icono_; }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    Icono icono_;
    QColor color_ = Qt::white;
    bool foco_teclado_ = false;
};
