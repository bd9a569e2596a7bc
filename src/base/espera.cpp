/*
 * A flag holds the outcome and a signal wakes the waiter, so fulfilment before the wait counts
 * too.
 */
#include "base/espera.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

void Espera::cumplir()
{
    if (cumplida_)
        return;
    // Set before the signal, because esperar() returns this flag on waking.
    cumplida_ = true;
    emit listo();
}

QCoro::Task<bool> Espera::esperar(std::chrono::milliseconds limite)
{
    if (!cumplida_)
        co_await qCoro(this, &Espera::listo, limite);
    co_return cumplida_;
}

QCoro::Task<> dormir(std::chrono::milliseconds duracion)
{
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setSingleShot(true);
    reloj.start(duracion);
    co_await reloj;
}
