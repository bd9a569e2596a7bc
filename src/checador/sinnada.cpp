#include "checador/sinnada.h"

#include "base/consola.h"

using namespace Qt::StringLiterals;

SinNadaState::SinNadaState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"4"), parent)
{
    seguimiento_mensaje_ = true;
}

QCoro::Task<> SinNadaState::subir()
{
    // A transport failure shows its own description.
    return subir_registro(true);
}

void SinNadaState::al_volver()
{
    consola(u"regreso"_s);
}

SinNada::SinNada(Entorno &entorno, QWidget *parent) : Checador(entorno, parent)
{
    setObjectName(u"sinnada"_s);
}
