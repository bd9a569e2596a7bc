// Figures of the records screens: a day of 5,000 records (the answer's received bytes → the list
// drawn, the memory it adds, the slowest frame of scrolling it from top to bottom) and the
// calendar's page change. Every time ends when the window's frame has been handed to the platform.
// Runs on the offscreen platform when there is no display.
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
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int registros = 5000;

// Resident memory of this process in KiB (Linux), or -1.
long residente_kib()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The answer as it arrives: UTF-8 bytes, decoded by the program as it decodes any answer.
QByteArray respuesta()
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

constexpr int pantallas = 5;

void historial()
{
    EntornoPrueba e;
    e.guardar(Clave::usuario, u"101"_s);
    e.servidor.guion(u"/tikoradesktop/php/registros.php"_s, Guion{.modo = Guion::Modo::nunca});
    const QByteArray bytes = respuesta();
    cuadro::Fin fin;

    // The same answer to fresh history screens: the first one pays for the heap's growth.
    QList<double> tiempos, lecturas;
    double memoria = 0;
    QList<double> cuadros;
    int paso = 0;
    for (int vez = 0; vez < pantallas; ++vez) {
        auto *pagina = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
        e.navegador.empujar_pagina(pagina);
        QTest::qWait(200);
        auto *lista = pagina->findChild<QListView *>(u"lista_registros"_s);
        Contador contador;
        lista->viewport()->installEventFilter(&contador);

        const long antes = residente_kib();
        // The answer's bytes have arrived: decode and read them, update the state, and draw the
        // window up to the frame handed to the platform.
        QElapsedTimer reloj;
        reloj.start();
        const QString texto = Servicio::decodificar(bytes, u"application/json; charset=utf-8"_s);
        const auto leido = leer_historial(texto);
        lecturas << ms(reloj);
        fin.armar();
        const qint64 inicio = fin.reloj.nsecsElapsed();
        pagina->estado().mostrar(*leido);
        const auto dibujado = fin.esperar(5000);
        tiempos << lecturas.last() + (dibujado ? double(*dibujado - inicio) / 1e6 : 5000.0);
        const long despues = residente_kib();
        if (lista->model()->rowCount() != registros || !lista->isVisible()
            || contador.pintados == 0) {
            std::printf("the list was not drawn\n");
            return;
        }

        if (vez == 0) {
            memoria = double(despues - antes) / 1024.0;
            // Top to bottom one viewport at a time: every frame draws fresh entries.
            QScrollBar *barra = lista->verticalScrollBar();
            paso = lista->viewport()->height();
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
    std::printf(
        "historial, %d records (%.1f MiB received): bytes -> drawn %.1f ms on the first screen "
        "(decoding and reading %.1f ms, showing %.1f ms); over %d fresh screens median %.1f ms, "
        "slowest %.1f ms (goal < 150)\n",
        registros, double(bytes.size()) / (1024 * 1024), primero, primera_lectura,
        primero - primera_lectura, pantallas, tiempos.at(pantallas / 2), tiempos.last());
    std::printf("historial, memory added by the first screen's answer: %.1f MiB (goal < 50)\n",
                memoria);
    std::printf(
        "historial scroll, %lld window frames of %d px: median %.2f ms, p99 %.2f ms, slowest "
        "%.2f ms (goal < 16)\n",
        static_cast<long long>(cuadros.size()), paso, cuadros.at(cuadros.size() / 2),
        cuadros.at(cuadros.size() * 99 / 100), cuadros.last());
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
    cabecera::escribir(stdout, QApplication::platformName().toStdString(),
                       "times end when the window's frame is handed to the platform");
    historial();
    calendario();
    return 0;
}
