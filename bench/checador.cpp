// Clock-in benchmark: the real clock-in screens driven in-process, as a person would, with the
// program's own time limits. Each time ends when the frame that painted what it waits for has been
// handed to the platform. Prints medians, ranges and the 90th percentile, on which every goal is
// judged, of:
//  - SinNada: the press of "Salida" -> the confirm question drawn, and "Aceptar" of it -> the
//    final message drawn, against the stand-in service (demo user Diego; a "Salida", which opens
//    no notice) and against a loopback server that answers "1" at once (the client's own share);
//  - the first clock-in after start, the one a person sees: the same once in each of several
//    fresh processes, pressed as soon as the frame that drew the buttons is out, and pressed after
//    a second on the screen (once the program's idle-time work has run);
//  - Completo with the simulated camera and location: the press of "Entrada" -> the confirm dialog
//    drawn, less the wait before the picture that the program makes on purpose.
//
//   bench_checador [runs SinNada] [runs Completo] [fresh processes of each kind]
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
#include <string>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace std::string_literals;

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

// A series of spans and the GUI thread's CPU time in each.
struct Serie {
    std::vector<double> ms, cpu;
    void poner(double un_ms, double un_cpu)
    {
        ms.push_back(un_ms);
        cpu.push_back(un_cpu);
    }
};

// A clock-in's two spans: the press -> the question drawn, "Aceptar" -> the message drawn.
struct Registros {
    Serie pregunta, mensaje;
    bool bien = false;
};

constexpr int ancho = 52;  // of the first column

// The goal `limite` is judged on the 90th percentile: a person feels the slow ones too.
void imprimir(const char *que, const Serie &s, double limite)
{
    const Cifras c = cifras(s.ms);
    char meta[32];
    std::snprintf(meta, sizeof meta, "< %.0f at p90", limite);
    std::fprintf(salida, "%-*s %5zu %8.2f %8.2f %8.2f %8.2f %8.2f   %-11s %s\n", ancho, que,
                 s.ms.size(), c.mediana, c.minimo, c.p90, c.maximo, cifras(s.cpu).mediana, meta,
                 c.p90 < limite ? "met" : "MISSED");
    std::fflush(salida);
}

ChecadorState *abrir_listo(PantallasPrueba &e, const QString &ruta)
{
    e.navegador.reemplazar(ruta);
    auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
    return estado && listo(estado) ? estado : nullptr;
}

// The screen opened, returned as soon as the frame that drew its "Salida" is out, as a person
// may press it then; nothing if it was drawn before the screen could take a press.
ChecadorState *abrir_al_verse(cuadro::Fin &reloj, PantallasPrueba &e, const QString &ruta)
{
    reloj.armar(u"salida"_s);
    e.navegador.reemplazar(ruta);
    auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
    if (!estado || !reloj.esperar(limite_ms))
        return nullptr;
    if (estado->cargando || !estado->botones_visibles() || estado->registrando()) {
        std::fprintf(stderr, "the buttons were drawn before the screen was ready\n");
        return nullptr;
    }
    return estado;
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

// The press of "Salida" -> the confirm question drawn, and its "Aceptar" -> the final message
// drawn, for demo user Diego (clock type 4, branch 14), `vueltas` times after `calentar` runs that
// are not kept. `pausa`: the wait between the screen being ready and the first press, as a person
// takes it; with `al_verse`, none: the first press comes as soon as the buttons are drawn.
Registros medir_sinnada(cuadro::Fin &reloj, PantallasPrueba &e, int vueltas, int calentar,
                        std::chrono::milliseconds pausa = {}, bool al_verse = false)
{
    Registros r;
    recordar(e, u"104"_s, u"4"_s, u"14"_s, u"Bodega Oriente"_s);
    ChecadorState *estado =
        al_verse ? abrir_al_verse(reloj, e, u"/sinnada"_s) : abrir_listo(e, u"/sinnada"_s);
    if (!estado) {
        std::fprintf(stderr, "SinNada did not open\n");
        return r;
    }
    if (!al_verse)
        QTest::qWait(int(pausa.count()));
    for (int i = 0; i < calentar + vueltas; ++i) {
        reloj.armar(u"dialogo_confirmar"_s);
        double cpu_inicio = cuadro::cpu_ms();
        qint64 inicio = reloj.reloj.nsecsElapsed();
        QTest::mouseClick(e.hijo<QAbstractButton>(u"salida"_s), Qt::LeftButton);
        auto fin = reloj.esperar(limite_ms);
        QWidget *pregunta = dialogo(e, u"dialogo_confirmar"_s);
        if (!fin || !pregunta) {
            std::fprintf(stderr, "run %d: no confirm dialog\n", i);
            return r;
        }
        if (i >= calentar)
            r.pregunta.poner(double(*fin - inicio) / 1e6, reloj.cpu_fin - cpu_inicio);
        auto *aceptar = pregunta->findChild<QAbstractButton *>(u"boton_aceptar"_s);
        // The confirm dialog is on screen before it is pressed, as a person sees it.
        QTest::qWait(50);
        reloj.armar(u"dialogo_mensaje"_s);
        cpu_inicio = cuadro::cpu_ms();
        inicio = reloj.reloj.nsecsElapsed();
        QTest::mouseClick(aceptar, Qt::LeftButton);
        fin = reloj.esperar(limite_ms);
        const QString texto = e.texto_mensaje();
        if (!fin || texto != u"Tu Salida se registró correctamente"_s) {
            std::fprintf(stderr, "run %d: no final message, or another one: %s\n", i,
                         qPrintable(texto));
            return r;
        }
        if (i >= calentar)
            r.mensaje.poner(double(*fin - inicio) / 1e6, reloj.cpu_fin - cpu_inicio);
        if (i + 1 == calentar + vueltas)
            break;
        if (!pulsar_en(e, u"dialogo_mensaje"_s, u"boton_aceptar"_s)
            || !QTest::qWaitFor(
                [&] { return !dialogo(e, u"dialogo_mensaje"_s) && !estado->registrando(); },
                limite_ms)) {
            std::fprintf(stderr, "the final message did not close\n");
            return r;
        }
        QTest::qWait(20);  // the screen's own follow-up after the message
    }
    r.bien = true;
    return r;
}

// `donde` names the server in the rows.
bool filas_sinnada(const char *donde, cuadro::Fin &reloj, PantallasPrueba &e, int vueltas)
{
    const Registros r = medir_sinnada(reloj, e, vueltas, 1);
    if (!r.bien)
        return false;
    imprimir(("SinNada, press -> confirm ("s + donde + ")").c_str(), r.pregunta, 20);
    imprimir(("SinNada, Aceptar -> message ("s + donde + ")").c_str(), r.mensaje, 20);
    return true;
}

// In a fresh process (this program with --primera BASE [al-verse]): the screen opened, one
// clock-in against the stand-in at BASE, its two spans and their GUI cpu written as
// "ms cpu ms cpu".
int primera(cuadro::Fin &reloj, const QString &base, bool al_verse)
{
    PantallasPrueba e{tiempos_del_programa()};
    e.configuracion.service_base = QUrl(base);
    e.configuracion.site_base = QUrl(base);
    // Without `al_verse`, a person reads the screen for a second before pressing; what it loads
    // on its own (the promotions) and what it prepares in idle time are done by then.
    const Registros r = medir_sinnada(reloj, e, 1, 0, 1s, al_verse);
    if (!r.bien)
        return 1;
    std::fprintf(salida, "%.3f %.3f %.3f %.3f\n", r.pregunta.ms.front(), r.pregunta.cpu.front(),
                 r.mensaje.ms.front(), r.mensaje.cpu.front());
    return 0;
}

// The first clock-in after start, once in each of `procesos` fresh processes of each kind (pressed
// as soon as the buttons are drawn, and after a second), taken in turn; false on a failure.
bool filas_primera(const ServicioEnMarcha &servicio, int procesos)
{
    Registros al_verse, tras_pausa;
    for (int i = 0; i < 2 * procesos; ++i) {
        const bool ya = i % 2 == 0;
        QStringList argumentos{u"--primera"_s, servicio.base().toString()};
        if (ya)
            argumentos << u"al-verse"_s;
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(), argumentos);
        if (!hijo.waitForFinished(3 * limite_ms) || hijo.exitCode() != 0) {
            std::fprintf(stderr, "fresh process %d failed\n", i);
            return false;
        }
        const QList<QByteArray> cifras = hijo.readAllStandardOutput().trimmed().split(' ');
        Registros &r = ya ? al_verse : tras_pausa;
        r.pregunta.poner(cifras.value(0).toDouble(), cifras.value(1).toDouble());
        r.mensaje.poner(cifras.value(2).toDouble(), cifras.value(3).toDouble());
    }
    imprimir("first clock-in, pressed at once: press -> confirm", al_verse.pregunta, 20);
    imprimir("first clock-in, pressed at once: Aceptar -> message", al_verse.mensaje, 20);
    imprimir("first clock-in, after 1 s: press -> confirm", tras_pausa.pregunta, 20);
    imprimir("first clock-in, after 1 s: Aceptar -> message", tras_pausa.mensaje, 20);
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
        return primera(reloj, QString::fromLocal8Bit(argv[2]), argc > 3);
    const int vueltas_sinnada = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int vueltas_completo = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int procesos = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    cabecera::escribir(salida, QApplication::platformName().toStdString(),
                       "figures in ms, each to the end of the frame that drew what it waits for");
    std::fprintf(salida, "%-*s %5s %8s %8s %8s %8s %8s   %s\n", ancho, "", "runs", "median", "min",
                 "p90", "max", "GUI cpu", "goal");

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
        if (!filas_sinnada("stand-in", reloj, e, vueltas_sinnada)
            || !filas_primera(servicio, procesos))
            return 1;
    }
    // The same against a loopback server that answers at once: what the client itself costs.
    {
        PantallasPrueba e{tiempos_del_programa()};
        e.servidor.guion(u"/tikoradesktop/php/subir_media.php"_s, Guion::texto("1"));
        e.servidor.guion(u"/tikoradesktop/php/avisero.php"_s,
                         Guion::texto(R"({"respuesta":"0"})", "application/json"));
        if (!filas_sinnada("answers \"1\"", reloj, e, vueltas_sinnada))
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
        Serie s;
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
            if (i > 0)
                s.poner(double(*fin - inicio) / 1e6 - espera, reloj.cpu_fin - cpu_inicio);
            if (!pulsar_en(e, u"dialogo_confirmar"_s, u"boton_cancelar"_s) || !listo(estado)) {
                std::fprintf(stderr, "run %d: the preview did not come back\n", i);
                return 1;
            }
        }
        char que[64];
        std::snprintf(que, sizeof que, "Completo, press -> confirm, less %.0f ms", espera);
        imprimir(que, s, 50);
        // The screen goes before the devices it holds, and its camera is released.
        const auto paginas = e.navegador.paginas();
        for (QWidget *pagina : paginas)
            delete pagina;
        QTest::qWait(300);
    }
    return 0;
}
