// Answers as large as the program reads, and the window meanwhile: the worst delay of the event
// loop (goal < 50 ms) while each arrives from a loopback server, is read and is shown:
//  - a registration's message of 64 KiB without a space, laid out in the message dialog (SinNada);
//  - a registration answer of 16 MiB, given up at the cap of a message;
//  - a day's records of 16 MiB, read on a worker thread and listed by the history screen.
// The delay is the longest gap between the turns of a 1 ms timer, less its period. The server
// runs on a thread of its own.
//
//   bench_respuestas_grandes [runs]   (default 5; offscreen without DISPLAY)

#include "cabecera.h"
#include "manos.h"
#include "registros/historial.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr int limite_ms = 60000;
constexpr double objetivo_ms = 50;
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
    double peor_ms = -1;   // worst event-loop delay
    double cpu_ms = -1;    // the window thread's CPU time within it
    double total_ms = -1;  // from the request to what it shows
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
    if (!estado || !QTest::qWaitFor([estado] { return !estado->cargando; }, limite_ms))
        return {};
    auto *entrada = e.hijo<QAbstractButton>(u"entrada"_s);
    QTest::mouseClick(entrada, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return manos::dialogo(e, u"dialogo_confirmar"_s) != nullptr; },
                         limite_ms))
        return {};
    QTest::qWait(100);
    Latido latido;
    QElapsedTimer reloj;
    reloj.start();
    if (!manos::pulsar_en(e, u"dialogo_confirmar"_s, u"boton_aceptar"_s)
        || !QTest::qWaitFor([&] { return !e.texto_mensaje().isEmpty(); }, limite_ms))
        return {};
    e.ventana.repaint();
    const double total = double(reloj.nsecsElapsed()) / 1e6;
    QTest::qWait(300);  // what follows the message (animations, the overlay's end)
    return {latido.peor(), latido.peor_cpu(), total};
}

// The history of a day whose answer is `cuerpo`: from the screen's opening to the list drawn.
Medida historial(const QByteArray &cuerpo, qsizetype filas)
{
    PantallasPrueba e;
    e.guardar(Clave::usuario, u"101"_s);
    const ServidorAparte servidor(ruta_registros, Guion::texto(cuerpo, "application/json"));
    e.configuracion.service_base = servidor.url();
    QTest::qWait(100);
    Latido latido;
    QElapsedTimer reloj;
    reloj.start();
    auto *pagina = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
    e.navegador.empujar_pagina(pagina);
    auto *lista = pagina->findChild<QListView *>(u"lista_registros"_s);
    if (!QTest::qWaitFor([&] { return lista->isVisible() && lista->model()->rowCount() == filas; },
                         limite_ms))
        return {};
    e.ventana.repaint();
    const double total = double(reloj.nsecsElapsed()) / 1e6;
    QTest::qWait(300);
    return {latido.peor(), latido.peor_cpu(), total};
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

void informar(FILE *salida, const char *nombre, const QList<Medida> &medidas)
{
    QList<double> peores, cpus, totales;
    for (const Medida &m : medidas) {
        if (m.peor_ms < 0) {
            std::fprintf(salida, "%-46s failed: nothing shown within %d s\n", nombre,
                         limite_ms / 1000);
            return;
        }
        peores << m.peor_ms;
        cpus << m.cpu_ms;
        totales << m.total_ms;
    }
    std::sort(peores.begin(), peores.end());
    std::sort(totales.begin(), totales.end());
    const double peor = peores.last();
    std::sort(cpus.begin(), cpus.end());
    std::fprintf(salida, "%-46s %5lld %9.1f %9.1f %9.1f %12.1f   < %.0f ms %s\n", nombre,
                 qint64(medidas.size()), peores.at(peores.size() / 2), peor, cpus.last(),
                 totales.at(totales.size() / 2), objetivo_ms,
                 peor < objetivo_ms ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char **argv)
{
    manos::preparar_plataforma();
    QApplication aplicacion(argc, argv);
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The program's console lines (it writes each answer's status) are not figures.
    FILE *salida = apartar_consola();
    if (!salida)
        return 1;

    qsizetype filas = 0;
    const QByteArray dia = registros_de(16 * 1024 * 1024, filas);
    const QByteArray sin_espacios(64 * 1024, 'x');
    const QByteArray enorme(16 * 1024 * 1024, 'x');
    const struct {
        const char *nombre;
        std::function<Medida()> medir;
    } casos[] = {
        {"64 KiB message without a space (SinNada)", [&] { return registro(sin_espacios); }},
        {"16 MiB registration answer (over the cap)", [&] { return registro(enorme); }},
        {"16 MiB day of records (history)", [&] { return historial(dia, filas); }},
    };

    cabecera::escribir(salida, QGuiApplication::platformName().toStdString(),
                       std::to_string(filas) + " records in the 16 MiB day");
    std::fprintf(salida, "%-46s %5s %9s %9s %9s %12s   %s\n", "worst event-loop delay, ms", "runs",
                 "median", "max", "its cpu", "shown after", "goal");
    std::fflush(salida);
    for (const auto &caso : casos) {
        QList<Medida> medidas;
        for (int i = 0; i < veces; ++i)
            medidas << caso.medir();
        informar(salida, caso.nombre, medidas);
        std::fflush(salida);
    }
    return 0;
}
