/*
 * Each operation counts its call first, then follows modo: answer, fail, or wait in sin_fin. A
 * waiting job hangs on a promise listed in detenidos_ until soltar fulfils it, and then reports
 * failure without touching valor. The destructor releases such jobs and runs what is pending while
 * the members still exist.
 */
#include "credenciales_falsas.h"

#include "pendientes.h"

CredencialesFalsas::~CredencialesFalsas()
{
    soltar();
    correr_pendientes();
}

void CredencialesFalsas::soltar()
{
    // The list is emptied first, so a wait added during the loop cannot disturb it.
    const auto detenidos = std::exchange(detenidos_, {});
    for (const QPointer<Promesa<>> &detenido : detenidos) {
        if (detenido)
            detenido->cumplir();
    }
}

QCoro::Task<> CredencialesFalsas::sin_fin()
{
    // The promise lives in the suspended coroutine; the list's QPointer turns null if that goes
    // first.
    Promesa<> soltado;
    detenidos_.append(&soltado);
    co_await soltado;
}

QCoro::Task<std::optional<QString>> CredencialesFalsas::leer()
{
    ++lecturas;
    if (modo == Modo::nunca) {
        co_await sin_fin();
        co_return std::nullopt;
    }
    if (modo == Modo::falla)
        co_return std::nullopt;
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, even a member.
    co_return std::optional<QString>(valor);
}

QCoro::Task<bool> CredencialesFalsas::escribir(QString nuevo)
{
    ++escrituras;
    if (modo == Modo::nunca) {
        co_await sin_fin();
        co_return false;
    }
    if (modo == Modo::falla)
        co_return false;
    valor = std::move(nuevo);
    co_return true;
}

QCoro::Task<bool> CredencialesFalsas::quitar()
{
    ++borrados;
    if (modo == Modo::nunca) {
        co_await sin_fin();
        co_return false;
    }
    if (modo == Modo::falla)
        co_return false;
    valor.reset();
    co_return true;
}
