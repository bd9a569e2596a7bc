/*
 * Puts addresses through the launcher and checks that its opinion of each one, the result of
 * opening it and what reaches the browser agree. QDesktopServices hands the listed schemes to a
 * recorder while the tests run, so a wrongly accepted address shows up in a list instead of in a
 * real program. The recorder is shared by the test functions, so what it holds depends on the
 * order in which they run.
 */
#include "plataforma/lanzador.h"

#include <QDesktopServices>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Records what would have reached the browser.
class Navegador : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public slots:
    // QDesktopServices finds this slot by the name given as text at registration, so a rename here
    // still compiles but breaks the delivery.
    void abrir(const QUrl &direccion) { abiertas.append(direccion); }
};

class PruebaLanzador : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const QString &esquema : esquemas)
            QDesktopServices::setUrlHandler(esquema, &navegador_, "abrir");
    }

    void cleanupTestCase()
    {
        for (const QString &esquema : esquemas)
            QDesktopServices::unsetUrlHandler(esquema);
    }

    void direcciones_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https page") << u"https://tikora.example/privacidad.php"_s << true;
        QTest::newRow("http with port")
            << u"http://127.0.0.1:8765/descuentos_trabajadores.php"_s << true;
        // QUrl lower-cases the scheme while parsing, so this address goes to the handler
        // registered for https.
        QTest::newRow("upper-case scheme") << u"HTTPS://tikora.example/"_s << true;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("mail") << u"mailto:a@b.example"_s << false;
        QTest::newRow("settings page") << u"ms-settings:privacy-location"_s << false;
        // The scheme alone would pass here; it is the empty host that has to make the launcher
        // refuse.
        QTest::newRow("no host") << u"https:///privacidad.php"_s << false;
        QTest::newRow("relative") << u"tikora.example/privacidad.php"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void direcciones()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, abre);
        navegador_.abiertas.clear();
        auto lanzador = crear_lanzador();
        const QUrl url(direccion);
        QCOMPARE(lanzador->puede_abrir(url), abre);
        QCOMPARE(QCoro::waitFor(lanzador->abrir(url)), abre);
        QCOMPARE(navegador_.abiertas, abre ? QList<QUrl>{url} : QList<QUrl>{});
    }

    // Only a settings page name reaches the command shell: not a command after it, a second
    // command, a quote, a web address or nothing.
    void ajustes_rechazados()
    {
        auto lanzador = crear_lanzador();
        for (const QString &direccion :
             {u"ms-settings:privacy-location & calc"_s, u"ms-settings:privacy-location|calc"_s,
              u"ms-settings:\"privacy\""_s, u"https://tikora.example/"_s, QString()})
            QVERIFY2(!QCoro::waitFor(lanzador->abrir_ajustes(direccion)), qPrintable(direccion));
        // The list is not cleared in this function: it is empty because the last row of
        // direcciones opens nothing.
        QVERIFY(navegador_.abiertas.isEmpty());
    }

private:
    // Every scheme of the cases goes to the recorder, so nothing reaches a real browser.
    const QStringList esquemas{u"http"_s,       u"https"_s,  u"file"_s,
                               u"javascript"_s, u"mailto"_s, u"ms-settings"_s};
    Navegador navegador_;
};

QTEST_MAIN(PruebaLanzador)
#include "prueba_lanzador.moc"
