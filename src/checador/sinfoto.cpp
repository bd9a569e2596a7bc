#include "checador/sinfoto.h"

#include "base/tarea.h"
#include "checador/ubicacion_checador.h"

using namespace Qt::StringLiterals;

SinFotoState::SinFotoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"2"), parent)
{
    ubicacion_ = new UbicacionChecador(entorno, this);
    connect(ubicacion_, &UbicacionChecador::cambio, this, &Estado::cambio);
    seguimiento_mensaje_ = true;
}

QCoro::Task<bool> SinFotoState::getPermission()
{
    return ubicacion_->getPermission();
}

void SinFotoState::al_iniciar()
{
    sin_esperar(getPermission());
}

QCoro::Task<> SinFotoState::subir()
{
    // A transport failure shows "Http Connection Error", not its description.
    return subir_registro(false);
}

void SinFotoState::al_volver()
{
    sin_esperar(getPermission());
}

SinFoto::SinFoto(Entorno &entorno, QWidget *parent) : Checador(entorno, parent)
{
    setObjectName(u"sinfoto"_s);
}
