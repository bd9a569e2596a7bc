// Load on tikora-servicio: starts the real service on a free loopback port with a temporary
// database and the demo seed, then, for 1, 16 and 64 clients on kept-alive connections, sends one
// endpoint's requests back to back for a few seconds each (a closed loop) and prints requests per
// second and the 50th and 99th percentile of the time from sending a request to its whole answer.
// Then registrations with a photo arrive at a fixed rate whatever the answers do (an open loop),
// each timed from the moment it was due to be sent, so a stall shows in the p99. Last, once the
// service's password pool is idle, four clients flood the sign-in with wrong passwords while
// sixteen others ask for the records of a day: the guesses the service checked are told from
// those its lockout refused without a check, and the readers are judged only over the time the
// checks ran.
//
//   bench_carga_servicio [seconds per run, default 3] [open-loop rate per second, default 500]

#include "cabecera.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <unistd.h>
#endif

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

// One kept-alive connection: sends its request when told and reports each whole answer.
class Conexion : public QObject {
public:
    Conexion(quint16 puerto, QByteArray peticion) : peticion_(std::move(peticion))
    {
        connect(&s_, &QTcpSocket::readyRead, this, &Conexion::leer);
        s_.connectToHost(QHostAddress::LocalHost, puerto);
    }
    std::function<void(bool correcta)> respondida;  // true for a 200
    bool libre() const { return libre_; }
    const QByteArray &respuesta() const { return recibido_; }  // the last one, whole
    bool conectada() const { return s_.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket &socket() { return s_; }

    void enviar()
    {
        libre_ = false;
        recibido_.clear();
        s_.write(peticion_);
    }

private:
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
        libre_ = true;
        if (respondida)
            respondida(recibido_.startsWith("HTTP/1.1 200"));
    }

    QTcpSocket s_;
    QByteArray peticion_;
    QByteArray recibido_;
    bool libre_ = true;
};

struct Medida {
    std::vector<qint64> tiempos;  // microseconds
    std::vector<qint64> fines;    // when each answer was whole, microseconds from the run's start
    std::vector<int> clases;      // what each answer was, as the group's `Clase` tells
    int errores = 0;
    double segundos = 0;
};

// Tells an answer's kind from its whole text.
using Clase = std::function<int(const QByteArray &)>;

// A closed-loop client: the same request again as soon as its answer is complete.
class Cliente : public QObject {
public:
    Cliente(quint16 puerto, QByteArray peticion, Medida *medida, const QElapsedTimer *corrida,
            Clase clase)
        : c_(puerto, std::move(peticion)), medida_(medida), corrida_(corrida),
          clase_(std::move(clase))
    {
        connect(&c_.socket(), &QTcpSocket::connected, this, &Cliente::enviar);
        c_.respondida = [this](bool correcta) {
            errores += !correcta;
            if (!parado_) {
                medida_->tiempos.push_back(reloj_.nsecsElapsed() / 1000);
                medida_->fines.push_back(corrida_->nsecsElapsed() / 1000);
                medida_->clases.push_back(clase_ ? clase_(c_.respuesta()) : 0);
            }
            enviar();
        };
    }
    void parar() { parado_ = true; }
    int errores = 0;

private:
    void enviar()
    {
        if (parado_)
            return;
        reloj_.start();
        c_.enviar();
    }

    Conexion c_;
    QElapsedTimer reloj_;
    Medida *medida_;
    const QElapsedTimer *corrida_;
    Clase clase_;
    bool parado_ = false;
};

struct Grupo {
    int clientes = 1;
    QByteArray peticion;
    Clase clase = {};  // none: every answer is of kind 0
};

// Runs every group at once for `ms`.
std::vector<Medida> correr(quint16 puerto, const std::vector<Grupo> &grupos, int ms)
{
    std::vector<Medida> medidas(grupos.size());
    std::vector<std::vector<std::unique_ptr<Cliente>>> clientes(grupos.size());
    QElapsedTimer reloj;
    reloj.start();
    for (size_t g = 0; g < grupos.size(); ++g)
        for (int i = 0; i < grupos[g].clientes; ++i)
            clientes[g].push_back(std::make_unique<Cliente>(puerto, grupos[g].peticion, &medidas[g],
                                                            &reloj, grupos[g].clase));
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

// The answers of `m` of kind `clase` that were whole by `hasta` (microseconds from the run's
// start), over `segundos`.
Medida de_entre(const Medida &m, int clase, qint64 hasta, double segundos)
{
    Medida parte;
    parte.segundos = segundos;
    for (size_t i = 0; i < m.tiempos.size(); ++i) {
        if (m.clases[i] == clase && m.fines[i] <= hasta) {
            parte.tiempos.push_back(m.tiempos[i]);
            parte.fines.push_back(m.fines[i]);
            parte.clases.push_back(clase);
        }
    }
    return parte;
}

double percentil(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))] / 1000.0;
}

void imprimir(const char *nombre, int clientes, const Medida &m, const char *meta = "")
{
    std::printf("%-28s %4d %10.0f %9.2f %9.2f %7d   %s\n", nombre, clientes,
                double(m.tiempos.size()) / m.segundos, percentil(m.tiempos, 0.50),
                percentil(m.tiempos, 0.99), m.errores, meta);
    std::fflush(stdout);
}

// `por_segundo` requests a second for `ms`, each due at a fixed moment and sent then on a free
// one of `conexiones` kept-alive connections, or as soon as one is free; each is timed from the
// moment it was due, so a stall of the service (or of a full pool of connections) counts in full.
Medida abierto(quint16 puerto, const QByteArray &peticion, int por_segundo, int conexiones, int ms)
{
    std::vector<std::unique_ptr<Conexion>> pool;
    pool.reserve(conexiones);
    for (int i = 0; i < conexiones; ++i)
        pool.push_back(std::make_unique<Conexion>(puerto, peticion));
    for (auto &c : pool) {
        if (!c->conectada() && !c->socket().waitForConnected(5000))
            return {};
    }
    const qint64 total = qint64(por_segundo) * ms / 1000;
    const auto debido = [por_segundo](qint64 i) { return i * 1'000'000'000 / por_segundo; };
    Medida medida;
    QElapsedTimer reloj;
    std::deque<qint64> en_espera;                  // due, waiting for a free connection
    std::vector<qint64> en_curso(pool.size(), 0);  // the due moment of each one's request
    qint64 vencidas = 0, respondidas = 0;
    QTimer tic;
    const auto despachar = [&] {
        for (size_t i = 0; i < pool.size() && !en_espera.empty(); ++i) {
            if (pool[i]->libre()) {
                en_curso[i] = en_espera.front();
                en_espera.pop_front();
                pool[i]->enviar();
            }
        }
    };
    for (size_t i = 0; i < pool.size(); ++i) {
        pool[i]->respondida = [&, i](bool correcta) {
            medida.errores += !correcta;
            medida.tiempos.push_back((reloj.nsecsElapsed() - en_curso[i]) / 1000);
            if (++respondidas == total)
                QCoreApplication::quit();
            despachar();
        };
    }
    tic.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tic, &QTimer::timeout, [&] {
        const qint64 ahora = reloj.nsecsElapsed();
        while (vencidas < total && debido(vencidas) <= ahora)
            en_espera.push_back(debido(vencidas++));
        despachar();
        if (vencidas == total)
            tic.stop();
    });
    // A deadline for a stuck service: what has not come back by then is not counted.
    QTimer plazo;
    plazo.setSingleShot(true);
    QObject::connect(&plazo, &QTimer::timeout, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    reloj.start();
    tic.start(1);
    plazo.start(ms + 30000);
    QCoreApplication::exec();
    medida.segundos = reloj.elapsed() / 1000.0;
    medida.errores += int(total - respondidas);
    return medida;
}

// CPU time the process has used so far, in ms (user and system; from /proc on Linux).
#ifdef Q_OS_WIN
double cpu_de(qint64 pid)
{
    HANDLE proceso = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!proceso)
        return 0;
    FILETIME creado, terminado, nucleo, usuario;
    const bool leido = GetProcessTimes(proceso, &creado, &terminado, &nucleo, &usuario);
    CloseHandle(proceso);
    if (!leido)
        return 0;
    const auto ms = [](FILETIME t) {  // in units of 100 ns
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10'000.0;
    };
    return ms(nucleo) + ms(usuario);
}
#else
double cpu_de(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linea;
    std::getline(stat, linea);
    std::istringstream campos(linea.substr(linea.rfind(')') + 2));
    std::string campo;
    double ticks = 0;
    for (int i = 3; i <= 15 && campos >> campo; ++i)
        if (i >= 14)
            ticks += std::stod(campo);
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
#endif

// Waits until the service is idle (under 2 % of a core over half a second, so its password pool
// has finished what earlier runs left it); the seconds waited, or -1 after a minute.
double esperar_reposo(qint64 pid)
{
    QElapsedTimer reloj;
    reloj.start();
    double antes = cpu_de(pid);
    while (reloj.elapsed() < 60000) {
        QThread::msleep(500);
        const double ahora = cpu_de(pid);
        if (ahora - antes <= 10)
            return reloj.elapsed() / 1000.0;
        antes = ahora;
    }
    return -1;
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
                    QStringLiteral("--max-connections-per-address"), QStringLiteral("512"),
                    QStringLiteral("--stop-on-stdin")});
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
    cabecera::escribir(stdout, "none (no window)",
                       std::to_string(ms / 1000)
                           + " s per run, loopback, kept-alive connections, the load generator on "
                             "the same machine");
    std::printf("\nclosed loop: each client sends its next request when the answer is complete\n");
    std::printf("%-28s %4s %10s %9s %9s %7s   %s\n", "endpoint", "cli", "req/s", "p50 ms", "p99 ms",
                "not 200", "goal");
    const auto meta_foto = [](const Medida &m) {
        const bool cumple =
            double(m.tiempos.size()) / m.segundos >= 500 && percentil(m.tiempos, 0.99) < 50;
        return cumple ? ">= 500/s, p99 < 50 ms: met" : ">= 500/s, p99 < 50 ms: MISSED";
    };
    for (const auto &[nombre, peticion] : peticiones)
        for (int clientes : {1, 16, 64}) {
            const Medida m = correr(puerto, {{clientes, peticion}}, ms)[0];
            imprimir(nombre, clientes, m,
                     clientes == 16 && peticion == peticiones[0].second ? meta_foto(m) : "");
        }

    // Open loop: registrations with a photo due at a fixed rate, on up to 64 connections.
    const int tasa = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 500;
    const Medida a = abierto(puerto, peticiones[0].second, tasa, 64, ms);
    std::printf("\nopen loop: %d registrations with a photo per second due for %d s on up to 64 "
                "connections, each timed from when it was due\n",
                tasa, ms / 1000);
    std::printf("%-28s %10s %9s %9s %9s %7s   %s\n", "endpoint", "answered/s", "p50 ms", "p99 ms",
                "max ms", "not 200", "goal");
    const double p99 = percentil(a.tiempos, 0.99);
    std::printf("%-28s %10.0f %9.2f %9.2f %9.2f %7d   p99 < 50 ms: %s\n", "registro con foto",
                double(a.tiempos.size()) / a.segundos, percentil(a.tiempos, 0.50), p99,
                percentil(a.tiempos, 1.0), a.errores,
                p99 < 50 && a.errores == 0 ? "met" : "MISSED");
    std::fflush(stdout);

    // Wrong passwords for every demo account from four clients, beside sixteen readers. A guess
    // is checked (its password hashed) until the account's lockout for this address starts;
    // after that it is refused without a check, which costs the service next to nothing.
    enum { otra, revisada, rechazada };
    const Clase adivinanza = [](const QByteArray &respuesta) {
        if (respuesta.contains("es incorrecta"))
            return int(revisada);
        return respuesta.contains("Demasiados intentos") ? int(rechazada) : int(otra);
    };
    std::vector<Grupo> grupos;
    for (const char *correo : {"ana", "bruno", "carla", "diego"})
        grupos.push_back(
            {1,
             formulario("/pontix/php/ingresar.php",
                        QByteArray("correo=") + correo + "@tikora.demo&pass=adivina&idemp=1000"),
             adivinanza});
    grupos.push_back({16, peticiones[2].second});
    // From an idle pool: what earlier runs left it to check would slow the guesses down.
    const double reposo = esperar_reposo(servicio.processId());
    const auto medidas = correr(puerto, grupos, ms);
    Medida adivinos;
    for (size_t g = 0; g < 4; ++g) {
        const Medida &m = medidas[g];
        adivinos.tiempos.insert(adivinos.tiempos.end(), m.tiempos.begin(), m.tiempos.end());
        adivinos.fines.insert(adivinos.fines.end(), m.fines.begin(), m.fines.end());
        adivinos.clases.insert(adivinos.clases.end(), m.clases.begin(), m.clases.end());
        adivinos.errores += m.errores;
    }
    adivinos.segundos = medidas[0].segundos;
    const auto contar = [&](int clase) {
        return std::count(adivinos.clases.begin(), adivinos.clases.end(), clase);
    };
    // The checks ran from the start to the last checked guess's answer.
    qint64 fin_revisadas = 0;
    for (size_t i = 0; i < adivinos.fines.size(); ++i)
        if (adivinos.clases[i] == revisada)
            fin_revisadas = std::max(fin_revisadas, adivinos.fines[i]);
    const double lapso = double(fin_revisadas) / 1e6;
    const qint64 todo = std::numeric_limits<qint64>::max();
    std::printf("\nwith 4 clients guessing passwords, started once the service was idle "
                "(waited %.1f s for it):\n",
                reposo);
    std::printf("guesses checked (a wrong password): %lld, the last answered at %.2f s; refused "
                "by the lockout without a check: %lld; other answers: %lld\n",
                qint64(contar(revisada)), lapso, qint64(contar(rechazada)), qint64(contar(otra)));
    imprimir("ingreso (contraseña mala)", 4, adivinos);
    if (contar(revisada))
        imprimir("  checked", 4, de_entre(adivinos, revisada, todo, lapso));
    if (contar(rechazada))
        imprimir("  refused by the lockout", 4,
                 de_entre(adivinos, rechazada, todo, adivinos.segundos));
    imprimir("registros de un día", 16, medidas[4]);
    const char *meta = "p50 < 10 ms: not judged, no guess was checked";
    if (fin_revisadas > 0) {
        const Medida mientras = de_entre(medidas[4], 0, fin_revisadas, lapso);
        const double p50 = percentil(mientras.tiempos, 0.50);
        meta = mientras.tiempos.empty() ? "p50 < 10 ms: not judged, no read while checked"
               : p50 < 10               ? "p50 < 10 ms: met"
                                        : "p50 < 10 ms: MISSED";
        imprimir("  while guesses were checked", 16, mientras, meta);
    } else {
        std::printf("%-28s %4d   %s\n", "  while guesses were checked", 16, meta);
    }

    // Closing its input stops it on every platform (terminate() reaches no console program on
    // Windows).
    servicio.closeWriteChannel();
    if (!servicio.waitForFinished(10000))
        servicio.kill();
    servicio.waitForFinished();
    return 0;
}
