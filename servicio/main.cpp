// tikora-servicio: the local stand-in of the clock-in web service and its web site.

#include "almacen.h"
#include "atencion.h"
#include "calculo.h"
#include "semilla.h"
#include "servidor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Flushes every line, because output to a pipe is otherwise held back and a script waiting for the
// port would not see it.
void linea(FILE *salida, const QString &texto)
{
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), salida);
    std::fflush(salida);
}

// Returns the exit status, so that main can report and leave in one statement.
int fallo(const QString &texto)
{
    linea(stderr, QStringLiteral("tikora-servicio: ") + texto);
    return 1;
}

// A password check yields to the requests when the processor is short: sign-ins wait, the rest
// does not. QThread's priorities do nothing for ordinary threads on Linux, a thread's nice value
// does.
void bajar_prioridad()
{
    // One flag per thread: pool threads are reused, so only the first check on each makes the
    // system calls.
    static thread_local bool bajada = false;
    if (bajada)
        return;
    bajada = true;
    QThread::currentThread()->setPriority(QThread::LowPriority);
#ifdef Q_OS_LINUX
    // On Linux a thread id given here changes that thread alone. An ordinary process usually
    // cannot lower the value again, so this must not run on the main thread, which serves the
    // requests.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
}

// Where the demo data are: beside the program in its build folder, or in share/tikora-servicio of
// the installation it belongs to (/usr/share/tikora-servicio for /usr/bin/tikora-servicio).
QStringList lugares_semilla_demo()
{
    // The program's folder is known only once the QCoreApplication exists. The order matters: a
    // file beside the program wins over the installed one.
    const QDir programa(QCoreApplication::applicationDirPath());
    return {
        programa.filePath(QStringLiteral("demo.json")),
        QDir::cleanPath(programa.filePath(QStringLiteral("../share/tikora-servicio/demo.json")))};
}

QString semilla_demo()
{
    // An empty result means that neither place has the file; the caller turns that into an error
    // naming both.
    for (const QString &ruta : lugares_semilla_demo()) {
        if (QFileInfo::exists(ruta))
            return ruta;
    }
    return {};
}

// With --stop-on-stdin: standard input is read on a thread of its own (on Windows the event loop
// cannot watch a pipe or a console), and the line "salir" or the input's end quits the loop, so
// that the database and the pool are closed as on any ordinary exit. A parent that dies closes
// the pipe too, so a service started by a test never outlives it. On Windows there is no other
// polite way: QProcess::terminate() posts WM_CLOSE, which a console program never receives.
void parar_al_cerrar_la_entrada(QCoreApplication &app)
{
    std::thread([&app] {
        QString motivo = QStringLiteral("standard input ended");
        {
            QFile entrada;
            // Unbuffered: a line is seen as soon as it is written. The CRT's file descriptor, not
            // stdio's FILE, whose lock an exit could wait for.
            if (entrada.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                for (;;) {
                    const QByteArray leida = entrada.readLine();
                    if (leida.isEmpty())
                        break;  // the end, or an input that cannot be read
                    if (leida.trimmed() == "salir") {
                        motivo = QStringLiteral("\"salir\" read");
                        break;
                    }
                }
            } else {
                motivo = QStringLiteral("no standard input to read");
            }
        }
        QMetaObject::invokeMethod(
            &app,
            [motivo] {
                linea(stdout, QStringLiteral("stopping: ") + motivo);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace

// What it cannot start without (memory, its threads) ends it when missing, as a throw out of
// main does.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // Without TZ, glibc checks /etc/localtime again on every local-time conversion: a dozen file
    // lookups for one day's records. Naming the same file once makes it read it once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tikora-servicio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TIKORA_VERSION));

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral(
        "Local stand-in of the clock-in web service and its web site, for development and demos.\n"
        "The first line printed is the port it listens on.\n"
        "Ctrl+C, or SIGTERM on Linux, ends it at once (what it stored stays); with --stop-on-stdin "
        "it also stops cleanly at the line \"salir\" or at the end of its standard input: the "
        "way for a program that starts it to stop it on every platform."));
    opciones.addHelpOption();
    opciones.addVersionOption();
    // name, help, value name, default
    opciones.addOptions({
        {{u"address"_s}, u"Address to listen on (default 127.0.0.1)."_s, u"ADDR"_s, u"127.0.0.1"_s},
        {{u"port"_s},
         u"Port to listen on; 0 picks a free one (default 8765)."_s,
         u"N"_s,
         u"8765"_s},
        {{u"db"_s},
         u"SQLite database file, created when missing "
         "(default: tikora-servicio.sqlite in the user's data folder)."_s,
         u"FILE"_s},
        {{u"fotos"_s},
         u"Folder for the photos of the registrations (default: \"fotos\" beside the database)."_s,
         u"DIR"_s},
        {{u"seed"_s},
         u"JSON seed loaded when the database holds no company yet (a database with data is left "
         "as it is). Without it the demo companies are loaded then (demo.json beside the program, "
         "or in share/tikora-servicio of its installation, such as /usr/share/tikora-servicio); "
         "\"none\" starts with an empty database."_s,
         u"FILE|none"_s},
        {{u"promos"_s}, u"Whether the site offers promotions: on or off (stored)."_s, u"on|off"_s},
        {{u"max-body"_s},
         u"Largest request body in bytes; larger ones get 413 (default 10485760)."_s,
         u"BYTES"_s,
         u"10485760"_s},
        {{u"max-body-memory"_s},
         u"Request bodies held in memory at once, all connections together; a body beyond them "
         "gets 503 before it is read (default 268435456)."_s,
         u"BYTES"_s,
         u"268435456"_s},
        {{u"stop-on-stdin"_s},
         u"Read standard input and stop cleanly at the line \"salir\" or at its end (Ctrl+D; "
         "Ctrl+Z then Enter on Windows; the pipe of the program that started it, closed or gone)."_s},
        {{u"estricto"_s},
         u"Strict witness of the client: a request whose fields are missing, extra, out of order "
         "or not in the client's form is refused with a message naming the field, and the log "
         "says why."_s},
        {{u"max-connections"_s},
         u"Connections open at once; beyond them an immediate 503 (default 512)."_s,
         u"N"_s,
         u"512"_s},
        {{u"max-connections-per-address"_s},
         u"Connections open at once from one client address; beyond them an immediate 503 "
         "(default 32)."_s,
         u"N"_s,
         u"32"_s},
        {{u"max-requests"_s},
         u"Requests on one kept-alive connection before it is closed (default 1000)."_s,
         u"N"_s,
         u"1000"_s},
        {{u"header-timeout"_s},
         u"Seconds from a request's first byte to the end of its header (default 10)."_s,
         u"S"_s,
         u"10"_s},
        {{u"body-timeout"_s},
         u"Seconds a body may go without a byte (default 30)."_s,
         u"S"_s,
         u"30"_s},
        {{u"idle-timeout"_s},
         u"Seconds a kept-alive connection may wait for its next request (default 60)."_s,
         u"S"_s,
         u"60"_s},
    });
    opciones.process(app);

    bool ok = false;
    const uint numero_puerto = opciones.value(u"port"_s).toUInt(&ok);
    if (!ok || numero_puerto > 65535)
        return fallo(QStringLiteral("--port must be a number from 0 to 65535"));
    const QHostAddress escucha(opciones.value(u"address"_s));
    if (escucha.isNull())
        return fallo(QStringLiteral("--address is not an IP address: ")
                     + opciones.value(u"address"_s));
    servicio::Limites limites;
    limites.cuerpo = opciones.value(u"max-body"_s).toLongLong(&ok);
    if (!ok || limites.cuerpo < 1024)
        return fallo(QStringLiteral("--max-body must be a number of bytes, at least 1024"));
    limites.cuerpos_en_memoria = opciones.value(u"max-body-memory"_s).toLongLong(&ok);
    if (!ok
        || (opciones.isSet(u"max-body-memory"_s) && limites.cuerpos_en_memoria < limites.cuerpo))
        return fallo(QStringLiteral("--max-body-memory must be a number of bytes, at least "
                                    "--max-body"));
    // A larger --max-body alone still takes one such body.
    limites.cuerpos_en_memoria = std::max(limites.cuerpos_en_memoria, limites.cuerpo);
    for (const auto &[opcion, destino] :
         {std::pair{u"max-connections"_s, &limites.conexiones},
          std::pair{u"max-connections-per-address"_s, &limites.conexiones_por_direccion},
          std::pair{u"max-requests"_s, &limites.peticiones_por_conexion}}) {
        *destino = opciones.value(opcion).toInt(&ok);
        if (!ok || *destino < 1)
            return fallo(QStringLiteral("--%1 must be a whole number, at least 1").arg(opcion));
    }
    for (const auto &[opcion, destino] : {std::pair{u"header-timeout"_s, &limites.espera_cabecera},
                                          std::pair{u"body-timeout"_s, &limites.espera_cuerpo},
                                          std::pair{u"idle-timeout"_s, &limites.espera_inactiva}}) {
        const double segundos = opciones.value(opcion).toDouble(&ok);
        if (!ok || segundos < 0.05 || segundos > 86400)
            return fallo(
                QStringLiteral("--%1 must be a number of seconds, from 0.05 to 86400").arg(opcion));
        *destino = std::chrono::milliseconds(qint64(segundos * 1000));
    }
    if (opciones.isSet(u"promos"_s) && opciones.value(u"promos"_s) != QLatin1String("on")
        && opciones.value(u"promos"_s) != QLatin1String("off"))
        return fallo(QStringLiteral("--promos must be on or off"));

    QString archivo_db = opciones.value(u"db"_s);
    if (archivo_db.isEmpty()) {
        const QString datos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        archivo_db = QDir(datos).filePath(QStringLiteral("tikora-servicio.sqlite"));
    }
    archivo_db = QFileInfo(archivo_db).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(archivo_db).absolutePath()))
        return fallo(QStringLiteral("cannot create the folder of ") + archivo_db);
    const QString carpeta_fotos =
        opciones.isSet(u"fotos"_s)
            ? QFileInfo(opciones.value(u"fotos"_s)).absoluteFilePath()
            : QFileInfo(archivo_db).absoluteDir().filePath(QStringLiteral("fotos"));

    std::unique_ptr<servicio::Almacen> almacen;
    QString nota_semilla;
    try {
        almacen = std::make_unique<servicio::Almacen>(archivo_db);
        const QString semilla = opciones.value(u"seed"_s);
        if (semilla != u"none"_s && almacen->vacio()) {
            const QString archivo = opciones.isSet(u"seed"_s) ? semilla : semilla_demo();
            if (archivo.isEmpty())
                return fallo(
                    QStringLiteral("no demo data found (looked for ")
                    + lugares_semilla_demo().join(QStringLiteral(", "))
                    + QStringLiteral("); give --seed FILE, or --seed none to start empty"));
            QFile f(archivo);
            if (!f.open(QIODevice::ReadOnly))
                return fallo(QStringLiteral("cannot read the seed ") + f.fileName()
                             + QStringLiteral(": ") + f.errorString());
            servicio::cargar_semilla(*almacen, f.readAll(), QDateTime::currentDateTime());
            nota_semilla = QStringLiteral("seed loaded from ") + f.fileName();
        } else if (opciones.isSet(u"seed"_s) && semilla != u"none"_s) {
            nota_semilla = QStringLiteral("seed not loaded: the database already holds data");
        }
        // The demo calendar always shows the last two weeks, whenever the database was made.
        almacen->transaccion(
            [&] { servicio::renovar_historial(*almacen, QDateTime::currentDateTime()); });
        if (opciones.isSet(u"promos"_s))
            almacen->fijar_ajuste(QStringLiteral("promos"),
                                  opciones.value(u"promos"_s) == QLatin1String("on")
                                      ? QStringLiteral("1")
                                      : QStringLiteral("0"));
    } catch (const std::exception &e) {
        return fallo(QString::fromUtf8(e.what()));
    }

    int huerfanas = 0;
    try {
        huerfanas = servicio::quitar_fotos_huerfanas(*almacen, carpeta_fotos);
    } catch (const std::exception &e) {
        return fallo(QString::fromUtf8(e.what()));
    }

    // Password hashes are checked on a pool of their own, one core left to the requests.
    QThreadPool contrasenas;
    contrasenas.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    servicio::Atencion atencion(*almacen, carpeta_fotos);
    atencion.fijar_estricto(opciones.isSet(u"estricto"_s));
    atencion.fijar_verificador([&contrasenas,
                                &app](const QString &contrasena, const QString &guardado,
                                      std::shared_ptr<const std::atomic<bool>> abandonada,
                                      std::function<void(bool)> luego) {
        QtConcurrent::run(&contrasenas, [contrasena, guardado, abandonada] {
            bajar_prioridad();
            // A client that left does not keep the pool busy.
            return !(abandonada && *abandonada)
                   && servicio::verificar_contrasena(contrasena, guardado);
        }).then(&app, [abandonada, luego = std::move(luego)](bool correcta) {
            if (!(abandonada && *abandonada))  // nobody to answer, and no wrong password to count
                luego(correcta);
        });
    });
    servicio::Servidor servidor(atencion, limites);
    const auto escuchando = servidor.escuchar(escucha, quint16(numero_puerto));
    if (const auto *error = std::get_if<QString>(&escuchando))
        return fallo(*error);
    const quint16 p = std::get<quint16>(escuchando);

    linea(stdout, QString::number(p));  // first line: the port, for scripts and tests
    const QString host = escucha.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + escucha.toString() + QLatin1Char(']')
                             : escucha.toString();
    linea(stdout, QStringLiteral("listening on http://%1:%2").arg(host).arg(p));
    linea(stdout, QStringLiteral("database ") + archivo_db);
    linea(stdout, QStringLiteral("photos ") + carpeta_fotos);
    if (!nota_semilla.isEmpty())
        linea(stdout, nota_semilla);
    if (huerfanas > 0)
        linea(stdout, QStringLiteral("%1 photos without a record removed").arg(huerfanas));
    if (opciones.isSet(u"estricto"_s))
        linea(stdout, QStringLiteral("strict: requests outside the client's forms are refused"));
    if (opciones.isSet(u"stop-on-stdin"_s))
        parar_al_cerrar_la_entrada(app);
    return app.exec();
}
