// The record model and the reader of the service's answer for the records of a day.
#include "red/json.h"
#include "red/servicio.h"
#include "registros/registro.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A record in JSON, with the given members replacing or removing (value "-") the usual ones.
QByteArray registro_json(const QList<std::pair<QByteArray, QByteArray>> &cambios = {})
{
    // Values are JSON as written, quotes included, so a change can put in a number, null or a list
    // as easily as a text.
    QList<std::pair<QByteArray, QByteArray>> campos{
        {"id", R"("7")"},
        {"nombre", R"("Ana")"},
        {"fecha", R"("07/03/2024")"},
        {"colre", R"("#033f75")"},
        {"registro", R"("Entrada")"},
        {"hora", R"("09:01:13")"},
        {"coldif", R"("#d32f2f")"},
        {"diferencia", R"("+00:01")"},
        {"sucursal", R"("Centro")"},
        {"direccion", R"("Av. Juárez 100")"},
    };
    // Changes are applied in order. A known key keeps its place and gets the new value, "-" takes
    // it out, and an unknown key is added at the end. The "-" only removes a key that is in the
    // list by then.
    for (const auto &[clave, valor] : cambios) {
        // Captured by name: clang 14 (clang-tidy's) cannot capture a structured binding.
        auto it = std::find_if(campos.begin(), campos.end(),
                               [&clave = clave](auto &c) { return c.first == clave; });
        if (it == campos.end())
            campos.append({clave, valor});
        else if (valor == "-")
            campos.erase(it);
        else
            it->second = valor;
    }
    QByteArray json = "{";
    // The text starts as "{", so a size over 1 means that a member is already there and a comma is
    // due.
    for (const auto &[clave, valor] : campos)
        json += (json.size() > 1 ? "," : "") + ('"' + clave + "\":" + valor);
    return json + "}";
}

// A compact picture of what was read: "sin registros", "error", or one "id,colre,coldif,drawable"
// per record joined by " / " (id "-" when absent).
QString describir(const Intento<Historia> &leido)
{
    // The result has two layers: Intento tells whether the answer could be read, and the Historia
    // inside is empty for "null". An empty list passes both checks and gives an empty string, so
    // the three cases stay distinct.
    if (!leido)
        return u"error"_s;
    if (!*leido)
        return u"sin registros"_s;
    QStringList partes;
    for (const Registro &r : **leido)
        partes << u"%1,%2,%3,%4"_s.arg(r.id.value_or(u"-"_s), r.colre, r.coldif,
                                       dibujable(r) ? u"sí"_s : u"no"_s);
    return partes.join(u" / "_s);
}

// A record's ten fields in order, "-" for an absent one and "=" before a present one's text.
QStringList campos(const Registro &r)
{
    QStringList lista;
    // The colours are not optional in Registro; they are wrapped so that all ten fit one list. The
    // "=" keeps a present but empty text ("=") apart from an absent one ("-").
    for (const auto &campo : {r.id, r.nombre, r.fecha, std::optional(r.colre), r.registro, r.hora,
                              std::optional(r.coldif), r.diferencia, r.sucursal, r.direccion})
        lista << (campo ? u'=' + *campo : u"-"_s);
    return lista;
}

// The records of an answer as Qt's own reader gives them (leer_json, then each object's values),
// kept by the same rules: what the day's reader must give. No list when the answer fails.
std::optional<QList<QStringList>> segun_qt(const QString &texto)
{
    const Intento<QJsonValue> documento = leer_json(texto);
    // Covers both a text that is not JSON and a JSON value that is not a list. An exact "null"
    // would end here too, so the rows of como_qt_data() do not include it.
    if (!documento || !documento->isArray())
        return std::nullopt;
    QList<QStringList> registros;
    const QJsonArray lista = documento->toArray();
    for (const QJsonValue elemento : lista) {
        // One element of the wrong kind fails the whole answer, including the records already
        // gathered.
        if (!elemento.isObject())
            return std::nullopt;
        const QJsonObject objeto = elemento.toObject();
        QStringList registro;
        for (const char *clave : {"id", "nombre", "fecha", "colre", "registro", "hora", "coldif",
                                  "diferencia", "sucursal", "direccion"}) {
            // A missing key gives an undefined value, so absent and null members can be treated
            // alike below.
            const QJsonValue valor = objeto.value(QLatin1StringView(clave));
            // Of the ten keys, only colre and coldif start with "col".
            const bool color = QByteArray(clave).startsWith("col");
            if (valor.isString()) {
                const QString texto = valor.toString();
                // Three rules: a colour loses each "#" and is then shortened, the id stays whole,
                // and every other text is cut to what can be shown. qstrcmp() gives 0 for equal
                // texts, so the middle case is any key but "id".
                registro << u'='
                                + (color ? acotar_color(QString(texto).remove(u'#'))
                                   : qstrcmp(clave, "id") ? acotar_mostrado(texto)
                                                          : texto);
            } else if (!color && (valor.isNull() || valor.isUndefined())) {
                // Absence is accepted for all but the colours. A missing or null colour goes on to
                // the last branch and fails the answer, as does a value of any other type.
                registro << u"-"_s;
            } else {
                return std::nullopt;
            }
        }
        registros << registro;
    }
    return registros;
}

// A record in JSON from its members as written, keys and values.
QString objeto_json(const QList<std::pair<QString, QString>> &miembros)
{
    QStringList partes;
    for (const auto &[clave, valor] : miembros)
        partes << u'"' + clave + u"\":"_s + valor;
    return u'{' + partes.join(u',') + u'}';
}

}  // namespace

class PruebaRegistro : public QObject {
    Q_OBJECT

private slots:
    void respuesta_data();
    void respuesta();
    void juego_de_caracteres_data();
    void juego_de_caracteres();
    void campos_tal_cual();
    void campos_largos_data();
    void campos_largos();
    void color_data();
    void color();
    void como_qt_data();
    void como_qt();
};

void PruebaRegistro::respuesta_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("esperado");

    const QByteArray uno = registro_json();
    // Only these four characters mean a day without records. The next rows show that a line break,
    // spaces or capitals around the same word make it an error.
    QTest::newRow("null exacto") << QByteArray("null") << u"sin registros"_s;
    QTest::newRow("null con salto de línea") << QByteArray("null\n") << u"error"_s;
    QTest::newRow("null con espacios") << QByteArray(" null ") << u"error"_s;
    QTest::newRow("NULL en mayúsculas") << QByteArray("NULL") << u"error"_s;
    // Expects an empty description: a list was read and it has no records, which is not the same
    // as "sin registros".
    QTest::newRow("lista vacía") << QByteArray("[]") << u""_s;
    QTest::newRow("vacía") << QByteArray() << u"error"_s;
    QTest::newRow("tres registros en su orden")
        << "[" + registro_json({{"id", R"("3")"}}) + "," + registro_json({{"id", R"("1")"}}) + ","
               + registro_json({{"id", R"("2")"}}) + "]"
        << u"3,033f75,d32f2f,sí / 1,033f75,d32f2f,sí / 2,033f75,d32f2f,sí"_s;
    // The id is not used as a key, so equal records are neither merged nor refused.
    QTest::newRow("mismo id dos veces")
        << "[" + uno + "," + uno + "]" << u"7,033f75,d32f2f,sí / 7,033f75,d32f2f,sí"_s;
    QTest::newRow("sin id") << "[" + registro_json({{"id", "-"}}) + "]" << u"-,033f75,d32f2f,sí"_s;
    QTest::newRow("id null") << "[" + registro_json({{"id", "null"}}) + "]"
                             << u"-,033f75,d32f2f,sí"_s;
    // The first record is good, yet nothing of the answer is kept: a wrong type in one record
    // fails them all.
    QTest::newRow("id numérico falla toda la respuesta")
        << "[" + uno + "," + registro_json({{"id", "8"}}) + "]" << u"error"_s;
    // "##03#3f75" becomes "033f75" and "d32f2f#" becomes "d32f2f": the sign is removed wherever it
    // stands, not just at the front.
    QTest::newRow("todas las # se quitan")
        << "[" + registro_json({{"colre", R"("##03#3f75")"}, {"coldif", R"("d32f2f#")"}}) + "]"
        << u"7,033f75,d32f2f,sí"_s;
    QTest::newRow("colre ausente") << "[" + registro_json({{"colre", "-"}}) + "]" << u"error"_s;
    QTest::newRow("coldif null") << "[" + registro_json({{"coldif", "null"}}) + "]" << u"error"_s;
    QTest::newRow("colre numérico") << "[" + registro_json({{"colre", "33"}}) + "]" << u"error"_s;
    // An empty colour differs from an absent one: it is accepted and the record can still be
    // drawn.
    QTest::newRow("colre vacío se acepta")
        << "[" + registro_json({{"colre", R"("")"}}) + "]" << u"7,,d32f2f,sí"_s;
    QTest::newRow("nombre numérico") << "[" + registro_json({{"nombre", "5"}}) + "]" << u"error"_s;
    QTest::newRow("hora booleana") << "[" + registro_json({{"hora", "true"}}) + "]" << u"error"_s;
    QTest::newRow("sucursal objeto")
        << "[" + registro_json({{"sucursal", "{}"}}) + "]" << u"error"_s;
    QTest::newRow("direccion lista")
        << "[" + registro_json({{"direccion", "[]"}}) + "]" << u"error"_s;
    QTest::newRow("claves desconocidas se ignoran")
        << "[" + registro_json({{"extra", "[1,{}]"}, {"otro", "3"}}) + "]"
        << u"7,033f75,d32f2f,sí"_s;
    // A missing shown text is no reading error. The record is kept with its colours, and only
    // dibujable() turns false.
    QTest::newRow("texto mostrado ausente: no se puede dibujar")
        << "[" + registro_json({{"hora", "-"}}) + "]" << u"7,033f75,d32f2f,no"_s;
    QTest::newRow("texto mostrado null: no se puede dibujar")
        << "[" + registro_json({{"nombre", "null"}}) + "]" << u"7,033f75,d32f2f,no"_s;
    // The reader keeps any colour text; whether it is a colour is decided when the record is to be
    // drawn.
    QTest::newRow("color no hexadecimal: no se puede dibujar")
        << "[" + registro_json({{"coldif", R"("rojo")"}}) + "]" << u"7,033f75,rojo,no"_s;
    // The first 60 bytes end inside the first record, just after "#033 in the value of colre, so
    // neither the string, the object nor the list is closed.
    QTest::newRow("JSON cortado") << QByteArray("[" + uno).left(60) << u"error"_s;
    QTest::newRow("página HTML de error")
        << QByteArray("<!DOCTYPE html><html><body><h1>500 Internal Server Error</h1></body></html>")
        << u"error"_s;
    QTest::newRow("objeto en lugar de lista") << uno << u"error"_s;
    QTest::newRow("elemento que no es objeto") << "[" + uno + ",1]" << u"error"_s;
    QTest::newRow("lista con null") << QByteArray("[null]") << u"error"_s;
}

void PruebaRegistro::respuesta()
{
    QFETCH(QByteArray, cuerpo);
    // No charset is named, so the bytes are decoded as Latin-1 and the "á" of the address comes
    // out as two characters. The rows don't notice, because describir() leaves the address out.
    QTEST(describir(leer_historial(Servicio::decodificar(cuerpo, u"application/json"_s))),
          "esperado");
}

void PruebaRegistro::juego_de_caracteres_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("tipo_contenido");
    QTest::addColumn<QString>("direccion");

    const QString juarez = u"Av. Juárez 100"_s;
    const QByteArray utf8 = "[" + registro_json() + "]";
    QTest::newRow("UTF-8 nombrado") << utf8 << u"application/json; charset=utf-8"_s << juarez;
    // In Latin-1 the "á" is the single byte E1, which would not be valid UTF-8 here; the row
    // passes only if the named charset is followed.
    QTest::newRow("Latin-1 nombrado")
        << juarez.toLatin1().prepend(R"([{"colre":"1","coldif":"2","direccion":")").append("\"}]")
        << u"text/html; charset=ISO-8859-1"_s << juarez;
    // Without a charset the bytes are read as Latin-1, as the service's contract says.
    QTest::newRow("sin charset: Latin-1") << utf8 << u"application/json"_s << u"Av. JuÃ¡rez 100"_s;
}

void PruebaRegistro::juego_de_caracteres()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, tipo_contenido);
    const auto leido = leer_historial(Servicio::decodificar(cuerpo, tipo_contenido));
    // Checks each layer in turn before at(0) is used: the reading, the optional list, and exactly
    // one record in it.
    QVERIFY2(leido && *leido && (*leido)->size() == 1, qPrintable(leido.error()));
    QTEST((*leido)->at(0).direccion.value_or(QString()), "direccion");
}

void PruebaRegistro::campos_tal_cual()
{
    // Nothing is trimmed or parsed: white space and odd texts reach the screen as sent.
    const auto leido = leer_historial(Servicio::decodificar(
        "[" + registro_json({{"nombre", R"(" <b>Ana</b> ")"}, {"hora", R"("")"}}) + "]",
        u"application/json"_s));
    QVERIFY(leido && *leido);
    const Registro &r = (*leido)->at(0);
    QCOMPARE(r.nombre.value_or(QString()), u" <b>Ana</b> "_s);
    // An empty text is present, not absent, which is why the record can still be drawn at the end.
    QCOMPARE(r.hora, std::optional(QString()));
    QCOMPARE(r.fecha.value_or(QString()), u"07/03/2024"_s);
    QCOMPARE(r.registro.value_or(QString()), u"Entrada"_s);
    QCOMPARE(r.diferencia.value_or(QString()), u"+00:01"_s);
    QCOMPARE(r.sucursal.value_or(QString()), u"Centro"_s);
    QVERIFY(dibujable(r));
}

// A text longer than an entry can show is kept cut, once, when the answer is read: laying out all
// of a 16 MiB word held the window for seconds and took a gigabyte. Up to the limit nothing
// changes; a colour keeps what decides it; the id, shown nowhere, stays whole.
void PruebaRegistro::campos_largos_data()
{
    QTest::addColumn<QByteArray>("clave");
    QTest::addColumn<QString>("enviado");
    QTest::addColumn<QString>("guardado");

    const QString justo(largo_mostrado, u'x');
    const QString mega(1024 * 1024, u'x');
    // What a cut text looks like: the first largo_mostrado characters and "…", one more than the
    // limit in all.
    const QString cortado = QString(largo_mostrado, u'x') + u'…';
    QTest::newRow("nombre justo en el límite") << QByteArray("nombre") << justo << justo;
    // With a single character too many, the "y" gives way to "…", so the kept text is as long as
    // the one sent.
    QTest::newRow("nombre de un carácter más") << QByteArray("nombre") << justo + u'y' << cortado;
    for (const char *clave :
         {"nombre", "fecha", "registro", "hora", "diferencia", "sucursal", "direccion"})
        QTest::newRow(qPrintable(u"%1 de 1 MiB sin espacio"_s.arg(QLatin1StringView(clave))))
            << QByteArray(clave) << mega << cortado;
    // The emoji takes two UTF-16 units, and the limit falls between them. Keeping only the first
    // would leave half a character, so the whole emoji goes and the text ends one unit early,
    // before the "…".
    QTest::newRow("un carácter de dos mitades no se parte")
        << QByteArray("direccion") << QString(largo_mostrado - 1, u'x') + u"😀"_s + mega
        << QString(largo_mostrado - 1, u'x') + u'…';
    QTest::newRow("id de 1 MiB, entero") << QByteArray("id") << mega << mega;
    // A colour is a 32-bit value, so its last eight digits decide it and the million zeros in
    // front add nothing.
    QTest::newRow("colre de 1 MiB: sus ocho últimas cifras")
        << QByteArray("colre") << QString(1024 * 1024, u'0') + u"ffd32f2f"_s << u"ffd32f2f"_s;
    // One character that is not a digit makes the colour unreadable, however long the text.
    // Keeping just that "z" is enough for the same verdict.
    QTest::newRow("coldif de 1 MiB con una letra que no es cifra")
        << QByteArray("coldif") << QString(512 * 1024, u'f') + u'z' + QString(512 * 1024, u'f')
        << u"z"_s;
}

void PruebaRegistro::campos_largos()
{
    QFETCH(QByteArray, clave);
    QFETCH(QString, enviado);
    QFETCH(QString, guardado);
    // The charset is named because the row with the emoji needs its UTF-8 bytes read as such; with
    // Latin-1 they would become four separate characters.
    const auto leido = leer_historial(
        Servicio::decodificar("[" + registro_json({{clave, '"' + enviado.toUtf8() + '"'}}) + "]",
                              u"application/json; charset=utf-8"_s));
    QVERIFY2(leido && *leido && (*leido)->size() == 1, qPrintable(leido.error()));
    const Registro &r = (*leido)->at(0);
    // Pairs each key with the text read for it, so that one loop can find the field the row
    // changed.
    const struct {
        const char *clave;
        QString valor;
    } campos[] = {
        {"id", r.id.value_or(QString())},
        {"nombre", r.nombre.value_or(QString())},
        {"fecha", r.fecha.value_or(QString())},
        {"colre", r.colre},
        {"registro", r.registro.value_or(QString())},
        {"hora", r.hora.value_or(QString())},
        {"coldif", r.coldif},
        {"diferencia", r.diferencia.value_or(QString())},
        {"sucursal", r.sucursal.value_or(QString())},
        {"direccion", r.direccion.value_or(QString())},
    };
    for (const auto &campo : campos) {
        if (clave == campo.clave) {
            // The sizes are compared first, and the texts with QVERIFY, so a failure on a 1 MiB
            // text reports a pair of numbers instead of the text itself.
            QCOMPARE(campo.valor.size(), guardado.size());
            QVERIFY(campo.valor == guardado);
            // The shortened colour must give the same result as the full one, including no colour
            // at all for the text with a "z".
            if (clave.startsWith("col"))  // the colour the entry draws is the one sent
                QCOMPARE(color_registro(campo.valor), color_registro(enviado));
        }
    }
    // The others are as the service sent them.
    QCOMPARE(r.fecha.value_or(QString()), clave == "fecha" ? guardado : u"07/03/2024"_s);
    QCOMPARE(r.sucursal.value_or(QString()), clave == "sucursal" ? guardado : u"Centro"_s);
}

void PruebaRegistro::color_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("legible");
    QTest::addColumn<uint>("argb");

    // Six digits leave alpha out and get ff, fully opaque.
    QTest::newRow("seis dígitos: opaco") << u"033f75"_s << true << 0xff033f75u;
    QTest::newRow("mayúsculas") << u"D32F2F"_s << true << 0xffd32f2fu;
    QTest::newRow("ocho dígitos: su propio alfa") << u"80FF0000"_s << true << 0x80ff0000u;
    // Alpha is 0, so nothing is painted, although the blue part of the expected value is ff.
    QTest::newRow("vacío: transparente") << u""_s << true << 0x000000ffu;
    // Three digits are no shorthand for six: "fff" is read as the number 0x000fffff, whose top
    // byte, the alpha, is 0.
    QTest::newRow("tres dígitos: alfa cero") << u"fff"_s << true << 0x000fffffu;
    // "ff00112233" has ten digits; the leading ff drops out and 00112233 remains, again with alpha
    // 0.
    QTest::newRow("más de ocho: los 32 bits bajos") << u"ff00112233"_s << true << 0x00112233u;
    QTest::newRow("letras") << u"rojo"_s << false << 0u;
    QTest::newRow("espacio") << u"033f75 "_s << false << 0u;
    QTest::newRow("prefijo 0x") << u"0x33"_s << false << 0u;
    // These characters are digits in Unicode, but only ASCII ones are accepted in a colour.
    QTest::newRow("dígitos no ASCII") << u"٠٣٣"_s << false << 0u;
}

void PruebaRegistro::color()
{
    QFETCH(QString, texto);
    QFETCH(bool, legible);
    QFETCH(uint, argb);
    const auto color = color_registro(texto);
    QCOMPARE(color.has_value(), legible);
    // The rows that cannot be read carry 0 in the argb column only to fill it; it is not compared.
    if (legible)
        QCOMPARE(color->rgba(), QRgb(argb));
}

// A day's records are kept compactly and read in one pass of their own; they must be what Qt's
// reader gives of the same answer, whatever the service writes: escapes, characters outside ASCII,
// characters of two halves (whole, cut or alone), U+FEFF, keys in any order or repeated, values
// of other kinds under other keys, long texts cut, and thousands of records.
void PruebaRegistro::como_qt_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("leible");

    const auto dia = [](const QList<QString> &registros) -> QString {
        return u'[' + QStringList(registros).join(u',') + u']';
    };
    const QString base = QString::fromUtf8(registro_json());
    // The usual record with one member's value written as given, or added when new (put in as
    // text: UTF-8 would turn a lone half into "?" before the reader saw it).
    const auto cambiado = [](const char *clave, const QString &valor) -> QString {
        // "@@" stands in for the value while the record passes through UTF-8 and is replaced
        // afterwards. It appears nowhere else in the record, so only that place changes.
        return QString::fromUtf8(registro_json({{clave, "@@"}})).replace(u"@@"_s, valor);
    };
    // U+FEFF and the two halves of one emoji, kept as separate units so that rows can place them
    // whole, alone or in the wrong order.
    const QChar bom(0xfeff), alta(0xd83d), baja(0xde00);

    QTest::newRow("un registro") << dia({base}) << true;
    QTest::newRow("lista vacía") << u"[]"_s << true;
    // Uses the four white space characters of JSON (space, tab, line feed, carriage return) around
    // every kind of token, before the list and after it.
    QTest::newRow("espacios entre todo")
        << u" \t[\n { \"id\" :\t\"1\" ,\r\n\"colre\": \"1\" , \"coldif\" : \"2\" } \n,\n"_s
           u"{\"colre\":\"3\",\"coldif\":\"4\"}\t]\n "_s
        << true;
    QTest::newRow("escapes") << dia(
        {cambiado("nombre", uR"("a\"b\\c\/d\be\ff\ng\rh\ti")"_s),
         cambiado("direccion", uR"("Ju\u00e1rez \u20AC \u0000 fin")"_s)})
                             << true;
    QTest::newRow("fuera de ASCII tal cual")
        << dia({cambiado("nombre", u"\"Ñandú 東京 "_s + alta + baja + u"\""_s)}) << true;
    QTest::newRow("par escrito con escapes")
        << dia({cambiado("hora", uR"("\ud83d\ude00")"_s)}) << true;
    QTest::newRow("mitad sola con escape, alta y baja")
        << dia({cambiado("nombre", uR"("x\ud800y")"_s), cambiado("fecha", uR"("\udc00")"_s)})
        << true;
    // The halves stand unescaped in the text: before a letter, alone, at the end and in reversed
    // order. In the address a raw first half meets an escaped second one, so the pair forms only
    // after decoding.
    QTest::newRow("mitad sola tal cual")
        << dia({cambiado("nombre", u"\"a"_s + alta + u"b\""_s),
                cambiado("fecha", u"\""_s + baja + u"\""_s),
                cambiado("sucursal", u"\"fin"_s + alta + u"\""_s),
                cambiado("registro", u"\""_s + baja + alta + u"\""_s),
                cambiado("direccion", u"\""_s + alta + uR"(\ude00")"_s)})
        << true;
    QTest::newRow("U+FEFF al principio, en medio, con escape")
        << dia({cambiado("nombre", u"\""_s + bom + u"Ana\""_s),
                cambiado("fecha", u"\""_s + bom + bom + u"x\""_s),
                cambiado("registro", u"\"a"_s + bom + u"\""_s),
                cambiado("hora", u"\""_s + bom + uR"(\n")"_s),
                cambiado("sucursal", uR"("\ufeffCentro")"_s),
                cambiado("direccion", u"\""_s + bom + alta + u"\""_s)})
        << true;
    // One key per line, as the other rows lay them out.
    // clang-format off
    QTest::newRow("clave con U+FEFF: otra clave")
        << dia({objeto_json({{bom + u"nombre"_s, u"\"x\""_s},
                             {u"colre"_s, u"\"1\""_s},
                             {u"coldif"_s, u"\"2\""_s}})})
        << true;
    QTest::newRow("claves con escapes")
        << dia({objeto_json({{uR"(n\u006fmbre)"_s, u"\"Ana\""_s},
                             {uR"(\u0063olre)"_s, u"\"1\""_s},
                             {u"coldif"_s, u"\"2\""_s},
                             {uR"(hora\u0000)"_s, u"\"no\""_s}})})
        << true;
    QTest::newRow("claves en otro orden")
        << dia({objeto_json({{u"direccion"_s, u"\"D\""_s},
                             {u"coldif"_s, u"\"#2\""_s},
                             {u"sucursal"_s, u"\"S\""_s},
                             {u"hora"_s, u"\"H\""_s},
                             {u"id"_s, u"\"9\""_s},
                             {u"colre"_s, u"\"#1\""_s},
                             {u"nombre"_s, u"\"N\""_s}})})
        << true;
    // clang-format on
    QTest::newRow("clave repetida: cuenta la última")
        << dia({objeto_json({{u"nombre"_s, u"\"primero\""_s},
                             {u"colre"_s, u"\"1\""_s},
                             {u"coldif"_s, u"\"2\""_s},
                             {u"nombre"_s, u"\"último\""_s},
                             {u"id"_s, u"5"_s},
                             {u"id"_s, u"\"5\""_s},
                             {u"hora"_s, u"\"h\""_s},
                             {u"hora"_s, u"null"_s},
                             {u"colre"_s, u"\"#abc\""_s},
                             {uR"(n\u006fmbre)"_s, u"\"escapada\""_s}})})
        << true;
    // The last value decides even after a good one: the id was a text, then comes a list, and the
    // whole answer fails. In the row above, a number followed by a text for the same key is
    // accepted.
    QTest::newRow("clave repetida: la última de otro tipo falla")
        << dia({base, objeto_json({{u"id"_s, u"\"5\""_s},
                                   {u"colre"_s, u"\"1\""_s},
                                   {u"coldif"_s, u"\"2\""_s},
                                   {u"id"_s, u"[]"_s}})})
        << false;
    // Values under unknown keys are passed over, but that takes following their nesting. The text
    // "\"}" holds an escaped quote and a brace, which must close neither the string nor the
    // object.
    QTest::newRow("valores de otros tipos en otras claves")
        << dia({cambiado("extra", uR"([1, -0.5e-3, true, false, null, {"a": [[]], "b": "\"}"}])"_s),
                cambiado("otro", u"123456789012345678901234567890"_s),
                cambiado("más", u"1.7976931348623157e308"_s)})
        << true;
    // Qt's reader rejects the document for such a number even under a key nobody uses, so the
    // day's reader must reject it too. The row above has a large number that is still accepted.
    for (const auto &numero : {u"1e400"_s, u"-1e400"_s, u"1e-400"_s})
        QTest::newRow(qPrintable(u"número que Qt no lee, %1, en otra clave"_s.arg(numero)))
            << dia({base, cambiado("extra", u"[{\"x\": "_s + numero + u"}]"_s)}) << false;
    QTest::newRow("número que Qt no lee tras un registro que falla")
        << dia({cambiado("nombre", u"1"_s), cambiado("extra", u"1e999"_s)}) << false;
    QTest::newRow("elemento que no es objeto tras uno bueno") << dia({base, u"\"x\""_s}) << false;
    QTest::newRow("objeto arriba") << base << false;
    // The brackets are inside a string, so the top value is a text and not an empty list.
    QTest::newRow("texto arriba") << u"\"[]\""_s << false;
    QTest::newRow("número arriba") << u"1e400"_s << false;

    // Long texts: the cut counts characters as read, escapes and all.
    const QString mil(largo_mostrado - 2, u'x');
    QTest::newRow("corte tras escapes")
        << dia({cambiado("nombre", u'"' + mil + uR"(\n\u00e9\t\"zz")"_s)}) << true;
    // The address has one place left after the "a" and the pair needs two, so the cut would split
    // it. In sucursal the pair ends exactly at the limit and needs no cut.
    QTest::newRow("par escapado justo en el corte")
        << dia({cambiado("direccion", u'"' + mil + uR"(a\ud83d\ude00b")"_s),
                cambiado("sucursal", u'"' + mil + uR"(\ud83d\ude00")"_s)})
        << true;
    // The signs have to be removed before the digits are counted. The coldif value leaves 18
    // digits, of which the last eight are 44556677; the long colre ends in 00d32f2f, with its
    // final sign written as an escape.
    QTest::newRow("colores con # escapada y largos")
        << dia({cambiado("colre", uR"("\u0023033f75")"_s),
                cambiado("coldif", uR"("#ff#00#11#22#33#44#55#66#77")"_s),
                cambiado("colre", u"\"#"_s + QString(40, u'0') + uR"(d32f2f\u0023")"_s)})
        << true;
    for (const qsizetype largo : {largo_mostrado + 1, largo_mostrado + 2, qsizetype(5000)})
        QTest::newRow(qPrintable(u"id de %1 con escapes"_s.arg(largo)))
            << dia({base, cambiado("id", uR"("\u0031)"_s + QString(largo - 1, u'7') + u'"'), base})
            << true;

    // Thousands of records of every length, texts empty and absent among them.
    QStringList muchos;
    // The remainders vary which members a record has and how long they are. Record 1001 has its
    // id, the name "nn" (1001 % 37 = 2 letters, the 13th after "a"), a null hora and an address of
    // 1001 "d" and a line break. Record 37 has a name that is present but empty.
    for (int i = 0; i < 3000; ++i) {
        QList<std::pair<QString, QString>> miembros{{u"colre"_s, u"\"#%1\""_s.arg(i, 6, 16)},
                                                    {u"coldif"_s, u"\"\""_s}};
        if (i % 3)
            miembros.append({u"id"_s, u"\"%1\""_s.arg(i)});
        if (i % 5)
            miembros.append({u"nombre"_s, u'"' + QString(i % 37, QChar(u'a' + i % 26)) + u'"'});
        if (i % 7 == 0)
            miembros.append({u"hora"_s, u"null"_s});
        if (i % 11 == 0)
            miembros.append({u"direccion"_s, u'"' + QString(i % 1500, u'd') + u"\\n\""_s});
        muchos << objeto_json(miembros);
    }
    QTest::newRow("3000 registros") << dia(muchos) << true;
}

void PruebaRegistro::como_qt()
{
    QFETCH(QString, texto);
    QFETCH(bool, leible);
    const auto esperado = segun_qt(texto);
    QCOMPARE(esperado.has_value(), leible);  // the row says what it means to test

    const Intento<Historia> leido = leer_historial(texto);
    QCOMPARE(leido.ok(), leible);
    // For a failed answer there is nothing further to compare, and esperado holds no list.
    if (!leible)
        return;
    // An empty list must still count as a list; having no value is kept for "null".
    QVERIFY(leido->has_value());
    const Registros &registros = **leido;
    QCOMPARE(registros.size(), esperado->size());
    // The records are read here by iteration and further down through at(), so both ways in have
    // to give the same texts.
    qsizetype i = 0;
    for (const Registro &r : registros)
        QCOMPARE(campos(r), esperado->at(i++));

    // Another day appended after it keeps its own texts.
    Registros doble = registros;
    // The appended records land behind the existing ones, so record k of the second day is found
    // at size() + k, and its texts must still be its own after the move.
    doble.append(registros);
    QCOMPARE(doble.size(), 2 * registros.size());
    for (qsizetype k = 0; k < registros.size(); ++k)
        QCOMPARE(campos(doble.at(registros.size() + k)), esperado->at(k));
    QCOMPARE(registros.size(), esperado->size());  // the first one unchanged
}

// Reading the answer needs no window, so the test runs with a core application only.
QTEST_GUILESS_MAIN(PruebaRegistro)
#include "prueba_registro.moc"
