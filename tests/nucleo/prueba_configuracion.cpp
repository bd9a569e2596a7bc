/*
 * Checks how the configuration is read from an INI file and how addresses are built from its two
 * bases. The reading tests write a small file into a temporary folder, pass its path to
 * Configuracion::desde_archivo and look at either the value or the failure in the result. The last
 * test sets the bases directly on a Configuracion and joins paths to them, so no file is involved.
 * The table-driven tests take their rows from the slot of the same name ending in _data, which Qt
 * Test runs first. No state is shared between tests.
 */
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "plataforma/credenciales.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PruebaConfiguracion : public QObject {
    Q_OBJECT

private slots:
    void desde_archivo_data()
    {
        // The marker keeps a missing file apart from an empty one: "-" must fail with "not found",
        // while an empty array still creates a file, which must load with the defaults.
        QTest::addColumn<QByteArray>("ini");  // "-" for no file at all
        QTest::addColumn<QString>("error");   // part of the error text; "" when the file is good
        QTest::addColumn<QString>("service_base");
        QTest::addColumn<QString>("site_base");

        // Expected defaults come from a default-constructed Configuracion, so changing a built-in
        // address does not require editing these rows.
        const QString defecto = Configuracion{}.service_base.toString();
        QTest::newRow("no file") << QByteArray("-") << u"not found"_s << QString() << QString();
        QTest::newRow("empty file: built-in defaults")
            << QByteArray() << QString() << defecto << Configuracion{}.site_base.toString();
        QTest::newRow("both bases")
            << QByteArray("service_base=http://servicio.ejemplo.mx:8080\nsite_base=https://"
                          "www.ejemplo.mx/sitio\n")
            << QString() << u"http://servicio.ejemplo.mx:8080"_s
            << u"https://www.ejemplo.mx/sitio"_s;
        // This row has a [General] header and the one above has none; both forms must be read
        // alike.
        QTest::newRow("only one: the other keeps its default")
            << QByteArray("[General]\nsite_base=https://www.ejemplo.mx\n") << QString() << defecto
            << u"https://www.ejemplo.mx"_s;
        QTest::newRow("other scheme") << QByteArray("service_base=ftp://ejemplo.mx\n")
                                      << u"service_base"_s << QString() << QString();
        QTest::newRow("no host") << QByteArray("site_base=http://\n") << u"site_base"_s << QString()
                                 << QString();
        QTest::newRow("no scheme") << QByteArray("service_base=127.0.0.1:8765\n")
                                   << u"service_base"_s << QString() << QString();
        QTest::newRow("a path only")
            << QByteArray("service_base=/pontix\n") << u"service_base"_s << QString() << QString();
        QTest::newRow("empty value")
            << QByteArray("site_base=\n") << u"site_base"_s << QString() << QString();
        // The file receives a backslash followed by an n, not a real line break; the INI escape
        // inside the quotes is what produces one when the value is read.
        QTest::newRow("line break in the value") << QByteArray("site_base=\"http://a\\nb\"\n")
                                                 << u"site_base"_s << QString() << QString();
    }

    void desde_archivo()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, error);
        QFETCH(QString, service_base);
        QFETCH(QString, site_base);

        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        // The QFile lives in this block alone, so its destructor flushes and closes it before the
        // configuration is read.
        if (ini != "-") {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }

        const auto resultado = Configuracion::desde_archivo(archivo);
        // A non-empty error column selects the failure branch. The return at its end matters:
        // those rows leave the address columns empty, and there is no value to compare.
        if (!error.isEmpty()) {
            const Falla *falla = resultado.si_falla();
            QVERIFY(falla);
            const QString *texto = &falla->texto;
            QVERIFY2(texto->contains(error), qPrintable(*texto));
            QVERIFY(texto->contains(archivo));
            // The message must stay on one line even when the rejected value itself contains a
            // line break, as in the last row.
            QVERIFY(!texto->contains(u'\n') && !texto->contains(u'\r'));
            return;
        }
        const Configuracion *configuracion = resultado.si_valor();
        // The error text is asked for once the value is known to be absent, and it then shows why
        // a good row was refused.
        if (!configuracion)
            QFAIL(qPrintable(resultado.error()));
        QCOMPARE(configuracion->service_base.toString(), service_base);
        QCOMPARE(configuracion->site_base.toString(), site_base);
    }

    void dispositivos_pasan_tal_cual()
    {
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The quotes keep the comma inside one string; unquoted, QSettings would split it into a
        // list. The NMEA path does not exist under the temporary folder, and loading must succeed
        // regardless.
        f.write("camara=simulada\nubicacion=simulada\nnmea=\"/datos/ruta, larga.nmea\"\n");
        // The file object outlives the read below, so it has to be closed by hand for the bytes to
        // reach the disk first.
        f.close();

        const auto resultado = Configuracion::desde_archivo(archivo);
        const Configuracion *configuracion = resultado.si_valor();
        QVERIFY(configuracion);
        QCOMPARE(configuracion->camara, u"simulada"_s);
        QCOMPARE(configuracion->ubicacion, u"simulada"_s);
        QCOMPARE(configuracion->ruta_nmea, u"/datos/ruta, larga.nmea"_s);
    }

    // Where a run keeps the user's data: the user's own unless the file names others. A relative
    // preference file is the configuration file's neighbour, wherever the program was started.
    void datos_del_usuario_data()
    {
        QTest::addColumn<QByteArray>("ini");  // "%1" stands for the INI file's folder
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("preferencias");  // "%1" as above; "-" the user's own file
        QTest::addColumn<QString>("credenciales");

        QTest::newRow("neither: the user's own")
            << QByteArray("camara=simulada\n") << QString() << u"-"_s << nombre_credenciales;
        QTest::newRow("both") << QByteArray(
            "preferencias=%1/otra/tikora.ini\ncredenciales=Tikora prueba\n")
                              << QString() << u"%1/otra/tikora.ini"_s << u"Tikora prueba"_s;
        QTest::newRow("relative to the INI file")
            << QByteArray("preferencias=datos/tikora.ini\n") << QString()
            << u"%1/datos/tikora.ini"_s << nombre_credenciales;
#ifdef Q_OS_WIN
        // Four backslashes in the source are two in the file and one after INI unescaping, giving
        // datos\p.ini. Elsewhere than on Windows a backslash is an ordinary file name character,
        // hence the condition.
        QTest::newRow("backslashes") << QByteArray("preferencias=\"datos\\\\p.ini\"\n") << QString()
                                     << u"%1/datos/p.ini"_s << nombre_credenciales;
#endif
        QTest::newRow("empty preference file")
            << QByteArray("preferencias=\n") << u"preferencias"_s << QString() << QString();
        // The value is two spaces, so blank text has to be refused just like an empty one.
        QTest::newRow("empty credential name")
            << QByteArray("credenciales=  \n") << u"credenciales"_s << QString() << QString();
    }

    void datos_del_usuario()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, error);
        QFETCH(QString, preferencias);
        QFETCH(QString, credenciales);

        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The folder's name is random, so it can be filled in only now; the expected path gets
            // the same treatment through arg() below.
            f.write(ini.replace("%1", carpeta.path().toUtf8()));
        }
        const auto resultado = Configuracion::desde_archivo(archivo);
        if (!error.isEmpty()) {
            QVERIFY(resultado.si_falla());
            QVERIFY2(resultado.error().contains(error), qPrintable(resultado.error()));
            return;
        }
        const Configuracion *configuracion = resultado.si_valor();
        if (!configuracion)
            QFAIL(qPrintable(resultado.error()));
        QCOMPARE(configuracion->archivo_preferencias(), preferencias == u"-"_s
                                                            ? Preferencias::archivo_por_defecto()
                                                            : preferencias.arg(carpeta.path()));
        QCOMPARE(configuracion->nombre_credenciales(), credenciales);
        // Photos go beside the preference file: %1/otra/tikora.ini gives %1/otra/fotos. With the
        // user's own file the folder is an empty string.
        QCOMPARE(configuracion->carpeta_fotos(),
                 preferencias == u"-"_s
                     ? QString()
                     : QFileInfo(preferencias.arg(carpeta.path())).path() + u"/fotos"_s);
        QCOMPARE(Configuracion{}.archivo_preferencias(), Preferencias::archivo_por_defecto());
        QCOMPARE(Configuracion{}.nombre_credenciales(), nombre_credenciales);
    }

    void une_base_y_ruta_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("url");

        QTest::newRow("host only") << u"http://127.0.0.1:8765"_s << u"/pontix/php/ingresar.php"_s
                                   << u"http://127.0.0.1:8765/pontix/php/ingresar.php"_s;
        QTest::newRow("host with slash") << u"http://ejemplo.mx/"_s << u"/php/mostrar_promos.php"_s
                                         << u"http://ejemplo.mx/php/mostrar_promos.php"_s;
        QTest::newRow("base path") << u"https://ejemplo.mx/sitio"_s << u"/privacidad.php"_s
                                   << u"https://ejemplo.mx/sitio/privacidad.php"_s;
        // Both trailing slashes of the base and the leading one of the path must collapse into
        // one.
        QTest::newRow("base path with slashes")
            << u"https://ejemplo.mx/sitio//"_s << u"/privacidad.php"_s
            << u"https://ejemplo.mx/sitio/privacidad.php"_s;
        QTest::newRow("path without a leading slash")
            << u"https://ejemplo.mx/sitio"_s << u"privacidad.php"_s
            << u"https://ejemplo.mx/sitio/privacidad.php"_s;
    }

    void une_base_y_ruta()
    {
        QFETCH(QString, base);
        QFETCH(QString, ruta);
        QFETCH(QString, url);

        Configuracion configuracion;
        // Both bases get the same address, so one expected URL checks servicio() and sitio()
        // alike.
        configuracion.service_base = QUrl(base);
        configuracion.site_base = QUrl(base);
        QCOMPARE(configuracion.servicio(ruta).toString(), url);
        QCOMPARE(configuracion.sitio(ruta).toString(), url);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(PruebaConfiguracion)
#include "prueba_configuracion.moc"
