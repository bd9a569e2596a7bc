#include "plataforma/camaras.h"
#include "plataforma/lanzador.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The shared objects mapped into this process.
QByteArray cargadas()
{
    QFile mapas(u"/proc/self/maps"_s);
    return mapas.open(QIODevice::ReadOnly) ? mapas.readAll() : QByteArray();
}

bool cargado(const char *plugin)
{
    return cargadas().contains(plugin);
}

}  // namespace

// Making the facilities must not cost the start of the program the multimedia or positioning
// libraries, nor their plugins; the first use of a device loads them.
class PruebaCargaPlataforma : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt's positioning skips the plugins marked not testable (NMEA among them) while it sees
        // this variable; these tests are about that very plugin.
        qunsetenv("QT_QTESTLIB_RUNNING");
    }

    void plugins_al_primer_uso()
    {
        if (!QFile::exists(u"/proc/self/maps"_s))
            QSKIP("needs /proc");
        QTemporaryDir carpeta;
        auto camaras = crear_camaras(false, carpeta.path());
        auto simuladas = crear_camaras(true, carpeta.path());
        auto ubicacion = crear_ubicacion(false);
        auto simulada = crear_ubicacion(true);
        auto permisos = crear_permisos(*camaras, carpeta.path());
        auto lanzador = crear_lanzador();
        QCoro::waitFor(permisos->estado_camara());
        QCoro::waitFor(permisos->estado_almacenamiento());
        QVERIFY(lanzador->puede_abrir(QUrl(u"https://tikora.example/"_s)));

        for (const char *modulo : {"tikora_dispositivos", "libQt6Multimedia", "libQt6Positioning",
                                   "mediaplugin", "qtposition_"})
            QVERIFY2(!cargado(modulo), modulo);

        // The generated cameras need the module, not a multimedia plugin.
        QCOMPARE(simuladas->listar().size(), 2);
        QVERIFY(cargado("tikora_dispositivos"));
        QVERIFY(!cargado("mediaplugin"));
        QVERIFY(!cargado("qtposition_"));

        camaras->listar();
        QVERIFY(cargado("libQt6Multimedia"));
        QVERIFY(cargado("mediaplugin"));
        QCoro::waitFor(simulada->servicio_activo());
        QVERIFY(cargado("qtposition_nmea"));
    }
};

QTEST_MAIN(PruebaCargaPlataforma)
#include "prueba_carga_plataforma.moc"
