// The real tikora-servicio's passwords and data: sign-ins checked beside other requests, a guesser
// slowed down at its own address only, a database locked by another process, photos without a
// record, and registrations that survive kill -9 exactly once.

#include "servicio_en_marcha.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

namespace {

// Bounds each single wait below, not a whole test, so one helper that waits several times can take
// several times this long.
constexpr int espera_ms = ServicioEnMarcha::espera_ms;

// Returns at once; the bytes go out only when an event loop runs. The caller hands the reply to
// cuerpo_de, which also disposes of it.
QNetworkReply *enviar_formulario(QNetworkAccessManager &red, const QUrl &url,
                                 const QByteArray &cuerpo)
{
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArray("application/x-www-form-urlencoded"));
    return red.post(req, cuerpo);
}

QByteArray cuerpo_de(QNetworkReply *r)
{
    // A reply that has already finished will not emit finished again, so waiting on the spy would
    // use up the whole of espera_ms.
    if (!r->isFinished()) {
        QSignalSpy fin(r, &QNetworkReply::finished);
        fin.wait(espera_ms);
    }
    // Deletion is put off until control returns to the event loop, so the read below is valid, and
    // so is a caller's look at the status code if it comes straight after this call.
    r->deleteLater();
    return r->readAll();
}

// Values go in as they are, with no percent-encoding, so they must not hold '&', '%' or '+'.
// ingreso("1003", "x") gives "correo=1003&pass=x&idemp=1000".
QByteArray ingreso(const char *correo, const char *pass)
{
    return QByteArray("correo=") + correo + "&pass=" + pass + "&idemp=1000";
}

// A sign-in from another loopback address (127.0.0.2, ...), over a socket of its own: the body of
// its answer.
QByteArray ingreso_desde(quint16 puerto, const char *direccion, const QByteArray &formulario)
{
    QTcpSocket s;
    // Binding before connecting fixes the source address, which is what makes the service see a
    // different client.
    s.bind(QHostAddress(QString::fromLatin1(direccion)));
    s.connectToHost(QHostAddress::LocalHost, puerto);
    s.waitForConnected(espera_ms);
    s.write("POST /pontix/php/ingresar.php HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(formulario.size()) + "\r\n\r\n" + formulario);
    QByteArray respuesta;
    // The loop ends when the service closes the connection, which the "Connection: close" above
    // asks for; a kept-alive one would hold it for a further espera_ms.
    while (s.waitForReadyRead(espera_ms))
        respuesta += s.readAll();
    respuesta += s.readAll();
    // Drops the status line and header fields up to and including the blank line, whose four bytes
    // are the + 4.
    return respuesta.mid(respuesta.indexOf("\r\n\r\n") + 4);
}

// Ana's registration with a photo, told apart by its latitude.
QNetworkReply *registrar(QNetworkAccessManager &red, const QUrl &url, const QString &latitud)
{
    const QByteArray frontera = "frontera_prueba";
    QByteArray cuerpo;
    // The position gives the field name: valores[0] becomes value1, the user, and valores[1]
    // becomes value2, the latitude the caller chose.
    const QStringList valores{"101", latitud, "-99.1332", "1", "", "11", "1"};
    for (int i = 0; i < valores.size(); ++i)
        cuerpo += "--" + frontera + "\r\nContent-Disposition: form-data; name=\"value"
                  + QByteArray::number(i + 1) + "\"\r\n\r\n" + valores[i].toUtf8() + "\r\n";
    // The photo is 20004 bytes: a four-byte JPEG start, its length given explicitly, and filler.
    // The boundary with two trailing dashes closes the form.
    cuerpo += "--" + frontera
              + "\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: form-data; name=\"file\"; filename=\"foto.jpg\"\r\n\r\n"
              + QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(20000, 'j') + "\r\n--" + frontera
              + "--\r\n";
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArray("multipart/form-data; boundary=" + frontera));
    return red.post(req, cuerpo);
}

// A direct view of the service's SQLite file, under a connection name that must not be in use
// already. Queries made on db have to be destroyed before this object, so the tests declare them
// after it.
struct Base {
    QSqlDatabase db;
    explicit Base(const QString &archivo, const QString &nombre)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        db.open();
    }
    ~Base()
    {
        // The order matters: the name is copied while db still knows it, and db is then emptied
        // because removeDatabase expects no live handle to the connection.
        const QString nombre = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nombre);
    }
    // First column of the first row, or an invalid QVariant when the statement fails or yields no
    // row.
    QVariant valor(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
};

}  // namespace

// Each test starts services of its own on its own data, so none depends on what another left or on
// their order.
class PruebaDatos : public QObject {
    Q_OBJECT
private slots:
    void contrasenas_frenadas();
    void ingreso_no_detiene_a_nadie();
    void base_bloqueada();
    void fotos_sin_registro();
    void kill_9();
};

void PruebaDatos::contrasenas_frenadas()
{
    ServicioEnMarcha s;
    QVERIFY(s.iniciar());
    QNetworkAccessManager red;
    const QUrl url = s.url(QStringLiteral("/pontix/php/ingresar.php"));
    // Five wrong guesses are still checked and told so; the brake shows from the sixth attempt on.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(cuerpo_de(enviar_formulario(red, url, ingreso("carla@tikora.demo", "adivina123"))),
                 QByteArray("La contraseña es incorrecta"));
    // From this address the sixth is refused without a check, the right password too, for about a
    // minute.
    const QByteArray frenado =
        "Demasiados intentos con una contraseña incorrecta. Espera un minuto y vuelve a intentarlo";
    QCOMPARE(cuerpo_de(enviar_formulario(red, url, ingreso("carla@tikora.demo", "carla1234"))),
             frenado);
    // The same account named by its number instead of its e-mail: the brake follows the account,
    // so changing the way of naming it gains no new guesses.
    QCOMPARE(cuerpo_de(enviar_formulario(red, url, ingreso("1003", "adivina123"))), frenado);
    // The owner at another address is not held back by the guesser at this one.
    QVERIFY(ingreso_desde(s.puerto, "127.0.0.2", ingreso("carla@tikora.demo", "carla1234"))
                .startsWith("1##103##"));
    // Another account is not affected.
    QVERIFY(cuerpo_de(enviar_formulario(red, url, ingreso("ana@tikora.demo", "ana1234")))
                .startsWith("1##101##"));

    // The log comes from another process and may arrive after the answer, hence the polling. The
    // two checks for absent passwords come after it, once the log is known to have text from these
    // sign-ins.
    QTRY_VERIFY_WITH_TIMEOUT(s.bitacora().contains("ingreso: usuario 103 frenado"), espera_ms);
    QVERIFY(!s.bitacora().contains("adivina123"));
    QVERIFY(!s.bitacora().contains("carla1234"));
}

void PruebaDatos::ingreso_no_detiene_a_nadie()
{
    ServicioEnMarcha s;
    QVERIFY(s.iniciar());
    QNetworkAccessManager red;
    // Several sign-ins at once, each a deliberately slow password check; a request that needs no
    // check is answered while they are still being checked.
    QList<QNetworkReply *> ingresos;
    for (const char *correo : {"ana@tikora.demo", "bruno@tikora.demo", "diego@tikora.demo",
                               "elena@tikora.demo", "1001", "1002"})
        ingresos << enviar_formulario(red, s.url(QStringLiteral("/pontix/php/ingresar.php")),
                                      ingreso(correo, "no-es-la-clave"));
    QTest::qWait(20);  // they are on their way
    // On a manager of its own: one manager opens at most six connections to a host, and the six
    // sign-ins hold them, so its request would wait for one of them to end.
    QNetworkAccessManager otra;
    QCOMPARE(cuerpo_de(otra.get(QNetworkRequest(s.url(QStringLiteral("/php/mostrar_promos.php"))))),
             QByteArray("1"));
    const bool alguno_pendiente = std::any_of(ingresos.cbegin(), ingresos.cend(),
                                              [](QNetworkReply *r) { return !r->isFinished(); });
    QVERIFY(alguno_pendiente);
    for (QNetworkReply *r : ingresos)
        QCOMPARE(cuerpo_de(r), QByteArray("La contraseña es incorrecta"));
}

void PruebaDatos::base_bloqueada()
{
    ServicioEnMarcha s;
    QVERIFY(s.iniciar());
    // Another process holds the write lock.
    Base otra(s.dir.filePath(QStringLiteral("servicio.sqlite")), QStringLiteral("otra"));
    QSqlQuery bloqueo(otra.db);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write to do
    // so.
    QVERIFY2(bloqueo.exec(QStringLiteral("BEGIN IMMEDIATE")),
             qPrintable(bloqueo.lastError().text()));
    QVERIFY(bloqueo.exec(QStringLiteral("UPDATE ajustes SET valor = valor")));

    QNetworkAccessManager red;
    const QByteArray registro =
        "value1=102&value2=19.4869&value3=-99.1544&value4=1&value5=&value6=12&value7=2";
    const QUrl subir = s.url(QStringLiteral("/tikoradesktop/php/subir_media.php"));
    QNetworkReply *r = enviar_formulario(red, subir, registro);
    QCOMPARE(cuerpo_de(r),
             QByteArray("El servicio está ocupado; inténtalo de nuevo en un momento"));
    QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    // Reading goes on meanwhile.
    QCOMPARE(cuerpo_de(red.get(QNetworkRequest(s.url(QStringLiteral("/php/mostrar_promos.php"))))),
             QByteArray("1"));

    QVERIFY(bloqueo.exec(QStringLiteral("ROLLBACK")));
    // The same registration goes through once the lock is released, so the 503 was only temporary.
    QCOMPARE(cuerpo_de(enviar_formulario(red, subir, registro)), QByteArray("1"));
}

void PruebaDatos::fotos_sin_registro()
{
    // The directory is declared outside the first service's scope, so the second start finds the
    // same database and photos.
    QTemporaryDir dir;
    const QStringList argumentos{QStringLiteral("--db"), dir.filePath(QStringLiteral("s.sqlite")),
                                 QStringLiteral("--seed"), QStringLiteral(SEMILLA_DEMO)};
    QNetworkAccessManager red;
    {
        ServicioEnMarcha s;
        QVERIFY(s.iniciar(argumentos));
        QCOMPARE(
            cuerpo_de(registrar(red, s.url(QStringLiteral("/tikoradesktop/php/subir_media.php")),
                                QStringLiteral("19.4326"))),
            QByteArray("1"));
    }
    // What a process killed between the photo and its record leaves, and a temporary file.
    QDir fotos(dir.filePath(QStringLiteral("fotos")));
    QCOMPARE(fotos.entryList(QDir::Files).size(), 1);
    // One plain name and one starting with a dot; the second is hidden, which is why the count
    // after the restart asks for QDir::Hidden.
    for (const char *nombre : {"sin-registro.jpg", ".a-medias.jpg.XyZ123"}) {
        QFile f(fotos.filePath(QLatin1String(nombre)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ServicioEnMarcha s;
    QVERIFY(s.iniciar(argumentos));
    // Not polled: the removal must be over by the time iniciar returns. Only the log line is given
    // time to arrive.
    QCOMPARE(fotos.entryList(QDir::Files | QDir::Hidden).size(),
             1);  // the one with its record stays
    QTRY_VERIFY_WITH_TIMEOUT(s.bitacora().contains("2 photos without a record removed"), espera_ms);
}

void PruebaDatos::kill_9()
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("s.sqlite"));
    const QStringList argumentos{QStringLiteral("--db"), archivo, QStringLiteral("--seed"),
                                 QStringLiteral(SEMILLA_DEMO)};
    QSet<QString> aceptadas;  // latitudes answered "1"
    {
        ServicioEnMarcha s;
        QVERIFY(s.iniciar(argumentos));
        QNetworkAccessManager red;
        const QUrl url = s.url(QStringLiteral("/tikoradesktop/php/subir_media.php"));
        int enviadas = 0;
        int en_vuelo = 0;
        // A std::function so that the lambda can call itself. It sends one registration, and its
        // completion sends the next, which keeps eight in flight.
        std::function<void()> otra = [&] {
            // Pads the counter to six digits, so request 1 gets "19.000001" and each registration
            // has a latitude of its own.
            const QString latitud =
                QStringLiteral("19.%1").arg(++enviadas, 6, 10, QLatin1Char('0'));
            QNetworkReply *r = registrar(red, url, latitud);
            ++en_vuelo;
            connect(r, &QNetworkReply::finished, r, [&, r, latitud] {
                --en_vuelo;
                r->deleteLater();
                // Only an answer of "1" counts as a promise. A request cut off by the kill may or
                // may not have been stored.
                if (r->error() == QNetworkReply::NoError && r->readAll() == "1")
                    aceptadas.insert(latitud);
                if (s.proceso->state() == QProcess::Running)
                    otra();
            });
        };
        for (int i = 0; i < 8; ++i)
            otra();
        QTRY_VERIFY_WITH_TIMEOUT(aceptadas.size() >= 150, espera_ms);
        s.proceso->kill();  // SIGKILL, with registrations in flight
        // Waiting here, before the event loop delivers the broken replies, means their handlers
        // find the process no longer running and send nothing more.
        QVERIFY(s.proceso->waitForFinished(espera_ms));
        // The handlers use this scope's variables by reference, so all of them must have run
        // before it ends.
        QTRY_COMPARE_WITH_TIMEOUT(en_vuelo, 0, espera_ms);
    }
    {
        ServicioEnMarcha s;  // the start removes the photos of registrations cut short
        QVERIFY(s.iniciar(argumentos));
        s.detener();
    }
    Base base(archivo, QStringLiteral("revision"));
    QCOMPARE(base.valor(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QSqlQuery q(base.db);
    // Six decimals turn the stored number back into the text that was sent, so it can be matched
    // with aceptadas. generado = 0 leaves out the events that were not registered by a client.
    QVERIFY(q.exec(
        QStringLiteral("SELECT printf('%.6f', latitud), foto FROM eventos WHERE usuario_id = 101 "
                       "AND generado = 0")));
    QMap<QString, int> veces;
    QSet<QString> fotos_con_registro;
    while (q.next()) {
        ++veces[q.value(0).toString()];
        fotos_con_registro.insert(q.value(1).toString());
    }
    // value gives 0 for a latitude that is absent, so a lost registration fails here just as a
    // doubled one does.
    for (const QString &latitud : std::as_const(aceptadas))
        QVERIFY2(veces.value(latitud) == 1,
                 qPrintable(latitud + QStringLiteral(": %1").arg(veces.value(latitud))));
    for (auto it = veces.cbegin(); it != veces.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));  // nothing stored twice either
    const QStringList archivos =
        QDir(dir.filePath(QStringLiteral("fotos"))).entryList(QDir::Files | QDir::Hidden);
    // Equal sets check both directions: no file without a record and no record whose photo is
    // gone, temporary files included.
    QCOMPARE(QSet<QString>(archivos.cbegin(), archivos.cend()), fotos_con_registro);
}

// Runs the tests under a QCoreApplication, whose event loop the network classes need, without a
// display.
QTEST_GUILESS_MAIN(PruebaDatos)
#include "prueba_datos.moc"
