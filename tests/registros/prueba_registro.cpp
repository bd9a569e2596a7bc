// The record model and the reader of the service's answer for the records of a day.
#include "red/servicio.h"
#include "registros/registro.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A record in JSON, with the given members replacing or removing (value "-") the usual ones.
QByteArray registro_json(const QList<std::pair<QByteArray, QByteArray>> &cambios = {})
{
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
    for (const auto &[clave, valor] : cambios) {
        auto it =
            std::find_if(campos.begin(), campos.end(), [&](auto &c) { return c.first == clave; });
        if (it == campos.end())
            campos.append({clave, valor});
        else if (valor == "-")
            campos.erase(it);
        else
            it->second = valor;
    }
    QByteArray json = "{";
    for (const auto &[clave, valor] : campos)
        json += (json.size() > 1 ? "," : "") + ('"' + clave + "\":" + valor);
    return json + "}";
}

// A compact picture of what was read: "sin registros", "error", or one "id,colre,coldif,drawable"
// per record joined by " / " (id "-" when absent).
QString describir(const Intento<Historia> &leido)
{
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
};

void PruebaRegistro::respuesta_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("esperado");

    const QByteArray uno = registro_json();
    QTest::newRow("null exacto") << QByteArray("null") << u"sin registros"_s;
    QTest::newRow("null con salto de línea") << QByteArray("null\n") << u"error"_s;
    QTest::newRow("null con espacios") << QByteArray(" null ") << u"error"_s;
    QTest::newRow("NULL en mayúsculas") << QByteArray("NULL") << u"error"_s;
    QTest::newRow("lista vacía") << QByteArray("[]") << u""_s;
    QTest::newRow("vacía") << QByteArray() << u"error"_s;
    QTest::newRow("tres registros en su orden")
        << "[" + registro_json({{"id", R"("3")"}}) + "," + registro_json({{"id", R"("1")"}}) + ","
               + registro_json({{"id", R"("2")"}}) + "]"
        << u"3,033f75,d32f2f,sí / 1,033f75,d32f2f,sí / 2,033f75,d32f2f,sí"_s;
    QTest::newRow("mismo id dos veces")
        << "[" + uno + "," + uno + "]" << u"7,033f75,d32f2f,sí / 7,033f75,d32f2f,sí"_s;
    QTest::newRow("sin id") << "[" + registro_json({{"id", "-"}}) + "]" << u"-,033f75,d32f2f,sí"_s;
    QTest::newRow("id null") << "[" + registro_json({{"id", "null"}}) + "]"
                             << u"-,033f75,d32f2f,sí"_s;
    QTest::newRow("id numérico falla toda la respuesta")
        << "[" + uno + "," + registro_json({{"id", "8"}}) + "]" << u"error"_s;
    QTest::newRow("todas las # se quitan")
        << "[" + registro_json({{"colre", R"("##03#3f75")"}, {"coldif", R"("d32f2f#")"}}) + "]"
        << u"7,033f75,d32f2f,sí"_s;
    QTest::newRow("colre ausente") << "[" + registro_json({{"colre", "-"}}) + "]" << u"error"_s;
    QTest::newRow("coldif null") << "[" + registro_json({{"coldif", "null"}}) + "]" << u"error"_s;
    QTest::newRow("colre numérico") << "[" + registro_json({{"colre", "33"}}) + "]" << u"error"_s;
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
    QTest::newRow("texto mostrado ausente: no se puede dibujar")
        << "[" + registro_json({{"hora", "-"}}) + "]" << u"7,033f75,d32f2f,no"_s;
    QTest::newRow("texto mostrado null: no se puede dibujar")
        << "[" + registro_json({{"nombre", "null"}}) + "]" << u"7,033f75,d32f2f,no"_s;
    QTest::newRow("color no hexadecimal: no se puede dibujar")
        << "[" + registro_json({{"coldif", R"("rojo")"}}) + "]" << u"7,033f75,rojo,no"_s;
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
    const QString cortado = QString(largo_mostrado, u'x') + u'…';
    QTest::newRow("nombre justo en el límite") << QByteArray("nombre") << justo << justo;
    QTest::newRow("nombre de un carácter más")
        << QByteArray("nombre") << justo + u'y' << cortado;
    for (const char *clave :
         {"nombre", "fecha", "registro", "hora", "diferencia", "sucursal", "direccion"})
        QTest::newRow(qPrintable(u"%1 de 1 MiB sin espacio"_s.arg(QLatin1StringView(clave))))
            << QByteArray(clave) << mega << cortado;
    QTest::newRow("un carácter de dos mitades no se parte")
        << QByteArray("direccion") << QString(largo_mostrado - 1, u'x') + u"😀"_s + mega
        << QString(largo_mostrado - 1, u'x') + u'…';
    QTest::newRow("id de 1 MiB, entero") << QByteArray("id") << mega << mega;
    QTest::newRow("colre de 1 MiB: sus ocho últimas cifras")
        << QByteArray("colre") << QString(1024 * 1024, u'0') + u"ffd32f2f"_s << u"ffd32f2f"_s;
    QTest::newRow("coldif de 1 MiB con una letra que no es cifra")
        << QByteArray("coldif") << QString(512 * 1024, u'f') + u'z' + QString(512 * 1024, u'f')
        << u"z"_s;
}

void PruebaRegistro::campos_largos()
{
    QFETCH(QByteArray, clave);
    QFETCH(QString, enviado);
    QFETCH(QString, guardado);
    const auto leido = leer_historial(Servicio::decodificar(
        "[" + registro_json({{clave, '"' + enviado.toUtf8() + '"'}}) + "]",
        u"application/json; charset=utf-8"_s));
    QVERIFY2(leido && *leido && (*leido)->size() == 1, qPrintable(leido.error()));
    const Registro &r = (*leido)->at(0);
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
            QCOMPARE(campo.valor.size(), guardado.size());
            QVERIFY(campo.valor == guardado);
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

    QTest::newRow("seis dígitos: opaco") << u"033f75"_s << true << 0xff033f75u;
    QTest::newRow("mayúsculas") << u"D32F2F"_s << true << 0xffd32f2fu;
    QTest::newRow("ocho dígitos: su propio alfa") << u"80FF0000"_s << true << 0x80ff0000u;
    QTest::newRow("vacío: transparente") << u""_s << true << 0x000000ffu;
    QTest::newRow("tres dígitos: alfa cero") << u"fff"_s << true << 0x000fffffu;
    QTest::newRow("más de ocho: los 32 bits bajos") << u"ff00112233"_s << true << 0x00112233u;
    QTest::newRow("letras") << u"rojo"_s << false << 0u;
    QTest::newRow("espacio") << u"033f75 "_s << false << 0u;
    QTest::newRow("prefijo 0x") << u"0x33"_s << false << 0u;
    QTest::newRow("dígitos no ASCII") << u"٠٣٣"_s << false << 0u;
}

void PruebaRegistro::color()
{
    QFETCH(QString, texto);
    QFETCH(bool, legible);
    QFETCH(uint, argb);
    const auto color = color_registro(texto);
    QCOMPARE(color.has_value(), legible);
    if (legible)
        QCOMPARE(color->rgba(), QRgb(argb));
}

QTEST_GUILESS_MAIN(PruebaRegistro)
#include "prueba_registro.moc"
