#include "nucleo/configuracion.h"
#include "red/servicio.h"
#include "salida_capturada.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A request as the peer read it: its head (request line and headers) and its body.
struct Llegada {
    QByteArray cabeza;
    QByteArray cuerpo;

    QByteArray linea() const { return cabeza.left(cabeza.indexOf("\r\n")); }
    // Every value of that header (case-insensitive name), in order.
    QList<QByteArray> valores(const QByteArray &nombre) const
    {
        QList<QByteArray> resultado;
        const QList<QByteArray> lineas = cabeza.split('\n');
        for (qsizetype i = 1; i < lineas.size(); ++i) {
            const QByteArray linea = lineas[i].trimmed();
            const qsizetype dos_puntos = linea.indexOf(':');
            if (dos_puntos > 0 && linea.left(dos_puntos).compare(nombre, Qt::CaseInsensitive) == 0)
                resultado.append(linea.mid(dos_puntos + 1).trimmed());
        }
        return resultado;
    }
};

// A peer on loopback that answers every request with the same bytes, exactly as given, and then
// closes the connection (or keeps it open). It counts the connections it took, so that a request
// sent again on a new connection shows.
class PeerCrudo : public QObject {
public:
    QByteArray respuesta;
    bool cerrar = true;
    bool al_conectar = false;     // answers (and closes) before reading anything
    bool al_primer_byte = false;  // answers the first bytes, whatever they are
    int conexiones = 0;
    QList<Llegada> llegadas;

    bool iniciar()
    {
        connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = servidor_.nextPendingConnection())
                atender(socket);
        });
        return servidor_.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString &ruta) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(servidor_.serverPort()).arg(ruta));
    }

private:
    void atender(QTcpSocket *socket)
    {
        ++conexiones;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (al_conectar) {
            contestar(socket);
            return;
        }
        auto datos = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, datos] {
            *datos += socket->readAll();
            if (al_primer_byte) {
                contestar(socket);
                return;
            }
            const qsizetype fin = datos->indexOf("\r\n\r\n");
            if (fin < 0)
                return;
            Llegada llegada;
            llegada.cabeza = datos->left(fin + 2);
            const qsizetype largo = llegada.valores("Content-Length").value(0).toLongLong();
            if (datos->size() < fin + 4 + largo)
                return;
            llegada.cuerpo = datos->mid(fin + 4, largo);
            datos->clear();
            llegadas.append(llegada);
            contestar(socket);
        });
    }

    void contestar(QTcpSocket *socket)
    {
        socket->write(respuesta);
        if (cerrar)
            socket->disconnectFromHost();
    }

    QTcpServer servidor_;
};

enum class Metodo { post, get };

const QByteArray ok = "HTTP/1.1 200 OK\r\n";
const QByteArray trozos = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// What the waiting caller sees of a Resultado, for a failure message.
QByteArray descripcion(const Resultado &resultado)
{
    if (const auto *fallo = resultado.si_falla())
        return "Fallo: " + fallo->texto.toUtf8();
    return "Respuesta " + QByteArray::number((*resultado).estado) + ": " + (*resultado).cuerpo;
}

}  // namespace

Q_DECLARE_METATYPE(Metodo)

// The answer as it comes off the wire, read by the network module: strict framing (a broken frame
// is a transport failure, never a shorter body), bounded, and one request on one connection,
// never sent again.
class PruebaIntercambio : public QObject {
    Q_OBJECT

    Configuracion configuracion_;

    QCoro::Task<Resultado> pedir(Servicio &servicio, Metodo metodo, const QUrl &url,
                                 qsizetype tope = topes::mensaje)
    {
        if (metodo == Metodo::get)
            return servicio.get(url, 5s, tope);
        return servicio.post(url, {{u"a"_s, u"1"_s}}, 5s, tope);
    }

private slots:
    void lectura_estricta_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<QByteArray>("respuesta");  // sent whole, then the connection closes
        QTest::addColumn<bool>("al_conectar");      // before the request is read
        QTest::addColumn<int>("estado");            // 0: a transport failure
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("texto");  // of the failure, when it is a fixed one

        struct Caso {
            const char *nombre;
            QByteArray respuesta;
            int estado = 0;
            QByteArray cuerpo;
            QString texto;
            bool al_conectar = false;
        };
        const QList<Caso> casos{
            // Read by Qt 6.4 as the last chunk: a "1" that looked like a success.
            {"chunk size line not hex", trozos + "1\r\n1\r\nzz\r\n1\r\n1\r\n0\r\n\r\n"},
            {"chunk size line not hex, then the close", trozos + "1\r\n1\r\nzz\r\n"},
            {"chunk size with a sign", trozos + "+1\r\n1\r\n0\r\n\r\n"},
            {"empty chunk size line", trozos + "\r\n1\r\n0\r\n\r\n"},
            {"chunk size out of range", trozos + "10000000000000001\r\n1\r\n0\r\n\r\n"},
            {"chunk data without its CRLF", trozos + "1\r\n1X\r\n0\r\n\r\n"},
            {"closed before the last chunk", trozos + "1\r\n1\r\n"},
            {"closed in the trailers", trozos + "1\r\n1\r\n0\r\nX-Fin: 1\r\n"},
            {"chunked with extensions and trailers",
             trozos
                 + "4;nombre=valor\r\nHola\r\n6 ; otra\r\n mundo\r\n0;fin\r\nX-Suma: 1\r\n"
                   "X-Otra: 2\r\n\r\n",
             200, "Hola mundo"},
            {"chunk size in upper case with leading zeros",
             trozos + "00A\r\n0123456789\r\n0\r\n\r\n", 200, "0123456789"},
            // Sent four times on four connections by Qt 6.4 for a GET.
            {"status line without a code", "HTTP/1.1 OK\r\nContent-Length: 1\r\n\r\n1"},
            {"status line with a two-digit code", "HTTP/1.1 20 OK\r\nContent-Length: 1\r\n\r\n1"},
            {"status line of another protocol", "ICY 200 OK\r\nContent-Length: 1\r\n\r\n1"},
            {"status line of HTTP/2", "HTTP/2 200 OK\r\nContent-Length: 1\r\n\r\n1"},
            {"status code out of range", "HTTP/1.1 600 OK\r\nContent-Length: 1\r\n\r\n1"},
            {"header line without a colon", ok + "Content-Length 1\r\n\r\n1"},
            {"space before a header's colon", ok + "Content-Length : 1\r\n\r\n1"},
            {"folded header line", ok + "X-Uno: a\r\n b\r\nContent-Length: 1\r\n\r\n1"},
            {"bare CR in a header", ok + "X-Uno: a\rb\r\nContent-Length: 1\r\n\r\n1"},
            {"Content-Length not digits", ok + "Content-Length: +1\r\n\r\n1"},
            {"Content-Length list", ok + "Content-Length: 1, 1\r\n\r\n1"},
            {"conflicting Content-Lengths",
             ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n12"},
            {"equal Content-Lengths", ok + "Content-Length: 2\r\ncontent-length: 2\r\n\r\n12", 200,
             "12"},
            {"Content-Length and chunked", ok
                                               + "Content-Length: 1\r\nTransfer-Encoding: chunked"
                                                 "\r\n\r\n1\r\n1\r\n0\r\n\r\n"},
            {"transfer coding other than chunked",
             ok + "Transfer-Encoding: gzip, chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n"},
            {"closed in the middle of a Content-Length body",
             ok + "Content-Length: 10\r\n\r\n12345"},
            {"header block too large",
             ok + "X-Relleno: " + QByteArray(70 * 1024, 'a') + "\r\nContent-Length: 1\r\n\r\n1"},
            {"closed in the header", ok + "Content-Length: 1\r\n"},
            {"closed in the status line", "HTTP/1.1 20"},
            {"closed without a byte", "", 0, {}, u"Connection closed"_s},
            {"closed at once, the request unread", "", 0, {}, u"Connection closed"_s, true},
            {"101 is not an answer", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n"},
            {"100 Continue skipped",
             "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok", 200, "ok"},
            {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, {}},
            {"body until the close", ok + "Content-Type: text/plain\r\n\r\nhasta el cierre", 200,
             "hasta el cierre"},
            {"bytes after a whole answer ignored",
             ok + "Content-Length: 2\r\n\r\nokHTTP/1.1 500 Mal\r\n\r\n", 200, "ok"},
            {"bare LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok"},
            {"status line without a reason", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", 200,
             "ok"},
        };
        for (const Caso &caso : casos) {
            for (const Metodo metodo : {Metodo::post, Metodo::get}) {
                QTest::addRow("%s: %s", metodo == Metodo::post ? "POST" : "GET", caso.nombre)
                    << metodo << caso.respuesta << caso.al_conectar << caso.estado << caso.cuerpo
                    << caso.texto;
            }
        }
    }

    void lectura_estricta()
    {
        QFETCH(Metodo, metodo);
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, al_conectar);
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, texto);

        PeerCrudo peer;
        peer.respuesta = respuesta;
        peer.al_conectar = al_conectar;
        QVERIFY(peer.iniciar());
        Servicio servicio(configuracion_);
        const Resultado resultado = QCoro::waitFor(pedir(servicio, metodo, peer.url(u"/x"_s)));
        if (estado == 0) {
            const auto *fallo = resultado.si_falla();
            QVERIFY2(fallo, descripcion(resultado).constData());
            QCOMPARE(fallo->tipo, Falla::Tipo::transporte);
            QVERIFY(!fallo->texto.isEmpty());
            if (!texto.isEmpty())
                QCOMPARE(fallo->texto, texto);
        } else {
            const auto *llegada = resultado.si_valor();
            QVERIFY2(llegada, descripcion(resultado).constData());
            QCOMPARE(llegada->estado, estado);
            QCOMPARE(llegada->cuerpo, cuerpo);
        }
        // Whatever the answer, the request left once: a copy sent again would come at once.
        QTest::qWait(150);
        QCOMPARE(peer.conexiones, 1);
        QCOMPARE(peer.llegadas.size(), al_conectar ? 0 : 1);
    }

    // The request as it leaves: HTTP/1.1, the host with its port, one connection for it alone,
    // the body's length and type for a POST, nothing that asks for a compressed answer.
    void peticion_tal_como_sale_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::newRow("POST") << Metodo::post;
        QTest::newRow("GET") << Metodo::get;
    }

    void peticion_tal_como_sale()
    {
        QFETCH(Metodo, metodo);
        PeerCrudo peer;
        peer.respuesta = ok + "Content-Length: 2\r\n\r\nok";
        QVERIFY(peer.iniciar());
        QUrl url = peer.url(u"/ruta"_s);
        url.setQuery(u"a=b%20c"_s);
        Servicio servicio(configuracion_);
        const Resultado resultado = QCoro::waitFor(pedir(servicio, metodo, url));
        QVERIFY2(resultado.ok(), descripcion(resultado).constData());

        QCOMPARE(peer.llegadas.size(), 1);
        const Llegada &llegada = peer.llegadas.constFirst();
        QCOMPARE(llegada.linea(),
                 QByteArray(metodo == Metodo::post ? "POST" : "GET") + " /ruta?a=b%20c HTTP/1.1");
        QCOMPARE(llegada.valores("Host"), QList<QByteArray>{url.authority().toLatin1()});
        QCOMPARE(llegada.valores("Connection"), QList<QByteArray>{"close"});
        QVERIFY(llegada.valores("Accept-Encoding").isEmpty());
        QVERIFY(llegada.valores("Cookie").isEmpty());
        if (metodo == Metodo::post) {
            QCOMPARE(llegada.valores("Content-Type"),
                     QList<QByteArray>{"application/x-www-form-urlencoded"});
            QCOMPARE(llegada.valores("Content-Length"), QList<QByteArray>{"3"});
            QCOMPARE(llegada.cuerpo, QByteArray("a=1"));
        } else {
            QVERIFY(llegada.valores("Content-Length").isEmpty());
            QVERIFY(llegada.valores("Transfer-Encoding").isEmpty());
        }
    }

    // A longer answer than the cap is given up as soon as that shows, however it is framed: an
    // announced length, a chunk's size, or the bytes of a body read until the close.
    void tope_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("cerrar");  // after the bytes; else the peer keeps still
        QTest::addColumn<bool>("cabe");

        const QByteArray diez(10, 'd');
        QTest::newRow("Content-Length at the cap")
            << ok + "Content-Length: 10\r\n\r\n" + diez << true << true;
        QTest::newRow("Content-Length over the cap, body never sent")
            << ok + "Content-Length: 11\r\n\r\n"
            << false << false;
        QTest::newRow("chunked at the cap")
            << trozos + "6\r\n" + diez.left(6) + "\r\n4\r\n" + diez.left(4) + "\r\n0\r\n\r\n"
            << true << true;
        QTest::newRow("chunked over the cap in its second chunk, which never comes")
            << trozos + "6\r\n" + diez.left(6) + "\r\n5\r\n"
            << false << false;
        QTest::newRow("chunked over the cap, small chunks")
            << trozos + QByteArray("1\r\nd\r\n").repeated(11) + "0\r\n\r\n"
            << true << false;
        QTest::newRow("until the close, over the cap")
            << ok + "\r\n" + diez + "d" << false << false;
    }

    void tope()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, cerrar);
        QFETCH(bool, cabe);

        PeerCrudo peer;
        peer.respuesta = respuesta;
        peer.cerrar = cerrar;
        QVERIFY(peer.iniciar());
        Servicio servicio(configuracion_);
        SalidaCapturada salida;
        QElapsedTimer reloj;
        reloj.start();
        const Resultado resultado = QCoro::waitFor(servicio.get(peer.url(u"/x"_s), 5s, 10));
        const std::optional<QString> escrito = salida.texto();
        if (cabe) {
            QVERIFY2(resultado.ok(), descripcion(resultado).constData());
            QCOMPARE((*resultado).cuerpo, QByteArray(10, 'd'));
            return;
        }
        QVERIFY2(!resultado.ok(), descripcion(resultado).constData());
        QCOMPARE(resultado.falla().tipo, Falla::Tipo::transporte);
        QCOMPARE(resultado.error(), u"Connection closed"_s);
        QVERIFY2(reloj.elapsed() < 4000, "waited for more bytes than the cap");
        if (escrito)
            QCOMPARE(escrito->count(u"Respuesta demasiado grande de "_s
                                    + peer.url(u"/x"_s).toDisplayString() + u": más de 10 bytes"_s),
                     1);
    }

    // A status of 400 or more comes with the text the upload's failure shows.
    void error_http_con_la_razon()
    {
        PeerCrudo peer;
        peer.respuesta = "HTTP/1.1 404 No Existe\r\nContent-Length: 3\r\n\r\nnop";
        QVERIFY(peer.iniciar());
        Servicio servicio(configuracion_);
        const QUrl url = peer.url(u"/falta"_s);
        const Resultado resultado = QCoro::waitFor(servicio.get(url, 5s));
        QVERIFY2(resultado.ok(), descripcion(resultado).constData());
        QCOMPARE((*resultado).estado, 404);
        QCOMPARE((*resultado).cuerpo, QByteArray("nop"));
        QCOMPARE((*resultado).error_http,
                 u"Error transferring "_s + url.toString() + u" - server replied: No Existe"_s);
    }

    // A GET follows redirects that are no less safe, but not for ever and not out of HTTP; a
    // redirect without a place to go is the answer.
    void redirecciones_data()
    {
        QTest::addColumn<QByteArray>("lugar");  // Location of every answer, a 302; none if empty
        QTest::addColumn<QString>("texto");     // of the failure; empty: the 302 is the answer

        QTest::newRow("without end") << QByteArray("/otra") << u"Too many redirects"_s;
        QTest::newRow("out of HTTP") << QByteArray("ftp://127.0.0.1/x") << u"Invalid redirect"_s;
        QTest::newRow("no place to go") << QByteArray() << QString();
    }

    void redirecciones()
    {
        QFETCH(QByteArray, lugar);
        QFETCH(QString, texto);
        PeerCrudo peer;
        peer.respuesta = "HTTP/1.1 302 Found\r\n"
                         + (lugar.isEmpty() ? QByteArray() : "Location: " + lugar + "\r\n")
                         + "Content-Length: 4\r\n\r\naqui";
        QVERIFY(peer.iniciar());
        Servicio servicio(configuracion_);
        const Resultado resultado = QCoro::waitFor(servicio.get(peer.url(u"/x"_s), 5s));
        if (texto.isEmpty()) {
            QVERIFY2(resultado.ok(), descripcion(resultado).constData());
            QCOMPARE((*resultado).estado, 302);
            QCOMPARE((*resultado).cuerpo, QByteArray("aqui"));
            QCOMPARE(peer.conexiones, 1);
            return;
        }
        QVERIFY2(!resultado.ok(), descripcion(resultado).constData());
        QCOMPARE(resultado.error(), texto);
        QVERIFY(peer.conexiones >= 1);
        QVERIFY(peer.conexiones <= 11);
    }

    // https goes through TLS: a peer that answers the handshake with plain HTTP is a transport
    // failure, on the one connection.
    void https_sin_tls()
    {
        PeerCrudo peer;
        peer.respuesta = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
        peer.al_primer_byte = true;
        QVERIFY(peer.iniciar());
        QUrl url = peer.url(u"/x"_s);
        url.setScheme(u"https"_s);
        Servicio servicio(configuracion_);
        const Resultado resultado = QCoro::waitFor(servicio.get(url, 5s));
        QVERIFY2(!resultado.ok(), descripcion(resultado).constData());
        QCOMPARE(resultado.falla().tipo, Falla::Tipo::transporte);
        QVERIFY(!resultado.error().isEmpty());
        QTest::qWait(150);
        QCOMPARE(peer.conexiones, 1);
    }
};

QTEST_GUILESS_MAIN(PruebaIntercambio)
#include "prueba_intercambio.moc"
