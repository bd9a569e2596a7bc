// The smallest Qt Widgets program with a window of the client's size: prints "pintado" on its
// first painted frame, then waits to be ended by the benchmark. With --texto the window shows one
// line of text, the floor of any window that draws text (the font system starts up for it).
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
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

}  // namespace

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    Ventana ventana;
    ventana.setFixedSize(950, 750);
    if (aplicacion.arguments().contains(QStringLiteral("--texto")))
        (new QVBoxLayout(&ventana))->addWidget(new QLabel(QStringLiteral("Tikora Desktop")));
    ventana.show();
    return aplicacion.exec();
}
