/*
 * Sorts the body of a notice answer into nothing, a notice or a failure, and limits what a
 * notice's rich text may load. LecturaAviso::desde runs its checks in order and returns at the
 * first one that does not hold: readable JSON, an object, "respuesta" equal to the string "1",
 * four texts, two readable colours. A body that passes them all leaves with Tipo::aviso.
 * recurso_aviso works apart from that path and answers a document's requests for pictures and
 * other data. Neither keeps state between calls.
 */
#include "checador/lectura_aviso.h"

#include "nucleo/colores.h"
#include "red/json.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A JSON value as the console shows it: a string as it is, anything else in JSON form.
QString texto_json(const QJsonValue &valor)
{
    switch (valor.type()) {
    case QJsonValue::String: return valor.toString();
    case QJsonValue::Double:
        // The number 1 prints as "1", just like the string "1", though only the string opens a
        // notice.
        return QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool: return valor.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    // A missing key gives Undefined, so it prints the same "null" as a JSON null.
    case QJsonValue::Undefined: break;
    }
    return u"null"_s;
}

}  // namespace

std::optional<QColor> color_de_aviso(const QString &texto)
{
    return color_de_texto(texto_de_color(texto));
}

LecturaAviso LecturaAviso::desde(const QString &texto)
{
    LecturaAviso lectura;
    // A lone value such as "1" or 1 is JSON all the same: "not an object", not "not JSON".
    const Intento<QJsonValue> documento = leer_json(texto);
    // The untouched defaults mean Tipo::nada and no console line.
    if (!documento)
        return lectura;
    if (!documento->isObject()) {
        lectura.tipo = Tipo::falla;
        lectura.falla = texto_no_objeto;
        return lectura;
    }

    const QJsonObject objeto = documento->toObject();
    const QJsonValue respuesta = objeto.value(u"respuesta"_s);
    lectura.respuesta = texto_json(respuesta);
    // The type stays Tipo::nada here, but respuesta is already filled for the console.
    if (!respuesta.isString() || respuesta.toString() != u"1"_s)
        return lectura;

    // A notice is shown whole or not at all.
    const QJsonValue titulo = objeto.value(u"titulo"_s), coltit = objeto.value(u"coltit"_s),
                     fondotit = objeto.value(u"fondotit"_s), mensaje = objeto.value(u"mensaje"_s);
    const bool textos =
        titulo.isString() && coltit.isString() && fondotit.isString() && mensaje.isString();
    // The colours are parsed only as a check; aviso keeps their texts as received.
    if (!textos || !color_de_aviso(coltit.toString()) || !color_de_aviso(fondotit.toString())) {
        lectura.tipo = Tipo::falla;
        lectura.falla = texto_incompleto;
        return lectura;
    }
    lectura.tipo = Tipo::aviso;
    lectura.aviso = {titulo.toString(), coltit.toString(), fondotit.toString(), mensaje.toString()};
    return lectura;
}

QVariant recurso_aviso(int tipo, const QUrl &nombre)
{
    QString ruta;
    // "qrc:/a.png" becomes ":/a.png", the form QFile opens. Any other name leaves ruta empty and
    // bytes null.
    if (nombre.scheme() == u"qrc"_s)
        ruta = u":"_s + nombre.path();
    else if (nombre.scheme().isEmpty() && nombre.path().startsWith(u":/"_s))
        ruta = nombre.path();
    QByteArray bytes;
    if (QFile archivo(ruta); !ruta.isEmpty() && archivo.open(QIODevice::ReadOnly))
        bytes = archivo.readAll();

    if (tipo == QTextDocument::ImageResource) {
        QImage imagen = QImage::fromData(bytes);
        // Null bytes decode to a null image, so a refused name ends here as well as a damaged
        // picture.
        if (imagen.isNull()) {
            imagen = QImage(1, 1, QImage::Format_ARGB32);
            imagen.fill(Qt::transparent);
        }
        return imagen;
    }
    // Never a null value: the document would then read the file itself.
    return bytes.isNull() ? QByteArray("") : bytes;
}
