#pragma once

// For the benches that drive windows in-process: the moment the frame that painted a widget has
// been handed to the platform (the end of the paint, not the paint event's start), and the CPU
// time of the GUI thread then.

#include "base/tras_cuadro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <optional>

namespace cuadro {

// CPU time of the calling (GUI) thread, in ms: beside the wall time it tells work from waiting.
inline double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class Fin : public QObject {
public:
    QElapsedTimer reloj;  // the clock of every time this gives
    double cpu_fin = 0;   // cpu_ms() at the end of the awaited frame

    Fin() : cuadro_([this] { tras_cuadro(); })
    {
        reloj.start();
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(&cuadro_);
    }

    // Awaits the next frame that paints a widget named `nombre` or one inside it; with no name,
    // the next frame that paints anything.
    void armar(const QString &nombre = {})
    {
        nombre_ = nombre;
        armado_ = true;
        visto_ = false;
        fin_.reset();
    }

    // Runs the event loop until that frame is out; its time on `reloj` in ns, or nothing.
    std::optional<qint64> esperar(int limite_ms)
    {
        if (!fin_) {
            QTimer plazo;
            plazo.setSingleShot(true);
            connect(&plazo, &QTimer::timeout, &bucle_, &QEventLoop::quit);
            plazo.start(limite_ms);
            bucle_.exec();
        }
        armado_ = false;
        return fin_;
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Paint || !armado_ || visto_)
            return false;
        for (QObject *o = objeto; o && !visto_; o = o->parent())
            visto_ = nombre_.isEmpty() || o->objectName() == nombre_;
        return false;
    }

private:
    void tras_cuadro()
    {
        if (armado_ && visto_ && !fin_) {
            fin_ = reloj.nsecsElapsed();
            cpu_fin = cpu_ms();
            bucle_.quit();
        }
    }

    TrasCuadro cuadro_;
    QString nombre_;
    bool armado_ = false;
    bool visto_ = false;
    std::optional<qint64> fin_;
    QEventLoop bucle_;
};

}  // namespace cuadro
