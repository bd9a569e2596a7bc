// A console line is one line whatever it carries: an answer of the service can neither add lines
// nor send the terminal its control sequences, and only one longer than any message is cut.
#include "base/consola.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PruebaConsola : public QObject {
    Q_OBJECT
private slots:
    void una_linea_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("linea");

        QTest::newRow("texto corriente")
            << u"Response body: Tu Salida, ñandú"_s << u"Response body: Tu Salida, ñandú"_s;
        QTest::newRow("saltos de línea")
            << u"uno\r\ndos\nfalso: línea"_s << u"uno\\r\\ndos\\nfalso: línea"_s;
        QTest::newRow("escape de terminal")
            << u"\x1b]0;titulo\x07\x1b[2J"_s << u"\\x1b]0;titulo\\x07\\x1b[2J"_s;
        QTest::newRow("tabulador, NUL, DEL y C1")
            << QString(u"a\tb"_s + QChar(0) + u"c\x7f\x9b"_s) << u"a\\tb\\x00c\\x7f\\x9b"_s;
        QTest::newRow("separadores Unicode") << u"a\u2028b\u2029c"_s << u"a\\u2028b\\u2029c"_s;
        // A message answer at its cap is written whole; only what is longer is cut.
        const QString mensaje(64 * 1024, u'x');
        QTest::newRow("mensaje en su tope, entero")
            << u"Response body: "_s + mensaje << u"Response body: "_s + mensaje;
        QTest::newRow("más largo: cortado")
            << QString(maximo_consola + 10, u'x')
            << QString(maximo_consola, u'x') + u"… (%1 caracteres)"_s.arg(maximo_consola + 10);
        // A cut never splits a character in two.
        QTest::newRow("largo, par sustituto en el corte")
            << QString(QString(maximo_consola - 1, u'x') + u"😀😀"_s)
            << QString(QString(maximo_consola - 1, u'x')
                       + u"… (%1 caracteres)"_s.arg(maximo_consola + 3));
    }

    void una_linea()
    {
        QFETCH(QString, texto);
        QFETCH(QString, linea);
        QCOMPARE(linea_de_consola(texto), linea);
    }
};

QTEST_GUILESS_MAIN(PruebaConsola)
#include "prueba_consola.moc"
