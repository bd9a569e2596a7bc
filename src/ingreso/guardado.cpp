#include "ingreso/guardado.h"

#include "nucleo/preferencias.h"

void guardar_sucursal(Preferencias &preferencias, QString tipo_checador, QString sucursal,
                      QString nsucursal)
{
    // A clock type with another branch's id would send registrations to the wrong branch.
    const auto juntas = preferencias.juntar();
    preferencias.escribir(Clave::tipo_checador, std::move(tipo_checador));
    preferencias.escribir(Clave::sucursal, std::move(sucursal));
    preferencias.escribir(Clave::nsucursal, std::move(nsucursal));
}

void olvidar_sucursal(Preferencias &preferencias)
{
    const auto juntas = preferencias.juntar();
    for (const Clave clave : {Clave::tipo_checador, Clave::sucursal, Clave::nsucursal})
        preferencias.quitar(clave);
}
