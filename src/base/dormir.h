#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <chrono>

// Waits for a fixed time on a precise timer: QCoro::sleepFor's coarse timer may end a 500 ms wait
// up to 25 ms early.
inline QCoro::Task<> dormir(std::chrono::milliseconds duracion)
{
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setSingleShot(true);
    reloj.start(duracion);
    co_await qCoro(&reloj, &QTimer::timeout);
}
