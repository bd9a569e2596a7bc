// Which data the stand-in starts with when no seed is named: the demo companies, found beside
// the program in its build folder or under share/tikora-servicio of an installation; nothing with
// --seed none.

#include "servicio_en_marcha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

// The answer to the demo user Ana's sign-in at company 1000.
QByteArray ingreso_demo(const ServicioEnMarcha &s)
{
    QNetworkAccessManager red;
    QNetworkRequest peticion(s.url(QStringLiteral("/pontix/php/ingresar.php")));
    peticion.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *respuesta =
        red.post(peticion, QByteArray("correo=ana%40tikora.demo&pass=ana1234&idemp=1000"));
    QSignalSpy fin(respuesta, &QNetworkReply::finished);
    if (!respuesta->isFinished())
        fin.wait(ServicioEnMarcha::espera_ms);
    const QByteArray cuerpo = respuesta->readAll();
    delete respuesta;
    return cuerpo;
}

}  // namespace

class PruebaSemilla : public QObject {
    Q_OBJECT
private slots:
    void datos_al_empezar_data();
    void datos_al_empezar();
};

void PruebaSemilla::datos_al_empezar_data()
{
    QTest::addColumn<QString>("lugar");  // where the program runs from: compilado, instalado
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QByteArray>("respuesta");  // starts the sign-in answer

    QTest::newRow("sin --seed") << QStringLiteral("compilado") << QStringList()
                                << QByteArray("1##");
    QTest::newRow("--seed none") << QStringLiteral("compilado")
                                 << QStringList{QStringLiteral("--seed"), QStringLiteral("none")}
                                 << QByteArray("El id de empresa no existe");
    QTest::newRow("instalado, sin --seed")
        << QStringLiteral("instalado") << QStringList() << QByteArray("1##");
}

void PruebaSemilla::datos_al_empezar()
{
    QFETCH(QString, lugar);
    QFETCH(QStringList, argumentos);
    QFETCH(QByteArray, respuesta);

    ServicioEnMarcha s;
    QVERIFY(s.dir.isValid());
    if (lugar == QStringLiteral("instalado")) {
        // bin/tikora-servicio and share/tikora-servicio/demo.json, as the package lays them out.
        const QDir raiz(s.dir.filePath(QStringLiteral("usr")));
        QVERIFY(raiz.mkpath(QStringLiteral("bin")));
        QVERIFY(raiz.mkpath(QStringLiteral("share/tikora-servicio")));
        // Its own file name: Windows starts only a name that ends in .exe.
        s.ejecutable = raiz.filePath(QStringLiteral("bin/")
                                     + QFileInfo(QStringLiteral(EJECUTABLE_SERVICIO)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(EJECUTABLE_SERVICIO), s.ejecutable));
        QVERIFY(QFile::copy(QStringLiteral(SEMILLA_DEMO),
                            raiz.filePath(QStringLiteral("share/tikora-servicio/demo.json"))));
    }
    QVERIFY(s.iniciar(argumentos << QStringLiteral("--db")
                                 << s.dir.filePath(QStringLiteral("servicio.sqlite"))));
    const QByteArray cuerpo = ingreso_demo(s);
    QVERIFY2(cuerpo.startsWith(respuesta), cuerpo.constData());
}

QTEST_GUILESS_MAIN(PruebaSemilla)
#include "prueba_semilla.moc"
