// Answers as large as the program reads, and the window meanwhile: the worst delay of the event
// loop (goal < 50 ms) while each arrives from a loopback server, is read and is shown:
//  - a registration's message of 64 KiB without a space, laid out in the message dialog (SinNada);
//  - a registration answer of 16 MiB, given up at the cap of a message;
//  - a day's records of 16 MiB, read on a worker thread and listed by the history screen;
//  - a day of one record whose one field (its name, then its address) is 16 MiB without a space,
//    just under the cap, listed and then pointed at, so that its tool tip opens too.
// The delay is the longest gap between the turns of a 1 ms timer, less its period, as the window
// thread's clock reads it at each turn; the bench waits in an event loop woken by timers (never
// in QTest's waits, which sleep 10 ms between passes and would count as the window's delay).
// Beside the worst run's delay, that run's window-thread CPU time within it. The server runs on a
// thread of its own. Beside it, the memory the case added at its peak (the process's
// high-water mark, which holds the loopback server's copy of what it sends too) and what is still
// held once the list is shown (after the allocator gave back what it only kept for later); the
// goal for the one-field days is a small multiple of their answer.
//
//   bench_respuestas_grandes [runs [words]]   (runs: default 5; with words, only the cases whose
//   name holds them; offscreen without DISPLAY)

#include "cabecera.h"
#include "manos.h"
#include "registros/historial.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHelpEvent>
#include <QListView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <ctime>

#ifdef Q_OS_WIN
// psapi.h needs what windows.h declares, so it comes first.
#include <windows.h>

#include <psapi.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int limite_ms = 60000;
constexpr double objetivo_ms = 50;
// Memory added at the peak, in answers: reading one takes its bytes, its text (two bytes a
// character), the JSON reader's UTF-8 and framed copies and the parsed document, some 5 answers
// at once, and the loopback peer holds its own copy of what it sends.
constexpr double objetivo_veces = 10;
const QString ruta_registro = u"/tikoradesktop/php/subir_media.php"_s;
const QString ruta_registros = u"/tikoradesktop/php/registros.php"_s;

// CPU time of the calling (window) thread, in ms: beside the wall time it tells the window's own
// work from time the machine gave to others.
double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Resident memory now and at its peak since the last reset, in MiB. Linux resets the peak to the
// current size on request; Windows cannot, so there the peak is the process's own so far and
// a case's figure is an upper bound.
struct Memoria {
    double ahora = 0;
    double pico = 0;
};

#ifdef Q_OS_WIN
void reiniciar_pico() {}
Memoria memoria()
{
    PROCESS_MEMORY_COUNTERS uso{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &uso, sizeof uso))
        return {};
    constexpr double mib = 1024.0 * 1024.0;
    return {double(uso.WorkingSetSize) / mib, double(uso.PeakWorkingSetSize) / mib};
}
#else
void reiniciar_pico()
{
    QFile limpiar(u"/proc/self/clear_refs"_s);
    if (limpiar.open(QIODevice::WriteOnly))
        limpiar.write("5");
}
Memoria memoria()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return {};
    Memoria m;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        const double mib = linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (linea.startsWith("VmRSS:"))
            m.ahora = mib;
        else if (linea.startsWith("VmHWM:"))
            m.pico = mib;
    }
    return m;
}
#endif

// The longest time the event loop was away while it ran, and the window thread's CPU time in it.
class Latido : public QObject {
public:
    Latido()
    {
        reloj_.start();
        tic_.setTimerType(Qt::PreciseTimer);
        connect(&tic_, &QTimer::timeout, this, [this] {
            const qint64 ahora = reloj_.nsecsElapsed();
            const double cpu = cpu_ms();
            const double hueco = double(ahora - ultimo_) / 1e6 - 1.0;
            if (hueco > peor_) {
                peor_ = hueco;
                peor_cpu_ = cpu - ultimo_cpu_;
            }
            ultimo_ = ahora;
            ultimo_cpu_ = cpu;
        });
        ultimo_ = reloj_.nsecsElapsed();
        ultimo_cpu_ = cpu_ms();
        tic_.start(1);
    }
    double peor() const { return std::max(peor_, 0.0); }
    double peor_cpu() const { return peor_cpu_; }

private:
    QElapsedTimer reloj_;
    QTimer tic_;
    qint64 ultimo_ = 0;
    double ultimo_cpu_ = 0;
    double peor_ = 0;
    double peor_cpu_ = 0;
};

// Runs the event loop until `hecho` holds, asked on a 1 ms timer, or `ms` have passed; whether it
// holds. The loop sleeps only until its next timer or event, so the window's delay is its own.
bool esperar(const std::function<bool()> &hecho, int ms = limite_ms)
{
    if (hecho())
        return true;
    QEventLoop bucle;
    QTimer mirar, plazo;
    mirar.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mirar, &QTimer::timeout, &bucle, [&] {
        if (hecho())
            bucle.quit();
    });
    plazo.setSingleShot(true);
    QObject::connect(&plazo, &QTimer::timeout, &bucle, &QEventLoop::quit);
    mirar.start(1);
    plazo.start(ms);
    bucle.exec();
    return hecho();
}

// The event loop run for `ms`, as above.
void pausa(int ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// The loopback server on a thread of its own: writing 16 MiB is the peer's work, not the
// window's, and must not be counted in the window's delay.
class ServidorAparte {
public:
    ServidorAparte(const QString &ruta, Guion guion)
    {
        hilo_.start();
        ancla_.moveToThread(&hilo_);
        QMetaObject::invokeMethod(
            &ancla_,
            [&] {
                servidor_ = new ServidorPrueba;
                servidor_->guion(ruta, std::move(guion));
                servidor_->iniciar();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServidorAparte()
    {
        QMetaObject::invokeMethod(
            &ancla_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
        hilo_.quit();
        hilo_.wait();
    }
    QUrl url() const { return servidor_->url(); }

private:
    QThread hilo_;
    QObject ancla_;
    ServidorPrueba *servidor_ = nullptr;
};

struct Medida {
    double peor_ms = -1;    // worst event-loop delay
    double cpu_ms = -1;     // the window thread's CPU time within it
    double total_ms = -1;   // from the request to what it shows
    double pico_mib = -1;   // memory added at the peak
    double queda_mib = -1;  // memory still added once it is shown
};

// Memory from the start of a case: call antes() before it, despues() once it is shown.
class Cuenta {
public:
    Cuenta()
    {
        reiniciar_pico();
        antes_ = memoria().ahora;
    }
    void despues(Medida &m) const
    {
        const double pico = memoria().pico;
#ifdef __GLIBC__
        malloc_trim(0);  // what the allocator keeps for later is not held by the program
#endif
        m.pico_mib = pico - antes_;
        m.queda_mib = memoria().ahora - antes_;
    }

private:
    double antes_ = 0;
};

// A registration on SinNada whose answer is `cuerpo`: from "Aceptar" to the final message shown.
Medida registro(const QByteArray &cuerpo)
{
    PantallasPrueba e;
    e.guardar_sesion(u"u77"_s, u"4"_s, u"17"_s, u"Centro"_s);
    const ServidorAparte servidor(ruta_registro, Guion::texto(cuerpo, "text/html; charset=UTF-8"));
    e.configuracion.service_base = servidor.url();
    e.navegador.reemplazar(u"/sinnada"_s);
    auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
    if (!estado || !esperar([estado] { return !estado->cargando; }))
        return {};
    // What the screen does in idle time once its buttons are drawn (the dialogs painted unseen)
    // is done before the press: the delay measured is the answer's.
    pausa(1000);
    auto *entrada = e.hijo<QAbstractButton>(u"entrada"_s);
    QTest::mouseClick(entrada, Qt::LeftButton);
    if (!esperar([&] { return manos::dialogo(e, u"dialogo_confirmar"_s) != nullptr; }))
        return {};
    auto *aceptar =
        manos::dialogo(e, u"dialogo_confirmar"_s)->findChild<QAbstractButton *>(u"boton_aceptar"_s);
    if (!aceptar)
        return {};
    pausa(100);
    const Cuenta cuenta;
    Latido latido;
    QElapsedTimer reloj;
    reloj.start();
    QTest::mouseClick(aceptar, Qt::LeftButton);
    if (!esperar([&] { return !e.texto_mensaje().isEmpty(); }))
        return {};
    e.ventana.repaint();
    const double total = double(reloj.nsecsElapsed()) / 1e6;
    pausa(300);  // what follows the message (animations, the overlay's end)
    Medida m{latido.peor(), latido.peor_cpu(), total};
    cuenta.despues(m);
    return m;
}

// The history of a day whose answer is `cuerpo`: from the screen's opening to the list drawn
// and, with `senalar`, the tool tip of its first entry asked for as a pointer resting there asks.
Medida historial(const QByteArray &cuerpo, qsizetype filas, bool senalar = false)
{
    PantallasPrueba e;
    e.guardar(Clave::usuario, u"101"_s);
    const ServidorAparte servidor(ruta_registros, Guion::texto(cuerpo, "application/json"));
    e.configuracion.service_base = servidor.url();
    pausa(100);
    const Cuenta cuenta;
    Latido latido;
    QElapsedTimer reloj;
    reloj.start();
    auto *pagina = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
    e.navegador.empujar_pagina(pagina);
    auto *lista = pagina->findChild<QListView *>(u"lista_registros"_s);
    if (!esperar([&] { return lista->isVisible() && lista->model()->rowCount() == filas; }))
        return {};
    e.ventana.repaint();
    if (senalar) {
        const QPoint punto = lista->visualRect(lista->model()->index(0, 0)).center();
        QHelpEvent pregunta(QEvent::ToolTip, punto, lista->viewport()->mapToGlobal(punto));
        QApplication::sendEvent(lista->viewport(), &pregunta);
    }
    const double total = double(reloj.nsecsElapsed()) / 1e6;
    pausa(300);
    Medida m{latido.peor(), latido.peor_cpu(), total};
    cuenta.despues(m);
    return m;
}

// A day of one record whose field `clave` fills the answer up to `bytes` with one word.
QByteArray un_campo_enorme(qsizetype bytes, const QByteArray &clave)
{
    QList<std::pair<QByteArray, QByteArray>> campos{
        {"id", "7"},
        {"nombre", "Ana López Ramírez"},
        {"fecha", "07/03/2024"},
        {"colre", "1565c0"},
        {"registro", "Entrada"},
        {"hora", "08:00:00"},
        {"coldif", "2e7d32"},
        {"diferencia", "+00:05"},
        {"sucursal", "Matriz Centro"},
        {"direccion", "Av. Juárez 100, Centro, Ciudad de México"},
    };
    QByteArray texto("[{");
    for (const auto &[nombre, valor] : campos) {
        if (texto.size() > 2)
            texto += ',';
        texto += '"' + nombre + "\":\"" + (nombre == clave ? QByteArray("%") : valor) + '"';
    }
    texto += "}]";
    const qsizetype hueco = texto.indexOf('%');
    return texto.replace(hueco, 1, QByteArray(bytes - texto.size() + 1, 'x'));
}

// A day's records filling `bytes` at most; their number in `filas`.
QByteArray registros_de(qsizetype bytes, qsizetype &filas)
{
    QByteArray texto("[");
    filas = 0;
    for (;;) {
        const bool entrada = filas % 2 == 0;
        const QByteArray registro =
            QStringLiteral(
                R"({"id":"%1","nombre":"Ana López Ramírez","fecha":"07/03/2024","colre":"%2",)"
                R"("registro":"%3","hora":"08:00:00","coldif":"2e7d32","diferencia":"+00:05",)"
                R"("sucursal":"Matriz Centro","direccion":"Av. Juárez %1, Centro, Ciudad de México"})")
                .arg(filas)
                .arg(entrada ? u"1565c0"_s : u"6a1b9a"_s, entrada ? u"Entrada"_s : u"Salida"_s)
                .toUtf8();
        if (texto.size() + registro.size() + 2 > bytes)
            break;
        if (filas)
            texto += ',';
        texto += registro;
        ++filas;
    }
    return texto + ']';
}

// `respuesta_mib`: the size of the answer when memory has a goal, else 0.
void informar(FILE *salida, const char *nombre, const QList<Medida> &medidas,
              double respuesta_mib = 0)
{
    QList<double> peores, totales;
    double pico = 0, queda = 0;
    const Medida *la_peor = nullptr;  // the run with the worst delay: its CPU is printed
    for (const Medida &m : medidas) {
        if (m.peor_ms < 0) {
            std::fprintf(salida, "%-46s failed: nothing shown within %d s\n", nombre,
                         limite_ms / 1000);
            return;
        }
        peores << m.peor_ms;
        if (!la_peor || m.peor_ms > la_peor->peor_ms)
            la_peor = &m;
        totales << m.total_ms;
        pico = std::max(pico, m.pico_mib);
        queda = std::max(queda, m.queda_mib);
    }
    std::sort(peores.begin(), peores.end());
    std::sort(totales.begin(), totales.end());
    const double peor = peores.last();
    std::fprintf(salida, "%-46s %5lld %9.1f %9.1f %9.1f %12.1f %9.1f %9.1f   < %.0f ms %s", nombre,
                 qint64(medidas.size()), peores.at(peores.size() / 2), peor, la_peor->cpu_ms,
                 totales.at(totales.size() / 2), pico, queda, objetivo_ms,
                 peor < objetivo_ms ? "met" : "MISSED");
    if (respuesta_mib > 0) {
        const double veces = pico / respuesta_mib;
        std::fprintf(salida, "; peak %.1f x the answer, < %.0f x %s", veces, objetivo_veces,
                     veces < objetivo_veces ? "met" : "MISSED");
    }
    std::fprintf(salida, "\n");
}

}  // namespace

int main(int argc, char **argv)
{
    manos::preparar_plataforma();
    QApplication aplicacion(argc, argv);
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString solo = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The program's console lines (it writes each answer's status) are not figures.
    FILE *salida = apartar_consola();
    if (!salida)
        return 1;

    qsizetype filas = 0;
    const QByteArray dia = registros_de(16 * 1024 * 1024, filas);
    const QByteArray sin_espacios(64 * 1024, 'x');
    const QByteArray enorme(16 * 1024 * 1024, 'x');
    // Just under the cap, as a hostile peer would send it.
    const QByteArray un_nombre = un_campo_enorme(16 * 1024 * 1024 - 64, "nombre");
    const QByteArray una_direccion = un_campo_enorme(16 * 1024 * 1024 - 64, "direccion");
    const double mib = 1024.0 * 1024.0;
    const struct {
        const char *nombre;
        std::function<Medida()> medir;
        double respuesta_mib = 0;
    } casos[] = {
        {"64 KiB message without a space (SinNada)", [&] { return registro(sin_espacios); }},
        {"16 MiB registration answer (over the cap)", [&] { return registro(enorme); }},
        {"16 MiB day of records (history)", [&] { return historial(dia, filas); }},
        {"16 MiB name without a space (history)", [&] { return historial(un_nombre, 1, true); },
         double(un_nombre.size()) / mib},
        {"16 MiB address without a space (history)",
         [&] { return historial(una_direccion, 1, true); }, double(una_direccion.size()) / mib},
    };

    cabecera::escribir(salida, QGuiApplication::platformName().toStdString(),
                       std::to_string(filas) + " records in the 16 MiB day");
    std::fprintf(salida, "%-46s %5s %9s %9s %9s %12s %9s %9s   %s\n", "worst event-loop delay, ms",
                 "runs", "median", "max", "its cpu", "shown after", "peak MiB", "kept MiB", "goal");
    std::fflush(salida);
    for (const auto &caso : casos) {
        if (!QString::fromLatin1(caso.nombre).contains(solo))
            continue;
        QList<Medida> medidas;
        for (int i = 0; i < veces; ++i)
            medidas << caso.medir();
        informar(salida, caso.nombre, medidas, caso.respuesta_mib);
        std::fflush(salida);
    }
    return 0;
}
