/*
 * Drives Servicio's post, get and multipart calls over loopback and checks both ends: the request
 * that reached the server and the Resultado handed back. A typical test scripts a Guion for a path
 * on servidor_, builds a fresh Servicio, runs the task to its end with esperar, then compares the
 * Resultado with the recorded peticiones. Slots ending in _data fill the table that the slot of
 * the same name reads row by row. The server and the temporary folder are shared by the whole run,
 * and the recorded requests are cleared before each row, so a test can count on seeing its own
 * requests alone.
 */
#include "nucleo/configuracion.h"
#include "red/servicio.h"
#include "servidor_prueba.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// QTest stores table cells by meta-type, so the types used as columns are declared here, ahead of
// the addColumn and QFETCH calls that name them.
Q_DECLARE_METATYPE(Guion)
Q_DECLARE_METATYPE(Campos)

namespace {

// waitFor runs a nested event loop until the task is done, so socket events and timers of this
// thread keep being served while the test appears to block. The task is move-only, hence the
// std::move.
Resultado esperar(QCoro::Task<Resultado> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

// For a failure message: what came back when an answer was expected.
QByteArray descripcion(const Resultado &resultado)
{
    // si_falla gives null when there is an answer, so the dereference below is reached only with a
    // value present.
    if (const auto *fallo = resultado.si_falla())
        return "Fallo: " + fallo->texto.toUtf8();
    return "Respuesta " + QByteArray::number((*resultado).estado);
}

// Table column that tells pedir, or the pedir_a lambda of the proxy test, which call of Servicio
// to make, so one test body covers all three.
enum class Metodo { post, get, multipart };
// How an upload is given its file: absolute with "/", bare from the current folder, or native.
enum class Camino { absoluto, relativo, nativo };

// Whether this process still holds the file open: then Windows refuses to delete it.
std::optional<bool> abierto(const QString &ruta)
{
#ifdef Q_OS_WIN
    // Nobody else may hold a file opened without sharing.
    const HANDLE archivo =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(ruta).utf16()),
                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a sharing violation counts as open. Another error, such as a missing file, gives false,
    // so the file has to exist for the answer to mean anything.
    if (archivo == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    // This handle was itself opened without sharing: left open, it would make the caller's next
    // check or removal of the file fail.
    CloseHandle(archivo);
    return false;
#else
    // On Linux each entry here is a symbolic link from a descriptor number to what that descriptor
    // has open.
    const QDir descriptores(QStringLiteral("/proc/self/fd"));
    // Without /proc the question has no answer, which is kept apart from "not open" by the empty
    // optional.
    if (!descriptores.exists())
        return std::nullopt;
    // The link targets are resolved paths, so the name is resolved too before comparing.
    // canonicalFilePath is empty for a file that does not exist: ask before deleting it, not
    // after.
    const QString buscado = QFileInfo(ruta).canonicalFilePath();
    // QDir::System keeps in the list the links that lead to no ordinary path, such as those of
    // sockets and pipes; they simply match nothing.
    const auto enlaces = descriptores.entryInfoList(QDir::AllEntries | QDir::System);
    return std::any_of(enlaces.cbegin(), enlaces.cend(), [&buscado](const QFileInfo &enlace) {
        return enlace.symLinkTarget() == buscado;
    });
#endif
}

// Takes connections and reads nothing from them: an upload to it stalls once the buffers are full.
class ServidorSordo : public QTcpServer {
protected:
    // Overrides the handling of a new connection so that the socket is set up here, instead of
    // being queued for nextPendingConnection.
    void incomingConnection(qintptr descriptor) override
    {
        // The server is the parent, so the connection stays open until the server goes and is
        // freed with it.
        auto *socket = new QTcpSocket(this);
        // With the default, unlimited buffer the socket would keep taking bytes from the system
        // even if nobody called read, and the upload would not stall. The size is set before the
        // descriptor, so it holds from the first byte.
        socket->setReadBufferSize(1);
        socket->setSocketDescriptor(descriptor);
    }
};

// Sets an environment variable until the end of the scope.
class Variable {
public:
    // The initialisers save the old state before the body overwrites it; setting the variable
    // first would lose the value to restore.
    Variable(const char *nombre, const QByteArray &valor)
        : nombre_(nombre), habia_(qEnvironmentVariableIsSet(nombre)), antes_(qgetenv(nombre))
    {
        qputenv(nombre, valor);
    }
    // Runs on every way out of the scope, including the early return of a failed QVERIFY, so one
    // test's setting does not leak into the next.
    ~Variable()
    {
        if (habia_)
            qputenv(nombre_, antes_);
        else
            qunsetenv(nombre_);
    }

private:
    // Only the pointer is kept, so the text must outlive the object; the callers pass string
    // literals.
    const char *nombre_;
    // Tells a variable that was set but empty from one that was not set: the first is put back as
    // empty, the second is removed.
    bool habia_;
    QByteArray antes_;
};

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, and after
// the enums it names.
Q_DECLARE_METATYPE(Metodo)
Q_DECLARE_METATYPE(Camino)

class PruebaServicio : public QObject {
    Q_OBJECT

    Configuracion configuracion_;
    // One server for the whole run. Scripts are registered per path, which is why a test sets the
    // Guion for its path before sending anything.
    ServidorPrueba servidor_;
    QTemporaryDir carpeta_;

    // Writes a file in the temporary folder, replacing one of the same name from an earlier row,
    // and returns its path. The QFile closes on return, so the bytes are on disk before the caller
    // uploads them.
    QString archivo(const QString &nombre, const QByteArray &contenido)
    {
        const QString ruta = carpeta_.filePath(nombre);
        QFileInfo(ruta).dir().mkpath(u"."_s);  // back slashes name folders on Windows
        QFile f(ruta);
        // QVERIFY cannot be used in a function that returns a value, so a failure here ends the
        // program. Comparing the size also catches a short write.
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
            qFatal("cannot write the test file");
        return ruta;
    }

    // Not a coroutine itself: it starts the chosen call and passes its task on. Post and multipart
    // send the single field a=1, and multipart writes its small photo first.
    QCoro::Task<Resultado> pedir(Servicio &servicio, Metodo metodo, const QString &ruta,
                                 Limite limite)
    {
        switch (metodo) {
        case Metodo::post: return servicio.post(servidor_.url(ruta), {{u"a"_s, u"1"_s}}, limite);
        case Metodo::get: return servicio.get(servidor_.url(ruta), limite);
        // Leaves the switch for the return below it, so the function ends in a return whatever the
        // value.
        case Metodo::multipart: break;
        }
        return servicio.multipart(servidor_.url(ruta), {{u"a"_s, u"1"_s}},
                                  archivo(u"foto.jpg"_s, "jpeg"), limite);
    }

private slots:
    // QTest runs this before any other slot and skips the tests if it fails, so they use the
    // folder and the server without checking them again.
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        QVERIFY(servidor_.iniciar());
    }

    // QTest calls this before each test and before each row of a table. Without it, checks such as
    // peticiones().size() == 1 would also count the requests of earlier rows.
    void init() { servidor_.olvidar_peticiones(); }

    // The answer's text comes from the charset that its Content-Type names, from Qt's built-in
    // set only; anything else is read as ISO-8859-1.
    void decodifica_por_charset_data()
    {
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("texto");
        // Expected texto_valido: false when the bytes do not fit the charset and a replacement
        // character had to stand in for some of them.
        QTest::addColumn<bool>("valido");

        QTest::newRow("no Content-Type: ISO-8859-1")
            << QByteArray() << QByteArray("caf\xe9") << u"café"_s << true;
        QTest::newRow("no charset: ISO-8859-1")
            << QByteArray("text/plain") << QByteArray("caf\xe9") << u"café"_s << true;
        QTest::newRow("UTF-8") << QByteArray("text/html; charset=UTF-8")
                               << QByteArray("caf\xc3\xa9") << u"café"_s << true;
        QTest::newRow("utf-8, quoted, no space") << QByteArray("text/plain;charset=\"utf-8\"")
                                                 << QByteArray("\xc3\xb1") << u"ñ"_s << true;
        QTest::newRow("charset after another parameter")
            << QByteArray("text/plain; format=flowed; CHARSET=utf-8") << QByteArray("\xc3\xb1")
            << u"ñ"_s << true;
        // The literal is cut in two because a hex escape takes every hex digit that follows:
        // "\xbf1" would be read as one oversized escape.
        QTest::newRow("UTF-8 BOM dropped") << QByteArray("text/plain; charset=utf-8")
                                           << QByteArray("\xef\xbb\xbf"
                                                         "1")
                                           << u"1"_s << true;
        // 0xC3 opens a two-byte sequence, but "(" cannot continue it. The lone byte becomes U+FFFD
        // and "(" is kept, so "a\xc3(" gives three characters.
        QTest::newRow("UTF-8, invalid byte") << QByteArray("text/plain; charset=utf-8")
                                             << QByteArray("a\xc3(") << u"a\ufffd("_s << false;
        // The same lead byte with nothing after it: the incomplete character must show up as
        // U+FFFD instead of being dropped silently at the end of the body.
        QTest::newRow("UTF-8, cut inside a character")
            << QByteArray("text/plain; charset=utf-8") << QByteArray("caf\xc3") << u"caf\ufffd"_s
            << false;
        QTest::newRow("ISO-8859-1 named")
            << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("\xd1") << u"Ñ"_s << true;
        // The byte 0xE9 is é in windows-1252 and in ISO-8859-1 alike, so the fallback gives the
        // right letter here.
        QTest::newRow("windows-1252: not built in")
            << QByteArray("text/plain; charset=windows-1252") << QByteArray("\xe9") << u"é"_s
            << true;
        QTest::newRow("unknown charset")
            << QByteArray("text/plain; charset=klingon") << QByteArray("\xe9") << u"é"_s << true;
        // Qt's own converters know this as a name for the machine's encoding. Taking it from a
        // header would make the text depend on the computer: under a UTF-8 locale a lone 0xE9 is
        // invalid, while the row expects a valid é.
        QTest::newRow("locale is not a charset")
            << QByteArray("text/plain; charset=locale") << QByteArray("\xe9") << u"é"_s << true;
        QTest::newRow("system is not a charset")
            << QByteArray("text/plain; charset=system") << QByteArray("\xe9") << u"é"_s << true;
        // The length is explicit because the data holds NUL bytes; without it QByteArray would
        // stop at the first one, after "h".
        QTest::newRow("UTF-16LE") << QByteArray("text/plain; charset=utf-16le")
                                  << QByteArray("h\0i\0", 4) << u"hi"_s << true;
        // FE FF marks big-endian order, so 00 68 is "h"; the mark itself must not appear in the
        // text.
        QTest::newRow("UTF-16 with BOM") << QByteArray("text/plain; charset=utf-16")
                                         << QByteArray("\xfe\xff\0h", 4) << u"h"_s << true;
        // Three bytes are one and a half units: 68 00 gives "h" and the 69 left over becomes
        // U+FFFD.
        QTest::newRow("UTF-16LE, odd length") << QByteArray("text/plain; charset=utf-16le")
                                              << QByteArray("h\0i", 3) << u"h\ufffd"_s << false;
        // Cut in two because "\01" would be read as a single octal escape. The four bytes 00 00 00
        // 31 make the one character "1".
        QTest::newRow("UTF-32BE") << QByteArray("application/json; charset=utf-32be")
                                  << QByteArray("\0\0\0"
                                                "1",
                                                4)
                                  << u"1"_s << true;
        // Nothing to decode is not an error: the text is empty and still counts as valid.
        QTest::newRow("empty body")
            << QByteArray("text/plain; charset=utf-8") << QByteArray() << QString() << true;
    }

    void decodifica_por_charset()
    {
        QFETCH(QByteArray, tipo);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, texto);
        QFETCH(bool, valido);

        servidor_.guion(u"/texto"_s, Guion::texto(cuerpo, tipo));
        Servicio servicio(configuracion_);
        const Resultado resultado = esperar(servicio.get(servidor_.url(u"/texto"_s)));
        const auto *respuesta = resultado.si_valor();
        // A failed check returns from the test, so the pointer is not null in the lines below.
        QVERIFY2(respuesta, descripcion(resultado).constData());
        QCOMPARE(respuesta->estado, 200);
        QCOMPARE(respuesta->tipo_contenido, QString::fromLatin1(tipo));
        // The raw bytes stay available beside the decoded text, unchanged even where decoding
        // failed.
        QCOMPARE(respuesta->cuerpo, cuerpo);
        QCOMPARE(respuesta->texto, texto);
        QCOMPARE(respuesta->texto_valido, valido);
    }

    // What the service receives: the fields in their order, UTF-8, every reserved character
    // percent-encoded (a "+" left bare would reach PHP as a space).
    void formulario_tal_como_llega_data()
    {
        QTest::addColumn<Campos>("campos");
        QTest::addColumn<QByteArray>("cuerpo");

        // Sorted by name, idemp would come before pass; the expected body keeps it last, where the
        // list has it.
        QTest::newRow("order kept, not sorted")
            << Campos{{u"correo"_s, u"b"_s}, {u"pass"_s, u"c"_s}, {u"idemp"_s, u"a"_s}}
            << QByteArray("correo=b&pass=c&idemp=a");
        // Here + becomes %2B, & %26, = %3D and % %25. The space becomes %20, not "+".
        QTest::newRow("plus, ampersand, equals, space, percent")
            << Campos{{u"pass"_s, u"a+b&c=d e%"_s}} << QByteArray("pass=a%2Bb%26c%3Dd%20e%25");
        // ñ is the bytes C3 B1 and ú is C3 BA in UTF-8, each percent-encoded; the @ is encoded as
        // %40 too.
        QTest::newRow("non-ASCII as UTF-8") << Campos{{u"correo"_s, u"ñandú@ejemplo.mx"_s}}
                                            << QByteArray("correo=%C3%B1and%C3%BA%40ejemplo.mx");
        // value5 is a null QString and value6 an empty one: both must arrive as a name with "="
        // and nothing after it, not be left out.
        QTest::newRow("empty values stay as fields")
            << Campos{{u"value4"_s, u"1"_s}, {u"value5"_s, {}}, {u"value6"_s, u""_s}}
            << QByteArray("value4=1&value5=&value6=");
        QTest::newRow("line break and hash")
            << Campos{{u"m"_s, u"a\r\nb#c"_s}} << QByteArray("m=a%0D%0Ab%23c");
        // An empty form is still a POST with the form Content-Type and an empty body; the checks
        // in the test apply to this row as well.
        QTest::newRow("no fields") << Campos{} << QByteArray();
    }

    void formulario_tal_como_llega()
    {
        QFETCH(Campos, campos);
        QFETCH(QByteArray, cuerpo);

        servidor_.guion(u"/formulario"_s, Guion::texto("1"));
        Servicio servicio(configuracion_);
        const Resultado resultado = esperar(servicio.post(servidor_.url(u"/formulario"_s), campos));
        QVERIFY(resultado.ok());

        // Exactly one request: the form was not sent a second time. It also makes constFirst valid
        // on the next line.
        QCOMPARE(servidor_.peticiones().size(), 1);
        const PeticionRecibida &peticion = servidor_.peticiones().constFirst();
        QCOMPARE(peticion.metodo, QByteArray("POST"));
        QCOMPARE(peticion.ruta, QByteArray("/formulario"));
        QCOMPARE(peticion.cabecera("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(peticion.cabecera("Upgrade"), QByteArray());  // plain HTTP/1.1, no h2c offer
        QCOMPARE(peticion.cuerpo, cuerpo);

        // And a form reader gets the very fields back.
        const auto leidos =
            QUrlQuery(QString::fromLatin1(peticion.cuerpo)).queryItems(QUrl::FullyDecoded);
        // The sizes are compared first because the loop indexes leidos by the positions of campos.
        QCOMPARE(leidos.size(), campos.size());
        for (qsizetype i = 0; i < campos.size(); ++i) {
            QCOMPARE(leidos[i].first, campos[i].first);
            QCOMPARE(leidos[i].second, campos[i].second);
        }
    }

    // Status codes decide nothing here: any answer is a Respuesta, 4xx/5xx with the transport's
    // text beside the body. Only a missing answer is a Falla.
    void respuesta_o_fallo_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<Guion>("guion");
        QTest::addColumn<int>("estado");  // 0: a transport Falla is expected
        QTest::addColumn<QByteArray>("cuerpo");
        // Whether error_http is expected to hold text: true for the 4xx and 5xx rows, false for
        // 200 and for a redirect that is handed back as it is.
        QTest::addColumn<bool>("con_error_http");

        QTest::newRow("200") << Metodo::post << Guion::texto("1") << 200 << QByteArray("1")
                             << false;
        QTest::newRow("404 with a body")
            << Metodo::post << Guion::texto("sin ruta", "text/plain", 404) << 404
            << QByteArray("sin ruta") << true;
        // Qt files 400 and 418 under protocol errors and 407 under proxy errors, 401 under the
        // content errors; each is still the server's answer.
        for (int estado : {400, 401, 407, 418})
            QTest::newRow(qPrintable(QString::number(estado) + u" with a body"_s))
                << Metodo::post << Guion::texto("rechazo", "text/plain", estado) << estado
                << QByteArray("rechazo") << true;
        QTest::newRow("500 with a body") << Metodo::get << Guion::texto("falla", "text/plain", 500)
                                         << 500 << QByteArray("falla") << true;
        QTest::newRow("multipart 503")
            << Metodo::multipart << Guion::texto("ocupado", "text/plain", 503) << 503
            << QByteArray("ocupado") << true;

        // The target, /destino, is scripted in the test and answers 200. Following the redirect
        // would therefore show as a different status and body from the 302 and "movido" expected
        // of the two uploads.
        Guion redirige = Guion::texto("movido", "text/plain", 302);
        redirige.cabeceras.append(std::pair<QByteArray, QByteArray>("Location", "/destino"));
        QTest::newRow("POST does not follow a redirect")
            << Metodo::post << redirige << 302 << QByteArray("movido") << false;
        QTest::newRow("multipart does not follow a redirect")
            << Metodo::multipart << redirige << 302 << QByteArray("movido") << false;
        // For GET the expected values are those of the target page, so the 302 itself must not
        // come back.
        QTest::newRow("GET follows a redirect")
            << Metodo::get << redirige << 200 << QByteArray("llegó") << false;

        Guion cierra;
        cierra.modo = Guion::Modo::cerrar;
        QTest::newRow("closed without an answer")
            << Metodo::post << cierra << 0 << QByteArray() << false;
        // It needs a body with some length, so that there is a middle at which to cut it. The part
        // that arrived must not pass for an answer.
        Guion corta = Guion::texto("una respuesta larga");
        corta.modo = Guion::Modo::cortar;
        QTest::newRow("closed in the middle of the body")
            << Metodo::get << corta << 0 << QByteArray() << false;
        QTest::newRow("multipart closed in the middle of the body")
            << Metodo::multipart << corta << 0 << QByteArray() << false;
    }

    void respuesta_o_fallo()
    {
        QFETCH(Metodo, metodo);
        QFETCH(Guion, guion);
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, con_error_http);

        servidor_.guion(u"/ruta"_s, guion);
        // Registered for every row, though only the GET that follows its redirect should reach it.
        servidor_.guion(u"/destino"_s, Guion::texto("llegó", "text/plain; charset=utf-8"));
        Servicio servicio(configuracion_);
        const Resultado resultado = esperar(pedir(servicio, metodo, u"/ruta"_s, {}));

        if (estado == 0) {
            const auto *fallo = resultado.si_falla();
            QVERIFY(fallo);
            QCOMPARE(fallo->tipo, Falla::Tipo::transporte);
            QVERIFY(!fallo->texto.isEmpty());
            // This is the text of an expired limit, checked in limite_de_todo_el_intercambio; a
            // dropped connection has to be told apart from it.
            QVERIFY(fallo->texto != u"Connection Timeout");
            // There is no value to look at after a failure, so the checks below are left out.
            return;
        }
        const auto *respuesta = resultado.si_valor();
        QVERIFY2(respuesta, descripcion(resultado).constData());
        QCOMPARE(respuesta->estado, estado);
        QCOMPARE(respuesta->cuerpo, cuerpo);
        // Only the presence of the text is compared, not its wording, which comes from the
        // transport.
        QCOMPARE(!respuesta->error_http.isEmpty(), con_error_http);
    }

    void sin_servidor_es_fallo_de_transporte()
    {
        // Port 0 lets the system choose a free port. Listening and closing again leaves a number
        // on which nothing is expected to answer.
        QTcpServer cerrado;
        QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
        // Read before close(), since a server that is not listening reports port 0.
        const quint16 puerto = cerrado.serverPort();
        cerrado.close();

        Servicio servicio(configuracion_);
        const QUrl url(u"http://127.0.0.1:%1/x"_s.arg(puerto));
        // The limit keeps a silent connection from hanging the test, and the type checked below
        // makes sure that the refusal, not the limit, ended the request.
        const Resultado resultado = esperar(servicio.post(url, {}, 5s));
        const auto *fallo = resultado.si_falla();
        QVERIFY(fallo);
        QCOMPARE(fallo->tipo, Falla::Tipo::transporte);
        QCOMPARE(fallo->texto, u"Connection refused"_s);
    }

    // The limit covers the whole exchange: headers that arrived in time do not make it an answer.
    void limite_de_todo_el_intercambio_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<Guion::Modo>("modo");

        QTest::newRow("POST, no answer") << Metodo::post << Guion::Modo::nunca;
        QTest::newRow("GET, no answer") << Metodo::get << Guion::Modo::nunca;
        QTest::newRow("multipart, no answer") << Metodo::multipart << Guion::Modo::nunca;
        // The status line and headers arrive well, which alone could look like success; the
        // missing body must still end in tiempo_agotado.
        QTest::newRow("POST, status 200 then no body")
            << Metodo::post << Guion::Modo::cabeceras_solas;
        QTest::newRow("GET, status 200 then no body")
            << Metodo::get << Guion::Modo::cabeceras_solas;
    }

    void limite_de_todo_el_intercambio()
    {
        QFETCH(Metodo, metodo);
        QFETCH(Guion::Modo, modo);

        Guion guion = Guion::texto("nunca llega");
        guion.modo = modo;
        servidor_.guion(u"/lento"_s, guion);
        Servicio servicio(configuracion_);
        const Resultado resultado = esperar(pedir(servicio, metodo, u"/lento"_s, 200ms));
        const auto *fallo = resultado.si_falla();
        QVERIFY(fallo);
        QCOMPARE(fallo->tipo, Falla::Tipo::tiempo_agotado);
        QCOMPARE(fallo->texto, u"Connection Timeout"_s);
        // The request did reach the server, once: the limit ran out while waiting for the answer,
        // and expiring did not cause a second attempt.
        QCOMPARE(servidor_.peticiones().size(), 1);
    }

    void sin_limite_espera_la_respuesta()
    {
        Guion guion = Guion::texto("tarde");
        // Longer than the 200ms that make the previous test expire, so an unintended short limit
        // would show up here as a failure.
        guion.retraso = 300ms;
        servidor_.guion(u"/tarde"_s, guion);
        Servicio servicio(configuracion_);
        const Resultado resultado = esperar(servicio.post(servidor_.url(u"/tarde"_s), {}));
        QVERIFY(resultado.ok());
        QCOMPARE((*resultado).texto, u"tarde"_s);
    }

    // The program may end with a request in flight: the manager goes, nothing crashes, and the
    // waiting routine ends with a failure, not with a half-made answer.
    void cerrar_con_peticion_pendiente()
    {
        Guion nunca;
        nunca.modo = Guion::Modo::nunca;
        servidor_.guion(u"/pendiente"_s, nunca);
        // Held by pointer so that the test can destroy it while the request is still running.
        auto servicio = std::make_unique<Servicio>(configuracion_);
        // The call starts sending at once, without being awaited. Its 10s limit is longer than the
        // 5 seconds QTRY_VERIFY waits by default, so the limit cannot be what ends the task below.
        auto tarea = servicio->post(servidor_.url(u"/pendiente"_s), {{u"a"_s, u"1"_s}}, 10s);
        // Waits until the server has the request; destroying the service earlier would test a
        // request that had not left yet.
        QTRY_COMPARE(servidor_.peticiones().size(), 1);
        servicio.reset();
        // The request ends with its manager, as a transport failure, on a later turn of the event
        // loop (not inside the destructor); it does not stay suspended.
        QVERIFY(!tarea.isReady());
        // Runs the event loop until the task ends, which the isReady check before it, made without
        // a turn of the loop, could not see.
        QTRY_VERIFY(tarea.isReady());
        const Resultado resultado = esperar(std::move(tarea));
        QVERIFY(!resultado);
        QCOMPARE(resultado.falla().tipo, Falla::Tipo::transporte);
        QCOMPARE(resultado.error(), u"Request dropped"_s);
    }

    // The upload as the service receives it: the text parts in order, then "file" named after
    // the path's last "/" with a name that cannot add a header of its own.
    void multipart_tal_como_llega_data()
    {
        QTest::addColumn<QString>("nombre");  // of the file inside the test folder
        QTest::addColumn<Camino>("camino");   // how its path is given
        QTest::addColumn<QByteArray>("nombre_enviado");

        QTest::newRow("absolute path")
            << u"foto_1.jpg"_s << Camino::absoluto << QByteArray("foto_1.jpg");
        QTest::newRow("path without a slash")
            << u"foto.jpg"_s << Camino::relativo << QByteArray("foto.jpg");
        // A back slash separates nothing in the name sent: on Linux it is part of a file name,
        // on Windows it names a folder of the current one.
        QTest::newRow("back slashes only: the whole path")
            << u"fotos\\foto.jpg"_s << Camino::relativo << QByteArray("fotos\\foto.jpg");
#ifdef Q_OS_WIN
        QTest::newRow("back slashes only: a whole Windows path, drive and all")
            << u"nativa.jpg"_s << Camino::nativo
            << QDir::toNativeSeparators(carpeta_.filePath(u"nativa.jpg"_s)).toUtf8();
#endif
        // Cut after \xb1 because the "a" that follows is a hex digit and would be taken into the
        // escape.
        QTest::newRow("non-ASCII name in UTF-8") << u"señal ñ.jpg"_s << Camino::absoluto
                                                 << QByteArray("se\xc3\xb1"
                                                               "al \xc3\xb1.jpg");
#ifndef Q_OS_WIN  // no Windows file name holds them
        // The quote becomes %22, CR %0D and LF %0A, so the name stays inside its quotes and on one
        // line. The "; name=" in it is then plain text, not a second parameter.
        QTest::newRow("quote, CR and LF cannot add a header")
            << u"a\"; name=\"x\r\nX-Inyectada: 1\n.jpg"_s << Camino::absoluto
            << QByteArray("a%22; name=%22x%0D%0AX-Inyectada: 1%0A.jpg");
#endif
    }

    void multipart_tal_como_llega()
    {
        QFETCH(QString, nombre);
        QFETCH(Camino, camino);
        QFETCH(QByteArray, nombre_enviado);

        // The length is explicit because of the NUL byte. The line breaks and the line that
        // resembles a boundary check that the file's own bytes do not split the part.
        const QByteArray contenido("\xff\xd8\0\r\n--frontera\r\n\xff\xd9", 17);
        const QString ruta = archivo(nombre, contenido);
        const QString anterior = QDir::currentPath();
        if (camino == Camino::relativo)
            QDir::setCurrent(carpeta_.path());
        // The current folder belongs to the whole process, so it is put back on any exit,
        // including a failed check; later tests would otherwise run from the temporary folder.
        const auto volver = qScopeGuard([&] { QDir::setCurrent(anterior); });

        servidor_.guion(u"/subir"_s, Guion::texto("1"));
        Servicio servicio(configuracion_);
        const Campos campos{{u"value1"_s, u"7"_s},
                            {u"value2"_s, u"19.5"_s},
                            {u"value5"_s, u""_s},
                            {u"value6"_s, u"Sucursal ñ & \"centro\""_s}};
        // The file is the same in the three cases and only the way of naming it changes: the bare
        // name, the path with native separators, or the path as archivo returned it.
        const Resultado resultado =
            esperar(servicio.multipart(servidor_.url(u"/subir"_s), campos,
                                       camino == Camino::relativo ? nombre
                                       : camino == Camino::nativo ? QDir::toNativeSeparators(ruta)
                                                                  : ruta));
        QVERIFY(resultado.ok());

        QCOMPARE(servidor_.peticiones().size(), 1);
        const PeticionRecibida &peticion = servidor_.peticiones().constFirst();
        QCOMPARE(peticion.metodo, QByteArray("POST"));
        QVERIFY(peticion.cabecera("Content-Type").startsWith("multipart/form-data; boundary="));
        const QList<ParteRecibida> partes = peticion.partes();
        // The four fields and the file make five parts; checking this first keeps the indexes
        // below in range.
        QCOMPARE(partes.size(), campos.size() + 1);
        for (qsizetype i = 0; i < campos.size(); ++i) {
            // A text part carries its Content-Disposition and nothing else, so no Content-Type of
            // its own.
            QCOMPARE(partes[i].cabeceras.size(), 1);
            QCOMPARE(partes[i].cabecera("Content-Disposition"),
                     "form-data; name=\"" + campos[i].first.toUtf8() + '"');
            QCOMPARE(partes[i].cuerpo, campos[i].second.toUtf8());
        }
        const ParteRecibida &foto = partes.constLast();
        // Two headers exactly: had the CR and LF in the name reached the wire unescaped,
        // X-Inyectada would be a third.
        QCOMPARE(foto.cabeceras.size(), 2);
        QCOMPARE(foto.cabecera("Content-Disposition"),
                 "form-data; name=\"file\"; filename=\"" + nombre_enviado + '"');
        QCOMPARE(foto.cabecera("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(foto.cuerpo, contenido);
    }

    void multipart_sin_archivo_no_envia_nada()
    {
        servidor_.guion(u"/subir"_s, Guion::texto("1"));
        Servicio servicio(configuracion_);
        const QString ruta = carpeta_.filePath(u"no_existe.jpg"_s);
        const Resultado resultado =
            esperar(servicio.multipart(servidor_.url(u"/subir"_s), {}, ruta));
        const auto *fallo = resultado.si_falla();
        QVERIFY(fallo);
        QCOMPARE(fallo->tipo, Falla::Tipo::transporte);
        QFile ausente(ruta);
        // Opening the same missing path here yields the system's own message, so the expected text
        // is not tied to one platform or language.
        QVERIFY(!ausente.open(QIODevice::ReadOnly));
        QCOMPARE(fallo->texto, ausente.errorString());
        // The failure comes from opening the file, before any request reaches the server.
        QVERIFY(servidor_.peticiones().isEmpty());
    }

    // The photo is closed once it has been read whole, and in any case when the exchange ends:
    // the caller deletes it as soon as the answer is in, before the reply is released.
    void multipart_suelta_el_archivo_data()
    {
        QTest::addColumn<Guion>("guion");
        QTest::addColumn<bool>("sordo");  // a server that reads nothing: the body stalls
        // Rows with true and a Guion that stays silent also check that the file is closed while
        // the answer is still awaited.
        QTest::addColumn<bool>("leido");  // the body is all sent before the exchange ends
        QTest::addColumn<bool>("correcto");

        Guion nunca;
        nunca.modo = Guion::Modo::nunca;
        Guion cierra;
        cierra.modo = Guion::Modo::cerrar;
        QTest::newRow("answered") << Guion::texto("1") << false << true << true;
        QTest::newRow("500") << Guion::texto("falla", "text/plain", 500) << false << true << true;
        QTest::newRow("closed without an answer") << cierra << false << true << false;
        QTest::newRow("read whole, no answer in time") << nunca << false << true << false;
        // The Guion is only a filler: this row talks to servidor_sordo, which follows no script.
        QTest::newRow("given up in the middle of the body") << Guion() << true << false << false;
    }

    void multipart_suelta_el_archivo()
    {
        QFETCH(Guion, guion);
        QFETCH(bool, sordo);
        QFETCH(bool, leido);
        QFETCH(bool, correcto);
        // Asks only whether open files can be listed here; the answer for the folder does not
        // matter. Past this point the optional is known to have a value, so *abierto(ruta) is
        // valid.
        if (!abierto(carpeta_.path()))
            QSKIP("needs /proc/self/fd");

        ServidorSordo servidor_sordo;
        QVERIFY(servidor_sordo.listen(QHostAddress::LocalHost));
        servidor_.guion(u"/subir"_s, guion);
        // Larger than what the sockets' buffers take on loopback, for the stalled upload.
        const QString ruta =
            archivo(u"suelta.jpg"_s, QByteArray(sordo ? 64 * 1024 * 1024 : 100 * 1024, 'j'));
        const QUrl url = sordo
                             ? QUrl(u"http://127.0.0.1:%1/subir"_s.arg(servidor_sordo.serverPort()))
                             : servidor_.url(u"/subir"_s);
        Servicio servicio(configuracion_);
        auto tarea = servicio.multipart(url, {{u"a"_s, u"1"_s}}, ruta, 3s, 300ms);
        // True only for the row read whole without an answer. Once the server has recorded the
        // request and the task is still pending, the file must already be closed.
        if (leido && guion.modo == Guion::Modo::nunca) {
            QTRY_COMPARE(servidor_.peticiones().size(), 1);
            QVERIFY(!tarea.isReady());
            QVERIFY2(!*abierto(ruta), "still open once read whole, the answer awaited");
        }
        // The service is still alive after this, so the checks below see the file as a caller
        // would on getting the answer.
        const Resultado resultado = esperar(std::move(tarea));
        QCOMPARE(resultado.ok(), correcto);
        if (!correcto)
            QVERIFY(!resultado.falla().texto.isEmpty());
        // The stalled upload goes to the other server, so servidor_ has no request to count; that
        // row is checked by the text of its limit.
        if (sordo)
            QCOMPARE(resultado.error(), u"Connection Timeout"_s);
        else
            QCOMPARE(servidor_.peticiones().size(), 1);
        // Has to come before the removal, since abierto needs the file to exist.
        QVERIFY2(!*abierto(ruta), "still open after the exchange");
        // Stands for what the caller does with its photo, and also frees the disk space of the
        // large one.
        QVERIFY(QFile::remove(ruta));
    }

    // Every request goes through the proxy of the system's settings (on Linux the http_proxy
    // variable; the loopback server stands in for the proxy), except those to this computer's
    // own addresses, which no proxy can reach.
    void proxy_del_sistema_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<QString>("usuario");          // of the proxy, as user:password
        QTest::addColumn<QByteArray>("autorizacion");  // the Proxy-Authorization sent
        QTest::newRow("POST") << Metodo::post << QString() << QByteArray();
        QTest::newRow("GET") << Metodo::get << QString() << QByteArray();
        QTest::newRow("multipart") << Metodo::multipart << QString() << QByteArray();
        // In the address %3A stands for a colon inside the password, which would otherwise look
        // like the separator. The header must carry the decoded form, "ana:cl:ve ñ" in UTF-8, as
        // Base64.
        QTest::newRow("POST, a proxy with a user")
            << Metodo::post << u"ana:cl%3Ave \u00f1"_s
            << "Basic " + QByteArray("ana:cl:ve \xc3\xb1").toBase64();
    }

    void proxy_del_sistema()
    {
        QFETCH(Metodo, metodo);
        QFETCH(QString, usuario);
        QFETCH(QByteArray, autorizacion);
#ifdef Q_OS_WIN
        QSKIP("the system's proxy is WinHTTP's there, which a test must not change");
#endif
        QString direccion = servidor_.url().toString();
        if (!usuario.isEmpty())
            direccion.replace(u"://"_s, u"://"_s + usuario + u'@');
        // Set before the Servicio is built and restored at the end of the test, whatever the row's
        // outcome.
        const Variable proxy("http_proxy", direccion.toUtf8());
        // Emptied so that exclusions already in the environment of the machine cannot let the
        // distant request go round the proxy.
        const Variable sin_proxy("no_proxy", {});
        // Names under .invalid do not resolve, so an answer can only have come through the proxy.
        const QString lejos = u"http://servicio.tikora.invalid/ruta"_s;
        // Scripted under the full address, because that is what a proxy receives in place of a
        // bare path.
        servidor_.guion(lejos, Guion::texto("por el proxy"));
        servidor_.guion(u"/directa"_s, Guion::texto("directa"));
        Servicio servicio(configuracion_);

        // Like pedir, but takes a complete URL, since these requests are not all addressed to
        // servidor_.
        const auto pedir_a = [&](const QUrl &url) {
            switch (metodo) {
            case Metodo::post: return servicio.post(url, {{u"a"_s, u"1"_s}}, 5s);
            case Metodo::get: return servicio.get(url, 5s);
            case Metodo::multipart: break;
            }
            return servicio.multipart(url, {{u"a"_s, u"1"_s}}, archivo(u"foto.jpg"_s, "jpeg"), 5s);
        };
        const Resultado remota = esperar(pedir_a(QUrl(lejos)));
        QVERIFY2(remota.ok(), descripcion(remota).constData());
        QCOMPARE((*remota).texto, u"por el proxy"_s);
        // One request even with a user: the credentials went with the first attempt, without a
        // refusal from the proxy to ask for them.
        QCOMPARE(servidor_.peticiones().size(), 1);
        // A reference into the server's list, used only before the loop below sends more requests
        // and makes that list grow.
        const PeticionRecibida &al_proxy = servidor_.peticiones().constFirst();
        QCOMPARE(al_proxy.ruta, lejos.toUtf8());  // the absolute form a proxy is sent
        QCOMPARE(al_proxy.cabecera("Host"), QByteArray("servicio.tikora.invalid"));
        QCOMPARE(al_proxy.cabecera("Proxy-Authorization"), autorizacion);

        for (const QString &anfitrion : {u"127.0.0.1"_s, u"localhost"_s}) {
            QUrl directa = servidor_.url(u"/directa"_s);
            // Only the host changes; the port stays that of the test server.
            directa.setHost(anfitrion);
            const Resultado local = esperar(pedir_a(directa));
            QVERIFY2(local.ok(), descripcion(local).constData());
            QCOMPARE((*local).texto, u"directa"_s);
            // The same server plays proxy and destination, so the form of the path tells them
            // apart: "/directa" alone means a direct request, while one through the proxy would
            // show the whole address.
            QCOMPARE(servidor_.peticiones().constLast().ruta, QByteArray("/directa"));
        }
    }
};

// Creates a QCoreApplication, enough for the event loop that the network and the tasks need,
// without a display. The .moc file is included because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(PruebaServicio)
#include "prueba_servicio.moc"
