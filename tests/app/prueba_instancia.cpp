// The real program started again on the same preference file: the later start brings the running
// copy's window to the front and ends; a start on another file is a copy of its own; a killed
// copy's lock and socket are taken over by the next start.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Starts under Wine take seconds.
constexpr int espera_ms = 60000;

// One start of the program, its console lines read as they come.
class Copia {
public:
    Copia(const QString &config, const QString &carpeta)
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // No session bus: no keyring of the user's is asked anything.
        entorno.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + carpeta + u"/sin_bus"_s);
        proceso.setProcessEnvironment(entorno);
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        proceso.start(QStringLiteral(RUTA_TIKORA), {u"--config"_s, config, u"--medir-arranque"_s});
    }

    ~Copia()
    {
        if (proceso.state() != QProcess::NotRunning) {
            proceso.kill();
            proceso.waitForFinished();
        }
    }

    // Waits until its output holds texto (veces times); false when the program ended or the time
    // ran out first.
    bool esperar(const QString &texto, int veces = 1)
    {
        QElapsedTimer reloj;
        reloj.start();
        for (;;) {
            leer();
            if (salida.count(texto) >= veces)
                return true;
            if (proceso.state() == QProcess::NotRunning || reloj.elapsed() > espera_ms)
                return false;
            proceso.waitForReadyRead(200);
        }
    }

    // Waits for it to end; false when it did not in time.
    bool terminar()
    {
        const bool hecho = proceso.waitForFinished(espera_ms);
        leer();
        return hecho;
    }

    // What it wrote, and how it ended if it did: the message of a failed check.
    QByteArray informe()
    {
        leer();
        QString estado =
            proceso.state() == QProcess::NotRunning
                ? u"ended, code %1, %2"_s.arg(proceso.exitCode()).arg(proceso.errorString())
                : u"running"_s;
        return (estado + u":\n"_s + salida).toLocal8Bit();
    }

    QProcess proceso;
    QString salida;

private:
    void leer() { salida += QString::fromUtf8(proceso.readAll()).replace(u"\r\n"_s, u"\n"_s); }
};

const QString ya_abierta =
    u"The program is already running: its window was brought to the front."_s;
const QString pedida = u"A later start asked for this window: brought to the front."_s;
const QString pintado = u"pintado\n"_s;

}  // namespace

class PruebaInstancia : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;

    // A configuration whose preference file is carpeta/<nombre>/tikora.ini.
    QString configuracion(const QString &nombre)
    {
        const QString archivo = carpeta_.filePath(nombre + u".ini"_s);
        QSettings ini(archivo, QSettings::IniFormat);
        ini.setValue(u"service_base"_s, u"http://127.0.0.1:1"_s);
        ini.setValue(u"site_base"_s, u"http://127.0.0.1:1"_s);
        ini.setValue(u"preferencias"_s, QString(nombre + u"/tikora.ini"_s));
        ini.setValue(u"credenciales"_s, QString(u"Tikora prueba_instancia "_s + nombre));
        return archivo;
    }

private slots:
    void initTestCase() { QVERIFY(carpeta_.isValid()); }

    void la_segunda_trae_la_ventana_de_la_primera()
    {
        const QString config = configuracion(u"una"_s);
        Copia primera(config, carpeta_.path());
        QVERIFY2(primera.esperar(pintado), primera.informe().constData());

        Copia segunda(config, carpeta_.path());
        QVERIFY2(segunda.terminar(), segunda.informe().constData());
        QCOMPARE(segunda.proceso.exitStatus(), QProcess::NormalExit);
        QVERIFY2(segunda.salida.contains(ya_abierta), segunda.informe().constData());
        QVERIFY2(!segunda.salida.contains(pintado), segunda.informe().constData());  // no window
        QCOMPARE(segunda.proceso.exitCode(), 0);
        QVERIFY2(primera.esperar(pedida), primera.informe().constData());
        QCOMPARE(primera.proceso.state(), QProcess::Running);

        // Each later start is answered, not only the first.
        Copia tercera(config, carpeta_.path());
        QVERIFY(tercera.terminar());
        QCOMPARE(tercera.proceso.exitCode(), 0);
        QVERIFY2(primera.esperar(pedida, 2), primera.informe().constData());
    }

    // A test's copy, with its own preference file, never meets the user's (nor another test's).
    void otro_archivo_es_otra_copia()
    {
        Copia primera(configuracion(u"dos"_s), carpeta_.path());
        QVERIFY2(primera.esperar(pintado), primera.informe().constData());
        Copia otra(configuracion(u"tres"_s), carpeta_.path());
        QVERIFY2(otra.esperar(pintado), otra.informe().constData());
        QVERIFY(!otra.salida.contains(ya_abierta));
        QVERIFY(!primera.salida.contains(pedida));
    }

    // Killed, a copy leaves its lock file (and on Unix its socket file): the next start is the
    // running copy all the same, and later starts reach it.
    void tras_matarla_la_siguiente_es_la_primera()
    {
        const QString config = configuracion(u"cuatro"_s);
        {
            Copia muerta(config, carpeta_.path());
            QVERIFY2(muerta.esperar(pintado), muerta.informe().constData());
            Copia respondida(config, carpeta_.path());  // its channel is open
            QVERIFY(respondida.terminar());
            QVERIFY2(respondida.proceso.exitCode() == 0, respondida.informe().constData());
            muerta.proceso.kill();
            QVERIFY(muerta.terminar());
        }
        QVERIFY(QFile::exists(carpeta_.filePath(u"cuatro/tikora.ini.en_uso"_s)));

        Copia nueva(config, carpeta_.path());
        QVERIFY2(nueva.esperar(pintado), nueva.informe().constData());
        Copia despues(config, carpeta_.path());
        QVERIFY2(despues.terminar(), despues.informe().constData());
        QVERIFY2(despues.proceso.exitCode() == 0, despues.informe().constData());
        QVERIFY2(nueva.esperar(pedida), nueva.informe().constData());
    }
};

QTEST_GUILESS_MAIN(PruebaInstancia)
#include "prueba_instancia.moc"
