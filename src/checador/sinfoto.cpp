/*
 * Runs the shared clock-in state as type "2" and words registration failures through
 * texto_de_falla.
 */
#include "checador/sinfoto.h"

#include "red/resultado.h"

SinFotoState::SinFotoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"2"), parent)
{}

QString SinFotoState::texto_falla_registro(const Falla &falla) const
{
    return texto_de_falla(falla);
}
