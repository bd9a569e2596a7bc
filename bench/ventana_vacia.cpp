// The smallest Qt Widgets program with a window of the client's size: prints "pintado" on its
// first painted frame, then waits to be ended by the benchmark.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class Ventana : public QWidget {
protected:
    void paintEvent(QPaintEvent *evento) override
    {
        QWidget::paintEvent(evento);
        if (!pintada_) {
            pintada_ = true;
            std::puts("pintado");
            std::fflush(stdout);
        }
    }

private:
    bool pintada_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    Ventana ventana;
    ventana.setFixedSize(950, 750);
    ventana.show();
    return aplicacion.exec();
}
