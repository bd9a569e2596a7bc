#include "checador/sinubicacion.h"

#include "base/tarea.h"
#include "checador/camara_checador.h"
#include "plataforma/permisos.h"
#include "shell/entorno.h"

#include <QPointer>

using namespace Qt::StringLiterals;

SinUbicacionState::SinUbicacionState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"3"), parent)
{
    camara_ = new CamaraChecador(
        entorno, [this] { return getPermission(); },
        [this](QString texto) { mensaje_final(std::move(texto)); }, this);
    connect(camara_, &CamaraChecador::cambio, this, &Estado::cambio);
    escucha_ciclo_ = false;
}

QCoro::Task<bool> SinUbicacionState::getPermission()
{
    // Only the program's facilities are touched after the waits.
    QPointer self(this);
    Permisos &permisos = entorno_.permisos;
    const EstadoPermiso camara = co_await permisos.estado_camara();
    if (camara == EstadoPermiso::denegado)
        co_await permisos.pedir_camara();
    const EstadoPermiso almacenamiento = co_await permisos.estado_almacenamiento();
    if (almacenamiento == EstadoPermiso::denegado)
        co_await permisos.pedir_almacenamiento();
    co_return !self.isNull();
}

void SinUbicacionState::al_iniciar()
{
    sin_esperar(camara_->inicio());
}

QCoro::Task<> SinUbicacionState::al_pulsar(QString nombre)
{
    return foto(std::move(nombre));
}

QCoro::Task<> SinUbicacionState::subir()
{
    return subir_imagen(false);
}

SinUbicacion::SinUbicacion(Entorno &entorno, QWidget *parent) : Checador(entorno, parent)
{
    setObjectName(u"sinubicacion"_s);
}
