// A working day in one sitting: the real clock-in screens of the four clock types, with the
// simulated camera and location, against the stand-in service, each driven through a long run of
// registrations as a person would make them ("Entrada" and "Salida" in turn, "Aceptar" of the
// confirm dialog, the notice closed after an "Entrada", the final message closed). Before and after
// each run it reads what a leak would leave behind: the resident memory, the open file
// descriptors, the camera handles still held and the cameras still open, and the picture files
// left in the program's picture folder; then the registrations the service stored.
//
//   bench_jornada [registrations per clock type, default 1000]   (offscreen without DISPLAY)
//
// Exits 1 when a registration does not go through as a person would see it, or when pictures or
// camera handles are left over; the figures themselves decide nothing.

#include "cabecera.h"
#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "manos.h"
#include "pantallas_prueba.h"
#include "plataforma/camaras.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "servicio_en_marcha.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
// psapi.h needs what qt_windows.h declares, so it comes first.
#include <qt_windows.h>

#include <psapi.h>
#else
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using manos::dialogo;
using manos::limite_ms;
using manos::listo;
using manos::pulsar_en;

FILE *salida = stdout;  // the figures; the program's own console lines go to /dev/null

constexpr double meta_rss_mib = 5;

// The cameras of the program, counted: every handle the screens were given is remembered, so
// that those still held, and those among them still open, can be told at any moment.
class CamarasContadas : public Camaras {
public:
    explicit CamarasContadas(std::unique_ptr<Camaras> camaras) : camaras_(std::move(camaras)) {}

    QList<DescripcionCamara> listar() override { return camaras_->listar(); }
    std::shared_ptr<Camara> abrir(const DescripcionCamara &camara) override
    {
        std::shared_ptr<Camara> abierta = camaras_->abrir(camara);
        std::erase_if(dadas_, [](const auto &d) { return d.expired(); });
        dadas_.push_back(abierta);
        ++abiertas_en_total_;
        return abierta;
    }
    bool acceso_rechazado() const override { return camaras_->acceso_rechazado(); }
    QString carpeta_fotos() const override { return camaras_->carpeta_fotos(); }

    int vivas() const
    {
        return int(std::count_if(dadas_.begin(), dadas_.end(),
                                 [](const auto &d) { return !d.expired(); }));
    }
    int abiertas() const
    {
        return int(std::count_if(dadas_.begin(), dadas_.end(), [](const auto &d) {
            const auto camara = d.lock();
            return camara && !camara->liberada();
        }));
    }
    int abiertas_en_total() const { return abiertas_en_total_; }

private:
    std::unique_ptr<Camaras> camaras_;
    std::vector<std::weak_ptr<Camara>> dadas_;
    int abiertas_en_total_ = 0;
};

struct Medida {
    double rss_mib = 0;
    int descriptores = 0;
    int sockets = 0;  // of them: the HTTP connections kept alive come and go with the service's
                      // idle limit, so they are counted apart
    int camaras_vivas = 0;
    int camaras_abiertas = 0;
    int fotos = 0;
};

#ifdef Q_OS_WIN
double rss_mib()
{
    PROCESS_MEMORY_COUNTERS uso{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &uso, sizeof uso))
        return 0;
    return double(uso.WorkingSetSize) / (1024.0 * 1024.0);
}
#else
double rss_mib()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
#endif

// What is left once everything pending has run: deferred deletions, the released camera's
// objects, and the heap's free pages given back, so that what stays is what is held.
Medida medir(const CamarasContadas &camaras)
{
    QTest::qWait(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Medida m;
#ifdef Q_OS_WIN
    // Windows counts handles of every kind together, sockets among them.
    DWORD manejadores = 0;
    GetProcessHandleCount(GetCurrentProcess(), &manejadores);
    m.descriptores = int(manejadores);
#else
    malloc_trim(0);
    const QDir fds(u"/proc/self/fd"_s);
    const QStringList abiertos = fds.entryList(QDir::Files | QDir::System);
    m.descriptores = int(abiertos.size());
    for (const QString &fd : abiertos) {
        if (QFile::symLinkTarget(fds.filePath(fd)).contains(u"socket:"_s))
            ++m.sockets;
    }
#endif
    m.rss_mib = rss_mib();
    m.camaras_vivas = camaras.vivas();
    m.camaras_abiertas = camaras.abiertas();
    m.fotos = int(QDir(camaras.carpeta_fotos()).entryList(QDir::Files | QDir::Hidden).size());
    return m;
}

// The text of a message dialog, as texto_mensaje() reads it, of this very dialog (one closed a
// moment ago may still be on its way out).
QString texto_de(QWidget *mensaje)
{
    auto *texto = mensaje->findChild<QWidget *>(u"texto_mensaje"_s);
    if (!texto)
        return {};
    return texto->property("plainText").isValid() ? texto->property("plainText").toString()
                                                  : texto->property("text").toString();
}

// The simulated location replays a recorded route at the pace it was recorded, one fix a second,
// and "Completo" restarts its camera only after a new fix: with the packaged route a registration
// would mostly wait for the next second. The same kind of route, a fix every 100 ms for an hour.
QString ruta_rapida(const QString &archivo)
{
    QFile salida_ruta(archivo);
    if (!salida_ruta.open(QIODevice::WriteOnly))
        return {};
    const auto frase = [](const QByteArray &cuerpo) -> QByteArray {
        char suma = 0;
        for (const char c : cuerpo)
            suma ^= c;
        return "$" + cuerpo + "*"
               + QByteArray::number(uchar(suma), 16).toUpper().rightJustified(2, '0') + "\r\n";
    };
    for (int i = 0; i < 36000; ++i) {
        const int segundos = 10 * 3600 + i / 10;
        const QByteArray hora = QByteArray::number(segundos / 3600).rightJustified(2, '0')
                                + QByteArray::number(segundos / 60 % 60).rightJustified(2, '0')
                                + QByteArray::number(segundos % 60).rightJustified(2, '0') + "."
                                + QByteArray::number(i % 10) + "0";
        const QByteArray latitud = QByteArray::number(2040.6 + 0.0001 * (i % 100), 'f', 4);
        salida_ruta.write(
            frase("GPGGA," + hora + "," + latitud + ",N,10320.8500,W,1,08,0.9,1566.0,M,-8.0,M,,"));
        salida_ruta.write(
            frase("GPRMC," + hora + ",A," + latitud + ",N,10320.8500,W,0.8,90.0,040324,,,A"));
    }
    return archivo;
}

struct Jornada {
    ServicioEnMarcha servicio;
    PantallasPrueba e;
    QTemporaryDir fotos;
    QTemporaryDir datos;
    CamarasContadas camaras{crear_camaras(true, fotos.path())};
    std::unique_ptr<Ubicacion> ubicacion =
        crear_ubicacion(true, ruta_rapida(datos.filePath(u"ruta.nmea"_s)));
    std::unique_ptr<Permisos> permisos = crear_permisos(camaras, fotos.path());
    Entorno entorno{e.configuracion, *e.preferencias, *e.servicio,           e.navegador,
                    e.dialogos,      e.ciclo_vida,    *e.imagenes,           camaras,
                    *ubicacion,      *permisos,       e.plataforma.lanzador, e.tiempos};
    int rechazos_estrictos = 0;

    explicit Jornada(Tiempos tiempos) : e(tiempos) {}
    // The screens go before the devices they use (also when a run ends early).
    ~Jornada() { e.cerrar(); }

    // The service writes a line per request: read and dropped as they come, so that they do not
    // pile up in this process (they would count as its memory).
    void vaciar_bitacora()
    {
        const QByteArray lineas = servicio.proceso->readAllStandardOutput();
        rechazos_estrictos += int(lineas.count("estricto:"));
    }

    // One registration as a person makes it; "" when it went through, else what went wrong.
    QString registrar(ChecadorState *estado, bool entrada)
    {
        const QString nombre = entrada ? u"Entrada"_s : u"Salida"_s;
        QTest::mouseClick(e.navegador.actual()->findChild<QAbstractButton *>(entrada ? u"entrada"_s
                                                                                     : u"salida"_s),
                          Qt::LeftButton);
        if (!pulsar_en(e, u"dialogo_confirmar"_s, u"boton_aceptar"_s))
            return u"no confirm dialog"_s;
        if (!QTest::qWaitFor([&] { return dialogo(e, u"dialogo_mensaje"_s) != nullptr; },
                             limite_ms))
            return u"no final message"_s;
        const QString texto = texto_de(dialogo(e, u"dialogo_mensaje"_s));
        if (texto != u"Tu "_s + nombre + u" se registró correctamente"_s)
            return u"final message: "_s + texto;
        // The company's notice for an "Entrada" opens over the message: read, then closed.
        if (entrada) {
            if (!QTest::qWaitFor(
                    [&] {
                        return e.navegador.actual()
                               && e.navegador.actual()->objectName() == u"avisero"_s;
                    },
                    limite_ms))
                return u"no notice after the Entrada"_s;
            auto *cerrar = e.navegador.actual()->findChild<QAbstractButton *>(u"cerrar_aviso"_s);
            if (!cerrar)
                return u"the notice has no close button"_s;
            QTest::mouseClick(cerrar, Qt::LeftButton);
            if (!QTest::qWaitFor(
                    [&] {
                        return e.navegador.actual()
                               && e.navegador.actual()->findChild<ChecadorState *>();
                    },
                    limite_ms))
                return u"the notice did not close"_s;
        }
        if (!pulsar_en(e, u"dialogo_mensaje"_s, u"boton_aceptar"_s)
            || !QTest::qWaitFor([&] { return !dialogo(e, u"dialogo_mensaje"_s); }, limite_ms))
            return u"the final message did not close"_s;
        if (!listo(estado))
            return u"the screen did not get ready again"_s;
        vaciar_bitacora();
        return {};
    }
};

// Registrations the service holds for a user.
int guardados(const ServicioEnMarcha &servicio, int usuario)
{
    int cuantos = -1;
    {
        auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"jornada"_s);
        db.setDatabaseName(servicio.dir.filePath(u"servicio.sqlite"_s));
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QSqlQuery q(db);
        if (db.open()
            && q.exec(u"SELECT COUNT(*) FROM eventos WHERE usuario_id = %1"_s.arg(usuario))
            && q.next())
            cuantos = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(u"jornada"_s);
    return cuantos;
}

struct Tipo {
    const char *nombre;
    QString ruta;
    int usuario;
    QString tipo, sucursal, nsucursal;
};

void imprimir_medidas(const Medida &antes, const Medida &despues)
{
    std::fprintf(salida, "  %-26s %10s %10s %10s   goal\n", "", "before", "after", "change");
    std::fprintf(salida, "  %-26s %10.2f %10.2f %+10.2f   < %.0f MiB growth\n", "RSS (MiB)",
                 antes.rss_mib, despues.rss_mib, despues.rss_mib - antes.rss_mib, meta_rss_mib);
    std::fprintf(salida, "  %-26s %10d %10d %+10d   equal but for sockets\n",
                 "open file descriptors", antes.descriptores, despues.descriptores,
                 despues.descriptores - antes.descriptores);
    std::fprintf(salida, "  %-26s %10d %10d %+10d\n", "  of them sockets", antes.sockets,
                 despues.sockets, despues.sockets - antes.sockets);
    std::fprintf(salida, "  %-26s %10d %10d %+10d   equal\n", "camera handles held",
                 antes.camaras_vivas, despues.camaras_vivas,
                 despues.camaras_vivas - antes.camaras_vivas);
    std::fprintf(salida, "  %-26s %10d %10d %+10d   equal\n", "cameras open",
                 antes.camaras_abiertas, despues.camaras_abiertas,
                 despues.camaras_abiertas - antes.camaras_abiertas);
    std::fprintf(salida, "  %-26s %10d %10d %+10d   none left\n", "picture files", antes.fotos,
                 despues.fotos, despues.fotos - antes.fotos);
}

bool sobrantes(const Medida &antes, const Medida &despues)
{
    return despues.fotos != 0 || despues.camaras_vivas != antes.camaras_vivas
           || despues.camaras_abiertas != antes.camaras_abiertas;
}

}  // namespace

int main(int argc, char **argv)
{
    manos::preparar_plataforma();
    QApplication aplicacion(argc, argv);
    salida = apartar_consola();
    if (!salida)
        return 1;
    const int por_tipo = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    // The program's limits, with its deliberate pauses (before the picture, after releasing a
    // camera, after the final message) cut to 10 ms: they add waiting, not work.
    Tiempos tiempos;
    tiempos.espera_foto = 10ms;
    tiempos.espera_camara = 10ms;
    tiempos.espera_mensaje = 10ms;
    tiempos.limite_peticion = std::chrono::milliseconds(limite_ms);

    cabecera::escribir(salida, QApplication::platformName().toStdString(),
                       std::to_string(por_tipo)
                           + " registrations per clock type (Entrada and Salida in turn) after 2 "
                             "to warm up");
    const double rss_inicio = rss_mib();

    Jornada j(tiempos);
    if (!j.servicio.iniciar_estricto()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    j.e.configuracion.service_base = j.servicio.base();
    j.e.configuracion.site_base = j.servicio.base();
    j.e.navegador.usar_entorno(j.entorno);

    const std::vector<Tipo> tipos = {
        {"1 Completo (photo, location)", u"/completo"_s, 101, u"1"_s, u"11"_s, u"Matriz Centro"_s},
        {"2 SinFoto (location)", u"/sinfoto"_s, 102, u"2"_s, u"12"_s, u"Sucursal Norte"_s},
        {"3 SinUbicacion (photo)", u"/sinubicacion"_s, 103, u"3"_s, u"13"_s, u"Sucursal Sur"_s},
        {"4 SinNada (neither)", u"/sinnada"_s, 104, u"4"_s, u"14"_s, u"Bodega Oriente"_s},
    };

    bool bien = true;
    Medida primera, ultima;
    QElapsedTimer total;
    total.start();
    for (size_t t = 0; t < tipos.size(); ++t) {
        const Tipo &tipo = tipos[t];
        // Signed in as that user, through the store the screens read.
        for (const auto &[clave, valor] : {std::pair{Clave::usuario, QString::number(tipo.usuario)},
                                           {Clave::tipo_checador, tipo.tipo},
                                           {Clave::sucursal, tipo.sucursal},
                                           {Clave::nsucursal, tipo.nsucursal}})
            j.e.preferencias->escribir(clave, valor);
        j.e.navegador.reemplazar(tipo.ruta);
        auto *estado = j.e.navegador.actual()->findChild<ChecadorState *>();
        if (!estado || !listo(estado)) {
            std::fprintf(stderr, "%s did not get ready\n", tipo.nombre);
            return 1;
        }
        for (int i = 0; i < 2; ++i) {
            const QString error = j.registrar(estado, i % 2 == 0);
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s, warm-up: %s\n", tipo.nombre, qPrintable(error));
                return 1;
            }
        }
        const int guardados_antes = guardados(j.servicio, tipo.usuario);
        const Medida antes = medir(j.camaras);
        if (t == 0)
            primera = antes;

        QElapsedTimer reloj;
        reloj.start();
        std::vector<double> ms;
        ms.reserve(size_t(por_tipo));
        for (int i = 0; i < por_tipo; ++i) {
            const qint64 inicio = reloj.nsecsElapsed();
            const QString error = j.registrar(estado, i % 2 == 0);
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s, registration %d: %s\n", tipo.nombre, i + 1,
                             qPrintable(error));
                return 1;
            }
            ms.push_back(double(reloj.nsecsElapsed() - inicio) / 1e6);
        }
        const double segundos = double(reloj.elapsed()) / 1e3;
        const Medida despues = medir(j.camaras);
        ultima = despues;
        const int guardados_despues = guardados(j.servicio, tipo.usuario);
        std::sort(ms.begin(), ms.end());

        std::fprintf(salida,
                     "\n%s: %d registrations in %.1f s (one: median %.1f ms, p90 %.1f ms)\n",
                     tipo.nombre, por_tipo, segundos, ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
        imprimir_medidas(antes, despues);
        std::fprintf(salida, "  %-26s %10d %10s %+10d   %d\n", "stored by the service",
                     guardados_antes, "", guardados_despues - guardados_antes, por_tipo);
        std::fflush(salida);
        bien =
            bien && !sobrantes(antes, despues) && guardados_despues - guardados_antes == por_tipo;
    }
    // The last screen goes: its camera must be given back and no picture left.
    j.e.registrar_pagina_vacia(u"/fin"_s);
    j.e.navegador.reemplazar(u"/fin"_s);
    const Medida cerrada = medir(j.camaras);
    j.vaciar_bitacora();

    std::fprintf(
        salida,
        "\nall four: %d registrations in %.1f s\n"
        "  RSS %.2f -> %.2f MiB (%+.2f, goal < %.0f); at the program's start %.2f MiB\n"
        "  open file descriptors %d -> %d, sockets %d -> %d (goal equal but for sockets)\n"
        "  after the last screen closed: %d camera handles held, %d open, %d picture files "
        "(goal none)\n"
        "  cameras opened in all %d; requests the strict service refused %d\n",
        por_tipo * 4, double(total.elapsed()) / 1e3, primera.rss_mib, ultima.rss_mib,
        ultima.rss_mib - primera.rss_mib, meta_rss_mib, rss_inicio, primera.descriptores,
        ultima.descriptores, primera.sockets, ultima.sockets, cerrada.camaras_vivas,
        cerrada.camaras_abiertas, cerrada.fotos, j.camaras.abiertas_en_total(),
        j.rechazos_estrictos);
    bien = bien && cerrada.camaras_vivas == 0 && cerrada.camaras_abiertas == 0 && cerrada.fotos == 0
           && j.rechazos_estrictos == 0;
    return bien ? 0 : 1;
}
