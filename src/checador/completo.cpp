#include "checador/completo.h"

CompletoState::CompletoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"1"), parent)
{}

QCoro::Task<> CompletoState::subir()
{
    return subir_imagen(true);
}
