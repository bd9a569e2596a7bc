/*
 * Turns a registration into the fields the service receives, and the answer to a photo upload into
 * plain text or a failure. The text matters exactly, because the caller compares it with "1" to
 * recognise an accepted registration.
 */
#include "checador/envio.h"

#include "red/contrato.h"
#include "red/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

Campos campos_registro(const DatosRegistro &datos)
{
    const auto coordenada = [](std::optional<double> valor) {
        return valor ? texto_coordenada(*valor) : QString(u""_s);
    };
    // Names are taken by position, so the rows must keep the contract's order; the fifth is sent
    // empty.
    const auto &nombres = contrato::campo::registro;
    return {
        {nombres[0], datos.usuario},
        {nombres[1], coordenada(datos.latitud)},
        {nombres[2], coordenada(datos.longitud)},
        {nombres[3], datos.tipo_registro},
        {nombres[4], u""_s},
        {nombres[5], datos.sucursal},
        {nombres[6], datos.tipo_checador},
    };
}

QString texto_coordenada(double valor)
{
    // 'f' with the shortest precision never switches to an exponent (1e-05 would).
    QString texto = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    // 19 is written as "19" and becomes "19.0"; 19.5 already has its point and stays.
    if (!texto.contains(u'.'))
        texto += u".0"_s;
    return texto;
}

QString nombre_archivo(const QString &ruta)
{
    // Without a "/" lastIndexOf gives -1, so the text is taken from 0, whole.
    return ruta.mid(ruta.lastIndexOf(u'/') + 1);
}

Intento<QString> texto_subida(const Respuesta &respuesta)
{
    if (respuesta.estado < 200 || respuesta.estado > 299) {
        const QString texto = respuesta.error_http.isEmpty()
                                  ? u"HTTP "_s + QString::number(respuesta.estado)
                                  : respuesta.error_http;
        return Intento<QString>::fallo(texto);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The declared QString type makes the decoding happen here, before hasError is asked.
    const QString texto = utf8.decode(respuesta.cuerpo);
    if (utf8.hasError())
        return Intento<QString>::fallo(texto_ilegible);
    // Parameters are cut off: "application/json; charset=utf-8" compares as "application/json".
    const QString tipo = respuesta.tipo_contenido.section(u';', 0, 0).trimmed();
    if (tipo.compare(u"application/json"_s, Qt::CaseInsensitive) != 0)
        return texto;

    const Intento<QJsonValue> documento = leer_json(texto);
    if (!documento)
        return Intento<QString>::fallo(documento.error());
    const QJsonValue &valor = *documento;
    if (valor.isString())
        return valor.toString();
    // A number as it was written: "1.0" or "1e0" is not the "1" of a completed registration.
    if (valor.isDouble())
        return texto.trimmed();
    // QJsonDocument takes only an array or object at its top, so the value is wrapped and the
    // brackets cut off: "[true]" has 6 bytes, and the 4 from position 1 are "true".
    const QByteArray compacto = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(compacto.mid(1, compacto.size() - 2));
}
