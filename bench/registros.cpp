// Figures of the records screens: days of 100 to 60,000 records (the client accepts a 16 MiB day,
// some 67,600 of these records), each in a process of its own so that no day inherits the heap
// another grew: the answer's received bytes -> the list drawn, the memory that adds, the peak while
// it is read, and frames of fresh entries from the list's top to its bottom; then the calendar's
// page change. Every time ends when the window's frame has been handed to the platform. Runs on
// the offscreen platform when there is no display.
#include "cabecera.h"
#include "cuadro.h"
#include "entorno_prueba.h"
#include "red/servicio.h"
#include "registros/calendario.h"
#include "registros/historial.h"
#include "registros/mes_calendario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int tamanos[] = {100, 1000, 10000, 60000};
constexpr int tope_metas = 60000;  // the goals hold for a day this large
constexpr double meta_ms = 150, meta_mib = 50;
constexpr int pantallas = 5;
constexpr int max_cuadros = 400;  // scroll frames per day, spread from top to bottom

// A line of /proc/self/status in KiB (Linux), or -1.
long estado_kib(const char *campo)
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith(campo))
            return linea.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Sets the peak resident memory back to the current one (Linux 4.0 and later).
void reiniciar_pico()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The answer as it arrives: UTF-8 bytes, decoded by the program as it decodes any answer.
QByteArray respuesta(int registros)
{
    QString texto = u"["_s;
    for (int i = 0; i < registros; ++i) {
        if (i)
            texto += u',';
        const bool entrada = i % 2 == 0;
        texto +=
            uR"({"id":"%1","nombre":"Ana López Ramírez","fecha":"07/03/2024","colre":"%2",)"
            uR"("registro":"%3","hora":"%4","coldif":"#2e7d32","diferencia":"+00:%5",)"
            uR"("sucursal":"Matriz Centro","direccion":"Av. Juárez %1, Centro, Ciudad de México"})"_s
                .arg(i)
                .arg(entrada ? u"#1565c0"_s : u"#6a1b9a"_s, entrada ? u"Entrada"_s : u"Salida"_s,
                     QTime(8, 0).addSecs(i * 7).toString(u"HH:mm:ss"))
                .arg(i % 60, 2, 10, QLatin1Char('0'));
    }
    return (texto + u']').toUtf8();
}

double ms(const QElapsedTimer &reloj)
{
    return double(reloj.nsecsElapsed()) / 1e6;
}

// Counts a widget's paints, so a figure never comes from a frame that drew nothing.
struct Contador : QObject {
    int pintados = 0;
    bool eventFilter(QObject *, QEvent *evento) override
    {
        pintados += evento->type() == QEvent::Paint;
        return false;
    }
};

const char *meta(bool cumplida)
{
    return cumplida ? "met" : "missed";
}

// One day, in this process: prints a line "tiempo ..." for the first table and "cuadros ..." for
// the second. False when the list was not drawn.
bool historial(int registros)
{
    EntornoPrueba e;
    e.guardar(Clave::usuario, u"101"_s);
    e.servidor.guion(u"/tikoradesktop/php/registros.php"_s, Guion{.modo = Guion::Modo::nunca});
    const QByteArray bytes = respuesta(registros);
    cuadro::Fin fin;

    // The same answer to fresh history screens: the first one pays for the heap's growth.
    QList<double> tiempos, lecturas;
    double memoria = 0, pico = 0;
    QList<double> cuadros;
    int paso = 0;
    for (int vez = 0; vez < pantallas; ++vez) {
        auto *pagina = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
        e.navegador.empujar_pagina(pagina);
        QTest::qWait(200);
        auto *lista = pagina->findChild<QListView *>(u"lista_registros"_s);
        Contador contador;
        lista->viewport()->installEventFilter(&contador);

        const long antes = estado_kib("VmRSS:");
        reiniciar_pico();
        // The answer's bytes have arrived: decode and read them, update the state, and draw the
        // window up to the frame handed to the platform. As in the program, the decoded text
        // goes to the reader and nothing else keeps it.
        QElapsedTimer reloj;
        reloj.start();
        QString texto = Servicio::decodificar(bytes, u"application/json; charset=utf-8"_s);
        auto leido = leer_historial(std::move(texto));
        lecturas << ms(reloj);
        fin.armar();
        const qint64 inicio = fin.reloj.nsecsElapsed();
        pagina->estado().mostrar(std::move(leido.valor()));
        const auto dibujado = fin.esperar(5000);
        tiempos << lecturas.last() + (dibujado ? double(*dibujado - inicio) / 1e6 : 5000.0);
        const long despues = estado_kib("VmRSS:"), maximo = estado_kib("VmHWM:");
        if (lista->model()->rowCount() != registros || !lista->isVisible()
            || contador.pintados == 0) {
            std::printf("the list of %d records was not drawn\n", registros);
            return false;
        }

        if (vez == 0) {
            memoria = double(despues - antes) / 1024.0;
            pico = double(maximo - antes) / 1024.0;
            // Top to bottom, each frame a viewport or more further on: every frame draws fresh
            // entries.
            QScrollBar *barra = lista->verticalScrollBar();
            const int viewport = lista->viewport()->height();
            paso = std::max(viewport, (barra->maximum() + viewport) / max_cuadros + 1);
            for (int v = paso; v <= barra->maximum() + paso; v += paso) {
                fin.armar();
                const qint64 inicio = fin.reloj.nsecsElapsed();
                barra->setValue(std::min(v, barra->maximum()));
                const auto dibujado = fin.esperar(5000);
                cuadros << (dibujado ? double(*dibujado - inicio) / 1e6 : 5000.0);
                if (barra->value() == barra->maximum())
                    break;
            }
        }
        lista->viewport()->removeEventFilter(&contador);
        e.navegador.cerrar();
        QTest::qWait(50);
    }

    const double primero = tiempos.first(), primera_lectura = lecturas.first();
    std::sort(tiempos.begin(), tiempos.end());
    std::sort(cuadros.begin(), cuadros.end());
    const bool con_metas = registros == tope_metas;
    std::printf("tiempo %9d %9.2f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %9.1f   %s\n",
                registros, double(bytes.size()) / (1024 * 1024), primero, primera_lectura,
                primero - primera_lectura, tiempos.at(pantallas / 2), tiempos.last(), memoria,
                memoria * 1024 / registros, pico,
                con_metas ? qPrintable(u"< %1 ms %2, < %3 MiB %4"_s.arg(meta_ms)
                                           .arg(QLatin1StringView(meta(primero < meta_ms)))
                                           .arg(meta_mib)
                                           .arg(QLatin1StringView(meta(memoria < meta_mib))))
                          : "");
    std::printf("cuadros %9d %9lld %9d %9.2f %9.2f %9.2f   < 16 ms %s\n", registros,
                static_cast<long long>(cuadros.size()), paso, cuadros.at(cuadros.size() / 2),
                cuadros.at(cuadros.size() * 99 / 100), cuadros.last(), meta(cuadros.last() < 16));
    std::fflush(stdout);
    return true;
}

// Every day in a process of its own; their lines gathered into two tables.
bool historiales()
{
    QStringList tiempo, cuadros;
    bool bien = true;
    for (const int registros : tamanos) {
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {u"--registros"_s, QString::number(registros)});
        if (!hijo.waitForFinished(300000) || hijo.exitCode() != 0)
            bien = false;
        for (const QString &linea : QString::fromUtf8(hijo.readAllStandardOutput()).split(u'\n')) {
            if (linea.startsWith(u"tiempo "_s))
                tiempo << linea.mid(7);
            else if (linea.startsWith(u"cuadros "_s))
                cuadros << linea.mid(8);
            else if (!linea.isEmpty())
                std::printf("%s\n", qPrintable(linea));
        }
    }
    std::printf("historial: the answer's bytes (decoded, read) -> the list drawn; the first of %d "
                "fresh screens, and the memory it adds\n",
                pantallas);
    std::printf("%9s %9s %9s %9s %9s %9s %9s %9s %9s %9s   %s\n", "records", "MiB recv", "first ms",
                "reading", "showing", "median", "slowest", "MiB added", "KiB/rec", "MiB peak",
                "goal");
    for (const QString &linea : tiempo)
        std::printf("%s\n", qPrintable(linea));
    std::printf(
        "historial scroll: window frames of fresh entries from top to bottom (at most %d)\n",
        max_cuadros);
    std::printf("%9s %9s %9s %9s %9s %9s   %s\n", "records", "frames", "px apart", "median", "p99",
                "slowest", "goal");
    for (const QString &linea : cuadros)
        std::printf("%s\n", qPrintable(linea));
    return bien;
}

void calendario()
{
    EntornoPrueba e;
    e.navegador.registrar(u"/calendario"_s, [](Entorno &entorno, QWidget *padre) {
        return new Calendario(entorno, padre);
    });
    e.navegador.reemplazar(u"/calendario"_s);
    auto *pagina = qobject_cast<Calendario *>(e.navegador.actual());
    QTest::qWait(200);
    MesCalendario &mes = pagina->mes();
    mes.mostrar_mes(QDate(2018, 1, 1));
    QList<double> cambios;
    cuadro::Fin fin;
    for (int i = 0; i < 100; ++i) {
        fin.armar();
        const qint64 inicio = fin.reloj.nsecsElapsed();
        if (!mes.siguiente())
            mes.mostrar_mes(QDate(2018, 1, 1));
        const auto dibujado = fin.esperar(5000);
        cambios << (dibujado ? double(*dibujado - inicio) / 1e6 : 5000.0);
    }
    std::sort(cambios.begin(), cambios.end());
    std::printf("calendario, 100 page changes, window frames: median %.2f ms, slowest %.2f ms "
                "(goal < 16)\n",
                cambios.at(50), cambios.last());
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    const QStringList argumentos = QApplication::arguments();
    if (const qsizetype i = argumentos.indexOf(u"--registros"_s);
        i >= 0 && i + 1 < argumentos.size())
        return historial(argumentos.at(i + 1).toInt()) ? 0 : 1;

    cabecera::escribir(stdout, QApplication::platformName().toStdString(),
                       "times end when the window's frame is handed to the platform; each day "
                       "in a process of its own");
    const bool bien = historiales();
    calendario();
    return bien ? 0 : 1;
}
