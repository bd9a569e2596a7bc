#include "registros/registro.h"

#include "nucleo/colores.h"
#include "red/json.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype largo_color = 16;

bool es_hex(QChar c)
{
    return c.unicode() <= 0x7f && std::isxdigit(c.unicode());
}

// A text field: a string, or absent for null or a missing key. Any other type is an error. A
// shown one is kept as an entry can show it; the id, shown nowhere, whole.
Intento<std::optional<QString>> leer_texto(const QJsonObject &json, QLatin1StringView clave,
                                           bool mostrado)
{
    const QJsonValue valor = json.value(clave);
    if (valor.isString())
        return std::optional(mostrado ? acotar_mostrado(valor.toString()) : valor.toString());
    if (valor.isNull() || valor.isUndefined())
        return std::optional<QString>();
    return Intento<std::optional<QString>>::fallo(
        u"El campo \"%1\" no es texto ni null"_s.arg(clave));
}

// A colour field: a string is required; every "#" goes.
Intento<QString> leer_color(const QJsonObject &json, QLatin1StringView clave)
{
    const QJsonValue valor = json.value(clave);
    if (!valor.isString())
        return Intento<QString>::fallo(u"El campo \"%1\" no es texto"_s.arg(clave));
    return acotar_color(valor.toString().remove(u'#'));
}

// The fields in the order they are read: the first that fails names the error.
struct CampoRegistro {
    QLatin1StringView clave;
    std::optional<QString> Registro::*texto = nullptr;
    QString Registro::*color = nullptr;
};
const CampoRegistro campos_registro[] = {
    {"id"_L1, &Registro::id},
    {"nombre"_L1, &Registro::nombre},
    {"fecha"_L1, &Registro::fecha},
    {"colre"_L1, nullptr, &Registro::colre},
    {"registro"_L1, &Registro::registro},
    {"hora"_L1, &Registro::hora},
    {"coldif"_L1, nullptr, &Registro::coldif},
    {"diferencia"_L1, &Registro::diferencia},
    {"sucursal"_L1, &Registro::sucursal},
    {"direccion"_L1, &Registro::direccion},
};

}  // namespace

Intento<Registro> Registro::from_json(const QJsonObject &json)
{
    Registro r;
    for (const CampoRegistro &campo : campos_registro) {
        if (campo.texto) {
            const auto leido = leer_texto(json, campo.clave, campo.texto != &Registro::id);
            if (!leido)
                return leido.falla();
            r.*campo.texto = *leido;
        } else {
            const auto leido = leer_color(json, campo.clave);
            if (!leido)
                return leido.falla();
            r.*campo.color = *leido;
        }
    }
    return r;
}

QString acotar_mostrado(const QString &texto)
{
    if (texto.size() <= largo_mostrado)
        return texto;
    qsizetype corte = largo_mostrado;
    if (texto.at(corte - 1).isHighSurrogate())
        --corte;
    // A copy of its own, so the service's whole text can go.
    return texto.first(corte) + u'…';
}

QString acotar_color(QString texto)
{
    if (texto.size() <= largo_color)
        return texto;
    const auto ajeno = std::find_if_not(texto.cbegin(), texto.cend(), es_hex);
    return ajeno == texto.cend() ? texto.right(8) : QString(*ajeno);
}

std::optional<QColor> color_registro(const QString &texto)
{
    // Digits only: the shared rule would also forgive white space around the number.
    if (!std::all_of(texto.cbegin(), texto.cend(), es_hex))
        return std::nullopt;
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

Intento<Historia> leer_historial(QString texto)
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
    texto = QString();  // a day's answer may be megabytes: only the records are kept
    QList<Registro> registros;
    registros.reserve(lista.size());
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QJsonValue elemento = lista.at(i);
        if (!elemento.isObject())
            return Intento<Historia>::fallo(u"El registro %1 no es un objeto"_s.arg(i + 1));
        const Intento<Registro> registro = Registro::from_json(elemento.toObject());
        if (!registro)
            return Intento<Historia>::fallo(u"Registro %1: %2"_s.arg(i + 1).arg(registro.error()));
        registros.append(*registro);
    }
    return Historia(std::move(registros));
}
