#include "plataforma/camaras.h"
#include "plataforma/lanzador.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"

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

// The names of the libraries loaded into this process.
QByteArray cargadas()
{
#ifdef Q_OS_WIN
    QByteArray nombres;
    const HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (foto == INVALID_HANDLE_VALUE)
        return nombres;
    MODULEENTRY32W modulo{};
    modulo.dwSize = sizeof modulo;
    for (bool hay = Module32FirstW(foto, &modulo); hay; hay = Module32NextW(foto, &modulo))
        nombres += QString::fromWCharArray(modulo.szModule).toUtf8() + '\n';
    CloseHandle(foto);
    return nombres;
#else
    QFile mapas(u"/proc/self/maps"_s);
    return mapas.open(QIODevice::ReadOnly) ? mapas.readAll() : QByteArray();
#endif
}

bool cargado(const char *biblioteca)
{
    return cargadas().contains(biblioteca);
}

}  // namespace

// Making the facilities must not cost the start of the program the multimedia or positioning
// libraries, nor their plugins; the first use of a device loads them.
class PruebaCargaPlataforma : public QObject {
    Q_OBJECT

private slots:
    void plugins_al_primer_uso()
    {
#ifndef Q_OS_WIN
        if (!QFile::exists(u"/proc/self/maps"_s))
            QSKIP("needs /proc");
#endif
        QVERIFY(cargado("Qt6Core"));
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

        for (const char *modulo : {"tikora_dispositivos", "Qt6Multimedia", "Qt6Positioning",
                                   "mediaplugin", "qtposition_"})
            QVERIFY2(!cargado(modulo), modulo);

        // The generated cameras need the module, not a multimedia plugin.
        QCOMPARE(simuladas->listar().size(), 2);
        QVERIFY(cargado("tikora_dispositivos"));
        QVERIFY(!cargado("mediaplugin"));
        QVERIFY(!cargado("qtposition_"));

        camaras->listar();
        QVERIFY(cargado("Qt6Multimedia"));
        QVERIFY(cargado("mediaplugin"));
        // The recorded route is read by the positioning library itself, with no plugin.
        QVERIFY(QCoro::waitFor(simulada->servicio_activo()));
        QVERIFY(cargado("Qt6Positioning"));
        QVERIFY(!cargado("qtposition_"));
    }
};

QTEST_MAIN(PruebaCargaPlataforma)
#include "prueba_carga_plataforma.moc"
