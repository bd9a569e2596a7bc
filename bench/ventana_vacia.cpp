// The smallest Qt Widgets program with a window of the client's size: prints "pintado" once its
// first frame has been painted and handed to the platform (as the client's --medir-arranque does),
// then waits to be ended by the benchmark. With --texto the window shows one line of text, the
// floor of any window that draws text (the font system starts up for it). With --salir it ends
// right after that line, as the client's --salir-tras-marca does.
#include "base/tras_cuadro.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Notes that a paint event reached the widget it watches.
class Pintado : public QObject {
public:
    explicit Pintado(QWidget *widget) { widget->installEventFilter(this); }
    bool visto = false;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        visto = visto || evento->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    QWidget ventana;
    ventana.setFixedSize(950, 750);
    QWidget *ultimo = &ventana;  // the last widget the frame paints
    if (aplicacion.arguments().contains(QStringLiteral("--texto"))) {
        ultimo = new QLabel(QStringLiteral("Tikora Desktop"));
        (new QVBoxLayout(&ventana))->addWidget(ultimo);
    }
    // The first update request comes before the window is on screen and paints nothing: the line
    // waits for a frame that painted the window, as the client's waits for its form.
    Pintado pintado(ultimo);
    bool escrito = false;
    const bool salir = aplicacion.arguments().contains(QStringLiteral("--salir"));
    TrasCuadro cuadro([&escrito, &pintado, salir] {
        if (!escrito && pintado.visto) {
            escrito = true;
            std::puts("pintado");
            std::fflush(stdout);
            if (salir)
                std::_Exit(0);
        }
    });
    aplicacion.installEventFilter(&cuadro);
    ventana.show();
    return aplicacion.exec();
}
