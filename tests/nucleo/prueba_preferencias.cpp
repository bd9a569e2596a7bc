#include "base/tiempos.h"
#include "credenciales_falsas.h"
#include "esperar.h"
#include "nucleo/preferencias.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(CredencialesFalsas::Modo)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The file's lines, whatever they end with (QSettings ends them with "\r\n" on Windows).
QByteArray contenido(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace("\r\n", "\n") : QByteArray();
}

void escribir_archivo(const QString &ruta, const QByteArray &texto)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size())
        qFatal("cannot write the test file");
}

}  // namespace

class PruebaPreferencias : public QObject {
    Q_OBJECT

    Tiempos tiempos_;
    std::unique_ptr<QTemporaryDir> carpeta_;
    QString archivo_;
    int ejecuciones_ = 0;
    std::unique_ptr<CredencialesFalsas> falsas_;

    // A later run of the program: a new store over what the disk holds. The file is copied to a
    // new path because QSettings keeps, per path and per process, a cache of what it wrote.
    std::unique_ptr<Preferencias> otra()
    {
        const QString copia = carpeta_->filePath(u"ejecucion_%1/tikora.ini"_s.arg(++ejecuciones_));
        QDir().mkpath(QFileInfo(copia).path());
        if (QFile::exists(archivo_) && !QFile::copy(archivo_, copia))
            qFatal("cannot copy the preference file");
        archivo_ = copia;
        auto prefs = std::make_unique<Preferencias>(archivo_, *falsas_, tiempos_);
        return prefs;
    }

private slots:
    void initTestCase() { tiempos_.limite_credenciales = 200ms; }

    void init()
    {
        carpeta_ = std::make_unique<QTemporaryDir>();
        QVERIFY(carpeta_->isValid());
        archivo_ = carpeta_->filePath(u"Tikora/tikora.ini"_s);
        falsas_ = std::make_unique<CredencialesFalsas>();
    }

    // The user's own file: in XDG_CONFIG_HOME on Linux, in the local (not roaming) application
    // data on Windows. Only its name is taken; nothing is written there.
    void archivo_por_defecto()
    {
#ifdef Q_OS_LINUX
        const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(carpeta_->path()));
        const QString archivo = Preferencias::archivo_por_defecto();
        qputenv("XDG_CONFIG_HOME", antes);
        QCOMPARE(archivo, carpeta_->filePath(u"Tikora/tikora.ini"_s));
#elif defined(Q_OS_WIN)
        const QString local = qEnvironmentVariable("LOCALAPPDATA");
        QVERIFY(!local.isEmpty());
        QCOMPARE(QDir::cleanPath(Preferencias::archivo_por_defecto()),
                 QDir::cleanPath(QDir::fromNativeSeparators(local) + u"/Tikora/tikora.ini"_s));
#else
        QSKIP("no known place on this platform");
#endif
    }

    // Values come back exactly, including the ones the INI syntax gives a meaning to.
    void valores_tal_cual_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::newRow("empty text") << u""_s;
        QTest::newRow("plain") << u"1024"_s;
        QTest::newRow("comma: not a list") << u"a,b"_s;
        QTest::newRow("comma and space") << u"Sucursal Norte, planta 2"_s;
        QTest::newRow("looks like a variant") << u"@Variant(\\0\\0\\0\\x7f)"_s;
        QTest::newRow("looks like a byte array") << u"@ByteArray(x)"_s;
        QTest::newRow("line break") << u"línea\nnueva\r\n"_s;
        QTest::newRow("spaces around") << u"  espacios  "_s;
        QTest::newRow("comment characters") << u"#uno ;dos"_s;
        QTest::newRow("equals and brackets") << u"[General]\nclave=valor"_s;
        QTest::newRow("quotes and back slash") << u"\"C:\\fotos\\\""_s;
        QTest::newRow("non-ASCII") << u"ñandú ☃ 𝄞"_s;
        QTest::newRow("colour with hash") << u"#FF00aa"_s;
        QTest::newRow("address") << u"https://ejemplo.mx/imagenes/logo.png?v=2&x=%20"_s;
    }

    void valores_tal_cual()
    {
        QFETCH(QString, valor);
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        prefs.escribir(Clave::nsucursal, valor);
        QCOMPARE(prefs.leer(Clave::nsucursal), std::optional(valor));
        QCOMPARE(otra()->leer(Clave::nsucursal), std::optional(valor));
    }

    // The whole life of the keys: a sign-in writes them, a sign-out removes "usuario" only,
    // and a later run sees absent and "" as different states.
    void claves_entre_ejecuciones()
    {
        const auto escrito = [](Clave clave) {
            return clave == Clave::nsucursal ? u""_s : nombre(clave) + u"-valor"_s;
        };
        {
            Preferencias primera(archivo_, *falsas_, tiempos_);
            for (const DefinicionClave &d : tabla_claves)
                QCOMPARE(primera.leer(d.clave), ausente);
            for (const DefinicionClave &d : tabla_claves)
                primera.escribir(d.clave, escrito(d.clave));
        }
        {
            auto segunda = otra();
            for (const DefinicionClave &d : tabla_claves)
                QCOMPARE(segunda->leer(d.clave), std::optional(escrito(d.clave)));
            segunda->quitar(Clave::usuario);
            QCOMPARE(segunda->leer(Clave::usuario), ausente);
        }
        auto tercera = otra();
        QCOMPARE(tercera->leer(Clave::usuario), ausente);
        QCOMPARE(tercera->leer(Clave::nsucursal), std::optional(u""_s));
        QCOMPARE(tercera->leer(Clave::tipo_checador), std::optional(u"tipo_checador-valor"_s));
    }

    // A file an earlier version wrote reads the same: the stored names, and the defaults of
    // the table for what is absent or "".
    void archivo_de_antes_se_lee_igual()
    {
        escribir_archivo(archivo_, "[General]\ncorreo=ana@ejemplo.mx\nidempresa=1000\nusuario=42\n"
                                   "cfondo=#FF0000\ncboton=\nimglogo=imagenes/logo.png\n"
                                   "tipo_checador=4\nsucursal=14\nnsucursal=Bodega\n"
                                   "otra_de_antes=x\n");
        const Preferencias prefs(archivo_, *falsas_, tiempos_);
        QCOMPARE(prefs.leer(Clave::correo), std::optional(u"ana@ejemplo.mx"_s));
        QCOMPARE(prefs.leer(Clave::idempresa), std::optional(u"1000"_s));
        QCOMPARE(prefs.leer(Clave::usuario), std::optional(u"42"_s));
        QCOMPARE(prefs.leer(Clave::tipo_checador), std::optional(u"4"_s));
        QCOMPARE(prefs.leer(Clave::sucursal), std::optional(u"14"_s));
        QCOMPARE(prefs.leer(Clave::nsucursal), std::optional(u"Bodega"_s));
        QCOMPARE(prefs.leer(Clave::cboton), std::optional(u""_s));
        QCOMPARE(prefs.leer(Clave::ciconos), ausente);
        QCOMPARE(prefs.valor(Clave::cfondo), u"#FF0000"_s);
        QCOMPARE(prefs.valor(Clave::cboton), u"18c2b2"_s);
        QCOMPARE(prefs.valor(Clave::ciconos), u"ffffff"_s);
        QCOMPARE(prefs.valor(Clave::imglogo), u"imagenes/logo.png"_s);
        QCOMPARE(prefs.valor(Clave::imglogin), u""_s);
    }

    // A write lands in memory at once; one that cannot reach the disk stays there for the run
    // and leaves the file as it was.
    void persistencia_fallida_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("folder path blocked by a file") << u"carpeta_es_archivo"_s;
        QTest::newRow("read-only file") << u"archivo_solo_lectura"_s;
        QTest::newRow("file path taken by a folder") << u"archivo_es_carpeta"_s;
#ifdef Q_OS_WIN
        // An antivirus or a backup holding the file open: Windows refuses to replace it.
        QTest::newRow("file held open") << u"archivo_abierto"_s;
#else
        // Windows ignores a folder's read-only attribute.
        QTest::newRow("read-only folder") << u"carpeta_solo_lectura"_s;
#endif
    }

    void persistencia_fallida()
    {
        QFETCH(QString, caso);
        std::optional<QString> antes;
        QString bloqueado;
        QFileDevice::Permissions permisos;
        const auto restaurar = qScopeGuard([&] {
            if (!bloqueado.isEmpty())
                QFile::setPermissions(bloqueado, permisos);
        });
        QFile abierto(archivo_);
        if (caso == u"carpeta_es_archivo") {
            escribir_archivo(carpeta_->filePath(u"Tikora"_s), "no soy una carpeta");
        } else if (caso == u"archivo_es_carpeta") {
            QVERIFY(QDir().mkpath(archivo_));
        } else if (caso == u"archivo_abierto") {
            escribir_archivo(archivo_, "[General]\nusuario=1\n");
            antes = u"1"_s;
            QVERIFY(abierto.open(QIODevice::ReadOnly));
        } else {
#ifdef Q_OS_UNIX
            if (::geteuid() == 0)
                QSKIP("permissions do not bind root");
#endif
            escribir_archivo(archivo_, "[General]\nusuario=1\n");
            antes = u"1"_s;
            const QString ruta =
                caso == u"archivo_solo_lectura" ? archivo_ : QFileInfo(archivo_).path();
            permisos = QFile::permissions(ruta);
            QVERIFY(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            bloqueado = ruta;
        }

        Preferencias prefs(archivo_, *falsas_, tiempos_);
        prefs.escribir(Clave::usuario, u"7"_s);
        QCOMPARE(prefs.leer(Clave::usuario), std::optional(u"7"_s));
        prefs.quitar(Clave::usuario);
        QCOMPARE(prefs.leer(Clave::usuario), ausente);
        prefs.escribir(Clave::usuario, u"8"_s);
        QCOMPARE(prefs.leer(Clave::usuario), std::optional(u"8"_s));

        // The next start finds what the disk holds. (A second store in this process would share
        // QSettings' cache of the file, pending changes included.)
        QCOMPARE(contenido(archivo_), antes ? QByteArray("[General]\nusuario=1\n") : QByteArray());
    }

    // A password left in the file by an older installation moves to the credential store once;
    // it leaves the file only when the store took it, and is never read from the file.
    void password_antigua_data()
    {
        QTest::addColumn<CredencialesFalsas::Modo>("modo");
        QTest::addColumn<std::optional<QString>>("leida");
        QTest::addColumn<bool>("sigue_en_archivo");

        QTest::newRow("store takes it")
            << CredencialesFalsas::Modo::funciona << std::optional(u"se,cre=to ñ"_s) << false;
        QTest::newRow("store fails")
            << CredencialesFalsas::Modo::falla << std::optional<QString>() << true;
        QTest::newRow("store never answers")
            << CredencialesFalsas::Modo::nunca << std::optional<QString>() << true;
    }

    void password_antigua()
    {
        QFETCH(CredencialesFalsas::Modo, modo);
        QFETCH(std::optional<QString>, leida);
        QFETCH(bool, sigue_en_archivo);

        {
            QSettings antigua(archivo_, QSettings::IniFormat);
            antigua.setValue(nombre_password_antigua.toString(), u"se,cre=to ñ"_s);
            antigua.setValue(nombre(Clave::correo), u"ana@ejemplo.mx"_s);
        }
        falsas_->modo = modo;
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        QCOMPARE(esperar(prefs.leer_password()), leida);
        QCOMPARE(falsas_->escrituras, 1);
        QCOMPARE(prefs.leer(Clave::correo), std::optional(u"ana@ejemplo.mx"_s));

        const QByteArray en_disco = contenido(archivo_);
        QCOMPARE(en_disco.contains("password="), sigue_en_archivo);
        QVERIFY(en_disco.contains("correo=ana@ejemplo.mx"));
        if (!sigue_en_archivo) {
            QCOMPARE(falsas_->valor, leida);
            // Moved once: later reads come from the store.
            QCOMPARE(esperar(otra()->leer_password()), leida);
            QCOMPARE(falsas_->escrituras, 1);
        }
    }

    // The remembered password goes to the credential store only; a store that fails or hangs
    // means "not remembered", never a copy in the file.
    void password_recordada_data()
    {
        QTest::addColumn<CredencialesFalsas::Modo>("modo");
        QTest::addColumn<std::optional<QString>>("leida");

        QTest::newRow("store works")
            << CredencialesFalsas::Modo::funciona << std::optional(u"clave-nueva"_s);
        QTest::newRow("store fails") << CredencialesFalsas::Modo::falla << std::optional<QString>();
        QTest::newRow("store never answers")
            << CredencialesFalsas::Modo::nunca << std::optional<QString>();
    }

    void password_recordada()
    {
        QFETCH(CredencialesFalsas::Modo, modo);
        QFETCH(std::optional<QString>, leida);

        falsas_->modo = modo;
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        prefs.escribir(Clave::correo, u"ana"_s);
        esperar(prefs.escribir_password(u"clave-vieja"_s));
        esperar(prefs.escribir_password(u"clave-nueva"_s));
        QCOMPARE(esperar(prefs.leer_password()), leida);
        QCOMPARE(esperar(otra()->leer_password()), leida);
        QVERIFY(!contenido(archivo_).contains("clave"));
        QVERIFY(contenido(archivo_).contains("ana"));
    }

    void password_vacia_es_recordada_como_vacia()
    {
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        QCOMPARE(esperar(prefs.leer_password()), ausente);
        prefs.escribir(Clave::correo, u"ana"_s);
        esperar(prefs.escribir_password(u""_s));
        QCOMPARE(esperar(prefs.leer_password()), std::optional(u""_s));
    }

    void sin_datos_recordados_no_se_consulta_el_llavero()
    {
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        falsas_->valor = u"sobrante"_s;  // left by a store whose file was removed
        prefs.escribir(Clave::correo, u""_s);
        prefs.escribir(Clave::idempresa, u""_s);
        const int lecturas = falsas_->lecturas;
        QCOMPARE(esperar(prefs.leer_password()), ausente);
        QCOMPARE(falsas_->lecturas, lecturas);
        prefs.escribir(Clave::idempresa, u"DEMO"_s);
        QCOMPARE(esperar(prefs.leer_password()), std::optional(u"sobrante"_s));
    }

    // Inside juntar() the values are read back at once, and the file changes once, whole, when
    // the last handle ends: before that, a program stopped finds it as it was.
    void juntas_llegan_al_archivo_de_una_vez()
    {
        Preferencias prefs(archivo_, *falsas_, tiempos_);
        prefs.escribir(Clave::usuario, u"101"_s);
        prefs.escribir(Clave::sucursal, u"11"_s);
        const QByteArray antes = contenido(archivo_);
        {
            const auto juntas = prefs.juntar();
            prefs.escribir(Clave::tipo_checador, u"4"_s);
            {
                const auto dentro = prefs.juntar();
                prefs.escribir(Clave::sucursal, u"14"_s);
                prefs.quitar(Clave::usuario);
            }
            QCOMPARE(prefs.leer(Clave::tipo_checador), std::optional(u"4"_s));
            QCOMPARE(prefs.leer(Clave::usuario), ausente);
            QCOMPARE(contenido(archivo_), antes);
        }
        const auto despues = otra();
        QCOMPARE(despues->leer(Clave::tipo_checador), std::optional(u"4"_s));
        QCOMPARE(despues->leer(Clave::sucursal), std::optional(u"14"_s));
        QCOMPARE(despues->leer(Clave::usuario), ausente);
    }
};

QTEST_GUILESS_MAIN(PruebaPreferencias)
#include "prueba_preferencias.moc"
