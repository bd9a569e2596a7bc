/*
 * Cuts the sign-in answer and its branch entries into pieces by position; a piece that is absent
 * reads as an empty string instead of failing.
 */
#include "ingreso/respuesta_ingreso.h"

using namespace Qt::StringLiterals;

RespuestaIngreso RespuestaIngreso::desde(const QString &texto)
{
    RespuestaIngreso respuesta;
    respuesta.piezas_ = texto.split(u"##"_s);
    return respuesta;
}

DatosIngreso RespuestaIngreso::datos() const
{
    return {pieza(1), pieza(2), pieza(3), pieza(4), pieza(5), pieza(6), pieza(7)};
}

QStringList RespuestaIngreso::sucursales() const
{
    return pieza(10).split(u"---"_s);
}

QStringList lista_sucursales(QStringList recibida)
{
    if (!recibida.isEmpty() && recibida.last().trimmed().isEmpty())
        recibida.removeLast();
    recibida.prepend(u"Ninguna**1**"_s);
    return recibida;
}

QStringList separar_sucursal(const QString &entrada)
{
    // Pieces past the third are dropped and absent ones padded: "Norte**2" gives "Norte", "2" and
    // "", so callers can index 0 to 2.
    QStringList piezas = entrada.split(u"**"_s).mid(0, 3);
    while (piezas.size() < 3)
        piezas.append(QString());
    return piezas;
}
