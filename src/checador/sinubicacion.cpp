/*
 * Runs the shared clock-in state as type "3" and settles the camera permission before the storage
 * one.
 */
#include "checador/sinubicacion.h"

#include "plataforma/permisos.h"
#include "shell/entorno.h"

#include <QPointer>

SinUbicacionState::SinUbicacionState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"3"), parent)
{}

QCoro::Task<bool> SinUbicacionState::get_permission()
{
    // Only the program's facilities are touched after the waits.
    QPointer self(this);
    // Taken before the first wait, since this object may be gone after it and entorno_ with it.
    Permisos &permisos = entorno_.permisos;
    const EstadoPermiso camara = co_await permisos.estado_camara();
    if (camara == EstadoPermiso::denegado)
        co_await permisos.pedir_camara();
    const EstadoPermiso almacenamiento = co_await permisos.estado_almacenamiento();
    if (almacenamiento == EstadoPermiso::denegado)
        co_await permisos.pedir_almacenamiento();
    // False means the state was destroyed during a wait.
    co_return !self.isNull();
}
