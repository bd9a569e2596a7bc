#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>

class Diseno;
class Imagenes;
class ImagenRed;
class QToolButton;

// The header bar of every screen but the sign-in one: the company's background colour, the
// leading control (menu, back or close) in the icon colour, the logo 120 px wide as its title.
// Shows the program's own design until aplicar() is given the screen's design settings.
class Marco : public QWidget {
    Q_OBJECT
public:
    enum class Control { ninguno, menu, atras, cerrar };

    Marco(Imagenes &imagenes, Control control, QWidget *parent = nullptr);
    // Background colour, icon colour and logo (by the logo rule) of the design, as they are now.
    void aplicar(const Diseno &diseno);
    // The leading control is shown (a screen that is still loading shows its bar without it).
    void mostrar_control(bool visible);
    // A control at the right end (the benefits screen's menu button).
    QToolButton *agregar_control_derecho(Control control);
    // The leading control, for a screen's tab order or visibility; null with Control::ninguno.
    QToolButton *control() const { return control_; }

signals:
    void control_pulsado();
    void control_derecho_pulsado();

protected:
    // Escape on the page presses a back or close control, as a desktop dialog's Escape does.
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void pintar_con(const QColor &fondo, const QColor &iconos, const QUrl &logo);

    QColor fondo_;
    QToolButton *control_ = nullptr;
    QToolButton *derecho_ = nullptr;
    ImagenRed *logo_;
};

// The light grey band (#E6E6E6) with a screen's title centred in dark blue, Roboto 18 px,
// 10 px of padding (the application style sheet draws it).
class BandaTitulo : public QLabel {
    Q_OBJECT
public:
    explicit BandaTitulo(const QString &titulo, QWidget *parent = nullptr);
};

// A band under the title band in a lighter grey, in the same text style (the branch's name).
class BandaSecundaria : public BandaTitulo {
    Q_OBJECT
public:
    using BandaTitulo::BandaTitulo;
};
