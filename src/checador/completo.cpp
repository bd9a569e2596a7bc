#include "checador/completo.h"

#include "base/tarea.h"
#include "checador/camara_checador.h"
#include "checador/ubicacion_checador.h"

using namespace Qt::StringLiterals;

CompletoState::CompletoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"1"), parent)
{
    ubicacion_ = new UbicacionChecador(entorno, this);
    camara_ = new CamaraChecador(
        entorno, [this] { return getPermission(); },
        [this](QString texto) { mensaje_final(std::move(texto)); }, this);
    connect(ubicacion_, &UbicacionChecador::cambio, this, &Estado::cambio);
    connect(camara_, &CamaraChecador::cambio, this, &Estado::cambio);
}

QCoro::Task<bool> CompletoState::getPermission()
{
    return ubicacion_->getPermission(true);
}

void CompletoState::al_iniciar()
{
    sin_esperar(camara_->inicio());
}

QCoro::Task<> CompletoState::al_pulsar(QString nombre)
{
    return foto(std::move(nombre));
}

QCoro::Task<> CompletoState::subir()
{
    return subir_imagen(true);
}

void CompletoState::al_volver()
{
    sin_esperar(getPermission());
}

Completo::Completo(Entorno &entorno, QWidget *parent) : Checador(entorno, parent)
{
    setObjectName(u"completo"_s);
}
