/*
 * Points the search for the devices module at folders of its own making and checks what the camera
 * and location factories give when the load fails. The factories still return usable objects:
 * lists come back empty, and starts, pictures and location questions end with an error instead of
 * hanging. The last test widens the search to the build folder and expects the next use to load
 * the module and deliver frames.
 */
#include "modulo_ausente.h"
#include "plataforma/camaras.h"
#include "plataforma/carga_dispositivos.h"
#include "plataforma/ubicacion.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

const QString linea_consola = u"No se pudo cargar el módulo de cámaras y ubicación: "_s;

}  // namespace

// Without a usable devices module the program goes on: no cameras, no location service, clear
// texts, one console line, nothing crashes.
class PruebaSinDispositivos : public QObject {
    Q_OBJECT

private slots:
    void sin_modulo_data()
    {
        QTest::addColumn<QByteArray>("contenido");  // null: no file at all
        QTest::addColumn<bool>("simulada");
        QTest::addColumn<QString>("motivo");  // what the console line names

        QTest::newRow("no module, real devices") << QByteArray() << false << u"no existe"_s;
        QTest::newRow("no module, simulated devices") << QByteArray() << true << u"no existe"_s;
        // The expected reason is the file name here, because the file does exist and only loading
        // it fails.
        QTest::newRow("a file that is not a library") << QByteArray("no es una biblioteca") << false
                                                      << QString::fromUtf8(ARCHIVO_DISPOSITIVOS);
    }

    void sin_modulo()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(bool, simulada);
        QFETCH(QString, motivo);
        QTemporaryDir vacia;
        QVERIFY(vacia.isValid());
        QVERIFY(poner_en_lugar_del_modulo(vacia.filePath(QString::fromUtf8(ARCHIVO_DISPOSITIVOS)),
                                          contenido));
        // The folders must be set before the first use of a device, since that use is what
        // triggers the load.
        buscar_dispositivos_en({vacia.path()});

        // The capture has to begin before the first listing, or the console line would already
        // have gone past it.
        SalidaCapturada salida;
        auto camaras = crear_camaras(simulada, vacia.path());
        QVERIFY(camaras->listar().isEmpty());
        // The second listing meets the missing module again, and the camera and location calls
        // below do too, yet a single console line is expected for them all.
        QVERIFY(camaras->listar().isEmpty());
        // The listing is empty, so the camera description is written by hand to reach the opening
        // path.
        auto camara = camaras->abrir({"simulada-frontal", u"Frontal"_s, Lente::frontal});
        // The spy is attached before the start because the failed start itself must announce the
        // change of state, exactly once.
        QSignalSpy cambios(camara.get(), &Camara::estado_cambiado);
        const Intento<> inicio = esperar(camara->inicializar());
        QCOMPARE(inicio.error(), u"No se pudo cargar el módulo de cámaras de la aplicación."_s);
        QVERIFY(camara->liberada());
        QVERIFY(!camara->inicializada());
        QCOMPARE(cambios.count(), 1);
        QVERIFY(camara->cuadro().isNull());
        QVERIFY(!esperar(camara->tomar_foto(std::chrono::seconds(1))).ok());
        // Not a refusal of the camera: nothing the user could allow.
        QVERIFY(!camaras->acceso_rechazado());

        auto ubicacion = crear_ubicacion(simulada);
        QVERIFY(!esperar(ubicacion->servicio_activo()));
        const QString sin_ubicacion =
            u"No se pudo cargar el módulo de ubicación de la aplicación."_s;
        QCOMPARE(esperar(ubicacion->permiso()).error(), sin_ubicacion);
        QCOMPARE(esperar(ubicacion->posicion_actual(std::chrono::seconds(1))).error(),
                 sin_ubicacion);

        una_linea_de_consola(salida, linea_consola, motivo);
    }

    // A failed load is tried again at the next use once the module can be found.
    void otra_carpeta_despues_de_fallar()
    {
        QTemporaryDir vacia;
        buscar_dispositivos_en({vacia.path()});
        QVERIFY(crear_camaras(true, vacia.path())->listar().isEmpty());

        // The empty folder stays first, so the search has to go on past a folder without the
        // module.
        buscar_dispositivos_en({vacia.path(), QString::fromUtf8(CARPETA_DISPOSITIVOS)});
        auto camaras = crear_camaras(true, vacia.path());
        QCOMPARE(camaras->listar().size(), 2);
        auto camara = camaras->abrir(camaras->listar().first());
        QSignalSpy cuadros(camara.get(), &Camara::cuadro_nuevo);
        QVERIFY(esperar(camara->inicializar()).ok());
        // A frame may already have arrived while the start was awaited; waiting alone would miss
        // it and depend on another one coming.
        QVERIFY(cuadros.count() > 0 || cuadros.wait(5'000));
    }
};

QTEST_MAIN(PruebaSinDispositivos)
#include "prueba_sin_dispositivos.moc"
