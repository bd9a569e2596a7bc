// An installed program loads its modules only from its installation: a module in the build folder
// compiled into it (one under /tmp can be planted by anybody) is never loaded.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PruebaModulosInstalados : public QObject {
    Q_OBJECT
private slots:
    void carpetas_data();
    void carpetas();
};

void PruebaModulosInstalados::carpetas_data()
{
    QTest::addColumn<bool>("instalado");   // a copy in bin of a temporary installation
    QTest::addColumn<bool>("con_modulo");  // the module in that installation's module folder
    QTest::addColumn<bool>("cargado");

    QTest::newRow("en la compilación") << false << false << true;
    QTest::newRow("instalado con su módulo") << true << true << true;
    QTest::newRow("instalado sin módulo, uno en la compilación") << true << false << false;
}

void PruebaModulosInstalados::carpetas()
{
    QFETCH(bool, instalado);
    QFETCH(bool, con_modulo);
    QFETCH(bool, cargado);

    const QString compilado = QString::fromUtf8(CARPETA_DISPOSITIVOS);
    const QString archivo = QString::fromUtf8(ARCHIVO_DISPOSITIVOS);
    // The build folder holds a module that loads: the one an installed copy must not take.
    QVERIFY(QFile::exists(QDir(compilado).filePath(archivo)));

    QTemporaryDir raiz;
    QVERIFY(raiz.isValid());
    QString programa = QString::fromUtf8(SONDA);
    const QDir bin(raiz.filePath(u"usr/bin"_s));
    const QDir modulos(bin.filePath(QString::fromUtf8(MODULOS_INSTALADOS)));
    if (instalado) {
        QVERIFY(QDir().mkpath(bin.path()) && QDir().mkpath(modulos.path()));
        const QString copia = bin.filePath(QFileInfo(programa).fileName());
        QVERIFY(QFile::copy(programa, copia));
        programa = copia;
        if (con_modulo)
            QVERIFY(QFile::copy(QDir(compilado).filePath(archivo), modulos.filePath(archivo)));
    }

    QProcess sonda;
    sonda.start(programa, {});
    QVERIFY(sonda.waitForFinished(60'000));
    QCOMPARE(sonda.exitCode(), 0);
    const QString salida = QString::fromUtf8(sonda.readAllStandardOutput());
    QCOMPARE(salida.contains(u"cargado"_s), cargado);
    if (!cargado) {
        // The failure names the installation's folder, and only that one.
        QVERIFY2(salida.contains(QDir::cleanPath(modulos.filePath(archivo))), qPrintable(salida));
        QVERIFY2(!salida.contains(compilado), qPrintable(salida));
    }
}

QTEST_GUILESS_MAIN(PruebaModulosInstalados)
#include "prueba_modulos_instalados.moc"
