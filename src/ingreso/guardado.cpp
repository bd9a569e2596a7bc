#include "ingreso/guardado.h"

#include "nucleo/preferencias.h"

QCoro::Task<> guardar_sucursal(Preferencias &preferencias, QString tipo_checador, QString sucursal,
                               QString nsucursal)
{
    Preferencias &prefs = *co_await preferencias.abrir();
    // A clock type with another branch's id would send registrations to the wrong branch.
    const auto juntas = prefs.juntar();
    co_await prefs.escribir(Clave::tipo_checador, std::move(tipo_checador));
    co_await prefs.escribir(Clave::sucursal, std::move(sucursal));
    co_await prefs.escribir(Clave::nsucursal, std::move(nsucursal));
}
