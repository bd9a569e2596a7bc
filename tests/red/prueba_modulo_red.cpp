#include "modulo_ausente.h"
#include "nucleo/configuracion.h"
#include "red/servicio.h"
#include "shell/imagenes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

Resultado esperar(QCoro::Task<Resultado> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

bool cargado(const char *biblioteca)
{
    QFile mapas(u"/proc/self/maps"_s);
    return mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains(biblioteca);
}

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
        if (!QFile::exists(u"/proc/self/maps"_s))
            QSKIP("needs /proc");
        Servicio servicio(configuracion_);
        Imagenes imagenes(servicio);
        QVERIFY(!imagenes.imagen(QUrl(u"qrc:/assets/logo.png"_s)).isNull());
        for (const char *biblioteca : {"tikora_red", "libQt6Network", "libQCoro6Network"})
            QVERIFY2(!cargado(biblioteca), biblioteca);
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
        if (QFile::exists(u"/proc/self/maps"_s))
            QVERIFY(cargado("libQt6Network"));
    }
};

QTEST_MAIN(PruebaModuloRed)
#include "prueba_modulo_red.moc"
