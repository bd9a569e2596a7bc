#include "checador/sinubicacion.h"

#include "plataforma/permisos.h"
#include "shell/entorno.h"

SinUbicacionState::SinUbicacionState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"3"), parent)
{}

namespace {

// The camera's and the storage's permissions, asked for where they were refused.
QCoro::Task<> pedir_permisos(Permisos &permisos)
{
    const EstadoPermiso camara = co_await permisos.estado_camara();
    if (camara == EstadoPermiso::denegado)
        co_await permisos.pedir_camara();
    const EstadoPermiso almacenamiento = co_await permisos.estado_almacenamiento();
    if (almacenamiento == EstadoPermiso::denegado)
        co_await permisos.pedir_almacenamiento();
}

}  // namespace

QCoro::Task<bool> SinUbicacionState::get_permission()
{
    // Only the program's permissions are asked: they run to the end even if the screen goes.
    const bool vive = co_await esperar_vivo(this, pedir_permisos(entorno_.permisos));
    co_return vive;
}
