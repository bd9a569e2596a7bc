#include "plataforma/ubicacion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

QString escribir(const QTemporaryDir &carpeta, const QString &nombre, const QByteArray &contenido)
{
    const QString ruta = carpeta.filePath(nombre);
    QFile archivo(ruta);
    if (archivo.open(QIODevice::WriteOnly))
        archivo.write(contenido);
    return ruta;
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<Posicion>)

// The simulated location replays a recording through QtPositioning's own NMEA source, with no
// plugin (there is none in some builds of Qt), as the real one goes through its platform plugin.
class PruebaUbicacion : public QObject {
    Q_OBJECT

private slots:
    void nmea_data()
    {
        QVERIFY(carpeta_.isValid());
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<std::optional<Posicion>>(
            "exacta");  // none: somewhere on the packaged route

        QTest::newRow("packaged route") << QString() << std::optional<Posicion>();
        // 19°26.0000'N 099°08.0000'W
        const QByteArray un_punto =
            "$GPRMC,120000.00,A,1926.0000,N,09908.0000,W,0.0,0.0,010124,,,A*4D\r\n"
            "$GPRMC,120001.00,A,1926.0000,N,09908.0000,W,0.0,0.0,010124,,,A*4C\r\n";
        QTest::newRow("recording file") << escribir(carpeta_, u"punto.nmea"_s, un_punto)
                                        << std::optional<Posicion>(Posicion{19.433333, -99.133333});
    }

    void nmea()
    {
        QFETCH(QString, ruta);
        QFETCH(std::optional<Posicion>, exacta);
        auto ubicacion = crear_ubicacion(true, ruta);

        QVERIFY(esperar(ubicacion->servicio_activo()));
        const Intento<PermisoUbicacion> permiso = esperar(ubicacion->permiso());
        QVERIFY2(permiso.ok(), qPrintable(permiso.error()));
        QCOMPARE(*permiso, PermisoUbicacion::mientras_se_usa);

        for (int vez = 0; vez < 2; ++vez) {
            const Intento<Posicion> fijo =
                esperar(ubicacion->posicion_actual(std::chrono::seconds(10)));
            QVERIFY2(fijo.ok(), qPrintable(fijo.error()));
            if (exacta) {
                QVERIFY(qAbs(fijo->latitud - exacta->latitud) < 1e-5);
                QVERIFY(qAbs(fijo->longitud - exacta->longitud) < 1e-5);
            } else {
                QVERIFY2(qAbs(fijo->latitud - 20.6767) < 0.01
                             && qAbs(fijo->longitud + 103.3487) < 0.01,
                         qPrintable(u"%1 %2"_s.arg(fijo->latitud).arg(fijo->longitud)));
            }
        }
    }

    // The recording plays over and over for as long as the program runs: a question after the
    // end of a pass gets a fix from the start of the next one.
    void grabacion_en_bucle()
    {
        // Two fixes one second apart: 19°26'N 099°08'W, then 19°27'N.
        const QByteArray pasada =
            "$GPRMC,120000.00,A,1926.0000,N,09908.0000,W,0.0,0.0,010124,,,A*4D\r\n"
            "$GPRMC,120001.00,A,1927.0000,N,09908.0000,W,0.0,0.0,010124,,,A*4D\r\n";
        auto ubicacion = crear_ubicacion(true, escribir(carpeta_, u"bucle.nmea"_s, pasada));
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            const Intento<Posicion> fijo =
                esperar(ubicacion->posicion_actual(std::chrono::seconds(3)));
            QVERIFY2(fijo.ok(), qPrintable(u"vuelta %1: %2"_s.arg(vuelta).arg(fijo.error())));
            QVERIFY(qAbs(fijo->latitud - 19.433333) < 1e-5);
            // Well past the end of the pass, whatever the load of the machine.
            QTest::qWait(1'800);
        }
    }

    // A recording with no usable fix: the request fails with a text within its limit, as a time
    // limit that passed, so that a caller may ask again.
    void sin_fijo()
    {
        const QString ruta = escribir(carpeta_, u"sin_fijo.nmea"_s,
                                      "$GPRMC,120000.00,V,,,,,,,010124,,,N*78\r\nbasura\r\n");
        auto ubicacion = crear_ubicacion(true, ruta);
        const Intento<Posicion> fijo =
            esperar(ubicacion->posicion_actual(std::chrono::milliseconds(1'500)));
        QVERIFY(!fijo.ok());
        QVERIFY(!fijo.error().isEmpty());
        QCOMPARE(fijo.falla().tipo, Falla::Tipo::tiempo_agotado);
    }

    // No source at all (the recording does not exist): service off, and every question fails.
    void sin_fuente()
    {
        auto ubicacion = crear_ubicacion(true, carpeta_.filePath(u"no_existe.nmea"_s));
        QVERIFY(!esperar(ubicacion->servicio_activo()));
        QVERIFY(!esperar(ubicacion->permiso()).ok());
        const Intento<Posicion> fijo = esperar(ubicacion->posicion_actual(std::chrono::seconds(2)));
        QVERIFY(!fijo.ok());
        QCOMPARE(fijo.error(), u"No hay servicio de ubicación en este equipo."_s);
    }

    // The platform's own source answers its check, whatever it says, and the program still ends
    // once the location has gone: under MinGW a positioning plugin factory first met in the
    // location thread hung the end of the process (ctest's time limit catches that).
    void fuente_de_la_plataforma()
    {
        auto ubicacion = crear_ubicacion(false);
        auto activo = ubicacion->servicio_activo();
        QTRY_VERIFY_WITH_TIMEOUT(activo.isReady(), 15'000);
    }

    // The program may end while the location thread still reads a long recording (a slow start
    // under load): the location stops its thread before it goes, promptly, and the question
    // waiting for it ends. A thread left running would race the program's own exit.
    void cerrar_mientras_lee_una_grabacion_larga()
    {
#if !defined(Q_OS_LINUX) && !defined(Q_OS_WIN)
        QSKIP("threads are counted in /proc or by the system's snapshot");
#endif
        hilos_antes_ = hilos();
        const QString ruta = carpeta_.filePath(u"larga.nmea"_s);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        // Hours of fixes ten times a second: far more than can be read before the location goes.
        for (int i = 0; i < fijos_grabacion_larga; ++i) {
            const int segundos = i / 10;
            const QByteArray hora = QByteArray::number(segundos / 3600 % 24).rightJustified(2, '0')
                                    + QByteArray::number(segundos / 60 % 60).rightJustified(2, '0')
                                    + QByteArray::number(segundos % 60).rightJustified(2, '0') + "."
                                    + QByteArray::number(i % 10) + "0";
            archivo.write("$GPRMC," + hora
                          + ",A,1926.0000,N,09908.0000,W,0.0,0.0,010124,,,A*4D\r\n");
        }
        archivo.close();

        auto ubicacion = crear_ubicacion(true, ruta);
        auto pregunta = ubicacion->posicion_actual(std::chrono::seconds(10));
        QTRY_COMPARE(hilos_de_ubicacion(), 1);
        QTest::qWait(100);  // the recording is being read
        QElapsedTimer reloj;
        reloj.start();
        ubicacion.reset();
        // The reading stops on the request: a few milliseconds, where reading the rest takes
        // seconds (and the thread would be left running once a time limit passed).
        QVERIFY2(reloj.elapsed() < 500, qPrintable(QString::number(reloj.elapsed())));
        // The system thread itself exits a moment after the thread's Qt work has ended.
        QTRY_COMPARE_WITH_TIMEOUT(hilos_de_ubicacion(), 0, 1'000);
        // Answered with what the thread still did, or with none: either way it ends.
        QTRY_VERIFY(pregunta.isReady());
    }

private:
    // Threads of this process named as the location's (on Windows, which keeps no name: those
    // started since the test began; nothing else of the test starts one).
    int hilos_de_ubicacion() const
    {
#ifdef Q_OS_WIN
        return hilos() - hilos_antes_;
#else
        int hilos = 0;
        const QStringList tareas =
            QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &tarea : tareas) {
            QFile nombre(u"/proc/self/task/%1/comm"_s.arg(tarea));
            if (nombre.open(QIODevice::ReadOnly) && nombre.readAll().trimmed() == "ubicacion")
                ++hilos;
        }
        return hilos;
#endif
    }

    static int hilos()
    {
#ifdef Q_OS_WIN
        int hilos = 0;
        const HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (foto == INVALID_HANDLE_VALUE)
            return -1;
        THREADENTRY32 hilo{};
        hilo.dwSize = sizeof hilo;
        for (bool hay = Thread32First(foto, &hilo); hay; hay = Thread32Next(foto, &hilo))
            hilos += hilo.th32OwnerProcessID == GetCurrentProcessId();
        CloseHandle(foto);
        return hilos;
#else
        return 0;
#endif
    }

    int hilos_antes_ = 0;
    static constexpr int fijos_grabacion_larga = 400'000;

    QTemporaryDir carpeta_;
};

QTEST_MAIN(PruebaUbicacion)
#include "prueba_ubicacion.moc"
