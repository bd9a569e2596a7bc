#include "checador/ubicacion_checador.h"
#include "entorno_prueba.h"
#include "plataforma/ubicacion.h"
#include "salida_capturada.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A computer with no location source at all (no positioning plugin, as in a Qt built without
// one for the platform): the service reads as switched off, at once, and every question fails
// with a text instead of waiting; a clock-in's location check says so and opens the settings
// page. Its own process: the plugins are looked for in an empty folder before any first use.
class PruebaSinFuenteUbicacion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(vacia_.isValid());
        QCoreApplication::setLibraryPaths({vacia_.path()});
    }

    void servicio_apagado_sin_esperar()
    {
        auto ubicacion = crear_ubicacion(false);
        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(!QCoro::waitFor(ubicacion->servicio_activo()));
        const Intento<PermisoUbicacion> permiso = QCoro::waitFor(ubicacion->permiso());
        QVERIFY(!permiso.ok());
        QCOMPARE(permiso.error(), u"No hay servicio de ubicación en este equipo."_s);
        const Intento<Posicion> fijo =
            QCoro::waitFor(ubicacion->posicion_actual(std::chrono::seconds(30)));
        QVERIFY(!fijo.ok());
        QCOMPARE(fijo.error(), u"No hay servicio de ubicación en este equipo."_s);
        // A failure, not a time limit that passed: a caller does not ask again.
        QVERIFY(fijo.falla().tipo != Falla::Tipo::tiempo_agotado);
        QVERIFY2(reloj.elapsed() < 5'000, qPrintable(QString::number(reloj.elapsed())));
    }

    void comprobacion_del_checador()
    {
        EntornoPrueba banco;
        auto ubicacion = crear_ubicacion(false);
        const Entorno &e = banco.entorno;
        Entorno entorno{e.configuracion, e.preferencias, e.servicio, e.navegador,
                        e.dialogos,      e.ciclo_vida,   e.imagenes, e.camaras,
                        *ubicacion,      e.permisos,     e.lanzador, e.tiempos};
        UbicacionChecador comprobacion(entorno, nullptr);
        SalidaCapturada salida;
        // Ends normally, without a fix: the screen keeps waiting for one.
        QVERIFY(QCoro::waitFor(comprobacion.get_permission(true)));
        QVERIFY(!comprobacion.ubicacion_lista);
        QCOMPARE(salida.texto().value_or(QString()),
                 u"El servicio de ubicación está desactivado.\n"_s);
        QCOMPARE(banco.plataforma.lanzador.ajustes, QStringList{u"ms-settings:privacy-location"_s});
    }

private:
    QTemporaryDir vacia_;
};

QTEST_MAIN(PruebaSinFuenteUbicacion)
#include "prueba_sin_fuente_ubicacion.moc"
