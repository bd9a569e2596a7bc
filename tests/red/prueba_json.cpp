// The answers' JSON reader: what the grammar allows comes back as Qt reads it, what it refuses is
// refused, also where Qt's own reader would let it through.
#include "red/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Both tests pass a text to leer_json and look at the Intento it returns: accepted rows compare
// the value, refused rows need a failure that also carries a message.
class PruebaJson : public QObject {
    Q_OBJECT
private slots:
    void aceptado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QJsonValue>("valor");
        // A bare scalar is a complete JSON text; no list or object has to enclose it.
        QTest::newRow("lone number") << u"1"_s << QJsonValue(1);
        QTest::newRow("lone string, white space around")
            << u" \r\n\t\"1\" "_s << QJsonValue(u"1"_s);
        QTest::newRow("escapes") << u"\"\\u00e9\\n\\/\\\"\\\\\""_s << QJsonValue(u"é\n/\"\\"_s);
        // The exponent may be e or E with an optional sign: 2E-2 is 0.02 and 3.25e+1 is 32.5.
        QTest::newRow("numbers") << u"[0, -0.5, 1e3, 2E-2, 3.25e+1]"_s
                                 << QJsonValue(QJsonArray{0, -0.5, 1000, 0.02, 32.5});
        QTest::newRow("object") << QString::fromLatin1(R"({"a": [true, false, null], "b": {}})")
                                << QJsonValue(QJsonObject{
                                       {u"a"_s, QJsonArray{true, false, QJsonValue::Null}},
                                       {u"b"_s, QJsonObject{}}});
        QTest::newRow("not ASCII") << u"[\"Sesión ñ\"]"_s << QJsonValue(QJsonArray{u"Sesión ñ"_s});
    }

    void aceptado()
    {
        QFETCH(QString, texto);
        QFETCH(QJsonValue, valor);
        const Intento<QJsonValue> leido = leer_json(texto);
        // The message may be built even when the check passes, so error() is asked for only after
        // a failure.
        QVERIFY2(leido.ok(), qPrintable(leido.ok() ? QString() : leido.error()));
        QCOMPARE(*leido, valor);
    }

    // The first rows are what Qt's reader alone takes.
    void rechazado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("unknown escape") << QString::fromLatin1(R"(["x\qy"])");
        QTest::newRow("raw line break in a string") << u"[\"x\ny\"]"_s;
        QTest::newRow("raw tab in a string") << u"{\"a\":\"x\ty\"}"_s;
        // JSON wants characters below U+0020 escaped inside a string; here U+0001 stands raw.
        QTest::newRow("other control character") << u"[\"x\x01\"]"_s;
        QTest::newRow("point without digits after") << u"[1.]"_s;
        QTest::newRow("point without digits before") << u"[.5]"_s;
        QTest::newRow("leading zero") << u"[01]"_s;
        QTest::newRow("plus sign") << u"[+1]"_s;
        QTest::newRow("exponent without digits") << u"1e"_s;
        // Only two of the four hexadecimal digits come before the closing quote.
        QTest::newRow("short unicode escape") << QString::fromLatin1(R"(["\u00"])");
        QTest::newRow("trailing comma") << u"[1,]"_s;
        QTest::newRow("trailing comma in an object") << u"{\"a\":1,}"_s;
        QTest::newRow("single quotes") << u"{'a':1}"_s;
        QTest::newRow("key not a string") << u"{a:1}"_s;
        QTest::newRow("text after the value") << u"[1] x"_s;
        QTest::newRow("two values") << u"1 2"_s;
        QTest::newRow("cut word") << u"tru"_s;
        QTest::newRow("unterminated string") << u"\"abc"_s;
        QTest::newRow("unterminated list") << u"[1, 2"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("white space only") << u"  "_s;
        QTest::newRow("HTML") << u"<html>Error 500</html>"_s;
        // The brackets balance, so only the depth can be the reason for refusal: the reader's
        // limit lies below 600 levels.
        QTest::newRow("nested too deep")
            << QString(u"["_s).repeated(600) + QString(u"]"_s).repeated(600);
    }

    void rechazado()
    {
        QFETCH(QString, texto);
        const Intento<QJsonValue> leido = leer_json(texto);
        QVERIFY(!leido.ok());
        QVERIFY(!leido.error().isEmpty());
    }
};

QTEST_MAIN(PruebaJson)
#include "prueba_json.moc"
