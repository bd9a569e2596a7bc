// Clock-in benchmark: the real clock-in screens driven in-process, as a person would, with the
// program's own time limits. Prints medians and ranges of:
//  - SinNada: "Aceptar" of the confirm dialog -> the final message painted, against the stand-in
//    service (demo user Diego; a "Salida", which opens no notice) and against a loopback server
//    that answers "1" at once (the client's own share);
//  - Completo with the simulated camera and location: the press of "Entrada" -> the confirm dialog
//    painted, less the wait before the picture that the program makes on purpose.
//
//   bench_checador [runs SinNada] [runs Completo]   (default 200 and 60; offscreen without DISPLAY)

#include "checador/checador.h"
#include "checador/camara_checador.h"
#include "manos.h"
#include "pantallas_prueba.h"
#include "plataforma/camaras.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "servicio_en_marcha.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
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

// CPU time of the calling (GUI) thread, in ms: beside the wall time it tells work from waiting.
double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}  // a run that takes longer is a failure, not a figure

// The moment a widget named `nombre`, or one inside it, is first painted after armar().
class Reloj : public QObject {
public:
    QElapsedTimer reloj;
    double cpu_pintado = 0;

    Reloj() { reloj.start(); }

    void armar(const QString &nombre)
    {
        nombre_ = nombre;
        pintado_.reset();
    }

    // Runs the event loop until the armed widget is painted; its time in ms, or nothing.
    std::optional<qint64> esperar()
    {
        if (!pintado_) {
            QTimer plazo;
            plazo.setSingleShot(true);
            connect(&plazo, &QTimer::timeout, &bucle_, &QEventLoop::quit);
            plazo.start(limite_ms);
            bucle_.exec();
        }
        nombre_.clear();
        return pintado_;
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && !nombre_.isEmpty() && !pintado_) {
            for (QObject *o = objeto; o; o = o->parent()) {
                if (o->objectName() == nombre_) {
                    pintado_ = reloj.nsecsElapsed();
                    cpu_pintado = cpu_ms();
                    bucle_.quit();
                    break;
                }
            }
        }
        return false;
    }

private:
    QString nombre_;
    std::optional<qint64> pintado_;
    QEventLoop bucle_;
};

struct Cifras {
    double mediana = 0, minimo = 0, p90 = 0, maximo = 0;
};

Cifras cifras(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v.front(), v[v.size() * 9 / 10], v.back()};
}

void imprimir(const char *que, const std::vector<double> &ms, const std::vector<double> &cpu)
{
    const Cifras c = cifras(ms);
    std::fprintf(salida, "%-44s %5zu %9.2f %9.2f %9.2f %9.2f %9.2f\n", que, ms.size(), c.mediana,
                 c.minimo, c.p90, c.maximo, cifras(cpu).mediana);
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
    e.guardar(u"usuario"_s, usuario);
    e.guardar(u"tipo_checador"_s, tipo);
    e.guardar(u"sucursal"_s, sucursal);
    e.guardar(u"nsucursal"_s, nombre);
}

// "Aceptar" -> final message painted, `vueltas` times after one warm-up run; empty on a failure.
std::vector<double> medir_sinnada(Reloj &reloj, PantallasPrueba &e, int vueltas,
                                  std::vector<double> &cpu)
{
    ChecadorState *estado = abrir_listo(e, u"/sinnada"_s);
    if (!estado) {
        std::fprintf(stderr, "SinNada did not open\n");
        return {};
    }
    std::vector<double> ms;
    for (int i = 0; i <= vueltas; ++i) {
        QTest::mouseClick(e.hijo<QAbstractButton>(u"salida"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialogo(e, u"dialogo_confirmar"_s) != nullptr; },
                             limite_ms)) {
            std::fprintf(stderr, "no confirm dialog\n");
            return {};
        }
        auto *aceptar =
            dialogo(e, u"dialogo_confirmar"_s)->findChild<QAbstractButton *>(u"boton_aceptar"_s);
        reloj.armar(u"dialogo_mensaje"_s);
        const double cpu_inicio = cpu_ms();
        const qint64 inicio = reloj.reloj.nsecsElapsed();
        QTest::mouseClick(aceptar, Qt::LeftButton);
        const auto fin = reloj.esperar();
        const QString texto = e.texto_mensaje();
        if (!fin || texto != u"Tu Salida se registró correctamente"_s) {
            std::fprintf(stderr, "run %d: no final message, or another one: %s\n", i,
                         qPrintable(texto));
            return {};
        }
        if (i > 0) {
            ms.push_back(double(*fin - inicio) / 1e6);
            cpu.push_back(reloj.cpu_pintado - cpu_inicio);
        }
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

// "Aceptar" -> final message painted for demo user Diego (clock type 4, branch 14), `vueltas`
// times after one warm-up run; prints its row, false on a failure.
bool fila_sinnada(const char *que, Reloj &reloj, PantallasPrueba &e, int vueltas)
{
    recordar(e, u"104"_s, u"4"_s, u"14"_s, u"Bodega Oriente"_s);
    std::vector<double> cpu;
    const auto ms = medir_sinnada(reloj, e, vueltas, cpu);
    if (ms.empty())
        return false;
    imprimir(que, ms, cpu);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    manos::preparar_plataforma();
    QApplication aplicacion(argc, argv);
    salida = manos::apartar_consola();
    if (!salida)
        return 1;
    const int vueltas_sinnada = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int vueltas_completo = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;

    Reloj reloj;
    aplicacion.installEventFilter(&reloj);
    std::fprintf(salida, "platform %s; figures in ms\n", qPrintable(QApplication::platformName()));
    std::fprintf(salida, "%-44s %5s %9s %9s %9s %9s %9s\n", "", "runs", "median", "min", "p90",
                 "max", "GUI cpu");

    // SinNada against the stand-in.
    {
        ServicioEnMarcha servicio;
        if (!servicio.iniciar()) {
            std::fprintf(stderr, "the stand-in service did not start\n");
            return 1;
        }
        PantallasPrueba e{tiempos_del_programa()};
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        if (!fila_sinnada("SinNada, Aceptar -> message (stand-in)", reloj, e, vueltas_sinnada))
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
            const double cpu_inicio = cpu_ms();
            const qint64 inicio = reloj.reloj.nsecsElapsed();
            QTest::mouseClick(e.hijo<QAbstractButton>(u"entrada"_s), Qt::LeftButton);
            const auto fin = reloj.esperar();
            if (!fin) {
                std::fprintf(stderr, "run %d: no confirm dialog\n", i);
                return 1;
            }
            if (i > 0) {
                ms.push_back(double(*fin - inicio) / 1e6 - espera);
                cpu.push_back(reloj.cpu_pintado - cpu_inicio);
            }
            if (!pulsar_en(e, u"dialogo_confirmar"_s, u"boton_cancelar"_s) || !listo(estado)) {
                std::fprintf(stderr, "run %d: the preview did not come back\n", i);
                return 1;
            }
        }
        char que[64];
        std::snprintf(que, sizeof que, "Completo, press -> confirm, less %.0f ms", espera);
        imprimir(que, ms, cpu);
        // The screen goes before the devices it holds, and its camera is released.
        const auto paginas = e.navegador.paginas();
        for (QWidget *pagina : paginas)
            delete pagina;
        QTest::qWait(300);
    }
    return 0;
}
