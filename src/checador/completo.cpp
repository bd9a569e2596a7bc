/*
 * Ties the shared registration flow to clock type "1" and logs each readable upload answer.
 */
#include "checador/completo.h"

#include "base/consola.h"

using namespace Qt::StringLiterals;

CompletoState::CompletoState(Entorno &entorno, QObject *parent)
    : ChecadorState(entorno, *::tipo_checador(u"1"), parent)
{}

void CompletoState::respuesta_imagen(const QString &respuesta)
{
    consola(u"Respuesta:"_s + respuesta);
}
