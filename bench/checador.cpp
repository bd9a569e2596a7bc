// Clock-in benchmark: the real clock-in screens driven in-process, as a person would, with the
// program's own time limits. Each time ends when the frame that painted what it waits for has been
// handed to the platform. Prints medians and ranges, with the goal, of:
//  - SinNada: "Aceptar" of the confirm dialog -> the final message drawn, against the stand-in
//    service (demo user Diego; a "Salida", which opens no notice) and against a loopback server
//    that answers "1" at once (the client's own share);
//  - the first clock-in after start: the same once in each of several fresh processes (the
//    program started, its screen ready, one clock-in), the one a person sees;
//  - Completo with the simulated camera and location: the press of "Entrada" -> the confirm dialog
//    drawn, less the wait before the picture that the program makes on purpose.
//
//   bench_checador [runs SinNada] [runs Completo] [fresh processes]
//                  (default 200, 60 and 10; offscreen without DISPLAY)
#include "checador/checador.h"
#include "cabecera.h"
#include "checador/camara_checador.h"
#include "cuadro.h"
#include "manos.h"
#include "pantallas_prueba.h"
#include "plataforma/camaras.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "servicio_en_marcha.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using manos::dialogo;
using manos::limite_ms;
using manos::listo;
using manos::pulsar_en;

// The figures; the program's own console lines go to /dev/null.
FILE *salida = stdout;

struct Cifras {
    double mediana = 0, minimo = 0, p90 = 0, maximo = 0;
};

// The median, and the 90th percentile by nearest rank (of 10 runs, the 9th).
Cifras cifras(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    const size_t p90 = std::max<size_t>(1, (v.size() * 9 + 9) / 10) - 1;
    return {v[v.size() / 2], v.front(), v[p90], v.back()};
}

// `meta` says what the goal is; `limite` is checked against the median, or the p90 with `en_p90`.
void imprimir(const char *que, const std::vector<double> &ms, const std::vector<double> &cpu,
              double limite, bool en_p90 = false)
{
    const Cifras c = cifras(ms);
    const double medido = en_p90 ? c.p90 : c.mediana;
    char meta[32];
    std::snprintf(meta, sizeof meta, "< %.0f%s", limite, en_p90 ? " at p90" : "");
    std::fprintf(salida, "%-44s %5zu %8.2f %8.2f %8.2f %8.2f %8.2f   %-11s %s\n", que, ms.size(),
                 c.mediana, c.minimo, c.p90, c.maximo, cifras(cpu).mediana, meta,
                 medido < limite ? "met" : "MISSED");
    std::fflush(salida);
}

ChecadorState *abrir_listo(PantallasPrueba &e, const QString &ruta)
{
    e.navegador.reemplazar(ruta);
    auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
    return estado && listo(estado) ? estado : nullptr;
}

// The program's own limits; only the pause after the final message (outside what is measured)
// is shortened, so that runs follow each other sooner.
Tiempos tiempos_del_programa()
{
    Tiempos t;
    t.espera_mensaje = 10ms;
    return t;
}

// A signed-in user of a clock type at a branch, as the sign-in would have stored them.
void recordar(PantallasPrueba &e, const QString &usuario, const QString &tipo,
              const QString &sucursal, const QString &nombre)
{
    e.guardar(Clave::usuario, usuario);
    e.guardar(Clave::tipo_checador, tipo);
    e.guardar(Clave::sucursal, sucursal);
    e.guardar(Clave::nsucursal, nombre);
}

// "Aceptar" -> final message drawn for demo user Diego (clock type 4, branch 14), `vueltas` times
// after `calentar` runs that are not kept; empty on a failure.
// `pausa`: the wait between the screen being ready and the first press, as a person takes it.
std::vector<double> medir_sinnada(cuadro::Fin &reloj, PantallasPrueba &e, int vueltas, int calentar,
                                  std::vector<double> &cpu, std::chrono::milliseconds pausa = {})
{
    recordar(e, u"104"_s, u"4"_s, u"14"_s, u"Bodega Oriente"_s);
    ChecadorState *estado = abrir_listo(e, u"/sinnada"_s);
    if (!estado) {
        std::fprintf(stderr, "SinNada did not open\n");
        return {};
    }
    QTest::qWait(int(pausa.count()));
    std::vector<double> ms;
    for (int i = 0; i < calentar + vueltas; ++i) {
        QTest::mouseClick(e.hijo<QAbstractButton>(u"salida"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialogo(e, u"dialogo_confirmar"_s) != nullptr; },
                             limite_ms)) {
            std::fprintf(stderr, "no confirm dialog\n");
            return {};
        }
        auto *aceptar =
            dialogo(e, u"dialogo_confirmar"_s)->findChild<QAbstractButton *>(u"boton_aceptar"_s);
        // The confirm dialog is on screen before it is pressed, as a person sees it.
        QTest::qWait(50);
        reloj.armar(u"dialogo_mensaje"_s);
        const double cpu_inicio = cuadro::cpu_ms();
        const qint64 inicio = reloj.reloj.nsecsElapsed();
        QTest::mouseClick(aceptar, Qt::LeftButton);
        const auto fin = reloj.esperar(limite_ms);
        const QString texto = e.texto_mensaje();
        if (!fin || texto != u"Tu Salida se registró correctamente"_s) {
            std::fprintf(stderr, "run %d: no final message, or another one: %s\n", i,
                         qPrintable(texto));
            return {};
        }
        if (i >= calentar) {
            ms.push_back(double(*fin - inicio) / 1e6);
            cpu.push_back(reloj.cpu_fin - cpu_inicio);
        }
        if (i + 1 == calentar + vueltas)
            break;
        if (!pulsar_en(e, u"dialogo_mensaje"_s, u"boton_aceptar"_s)
            || !QTest::qWaitFor(
                [&] { return !dialogo(e, u"dialogo_mensaje"_s) && !estado->registrando(); },
                limite_ms)) {
            std::fprintf(stderr, "the final message did not close\n");
            return {};
        }
        QTest::qWait(20);  // the screen's own follow-up after the message
    }
    return ms;
}

bool fila_sinnada(const char *que, cuadro::Fin &reloj, PantallasPrueba &e, int vueltas)
{
    std::vector<double> cpu;
    const auto ms = medir_sinnada(reloj, e, vueltas, 1, cpu);
    if (ms.empty())
        return false;
    imprimir(que, ms, cpu, 20);
    return true;
}

// In a fresh process (this program with --primera BASE): the screen opened, one clock-in against
// the stand-in at BASE, its time and GUI cpu written as "ms cpu".
int primera(cuadro::Fin &reloj, const QString &base)
{
    PantallasPrueba e{tiempos_del_programa()};
    e.configuracion.service_base = QUrl(base);
    e.configuracion.site_base = QUrl(base);
    std::vector<double> cpu;
    // A person reads the screen for a second before pressing; what it loads on its own (the
    // promotions) has come in by then.
    const auto ms = medir_sinnada(reloj, e, 1, 0, cpu, 1s);
    if (ms.empty())
        return 1;
    std::fprintf(salida, "%.3f %.3f\n", ms.front(), cpu.front());
    return 0;
}

// The first clock-in after start, once in each of `procesos` fresh processes; false on a failure.
bool fila_primera(const ServicioEnMarcha &servicio, int procesos)
{
    std::vector<double> ms, cpu;
    for (int i = 0; i < procesos; ++i) {
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {u"--primera"_s, servicio.base().toString()});
        if (!hijo.waitForFinished(3 * limite_ms) || hijo.exitCode() != 0) {
            std::fprintf(stderr, "fresh process %d failed\n", i);
            return false;
        }
        const QList<QByteArray> cifras = hijo.readAllStandardOutput().trimmed().split(' ');
        ms.push_back(cifras.value(0).toDouble());
        cpu.push_back(cifras.value(1).toDouble());
    }
    imprimir("first clock-in after start (fresh processes)", ms, cpu, 20, true);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    manos::preparar_plataforma();
    QApplication aplicacion(argc, argv);
    salida = apartar_consola();
    if (!salida)
        return 1;
    cuadro::Fin reloj;
    if (argc > 2 && argv[1] == "--primera"_ba)
        return primera(reloj, QString::fromLocal8Bit(argv[2]));
    const int vueltas_sinnada = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int vueltas_completo = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int procesos = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    cabecera::escribir(salida, QApplication::platformName().toStdString(),
                       "figures in ms, each to the end of the frame that drew what it waits for");
    std::fprintf(salida, "%-44s %5s %8s %8s %8s %8s %8s   %s\n", "", "runs", "median", "min", "p90",
                 "max", "GUI cpu", "goal");

    // SinNada against the stand-in, warm; then the first clock-in of fresh processes against it.
    {
        ServicioEnMarcha servicio;
        if (!servicio.iniciar()) {
            std::fprintf(stderr, "the stand-in service did not start\n");
            return 1;
        }
        PantallasPrueba e{tiempos_del_programa()};
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        if (!fila_sinnada("SinNada, Aceptar -> message (stand-in)", reloj, e, vueltas_sinnada)
            || !fila_primera(servicio, procesos))
            return 1;
    }
    // The same against a loopback server that answers at once: what the client itself costs.
    {
        PantallasPrueba e{tiempos_del_programa()};
        e.servidor.guion(u"/tikoradesktop/php/subir_media.php"_s, Guion::texto("1"));
        e.servidor.guion(u"/tikoradesktop/php/avisero.php"_s,
                         Guion::texto(R"({"respuesta":"0"})", "application/json"));
        if (!fila_sinnada("SinNada, Aceptar -> message (answers \"1\")", reloj, e, vueltas_sinnada))
            return 1;
    }

    // Completo with the program's simulated camera and location; "Cancelar" ends each run.
    {
        PantallasPrueba e{tiempos_del_programa()};
        QTemporaryDir fotos;
        const auto camaras = crear_camaras(true, fotos.path());
        const auto ubicacion = crear_ubicacion(true);
        const auto permisos = crear_permisos(*camaras, fotos.path());
        Entorno entorno{e.configuracion, *e.preferencias, *e.servicio,           e.navegador,
                        e.dialogos,      e.ciclo_vida,    *e.imagenes,           *camaras,
                        *ubicacion,      *permisos,       e.plataforma.lanzador, e.tiempos};
        // The screens go before the devices they use, also when a run ends early.
        const auto cierre = qScopeGuard([&e] { e.cerrar(); });
        e.navegador.usar_entorno(entorno);
        recordar(e, u"101"_s, u"1"_s, u"11"_s, u"Matriz Centro"_s);
        ChecadorState *estado = abrir_listo(e, u"/completo"_s);
        if (!estado) {
            std::fprintf(stderr, "Completo did not get ready (camera or location)\n");
            return 1;
        }
        const double espera = double(e.tiempos.espera_foto.count());
        std::vector<double> ms, cpu;
        for (int i = 0; i <= vueltas_completo; ++i) {
            reloj.armar(u"dialogo_confirmar"_s);
            const double cpu_inicio = cuadro::cpu_ms();
            const qint64 inicio = reloj.reloj.nsecsElapsed();
            QTest::mouseClick(e.hijo<QAbstractButton>(u"entrada"_s), Qt::LeftButton);
            const auto fin = reloj.esperar(limite_ms);
            if (!fin) {
                std::fprintf(stderr, "run %d: no confirm dialog\n", i);
                return 1;
            }
            if (i > 0) {
                ms.push_back(double(*fin - inicio) / 1e6 - espera);
                cpu.push_back(reloj.cpu_fin - cpu_inicio);
            }
            if (!pulsar_en(e, u"dialogo_confirmar"_s, u"boton_cancelar"_s) || !listo(estado)) {
                std::fprintf(stderr, "run %d: the preview did not come back\n", i);
                return 1;
            }
        }
        char que[64];
        std::snprintf(que, sizeof que, "Completo, press -> confirm, less %.0f ms", espera);
        imprimir(que, ms, cpu, 50);
        // The screen goes before the devices it holds, and its camera is released.
        const auto paginas = e.navegador.paginas();
        for (QWidget *pagina : paginas)
            delete pagina;
        QTest::qWait(300);
    }
    return 0;
}
