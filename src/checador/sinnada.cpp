/*
 * Runs the shared clock-in state as type "4" and logs "regreso" from al_volver.
 */
#include "checador/sinnada.h"

#include "base/consola.h"

using namespace Qt::StringLiterals;

SinNadaState::SinNadaState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"4"), parent)
{}

void SinNadaState::al_volver()
{
    consola(u"regreso"_s);
}
