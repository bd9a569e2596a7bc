// The real tikora-servicio against clients that misbehave: limits that hold for every request of a
// connection whatever its line endings, time-outs, the cap on connections, closing as asked,
// "Expect: 100-continue", and chunked bodies. Raw sockets on loopback, every wait bounded.

#include "servicio_en_marcha.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

constexpr int espera_ms = ServicioEnMarcha::espera_ms;

// A client that writes bytes as given and reads what comes back.
struct Cliente {
    QTcpSocket s;
    QByteArray recibido;

    // From another loopback address (127.0.0.2, ...) when given, so as to be another client.
    explicit Cliente(quint16 puerto, const QHostAddress &origen = {})
    {
        if (!origen.isNull())
            s.bind(origen);
        s.connectToHost(QHostAddress::LocalHost, puerto);
        s.waitForConnected(espera_ms);
    }

    void enviar(const QByteArray &bytes)
    {
        s.write(bytes);
        s.waitForBytesWritten(espera_ms);
    }

    // Until the service closes the connection (true), or `quieto_ms` pass without a byte (false).
    bool leer(int quieto_ms)
    {
        QElapsedTimer limite;
        limite.start();
        while (limite.elapsed() < espera_ms) {
            if (s.state() == QAbstractSocket::UnconnectedState)
                break;
            if (!s.waitForReadyRead(quieto_ms)) {
                recibido += s.readAll();
                if (s.state() != QAbstractSocket::UnconnectedState)
                    return false;
                break;
            }
            recibido += s.readAll();
        }
        recibido += s.readAll();
        return true;
    }

    bool cerrada(int hasta_ms = 8000) { return leer(hasta_ms); }

    // Until `n` answers have come (or the deadline).
    void esperar_respuestas(int n)
    {
        QElapsedTimer limite;
        limite.start();
        const auto llegadas = [this] {
            return estados().isEmpty() ? 0 : estados().count(QLatin1Char(' ')) + 1;
        };
        while (llegadas() < n && limite.elapsed() < espera_ms
               && s.state() == QAbstractSocket::ConnectedState) {
            s.waitForReadyRead(100);
            recibido += s.readAll();
        }
    }

    // The status codes of the answers, in order.
    QString estados() const
    {
        static const QRegularExpression linea(QStringLiteral("HTTP/1\\.1 ([0-9]{3}) "));
        QStringList lista;
        for (auto it = linea.globalMatch(QString::fromLatin1(recibido)); it.hasNext();)
            lista << it.next().captured(1);
        return lista.join(QLatin1Char(' '));
    }
};

QByteArray get(const char *ruta, const QByteArray &extra = {}, const char *fin = "\r\n")
{
    return QByteArray("GET ") + ruta + " HTTP/1.1" + fin + "Host: 127.0.0.1" + fin + extra + fin;
}

QByteArray post(const char *ruta, const QByteArray &cuerpo, const QByteArray &extra = {})
{
    return QByteArray("POST ") + ruta
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + QByteArray::number(cuerpo.size()) + "\r\n" + extra + "\r\n" + cuerpo;
}

QByteArray por_trozos(const char *ruta, const QByteArray &trozos)
{
    return QByteArray("POST ") + ruta
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
             "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
           + trozos;
}

const char *const promos = "/php/mostrar_promos.php";
const char *const subir = "/tikoradesktop/php/subir_media.php";
const char *const registros = "/tikoradesktop/php/registros.php";

// Bruno's form registration (location only): nothing of his is generated for today.
const QByteArray registro_bruno =
    "value1=102&value2=19.4869&value3=-99.1544&value4=1&value5=&value6=12&value7=2";

QByteArray hoy()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

}  // namespace

class PruebaConexiones : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void limites_data();
    void limites();
    void trozos_rotos_no_guardan();
    void continuar_antes_del_cuerpo();
    void esperas_data();
    void esperas();
    void tope_de_conexiones_data();
    void tope_de_conexiones();
    void formulario_enorme();
    void cuerpos_en_memoria();

private:
    ServicioEnMarcha servicio_;
    ServicioEnMarcha impaciente_;  // time-outs of 0.6 s
};

void PruebaConexiones::initTestCase()
{
    QVERIFY(servicio_.iniciar({QStringLiteral("--max-body"), QStringLiteral("20000"),
                               QStringLiteral("--max-requests"), QStringLiteral("4")}));
    QVERIFY(impaciente_.iniciar({QStringLiteral("--header-timeout"), QStringLiteral("0.6"),
                                 QStringLiteral("--body-timeout"), QStringLiteral("0.6"),
                                 QStringLiteral("--idle-timeout"), QStringLiteral("0.6")}));
}

void PruebaConexiones::limites_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<QString>("estados");  // of the answers, in order
    QTest::addColumn<bool>("cierra");      // the service closes the connection afterwards

    const QByteArray enorme = "Content-Length: 200000000\r\n";
    QTest::newRow("cabecera con LF sola, cuerpo de más") << QByteArray(
        "POST /tikoradesktop/php/subir_media.php HTTP/1.1\nHost: a\nContent-Length: 200000000\n\n")
                                                         << "413" << true;
    QTest::newRow("cabecera con LF sola, pedido normal") << get(promos, {}, "\n") << "200" << false;
    QTest::newRow("la segunda petición con cuerpo de más")
        << get(promos) + "POST /tikoradesktop/php/subir_media.php HTTP/1.1\r\n" + enorme + "\r\n"
        << "200 413" << true;
    QTest::newRow("la segunda con LF sola y cuerpo de más")
        << get(promos) + "POST /x HTTP/1.1\nContent-Length: 20001\n\n"
        << "200 413" << true;
    QTest::newRow("trozos más allá del límite")
        << por_trozos(subir, "7fffffff\r\nabc") << "413" << true;
    QTest::newRow("trozos que suman más que el límite")
        << por_trozos(subir, "4e20\r\n" + QByteArray(20000, 'a') + "\r\n1\r\na\r\n") << "413"
        << true;
    QTest::newRow("cabecera que no acaba")
        << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(20000, 'a') << "431" << true;
    QTest::newRow("cabecera que no acaba, con LF sola")
        << get(promos, {}, "\n") + "GET / HTTP/1.1\nX: " + QByteArray(20000, 'a') << "200 431"
        << true;
    QTest::newRow("demasiadas líneas de cabecera")
        << get(promos, QByteArray("X: a\r\n").repeated(150)) << "431" << true;
    QTest::newRow("tamaño de trozo mal formado")
        << por_trozos(subir, "5\r\nvalue\r\nzz\r\n") << "400" << true;
    QTest::newRow("línea de tamaño de trozo larga, en la misma lectura que la cabecera")
        << por_trozos(subir, "5;" + QByteArray(2000, 'x') + "\r\nvalue\r\n0\r\n\r\n") << "400"
        << true;
    QTest::newRow("trozo sin su fin de línea")
        << por_trozos(subir, "1\r\naXY\r\n0\r\n\r\n") << "400" << true;
    QTest::newRow("largo y trozos a la vez") << QByteArray(
        "POST /x HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                             << "400" << true;
    QTest::newRow("dos largos distintos")
        << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
        << "400" << true;
    QTest::newRow("Connection: close") << get(promos, "Connection: close\r\n") << "200" << true;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /php/mostrar_promos.php HTTP/1.0\r\n\r\n") << "200"
                              << true;
    QTest::newRow("HTTP/2.0 en texto") << QByteArray("GET / HTTP/2.0\r\n\r\n") << "505" << true;
    QTest::newRow("tres en fila") << get(promos) + get("/nada") + get(promos) << "200 404 200"
                                  << false;
    QTest::newRow("más de las permitidas por conexión")
        << get(promos).repeated(5) << "200 200 200 200" << true;
    QTest::newRow("formulario de miles de campos")
        << post("/pontix/php/ingresar.php", QByteArray("a&").repeated(9000)) << "400" << false;
}

void PruebaConexiones::limites()
{
    QFETCH(QByteArray, envio);
    QFETCH(QString, estados);
    QFETCH(bool, cierra);

    Cliente c(servicio_.puerto);
    c.enviar(envio);
    // A connection the service keeps open must stay quiet and open once its answers are out.
    const bool cerrada = cierra ? c.cerrada() : c.leer(1500);
    QCOMPARE(c.estados(), estados);
    QCOMPARE(cerrada, cierra);
    if (!cierra) {
        // ... and take the next request.
        c.enviar(get(promos));
        c.leer(1500);
        QCOMPARE(c.estados(), estados + QStringLiteral(" 200"));
    }
}

void PruebaConexiones::trozos_rotos_no_guardan()
{
    // The first chunk holds a whole registration; the broken line after it must not make it count.
    Cliente roto(servicio_.puerto);
    roto.enviar(por_trozos(subir, QByteArray::number(registro_bruno.size(), 16) + "\r\n"
                                      + registro_bruno + "\r\nxyz\r\n"));
    QVERIFY(roto.cerrada());
    QCOMPARE(roto.estados(), QStringLiteral("400"));

    Cliente dia(servicio_.puerto);
    dia.enviar(post(registros, "usuario=102&fecha=" + hoy(), "Connection: close\r\n"));
    QVERIFY(dia.cerrada());
    QVERIFY2(dia.recibido.endsWith("\r\n\r\nnull"), dia.recibido.constData());

    // The same registration in good chunks, with an extension and a trailer, is taken.
    Cliente bueno(servicio_.puerto);
    bueno.enviar(por_trozos(subir, "a;x=1\r\n" + registro_bruno.left(10) + "\r\n"
                                       + QByteArray::number(registro_bruno.size() - 10, 16) + "\r\n"
                                       + registro_bruno.mid(10) + "\r\n0\r\nX-Fin: 1\r\n\r\n"));
    bueno.leer(1500);
    QCOMPARE(bueno.estados(), QStringLiteral("200"));
    QVERIFY(bueno.recibido.endsWith("\r\n\r\n1"));
}

void PruebaConexiones::continuar_antes_del_cuerpo()
{
    Cliente c(servicio_.puerto);
    c.enviar(
        QByteArray("POST /tikoradesktop/php/registros.php HTTP/1.1\r\nHost: a\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                   "Content-Length: 31\r\n\r\n"));
    c.leer(3000);
    QCOMPARE(c.recibido, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    c.enviar("usuario=101&fecha=2020-01-01&x=");
    c.leer(1500);
    QCOMPARE(c.estados(), QStringLiteral("100 200"));

    // Over the limit: refused before the client sends the body.
    Cliente grande(servicio_.puerto);
    grande.enviar(
        QByteArray("POST /tikoradesktop/php/subir_media.php HTTP/1.1\r\nExpect: 100-continue\r\n"
                   "Content-Length: 20001\r\n\r\n"));
    QVERIFY(grande.cerrada());
    QCOMPARE(grande.estados(), QStringLiteral("413"));
}

void PruebaConexiones::esperas_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<QString>("estados");

    QTest::newRow("conexión muda") << QByteArray() << "";
    QTest::newRow("cabecera a medias")
        << QByteArray("GET /php/mostrar_promos.php HTTP/1.1\r\nHost: a") << "408";
    QTest::newRow("cabecera a goteo: un byte tras otro no alarga el plazo")
        << QByteArray("GOTEO") << "408";
    QTest::newRow("cuerpo detenido") << post(subir, registro_bruno).chopped(5) << "408";
    QTest::newRow("trozos detenidos") << por_trozos(subir, "10\r\nabc") << "408";
    QTest::newRow("inactiva tras una respuesta") << get(promos) << "200";
}

void PruebaConexiones::esperas()
{
    QFETCH(QByteArray, envio);
    QFETCH(QString, estados);

    Cliente c(impaciente_.puerto);
    if (envio == "GOTEO") {
        // A byte every 200 ms: each is under the time-out, the whole header is not.
        const QByteArray cabecera = get(promos);
        for (qsizetype i = 0;
             i < cabecera.size() - 1 && c.s.state() == QAbstractSocket::ConnectedState; ++i) {
            c.enviar(cabecera.mid(i, 1));
            QTest::qWait(200);
        }
    } else {
        c.enviar(envio);
    }
    QVERIFY(c.cerrada());
    QCOMPARE(c.estados(), estados);
}

void PruebaConexiones::tope_de_conexiones_data()
{
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QString>("otra_direccion");  // what a client at another address gets

    QTest::newRow("en total") << "--max-connections"
                              << "503";
    QTest::newRow("por dirección: las demás direcciones siguen entrando")
        << "--max-connections-per-address"
        << "200";
}

void PruebaConexiones::tope_de_conexiones()
{
    QFETCH(QString, opcion);
    QFETCH(QString, otra_direccion);

    ServicioEnMarcha s;
    QVERIFY(s.iniciar({opcion, QStringLiteral("4")}));
    std::vector<std::unique_ptr<Cliente>> abiertas;
    for (int i = 0; i < 4; ++i) {
        abiertas.push_back(std::make_unique<Cliente>(s.puerto));
        abiertas.back()->enviar(get(promos));  // answered: the service holds it now
        abiertas.back()->leer(1000);
        QCOMPARE(abiertas.back()->estados(), QStringLiteral("200"));
    }
    Cliente de_mas(s.puerto);
    QVERIFY(de_mas.cerrada());
    QCOMPARE(de_mas.estados(), QStringLiteral("503"));

    Cliente de_otra(s.puerto, QHostAddress(QStringLiteral("127.0.0.2")));
    de_otra.enviar(get(promos, "Connection: close\r\n"));
    QVERIFY(de_otra.cerrada());
    QCOMPARE(de_otra.estados(), otra_direccion);

    // One goes: there is room again.
    abiertas.front()->s.disconnectFromHost();
    abiertas.erase(abiertas.begin());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            Cliente otra(s.puerto);
            otra.enviar(get(promos, "Connection: close\r\n"));
            otra.cerrada();
            return otra.estados() == QLatin1String("200");
        }(),
        espera_ms);
}

void PruebaConexiones::formulario_enorme()
{
    // Ten megabytes of empty fields, under the default body limit: refused for its count of fields
    // alone, and the service goes on answering on the same connection.
    ServicioEnMarcha s;
    QVERIFY(s.iniciar());
    Cliente c(s.puerto);
    c.enviar(post("/pontix/php/ingresar.php", QByteArray("&a").repeated(5 * 1024 * 1024))
             + get(promos));
    c.esperar_respuestas(2);
    QCOMPARE(c.estados(), QStringLiteral("400 200"));
}

void PruebaConexiones::cuerpos_en_memoria()
{
    // Room for one whole body and a little more, whichever connections they come on.
    ServicioEnMarcha s;
    QVERIFY(s.iniciar({QStringLiteral("--max-body"), QStringLiteral("20000"),
                       QStringLiteral("--max-body-memory"), QStringLiteral("30000")}));
    const QByteArray grande = "usuario=101&fecha=2020-01-01&x=" + QByteArray(20000 - 31, 'a');
    const QByteArray cabecera_grande =
        post(registros, grande, "Expect: 100-continue\r\n").chopped(grande.size());

    Cliente a_medias(s.puerto);
    a_medias.enviar(post(registros, grande).chopped(10000));
    QVERIFY(!a_medias.leer(1500));  // the service holds its header and half its body

    // Refused before a byte of the body is asked for or read.
    Cliente otro(s.puerto);
    otro.enviar(cabecera_grande);
    QVERIFY(otro.cerrada());
    QCOMPARE(otro.estados(), QStringLiteral("503"));
    Cliente trozos(s.puerto);
    trozos.enviar(por_trozos(registros, "4e20\r\n"));
    QVERIFY(trozos.cerrada());
    QCOMPARE(trozos.estados(), QStringLiteral("503"));

    // What is left still takes a small request.
    Cliente pequena(s.puerto);
    pequena.enviar(post(registros, "usuario=101&fecha=" + hoy(), "Connection: close\r\n"));
    QVERIFY(pequena.cerrada());
    QCOMPARE(pequena.estados(), QStringLiteral("200"));

    // Once answered, the body's room is free again.
    a_medias.enviar(grande.right(10000));
    a_medias.esperar_respuestas(1);
    QCOMPARE(a_medias.estados(), QStringLiteral("200"));
    Cliente despues(s.puerto);
    despues.enviar(cabecera_grande);
    despues.esperar_respuestas(1);
    despues.enviar(grande);
    despues.esperar_respuestas(2);
    QCOMPARE(despues.estados(), QStringLiteral("100 200"));
}

QTEST_GUILESS_MAIN(PruebaConexiones)
#include "prueba_conexiones.moc"
