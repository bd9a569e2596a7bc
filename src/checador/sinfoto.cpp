#include "checador/sinfoto.h"

SinFotoState::SinFotoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"2"), parent)
{}

QCoro::Task<> SinFotoState::subir()
{
    return subir_registro(false);
}
