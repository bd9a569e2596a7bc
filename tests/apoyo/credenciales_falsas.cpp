#include "credenciales_falsas.h"

#include <QCoroSignal>

QCoro::Task<> CredencialesFalsas::sin_fin()
{
    co_await qCoro(&detenido_, &QTimer::timeout);
}

QCoro::Task<std::optional<QString>> CredencialesFalsas::leer()
{
    ++lecturas;
    if (modo == Modo::nunca)
        co_await sin_fin();
    if (modo == Modo::falla)
        co_return std::nullopt;
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, even a member.
    co_return std::optional<QString>(valor);
}

QCoro::Task<bool> CredencialesFalsas::escribir(QString nuevo)
{
    ++escrituras;
    if (modo == Modo::nunca)
        co_await sin_fin();
    if (modo == Modo::falla)
        co_return false;
    valor = std::move(nuevo);
    co_return true;
}

QCoro::Task<bool> CredencialesFalsas::quitar()
{
    ++borrados;
    if (modo == Modo::nunca)
        co_await sin_fin();
    if (modo == Modo::falla)
        co_return false;
    valor.reset();
    co_return true;
}
