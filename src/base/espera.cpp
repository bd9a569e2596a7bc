#include "base/espera.h"

#include <QCoroSignal>

void Espera::cumplir()
{
    if (cumplida_)
        return;
    cumplida_ = true;
    emit listo();
}

QCoro::Task<bool> Espera::esperar(std::chrono::milliseconds limite)
{
    if (!cumplida_)
        co_await qCoro(this, &Espera::listo, limite);
    co_return cumplida_;
}
