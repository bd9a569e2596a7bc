#include "registros/registro.h"

#include "nucleo/colores.h"
#include "red/json.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

// A shown field: a string, or absent for null or a missing key. Any other type is an error.
bool leer_texto(const QJsonObject &json, QLatin1StringView clave, std::optional<QString> &campo,
                QString &error)
{
    const QJsonValue valor = json.value(clave);
    if (valor.isString()) {
        campo = valor.toString();
        return true;
    }
    if (valor.isNull() || valor.isUndefined())
        return true;
    error = u"El campo \"%1\" no es texto ni null"_s.arg(clave);
    return false;
}

// A colour field: a string is required; every "#" goes.
bool leer_color(const QJsonObject &json, QLatin1StringView clave, QString &campo, QString &error)
{
    const QJsonValue valor = json.value(clave);
    if (!valor.isString()) {
        error = u"El campo \"%1\" no es texto"_s.arg(clave);
        return false;
    }
    campo = valor.toString();
    campo.remove(u'#');
    return true;
}

}  // namespace

Intento<Registro> Registro::desde_json(const QJsonObject &json)
{
    Registro r;
    QString error;
    const bool ok = leer_texto(json, "id"_L1, r.id, error)
                    && leer_texto(json, "nombre"_L1, r.nombre, error)
                    && leer_texto(json, "fecha"_L1, r.fecha, error)
                    && leer_color(json, "colre"_L1, r.colre, error)
                    && leer_texto(json, "registro"_L1, r.registro, error)
                    && leer_texto(json, "hora"_L1, r.hora, error)
                    && leer_color(json, "coldif"_L1, r.coldif, error)
                    && leer_texto(json, "diferencia"_L1, r.diferencia, error)
                    && leer_texto(json, "sucursal"_L1, r.sucursal, error)
                    && leer_texto(json, "direccion"_L1, r.direccion, error);
    if (!ok)
        return Intento<Registro>::fallo(error);
    return r;
}

std::optional<QColor> color_registro(const QString &texto)
{
    // Digits only: the shared rule would also forgive white space around the number.
    for (const QChar c : texto) {
        if (c.unicode() > 0x7f || !std::isxdigit(c.unicode()))
            return std::nullopt;
    }
    return color_de_texto(QString(u"0xff"_s + texto));
}

bool dibujable(const Registro &r)
{
    for (const auto *campo :
         {&r.nombre, &r.fecha, &r.registro, &r.hora, &r.diferencia, &r.sucursal, &r.direccion}) {
        if (!campo->has_value())
            return false;
    }
    return color_registro(r.colre) && color_registro(r.coldif);
}

Intento<Historia> leer_historial(const QString &texto)
{
    // Only these four letters mean "no records": with anything around them it is not that answer.
    if (texto == u"null"_s)
        return Historia();

    const Intento<QJsonValue> documento = leer_json(texto);
    if (!documento)
        return Intento<Historia>::fallo(u"La respuesta no es JSON: "_s + documento.error());
    if (!documento->isArray())
        return Intento<Historia>::fallo(u"La respuesta no es una lista de registros"_s);

    const QJsonArray lista = documento->toArray();
    QList<Registro> registros;
    registros.reserve(lista.size());
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QJsonValue elemento = lista.at(i);
        if (!elemento.isObject())
            return Intento<Historia>::fallo(u"El registro %1 no es un objeto"_s.arg(i + 1));
        const Intento<Registro> registro = Registro::desde_json(elemento.toObject());
        if (!registro)
            return Intento<Historia>::fallo(u"Registro %1: %2"_s.arg(i + 1).arg(registro.error()));
        registros.append(*registro);
    }
    return Historia(std::move(registros));
}
