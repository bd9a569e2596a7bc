// Load on tikora-servicio: starts the real service on a free loopback port with a temporary
// database and the demo seed, then, for 1, 16 and 64 clients on kept-alive connections, sends one
// endpoint's requests back to back for a few seconds each and prints requests per second and the
// 50th and 99th percentile of the time from sending a request to its whole answer. Last, four
// clients flood the sign-in with wrong passwords while sixteen others ask for the records of a day.
//
//   bench_carga_servicio [seconds per run, default 3]

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QByteArray formulario(const char *ruta, const QByteArray &cuerpo)
{
    return QByteArray("POST ") + ruta
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

QByteArray registro_con_foto()
{
    const QByteArray f = "frontera_carga";
    QByteArray cuerpo;
    const char *valores[] = {"101", "19.4326", "-99.1332", "1", "", "11", "1"};
    for (int i = 0; i < 7; ++i)
        cuerpo += "--" + f + "\r\nContent-Disposition: form-data; name=\"value"
                  + QByteArray::number(i + 1) + "\"\r\n\r\n" + valores[i] + "\r\n";
    // A webcam picture's size: about 40 KB.
    cuerpo += "--" + f
              + "\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: form-data; name=\"file\"; filename=\"foto.jpg\"\r\n\r\n"
              + QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40000, 'j') + "\r\n--" + f
              + "--\r\n";
    return "POST /tikoradesktop/php/subir_media.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: multipart/form-data; boundary="
           + f + "\r\nContent-Length: " + QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

// One kept-alive connection sending the same request again as soon as its answer is complete.
class Cliente : public QObject {
public:
    Cliente(quint16 puerto, QByteArray peticion, std::vector<qint64> *tiempos)
        : peticion_(std::move(peticion)), tiempos_(tiempos)
    {
        connect(&s_, &QTcpSocket::connected, this, &Cliente::enviar);
        connect(&s_, &QTcpSocket::readyRead, this, &Cliente::leer);
        s_.connectToHost(QHostAddress::LocalHost, puerto);
    }
    void parar() { parado_ = true; }
    int errores = 0;

private:
    void enviar()
    {
        if (parado_)
            return;
        recibido_.clear();
        reloj_.start();
        s_.write(peticion_);
    }
    void leer()
    {
        recibido_ += s_.readAll();
        const qsizetype fin = recibido_.indexOf("\r\n\r\n");
        if (fin < 0)
            return;
        const qsizetype largo = recibido_.indexOf("Content-Length: ");
        const qsizetype fin_largo = recibido_.indexOf("\r\n", largo);
        const qint64 cuerpo = recibido_.mid(largo + 16, fin_largo - largo - 16).toLongLong();
        if (recibido_.size() < fin + 4 + cuerpo)
            return;
        if (!recibido_.startsWith("HTTP/1.1 200"))
            ++errores;
        if (!parado_)
            tiempos_->push_back(reloj_.nsecsElapsed() / 1000);
        enviar();
    }

    QTcpSocket s_;
    QByteArray peticion_;
    QByteArray recibido_;
    QElapsedTimer reloj_;
    std::vector<qint64> *tiempos_;
    bool parado_ = false;
};

struct Medida {
    std::vector<qint64> tiempos;  // microseconds
    int errores = 0;
    double segundos = 0;
};

// Runs every (clients, request) group at once for `ms`.
std::vector<Medida> correr(quint16 puerto, const std::vector<std::pair<int, QByteArray>> &grupos,
                           int ms)
{
    std::vector<Medida> medidas(grupos.size());
    std::vector<std::vector<std::unique_ptr<Cliente>>> clientes(grupos.size());
    for (size_t g = 0; g < grupos.size(); ++g)
        for (int i = 0; i < grupos[g].first; ++i)
            clientes[g].push_back(
                std::make_unique<Cliente>(puerto, grupos[g].second, &medidas[g].tiempos));
    QElapsedTimer reloj;
    reloj.start();
    QTimer fin;
    fin.setSingleShot(true);
    QObject::connect(&fin, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    fin.start(ms);
    QCoreApplication::exec();
    for (size_t g = 0; g < grupos.size(); ++g) {
        medidas[g].segundos = reloj.elapsed() / 1000.0;
        for (auto &c : clientes[g]) {
            c->parar();
            medidas[g].errores += c->errores;
        }
    }
    return medidas;
}

double percentil(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))] / 1000.0;
}

void imprimir(const char *nombre, int clientes, const Medida &m)
{
    std::printf("%-28s %4d %10.0f %9.2f %9.2f %7d\n", nombre, clientes,
                double(m.tiempos.size()) / m.segundos, percentil(m.tiempos, 0.50),
                percentil(m.tiempos, 0.99), m.errores);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int ms = (argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3) * 1000;

    QTemporaryDir dir;
    QProcess servicio;
    servicio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servicio.start(QStringLiteral(RUTA_SERVICIO),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                    dir.filePath(QStringLiteral("carga.sqlite")), QStringLiteral("--seed"),
                    QStringLiteral(SEMILLA), QStringLiteral("--max-requests"),
                    QStringLiteral("1000000"),
                    // Its clients stand for many people, all at one loopback address; a
                    // run's connections may still be closing when the next run opens its own.
                    QStringLiteral("--max-connections-per-address"), QStringLiteral("512")});
    if (!servicio.waitForStarted() || !servicio.waitForReadyRead(60000)) {
        std::fprintf(stderr, "tikora-servicio did not start\n");
        return 1;
    }
    const quint16 puerto = quint16(servicio.readLine().trimmed().toUInt());
    // Its request log is read and dropped, as a redirected log would be.
    QObject::connect(&servicio, &QProcess::readyReadStandardOutput, &servicio,
                     [&servicio] { servicio.readAllStandardOutput(); });

    const std::vector<std::pair<const char *, QByteArray>> peticiones = {
        {"registro con foto", registro_con_foto()},
        {"registro sin foto",
         formulario("/tikoradesktop/php/subir_media.php",
                    "value1=104&value2=&value3=&value4=1&value5=&value6=14&value7=4")},
        {"registros de un día",
         formulario("/tikoradesktop/php/registros.php",
                    "usuario=101&fecha="
                        + QDate::currentDate().addDays(-1).toString(Qt::ISODate).toLatin1())},
        {"perfil", formulario("/pontix/php/datos_perfil.php", "usuario=101")},
        {"aviso", formulario("/tikoradesktop/php/avisero.php", "usuario=101&es=1")},
        {"promociones", "GET /php/mostrar_promos.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"ingreso (contraseña buena)",
         formulario("/pontix/php/ingresar.php", "correo=ana@tikora.demo&pass=ana1234&idemp=1000")},
    };
    std::printf("%d s per run, loopback, kept-alive connections\n", ms / 1000);
    std::printf("%-28s %4s %10s %9s %9s %7s\n", "endpoint", "cli", "req/s", "p50 ms", "p99 ms",
                "not 200");
    for (const auto &[nombre, peticion] : peticiones)
        for (int clientes : {1, 16, 64})
            imprimir(nombre, clientes, correr(puerto, {{clientes, peticion}}, ms)[0]);

    // Wrong passwords for every demo account from four clients, beside sixteen readers.
    std::vector<std::pair<int, QByteArray>> grupos;
    for (const char *correo : {"ana", "bruno", "carla", "diego"})
        grupos.push_back({1, formulario("/pontix/php/ingresar.php",
                                        QByteArray("correo=") + correo
                                            + "@tikora.demo&pass=adivina&idemp=1000")});
    grupos.push_back({16, peticiones[2].second});
    const auto medidas = correr(puerto, grupos, ms);
    Medida adivinos;
    for (size_t g = 0; g < 4; ++g)
        adivinos.tiempos.insert(adivinos.tiempos.end(), medidas[g].tiempos.begin(),
                                medidas[g].tiempos.end());
    adivinos.segundos = medidas[0].segundos;
    std::printf("\nwith 4 clients guessing passwords:\n");
    imprimir("ingreso (contraseña mala)", 4, adivinos);
    imprimir("registros de un día", 16, medidas[4]);

    servicio.terminate();
    servicio.waitForFinished();
    return 0;
}
