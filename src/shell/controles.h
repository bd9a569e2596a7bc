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

// The ring that shows which control has the keyboard's focus. Over colours the program knows
// (white cards and dialogs) it is one dark blue line; over the company's colours it is a white
// line around a dark one, so that one of them stands out from any colour at 4:1 or more.
namespace anillo_foco {
inline constexpr unsigned azul = 0xff1565c0;
inline constexpr unsigned claro = 0xffffffff;
inline constexpr unsigned oscuro = 0xff212121;
inline constexpr qreal grosor = 2;
// Inside forma (a rounded rectangle, or an ellipse when radio < 0), at its edge.
void pintar(QPainter &pintor, const QRectF &forma, qreal radio, bool sobre_colores_ajenos);
// Follows widget's focus changes from now on. Its ring shows while it has the focus, unless
// it took it with a click; a window that is activated or a popup that closes leaves it as it was.
void seguir(QWidget *widget);
bool visible(const QWidget *widget);
void mostrar(QWidget *widget);
}  // namespace anillo_foco

// A white card with rounded corners and a soft shadow. A screen reader sees no more than what
// it holds.
class Tarjeta : public QFrame {
    Q_OBJECT
public:
    explicit Tarjeta(QWidget *parent = nullptr, int elevacion = 2);
};

// A card that a person picks with a click, Return, Enter or Space (and Up and Down move among
// its siblings). A screen reader sees a list item named by its text whose default action picks
// it; a ring shows while it has the keyboard's focus.
class TarjetaOpcion : public Tarjeta {
    Q_OBJECT
public:
    explicit TarjetaOpcion(const QString &texto, QWidget *parent = nullptr);
    void elegir() { emit elegida(); }

signals:
    void elegida();

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
};

// What holds a column of TarjetaOpcion: a list for a screen reader, named by its title.
class ListaOpciones : public QWidget {
    Q_OBJECT
public:
    explicit ListaOpciones(const QString &titulo, QWidget *parent = nullptr);
};

// A flat text button in the accent colour (dialog actions), with a ring while it has the
// keyboard's focus.
class BotonTexto : public QPushButton {
    Q_OBJECT
public:
    explicit BotonTexto(const QString &texto, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *evento) override;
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

// A round icon button drawn in one colour: menu, back, close. Return and Enter press it as Space
// does.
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
    void keyPressEvent(QKeyEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;

private:
    Icono icono_;
    QColor color_ = Qt::white;
};
