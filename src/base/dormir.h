#pragma once

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>

// Waits for a fixed time on a precise timer: QCoro::sleepFor's coarse timer may end a 500 ms wait
// up to 25 ms early.
inline QCoro::Task<> dormir(std::chrono::milliseconds duracion)
{
    // The timer lives in the waiting frame: a frame destroyed while it waits takes the timer and
    // its connection along, so nothing resumes it. QTimer::timeout carries a private argument
    // that a slot taking it would be handed as a null reference; this one takes none.
    struct Fin {
        QTimer &reloj;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> espera)
        {
            QObject::connect(
                &reloj, &QTimer::timeout, &reloj, [espera] { espera.resume(); },
                Qt::SingleShotConnection);
        }
        void await_resume() const noexcept {}
    };
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setSingleShot(true);
    reloj.start(duracion);
    co_await Fin{reloj};
}
