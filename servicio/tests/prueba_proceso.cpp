// The tikora-servicio program itself: options, the port line, real HTTP with the client's
// request forms, the body limit, the request log, and data that survives a restart.

#include "servicio_en_marcha.h"

#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

constexpr int espera_ms = ServicioEnMarcha::espera_ms;

// Holds copies of what a reply said, so a test can look at it after the reply is gone. `estado` is
// 0 when no HTTP status arrived at all, which no comparison below accepts.
struct Contestacion {
    int estado = 0;
    QByteArray tipo;
    QByteArray cuerpo;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Takes over the reply: it is read once and then scheduled for deletion, so the caller must not
// touch it afterwards.
Contestacion esperar(QNetworkReply *r)
{
    // `finished` is not emitted a second time. Without this check, a reply that had already ended
    // would hold the test for the whole of `espera_ms`.
    if (!r->isFinished()) {
        QSignalSpy fin(r, &QNetworkReply::finished);
        fin.wait(espera_ms);
    }
    Contestacion c{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   r->header(QNetworkRequest::ContentTypeHeader).toByteArray(), r->readAll(),
                   r->error()};
    r->deleteLater();
    return c;
}

Contestacion post(QNetworkAccessManager &red, const QUrl &url,
                  const QList<std::pair<QString, QString>> &campos)
{
    QByteArray cuerpo;
    // The separator depends on what is already in the body: nothing before the first field, `&`
    // before the later ones.
    for (const auto &[nombre, valor] : campos)
        cuerpo += (cuerpo.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(nombre) + '='
                  + QUrl::toPercentEncoding(valor);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArray("application/x-www-form-urlencoded"));
    return esperar(red.post(req, cuerpo));
}

// The photo upload as the client builds it: seven text parts, then "file" streamed from disk.
Contestacion subir(QNetworkAccessManager &red, const QUrl &url, const QStringList &valores,
                   const QString &archivo)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The count is fixed, not taken from the list: `value(i)` gives an empty string past the end,
    // so a short list still sends all of value1 to value7.
    for (int i = 0; i < 7; ++i) {
        QHttpPart parte;
        parte.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"value%1\"").arg(i + 1));
        parte.setBody(valores.value(i).toUtf8());
        multi->append(parte);
    }
    // The part does not own its device, and the file is read while the request is being sent. As a
    // child of `multi` it lives as long as the parts do.
    auto *f = new QFile(archivo, multi);
    f->open(QIODevice::ReadOnly);
    QHttpPart foto;
    foto.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    foto.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"foto.jpg\""));
    foto.setBodyDevice(f);
    multi->append(foto);
    QNetworkReply *r = red.post(QNetworkRequest(url), multi);
    // The reply exists only once the post has been made, so the parts are handed to it here. When
    // `esperar` deletes the reply, the parts and the open file go with it; deleting them earlier
    // would cut the upload.
    multi->setParent(r);
    return esperar(r);
}

// The file is flushed and closed when `f` goes out of scope, so the bytes are on disk before
// `subir` opens the returned path.
QString escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return ruta;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in `_data` supplies the rows
// for the slot of the same name. Each test starts its own processes on a temporary folder, so none
// relies on what another left.
class PruebaProceso : public QObject {
    Q_OBJECT
private slots:
    void ayuda();
    void servicio_real_y_reinicio();
    void estricto_en_marcha();
    void parada_data();
    void parada();
    void arranques_fallidos_data();
    void arranques_fallidos();
};

void PruebaProceso::ayuda()
{
    QProcess p;
    p.start(QStringLiteral(EJECUTABLE_SERVICIO), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(espera_ms));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray texto = p.readAllStandardOutput();
    // The option is also the failure message, so a failing run names the one absent from the help.
    for (const char *opcion :
         {"--port", "--db", "--seed", "--address", "--fotos", "--promos", "--max-body",
          "--max-body-memory", "--estricto", "--max-connections", "--max-connections-per-address",
          "--max-requests", "--header-timeout", "--body-timeout", "--idle-timeout",
          "--stop-on-stdin", "salir"})
        QVERIFY2(texto.contains(opcion), opcion);
}

void PruebaProceso::servicio_real_y_reinicio()
{
    // The folder outlives both runs of the service, which get the same arguments. That is what
    // makes the second start a restart on the same data.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("datos/servicio.sqlite"));
    const QStringList argumentos{QStringLiteral("--db"),       db,
                                 QStringLiteral("--seed"),     QStringLiteral(SEMILLA_DEMO),
                                 QStringLiteral("--max-body"), QStringLiteral("20000")};
    QNetworkAccessManager red;
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Kept outside the block because the first service must be gone before the second opens the
    // database, while its log is still examined afterwards.
    QByteArray salida;
    {
        ServicioEnMarcha s;
        QVERIFY(s.iniciar(argumentos));

        const Contestacion ingreso =
            post(red, s.url(QStringLiteral("/pontix/php/ingresar.php")),
                 {{"correo", "ana@tikora.demo"}, {"pass", "ana1234"}, {"idemp", "1000"}});
        QCOMPARE(ingreso.estado, 200);
        QCOMPARE(ingreso.tipo, QByteArray("text/plain; charset=UTF-8"));
        QVERIFY(ingreso.cuerpo.startsWith("1##101##"));

        // The explicit length counts bytes: four escapes and four letters make 8.
        const QString foto = escribir(dir.filePath(QStringLiteral("foto.jpg")),
                                      QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
        const Contestacion registro =
            subir(red, s.url(QStringLiteral("/tikoradesktop/php/subir_media.php")),
                  {"101", "19.4326", "-99.1332", "1", "", "11", "1"}, foto);
        QCOMPARE(registro.estado, 200);
        QCOMPARE(registro.cuerpo, QByteArray("1"));

        // Over the limit: refused, and the service goes on answering.
        const QString grande =
            escribir(dir.filePath(QStringLiteral("grande.jpg")), QByteArray(200000, 'x'));
        // The photo alone is 200000 bytes, ten times the `--max-body` of 20000, whereas the 8-byte
        // one above fits with all its part headers.
        const Contestacion enorme =
            subir(red, s.url(QStringLiteral("/tikoradesktop/php/subir_media.php")),
                  {"101", "19.4", "-99.1", "1", "", "11", "1"}, grande);
        QCOMPARE(enorme.estado, 413);
        QCOMPARE(post(red, s.url(QStringLiteral("/nada")), {}).estado, 404);

        // The profile's photo address points back at this service and is served.
        const Contestacion perfil =
            post(red, s.url(QStringLiteral("/pontix/php/datos_perfil.php")), {{"usuario", "101"}});
        QVERIFY(
            perfil.cuerpo.contains(s.url(QStringLiteral("/imagenes/foto-perfil.png")).toEncoded()));
        const Contestacion imagen =
            esperar(red.get(QNetworkRequest(s.url(QStringLiteral("/imagenes/foto-perfil.png")))));
        QCOMPARE(imagen.estado, 200);
        QVERIFY(imagen.cuerpo.startsWith("\x89PNG"));
        QVERIFY(s.detener());
        // Copied only after the stop, so that the lines written up to the end are included.
        salida = s.salida;
    }
    // One line per request, with method, path and status; never a password.
    QVERIFY(salida.contains("listening on http://127.0.0.1:"));
    QVERIFY(salida.contains("POST /pontix/php/ingresar.php 200 "));
    QVERIFY(salida.contains("POST /tikoradesktop/php/subir_media.php 200 "));
    QVERIFY(salida.contains("POST /tikoradesktop/php/subir_media.php 413 "));
    QVERIFY(salida.contains("POST /nada 404 "));
    QVERIFY(!salida.contains("ana1234"));
    // No `--fotos` was given, so the photos are expected beside the database. One file means that
    // the accepted photo was kept and the refused one left nothing here.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("datos/fotos"))).entryList(QDir::Files).size(), 1);

    // Restarted on the same database: the seed is not loaded twice and the registration is there.
    ServicioEnMarcha s;
    QVERIFY(s.iniciar(argumentos));
    const Contestacion dia = post(red, s.url(QStringLiteral("/tikoradesktop/php/registros.php")),
                                  {{"usuario", "101"}, {"fecha", hoy}});
    QCOMPARE(dia.estado, 200);
    QVERIFY2(dia.cuerpo.contains("\"registro\":\"Entrada\""), dia.cuerpo.constData());
    // The closing quote is part of the pattern, so a longer key such as `"registros"` would not be
    // counted. One match shows that neither the refused upload nor the restart added a
    // registration.
    QCOMPARE(dia.cuerpo.count("\"registro\""), 1);
    QVERIFY(s.detener());
    QVERIFY(s.salida.contains("seed not loaded"));
}

void PruebaProceso::estricto_en_marcha()
{
    ServicioEnMarcha s;
    QVERIFY(s.iniciar_estricto());
    QNetworkAccessManager red;
    // value2 and value3 are sent empty and pass, while value5 is left out altogether: strict mode
    // objects to a missing field, not to an empty one. The refusal comes with status 200, so only
    // the body tells it from a success.
    const Contestacion c = post(red, s.url(QStringLiteral("/tikoradesktop/php/subir_media.php")),
                                {{"value1", "104"},
                                 {"value2", ""},
                                 {"value3", ""},
                                 {"value4", "1"},
                                 {"value6", "14"},
                                 {"value7", "4"}});
    QCOMPARE(c.estado, 200);
    QCOMPARE(c.cuerpo, QByteArray("Falta el campo \"value5\""));
    // The log reaches the test through another channel than the answer and may come later, hence
    // the polling.
    QTRY_VERIFY_WITH_TIMEOUT(
        s.bitacora().contains("estricto: POST /tikoradesktop/php/subir_media.php rechazada: "
                              "Falta el campo \"value5\""),
        espera_ms);
}

void PruebaProceso::parada_data()
{
    QTest::addColumn<bool>("opcion");         // started with --stop-on-stdin
    QTest::addColumn<QByteArray>("entrada");  // written to its standard input
    QTest::addColumn<bool>("cerrada");        // and then its input closed
    QTest::addColumn<QByteArray>("motivo");   // its last line; empty: it goes on serving

    // The input stays open in this row and the next, so only the line itself can cause the stop.
    QTest::newRow("línea salir") << true << QByteArray("salir\n") << false
                                 << QByteArray("stopping: \"salir\" read");
    QTest::newRow("salir tras otra línea, fin CRLF")
        << true << QByteArray("hola\r\n  salir \r\n") << false
        << QByteArray("stopping: \"salir\" read");
    QTest::newRow("entrada cerrada")
        << true << QByteArray() << true << QByteArray("stopping: standard input ended");
    // `salir ya` is not the word on its own, so the reason expected is the end of the input.
    QTest::newRow("línea sin fin, cerrada")
        << true << QByteArray("salir ya") << true << QByteArray("stopping: standard input ended");
    // Both triggers at once, the line and the closed input, must have no effect without the
    // option.
    QTest::newRow("sin la opción") << false << QByteArray("salir\n") << true << QByteArray();
}

// The way a program that started it asks it to stop, on every platform: it ends by itself with
// status 0, and only when asked so.
void PruebaProceso::parada()
{
    QFETCH(bool, opcion);
    QFETCH(QByteArray, entrada);
    QFETCH(bool, cerrada);
    QFETCH(QByteArray, motivo);

    QTemporaryDir dir;
    QProcess p;
    // Port 0 lets the system pick a free one, which the service then prints as its first line.
    QStringList argumentos{QStringLiteral("--db"),   dir.filePath(QStringLiteral("s.sqlite")),
                           QStringLiteral("--seed"), QStringLiteral("none"),
                           QStringLiteral("--port"), QStringLiteral("0")};
    if (opcion)
        argumentos << QStringLiteral("--stop-on-stdin");
    p.start(QStringLiteral(EJECUTABLE_SERVICIO), argumentos);
    QVERIFY(p.waitForStarted(espera_ms));
    // Output may arrive in pieces, so it waits for a whole line; reading early could yield only
    // the first digits of the port.
    while (!p.canReadLine())
        QVERIFY(p.waitForReadyRead(espera_ms));
    const quint16 puerto = quint16(p.readLine().trimmed().toUInt());
    QVERIFY(puerto != 0);

    p.write(entrada);
    if (cerrada)
        p.closeWriteChannel();
    if (motivo.isEmpty()) {
        // Here the wait is meant to run out: the process must still be alive after 1.5 seconds.
        // The 404 that follows shows that it also still answers.
        QVERIFY(!p.waitForFinished(1500));
        QNetworkAccessManager red;
        QCOMPARE(esperar(red.get(QNetworkRequest(
                             QUrl(QStringLiteral("http://127.0.0.1:%1/nada").arg(puerto)))))
                     .estado,
                 404);
        p.kill();
        QVERIFY(p.waitForFinished(espera_ms));
        return;
    }
    QVERIFY(p.waitForFinished(ServicioEnMarcha::espera_parada_ms));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QList<QByteArray> lineas = p.readAllStandardOutput().trimmed().split('\n');
    // The port line was already consumed above. Trimming the whole output first keeps its final
    // newline from producing an empty last element.
    QCOMPARE(lineas.last().trimmed(), motivo);
}

// Each row pairs bad arguments with a fragment that the error output must contain.
void PruebaProceso::arranques_fallidos_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QByteArray>("mensaje");

    QTest::newRow("semilla ilegible")
        << QStringList{"--seed", "/no/existe.json"} << QByteArray("seed");
    QTest::newRow("puerto no numérico") << QStringList{"--port", "x"} << QByteArray("--port");
    QTest::newRow("dirección inválida")
        << QStringList{"--address", "localhost:1"} << QByteArray("--address");
    // 10000 bytes for all bodies together could not hold even one body of the 20000 allowed.
    QTest::newRow("memoria de cuerpos menor que un cuerpo")
        << QStringList{"--max-body", "20000", "--max-body-memory", "10000"}
        << QByteArray("--max-body-memory");
    QTest::newRow("puerto ocupado") << QStringList{"--port", "OCUPADO"} << QByteArray("escuchar");
}

void PruebaProceso::arranques_fallidos()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QByteArray, mensaje);

    // This socket must keep listening until the process has ended, or the port would be free
    // again. Its number is known only now, so the row carries the word `OCUPADO`, replaced below;
    // the other rows do not contain it.
    QTcpServer ocupado;
    QVERIFY(ocupado.listen(QHostAddress::LocalHost));
    argumentos.replaceInStrings(QStringLiteral("OCUPADO"), QString::number(ocupado.serverPort()));
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral(EJECUTABLE_SERVICIO),
            argumentos
                + QStringList{QStringLiteral("--db"), dir.filePath(QStringLiteral("s.sqlite"))});
    // Also catches a service that accepts the bad arguments: it would go on running and the wait
    // would fail.
    QVERIFY(p.waitForFinished(espera_ms));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardOutput().isEmpty());  // no port line: nobody waits for a dead service
    QVERIFY(p.readAllStandardError().contains(mensaje));
}

// No window is needed, but an application object is: the network replies and the waits above
// depend on its event loop.
QTEST_GUILESS_MAIN(PruebaProceso)
#include "prueba_proceso.moc"
