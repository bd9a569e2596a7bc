// The smallest Qt Widgets program with a window of the client's size: prints "pintado" once its
// first frame has been painted and handed to the platform (as the client's --medir-arranque does),
// then waits to be ended by the benchmark. With --texto the window shows one line of text, the
// floor of any window that draws text (the font system starts up for it).
#include "base/tras_cuadro.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    QWidget ventana;
    ventana.setFixedSize(950, 750);
    if (aplicacion.arguments().contains(QStringLiteral("--texto")))
        (new QVBoxLayout(&ventana))->addWidget(new QLabel(QStringLiteral("Tikora Desktop")));
    bool escrito = false;
    TrasCuadro cuadro([&escrito] {
        if (!escrito) {
            escrito = true;
            std::puts("pintado");
            std::fflush(stdout);
        }
    });
    aplicacion.installEventFilter(&cuadro);
    ventana.show();
    return aplicacion.exec();
}
