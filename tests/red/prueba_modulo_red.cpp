#include "modulo_ausente.h"
#include "nucleo/configuracion.h"
#include "red/servicio.h"
#include "shell/imagenes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

Resultado esperar(QCoro::Task<Resultado> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

// Whether a library whose file name contains that text is loaded in this process: the process's
// module list on Windows, its mappings on Linux. Empty where neither can be read.
std::optional<bool> cargado(const char *biblioteca)
{
#ifdef Q_OS_WIN
    const HANDLE lista = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (lista == INVALID_HANDLE_VALUE)
        return std::nullopt;
    MODULEENTRY32W modulo{};
    modulo.dwSize = sizeof modulo;
    bool encontrado = false;
    for (bool hay = Module32FirstW(lista, &modulo); hay && !encontrado;
         hay = Module32NextW(lista, &modulo))
        encontrado = QString::fromWCharArray(modulo.szModule)
                         .contains(QLatin1StringView(biblioteca), Qt::CaseInsensitive);
    CloseHandle(lista);
    return encontrado;
#else
    QFile mapas(u"/proc/self/maps"_s);
    if (!mapas.open(QIODevice::ReadOnly))
        return std::nullopt;
    return mapas.readAll().contains(biblioteca);
#endif
}

// The libraries behind the network module, as each platform names their files.
#ifdef Q_OS_WIN
const char *const red_qt = "Qt6Network";
const std::initializer_list<const char *> bibliotecas_de_red{"tikora_red", "Qt6Network",
                                                             "QCoro6Network"};
#else
const char *const red_qt = "libQt6Network";
const std::initializer_list<const char *> bibliotecas_de_red{"tikora_red", "libQt6Network",
                                                             "libQCoro6Network"};
#endif

const QString sin_modulo_texto = u"No se pudo cargar el módulo de red de la aplicación."_s;
const QString linea_consola = u"No se pudo cargar el módulo de red: "_s;
// Nothing listens there; the request only has to reach the network module.
const QUrl cerrada(u"http://127.0.0.1:1/x"_s);

}  // namespace

// The program starts without QtNetwork; the first request loads it from its module, and without
// a usable module every request fails clearly and nothing crashes. This program links no network
// library of its own, so what is mapped is what the program would map.
class PruebaModuloRed : public QObject {
    Q_OBJECT

    Configuracion configuracion_;

private slots:
    void nada_de_red_antes_de_pedir()
    {
        if (!cargado(red_qt))
            QSKIP("the loaded libraries cannot be listed here");
        Servicio servicio(configuracion_);
        Imagenes imagenes(servicio);
        QVERIFY(!imagenes.imagen(QUrl(u"qrc:/assets/logo.png"_s)).isNull());
        for (const char *biblioteca : bibliotecas_de_red)
            QVERIFY2(!*cargado(biblioteca), biblioteca);
    }

    void sin_modulo_data()
    {
        QTest::addColumn<QByteArray>("contenido");  // null: no file at all
        QTest::addColumn<QString>("motivo");        // what the console line names

        QTest::newRow("no module") << QByteArray() << u"no existe"_s;
        QTest::newRow("a file that is not a library")
            << QByteArray("no es una biblioteca") << QString::fromUtf8(ARCHIVO_RED);
        QTest::newRow("a library without the entry points")
            << QByteArray("dispositivos") << u"es de otra versión del programa"_s;
    }

    void sin_modulo()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, motivo);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QString::fromUtf8(ARCHIVO_RED));
        if (contenido == "dispositivos") {
            QVERIFY(QFile::copy(QString::fromUtf8(MODULO_DISPOSITIVOS), ruta));
        } else {
            QVERIFY(poner_en_lugar_del_modulo(ruta, contenido));
        }
        buscar_red_en({carpeta.path()});

        SalidaCapturada salida;
        Servicio servicio(configuracion_);
        Imagenes imagenes(servicio);
        const QString foto = carpeta.filePath(u"foto.jpg"_s);
        QFile(foto).open(QIODevice::WriteOnly);
        for (auto *peticion :
             {+[](Servicio &s, const QString &) { return s.post(cerrada, {}); },
              +[](Servicio &s, const QString &) { return s.get(cerrada); },
              +[](Servicio &s, const QString &f) { return s.multipart(cerrada, {}, f); }}) {
            const Resultado resultado = esperar(peticion(servicio, foto));
            const auto *fallo = resultado.si_falla();
            QVERIFY(fallo);
            QCOMPARE(fallo->tipo, Falla::Tipo::transporte);
            QCOMPARE(fallo->texto, sin_modulo_texto);
        }
        // A network picture fails like any other fetch: nothing drawn, not asked again.
        QSignalSpy listas(&imagenes, &Imagenes::lista);
        QVERIFY(imagenes.imagen(cerrada).isNull());
        QVERIFY(!imagenes.cargando(cerrada));
        QVERIFY(imagenes.imagen(cerrada).isNull());
        QCOMPARE(listas.count(), 0);

        una_linea_de_consola(salida, linea_consola, motivo);
    }

    // A failed load is tried again at the next request once the module can be found.
    void otra_carpeta_despues_de_fallar()
    {
        QTemporaryDir vacia;
        buscar_red_en({vacia.path()});
        Servicio servicio(configuracion_);
        QCOMPARE(esperar(servicio.get(cerrada)).error(), sin_modulo_texto);

        buscar_red_en({vacia.path(), QString::fromUtf8(CARPETA_RED)});
        const Resultado resultado = esperar(servicio.get(cerrada));
        const auto *fallo = resultado.si_falla();
        QVERIFY(!fallo || fallo->texto != sin_modulo_texto);
        if (const std::optional<bool> red = cargado(red_qt))
            QVERIFY(*red);
    }
};

QTEST_MAIN(PruebaModuloRed)
#include "prueba_modulo_red.moc"
