// The preference file under kill -9. The program (conductor_sesion: the program's own store and
// screens, driven as a person would) signs in, picks branches and signs out against the stand-in
// service, and is killed with SIGKILL at random moments, most of them aimed just after a step
// that writes (the sign-in's answer, a branch picked, the sign-out). After every kill the file
// must read back whole and hold a state a person could have left: signed out, or signed in as one
// user with that user's company design and a whole branch; never the pieces of two sign-ins. The
// next start must land where that state says: the driven copy's, after every kill, and the real
// program's (tikora --medir-arranque: the sign-in form or the clock-in buttons painted) after every
// tenth.
//
// TIKORA_SEMILLA=N replays the plan of a run (the seed is printed; the moments of the kills still
// follow the timing of the run); TIKORA_CORTES=N changes the number of kills.

#include "base/tiempos.h"
#include "nucleo/claves.h"
#include "personas_demo.h"
#include "plataforma/credenciales.h"
#include "servicio_en_marcha.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <array>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Terna = std::array<QString, 3>;  // tipo_checador, sucursal, nsucursal
using Diseno = std::array<QString, 6>;

QStringList nombres(std::initializer_list<Clave> claves)
{
    QStringList lista;
    for (const Clave clave : claves)
        lista << nombre(clave);
    return lista;
}

const QStringList claves_diseno = nombres({Clave::cfondo, Clave::cboton, Clave::ctxtboton,
                                           Clave::ciconos, Clave::imglogin, Clave::imglogo});
const QStringList claves_terna = nombres({Clave::tipo_checador, Clave::sucursal, Clave::nsucursal});
const QStringList claves_conocidas =
    nombres({Clave::correo, Clave::idempresa, Clave::usuario}) + claves_diseno + claves_terna;
const QStringList paginas_de_tipo = {u"completo"_s, u"sinfoto"_s, u"sinubicacion"_s, u"sinnada"_s};

// What one demo user's sign-in stores, read from the service's own answer.
struct Conocida {
    QString correo, idemp, usuario;
    Diseno diseno;
    bool con_lista = false;
    QList<Terna> ternas;  // the one branch, or every entry of the list with "Ninguna"
};

std::optional<Conocida> conocer(QNetworkAccessManager &red, const QUrl &base, const PersonaDemo &p)
{
    QUrlQuery campos;
    campos.addQueryItem(u"correo"_s, QString::fromLatin1(QUrl::toPercentEncoding(p.correo)));
    campos.addQueryItem(u"pass"_s, QString::fromLatin1(QUrl::toPercentEncoding(p.pass)));
    campos.addQueryItem(u"idemp"_s, p.idemp);
    QNetworkRequest peticion(QUrl(base.toString() + u"/pontix/php/ingresar.php"_s));
    peticion.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *respuesta = red.post(peticion, campos.query(QUrl::FullyEncoded).toLatin1());
    QEventLoop bucle;
    QObject::connect(respuesta, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
    QTimer::singleShot(ServicioEnMarcha::espera_ms, &bucle, &QEventLoop::quit);
    bucle.exec();
    respuesta->deleteLater();
    if (!respuesta->isFinished())
        return std::nullopt;
    // The demo's second company answers in Latin-1.
    const QByteArray cuerpo = respuesta->readAll();
    const QString texto =
        p.idemp == u"2000"_s ? QString::fromLatin1(cuerpo) : QString::fromUtf8(cuerpo);
    const QStringList piezas = texto.split(u"##"_s);
    if (piezas.size() < 11 || piezas[0] != u"1"_s)
        return std::nullopt;
    Conocida c{p.correo, p.idemp, piezas[1], {}, piezas[9] == u"1"_s, {}};
    for (int i = 0; i < 6; ++i)
        c.diseno[size_t(i)] = piezas[2 + i];
    if (c.con_lista) {
        c.ternas.append({u"1"_s, u""_s, u"Ninguna"_s});
        for (const QString &entrada : piezas[10].split(u"---"_s)) {
            const QStringList d = entrada.split(u"**"_s);
            if (d.size() >= 3)
                c.ternas.append({d[1], d[2], d[0]});
        }
    } else {
        c.ternas.append({piezas[8], piezas[10], u""_s});
    }
    return c;
}

// Where a start lands with these values: a clock-in page for a signed-in user with a clock type
// the program knows, else the sign-in form.
QString pagina_esperada(const std::optional<QString> &usuario, const std::optional<QString> &tipo)
{
    const QString t = tipo.value_or(QString());
    if (usuario.value_or(QString()).isEmpty() || t.size() != 1 || t < u"1"_s || t > u"4"_s)
        return u"home"_s;
    return paginas_de_tipo[t.toInt() - 1];
}

class Revisor {
public:
    QList<Conocida> conocidas;

    // "" when the file is whole and a state a person could have left; else what is wrong.
    // `pagina` gets the page a start should land on.
    QString revisar(const QString &archivo, QString *pagina)
    {
        // Read from a copy at a new path: QSettings keeps, per path and per process, what it read.
        const QString copia = copias_.filePath(QString::number(++copias_hechas_) + u".ini"_s);
        if (QFile::exists(archivo) && !QFile::copy(archivo, copia))
            return u"the file cannot be copied"_s;
        QSettings ini(copia, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            return u"the file does not read back"_s;
        const QStringList claves = ini.allKeys();
        for (const QString &clave : claves) {
            if (!claves_conocidas.contains(clave))
                return u"unknown key "_s + clave;
        }
        const auto valor = [&](const QString &clave) -> std::optional<QString> {
            if (!ini.contains(clave))
                return std::nullopt;
            return ini.value(clave).toString();
        };
        const auto correo = valor(nombre(Clave::correo)), idemp = valor(nombre(Clave::idempresa)),
                   usuario = valor(nombre(Clave::usuario));
        *pagina = pagina_esperada(usuario, valor(nombre(Clave::tipo_checador)));

        const auto grupo = [&](const QStringList &nombres) -> std::optional<QStringList> {
            QStringList valores;
            for (const QString &n : nombres) {
                if (const auto v = valor(n))
                    valores << *v;
            }
            if (valores.isEmpty())
                return std::nullopt;
            return valores;
        };
        const auto diseno = grupo(claves_diseno);
        const auto terna = grupo(claves_terna);
        if (diseno && diseno->size() != claves_diseno.size())
            return u"part of a design"_s;
        if (terna && terna->size() != claves_terna.size())
            return u"part of a branch"_s;

        // What one sign-in writes together is there together, or not at all.
        if (correo.has_value() != idemp.has_value() || correo.has_value() != diseno.has_value())
            return u"part of a sign-in (remembered data and design)"_s;
        if (correo && correo->isEmpty() != idemp->isEmpty())
            return u"one of the remembered fields without the other"_s;
        const auto es_diseno = [&](const Conocida &c) {
            return diseno && QStringList(c.diseno.begin(), c.diseno.end()) == *diseno;
        };
        const auto es_terna = [&](const Terna &t) {
            return terna && QStringList(t.begin(), t.end()) == *terna;
        };
        if (diseno && std::none_of(conocidas.begin(), conocidas.end(), es_diseno))
            return u"a design of no company"_s;
        if (terna && std::none_of(conocidas.begin(), conocidas.end(), [&](const Conocida &c) {
                return std::any_of(c.ternas.begin(), c.ternas.end(), es_terna);
            }))
            return u"a branch nobody could pick"_s;
        if (correo && !correo->isEmpty()) {
            const auto de = std::find_if(conocidas.begin(), conocidas.end(), [&](const auto &c) {
                return c.correo == *correo && c.idemp == *idemp;
            });
            if (de == conocidas.end())
                return u"remembered data of nobody"_s;
            if (!es_diseno(*de))
                return u"remembered user of one company, design of another"_s;
        }
        if (!usuario)
            return {};

        // Signed in: the user of this sign-in, with this sign-in's design and remembered data,
        // and with a single branch, that branch; with a list, one of the list's or none (the
        // list closed, or the program closed before a pick), never one stored before.
        const auto quien = std::find_if(conocidas.begin(), conocidas.end(),
                                        [&](const auto &c) { return c.usuario == *usuario; });
        if (quien == conocidas.end())
            return u"a user the service does not have: \""_s + *usuario + u"\""_s;
        if (!es_diseno(*quien))
            return u"a signed-in user with another company's design"_s;
        if (!correo->isEmpty() && *correo != quien->correo)
            return u"a signed-in user with another user's remembered data"_s;
        if (!quien->con_lista && !es_terna(quien->ternas.first()))
            return u"a signed-in user with one branch, at another branch"_s;
        if (quien->con_lista && terna
            && std::none_of(quien->ternas.begin(), quien->ternas.end(), es_terna))
            return u"a signed-in user who picks from a list, at a branch not on it"_s;
        return {};
    }

private:
    QTemporaryDir copias_;
    int copias_hechas_ = 0;
};

// A run's own place for the programs it starts: the configuration naming the service, the
// preference file and credential entry of this run, and an environment that touches nothing of
// the user's.
struct Programas {
    static inline const QString nombre_prueba = u"Tikora prueba_corte_preferencias"_s;

    explicit Programas(const ServicioEnMarcha &servicio)
    {
        {
            QSettings ini(config, QSettings::IniFormat);
            ini.setValue(u"service_base"_s, servicio.base().toString());
            ini.setValue(u"site_base"_s, servicio.base().toString());
            ini.setValue(u"camara"_s, u"simulada"_s);
            ini.setValue(u"ubicacion"_s, u"simulada"_s);
            // The programs' preferences and credential entry are this run's own, everywhere.
            ini.setValue(u"preferencias"_s, u"config/Tikora/tikora.ini"_s);
            ini.setValue(u"credenciales"_s, nombre_prueba);
        }
        entorno = QProcessEnvironment::systemEnvironment();
        // And whatever else they keep (the photos' folder) is too, where the platform allows.
        entorno.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        entorno.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"datos"_s));
        entorno.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // No session bus: the credential store fails at once, and no real keyring is touched.
        entorno.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + dir.filePath(u"sin_bus"_s));
        entorno.remove(u"DISPLAY"_s);
        // Qt's positioning skips the NMEA plugin behind the simulated location while it sees this.
        entorno.remove(u"QT_QTESTLIB_RUNNING"_s);
        const QString runtime = dir.filePath(u"runtime"_s);
        listo = QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        entorno.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    }
    // Where the store works (Windows), a remembered password is left in this run's entry.
    ~Programas()
    {
        QCoro::waitFor(crear_credenciales(Tiempos{}.limite_credenciales, nombre_prueba)->quitar());
    }

    QTemporaryDir dir;
    const QString config = dir.filePath(u"tikora.ini"_s);
    const QString carpeta = dir.filePath(u"config/Tikora"_s);
    const QString archivo = carpeta + u"/tikora.ini"_s;
    QProcessEnvironment entorno;
    bool listo = false;
};

// What the real program's start painted first: "pintado" (the sign-in form) or "botones pintados"
// (a clock-in screen's buttons); "" when neither came in time.
QString arranque_real(const QProcessEnvironment &entorno, const QString &config)
{
    QProcess tikora;
    tikora.setProcessEnvironment(entorno);
    tikora.start(QStringLiteral(RUTA_TIKORA), {u"--config"_s, config, u"--medir-arranque"_s});
    QString visto;
    QElapsedTimer reloj;
    reloj.start();
    while (visto.isEmpty() && reloj.elapsed() < ServicioEnMarcha::espera_ms
           && tikora.waitForReadyRead(int(ServicioEnMarcha::espera_ms - reloj.elapsed()))) {
        while (tikora.canReadLine()) {
            const QString linea = QString::fromUtf8(tikora.readLine()).trimmed();
            if (linea == u"pintado"_s || linea == u"botones pintados"_s)
                visto = linea;
        }
    }
    tikora.kill();
    tikora.waitForFinished();
    return visto;
}

QString contenido(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"(none)"_s;
}

}  // namespace

class PruebaCortePreferencias : public QObject {
    Q_OBJECT
private slots:
    void cortes();
    void otro_usuario_no_hereda_la_sucursal();
};

void PruebaCortePreferencias::cortes()
{
    ServicioEnMarcha servicio;
    QVERIFY(servicio.iniciar());
    servicio.bitacora();  // its start lines

    Revisor revisor;
    QNetworkAccessManager red;
    for (const PersonaDemo &p : personas_demo) {
        const auto conocida = conocer(red, servicio.base(), p);
        QVERIFY2(conocida, qPrintable(p.correo));
        revisor.conocidas.append(*conocida);
    }

    Programas programas(servicio);
    QVERIFY(programas.listo);
    const QString &config = programas.config, &carpeta = programas.carpeta,
                  &archivo = programas.archivo;
    const QProcessEnvironment &entorno = programas.entorno;

    // Seeds take all 32 bits: qEnvironmentVariableIntValue() reads 0 for those above INT_MAX.
    const quint32 semilla = qEnvironmentVariableIsSet("TIKORA_SEMILLA")
                                ? qEnvironmentVariable("TIKORA_SEMILLA").toUInt()
                                : QRandomGenerator::global()->generate();
    const int cortes = qEnvironmentVariableIsSet("TIKORA_CORTES")
                           ? qEnvironmentVariableIntValue("TIKORA_CORTES")
                           : 200;
    qInfo("seed %u (TIKORA_SEMILLA=%u replays it), %d kills", semilla, semilla, cortes);
    QRandomGenerator azar(semilla);

    QStringList fallas;
    std::map<QString, int> tras_paso;  // kills by the last step announced before them
    std::map<QString, int> estados;    // states left, by the page a start lands on
    QString pagina = u"home"_s;        // where the next start must land
    QElapsedTimer reloj;
    reloj.start();
    for (int corte = 0; corte < cortes && fallas.size() < 5; ++corte) {
        // A fifth of the kills at any moment of the run; the others just after the first step
        // that writes (the sign-in's answer, the sign-out) or after a branch is picked.
        const int plan = azar.bounded(5);
        const bool al_azar = plan == 0, a_sucursal = plan == 1;
        // The writes of a sign-in come after the credential store's answer; those of a branch
        // choice and of a sign-out at once.
        const int retraso = al_azar ? azar.bounded(1000) : azar.bounded(100);
        // Aimed at a branch choice, the first sign-in is one of a user with a list.
        int primero = azar.bounded(int(revisor.conocidas.size()));
        while (a_sucursal && !revisor.conocidas[primero].con_lista)
            primero = azar.bounded(int(revisor.conocidas.size()));

        QProcess conductor;
        conductor.setProcessEnvironment(entorno);
        QTimer golpe;
        golpe.setSingleShot(true);
        bool matado = false;
        int apuntado = -1;  // ms from the step the kill was aimed at
        connect(&golpe, &QTimer::timeout, &conductor, [&] {
            if (conductor.state() == QProcess::Running) {
                matado = true;
                conductor.kill();  // SIGKILL; TerminateProcess on Windows
            }
        });
        const auto apuntar = [&](int ms) {
            if (!golpe.isActive())
                golpe.start(apuntado = ms);
        };
        // Under Wine QProcess at times stops delivering a child's output for the rest of its
        // life: no step arrives to aim at, and the program runs on to its bound. A silence
        // longer than the program's own limit for a step (after which it ends as stuck, which
        // stays a failure) ends it at that moment instead.
        constexpr int silencio_ms = 35000;  // conductor_sesion runs on for 50 s when unheard
        QTimer sordo;
        sordo.setSingleShot(true);
        bool a_ciegas = false;
        connect(&sordo, &QTimer::timeout, &conductor, [&] {
            if (conductor.state() == QProcess::Running && !golpe.isActive()) {
                a_ciegas = true;
                golpe.start(0);
            }
        });
        sordo.start(silencio_ms);
        QString inicio, ultimo = u"(nothing)"_s;
        int pasos = 0;
        connect(&conductor, &QProcess::readyReadStandardOutput, &conductor, [&] {
            sordo.start(silencio_ms);
            while (conductor.canReadLine()) {
                const QString linea = QString::fromUtf8(conductor.readLine()).trimmed();
                if (linea.startsWith(u"inicio "_s))
                    inicio = linea.mid(7);
                if (linea.startsWith(u"en "_s) || linea.startsWith(u"inicio "_s))
                    continue;
                ultimo = linea.section(u' ', 0, 0);
                ++pasos;
                if ((!al_azar && !a_sucursal && ultimo == u"salir"_s)
                    || (a_sucursal && ultimo == u"sucursal"_s))
                    apuntar(retraso / 3);
                else if (pasos > 6)  // no branch list came up in three sign-ins
                    apuntar(azar.bounded(300));
            }
        });
        // The sign-in's answer is on its way when the service writes its line.
        QMetaObject::Connection respuesta =
            connect(servicio.proceso.get(), &QProcess::readyReadStandardOutput, &conductor, [&] {
                if (servicio.proceso->readAllStandardOutput().contains("ingresar.php") && !al_azar
                    && !a_sucursal && ultimo == u"ingresar"_s)
                    apuntar(retraso);
            });
        QEventLoop bucle;
        connect(&conductor, &QProcess::finished, &bucle, &QEventLoop::quit);
        QTimer plazo;
        connect(&plazo, &QTimer::timeout, &bucle, &QEventLoop::quit);
        plazo.start(ServicioEnMarcha::espera_ms);
        conductor.start(QStringLiteral(RUTA_CONDUCTOR),
                        {u"--config"_s, config, u"--semilla"_s, QString::number(azar.generate()),
                         u"--primero"_s, QString::number(primero)});
        if (al_azar)
            apuntar(retraso);
        bucle.exec();
        disconnect(respuesta);
        // Whatever went wrong, the file is still read below: the next start is held to what
        // this run left, not to what the one before left.
        if (conductor.state() == QProcess::Running) {
            conductor.kill();
            conductor.waitForFinished();
            fallas << u"kill %1: the program stopped at \"%2\"\n%3"_s.arg(corte).arg(
                ultimo, QString::fromLocal8Bit(conductor.readAllStandardError()));
        } else if (conductor.exitStatus() != QProcess::CrashExit) {
            fallas << u"kill %1: the program ended by itself (code %2) after \"%3\", the kill "
                      u"%4\n%5"_s.arg(corte)
                          .arg(conductor.exitCode())
                          .arg(ultimo,
                               matado          ? u"sent"_s
                               : apuntado >= 0 ? u"aimed at %1 ms, never sent"_s.arg(apuntado)
                                               : u"never aimed"_s,
                               QString::fromLocal8Bit(conductor.readAllStandardError()));
        }
        if (!inicio.isEmpty() && inicio != pagina)
            fallas << u"kill %1: the start landed on %2, the file says %3"_s.arg(corte).arg(inicio,
                                                                                            pagina);
        ++tras_paso[a_ciegas ? u"(unheard)"_s : ultimo];

        const QString falla = revisor.revisar(archivo, &pagina);
        if (!falla.isEmpty())
            fallas << u"kill %1 after \"%2\": %3\n%4"_s.arg(corte).arg(ultimo, falla,
                                                                       contenido(archivo));
        ++estados[pagina];
        if (corte % 10 == 9) {
            const QString visto = arranque_real(entorno, config);
            const QString esperado = pagina == u"home"_s ? u"pintado"_s : u"botones pintados"_s;
            if (visto != esperado)
                fallas << u"kill %1: the program's start showed \"%2\", the file says %3"_s
                              .arg(corte)
                              .arg(visto, pagina);
        }
    }

    QString resumen;
    for (const auto &[paso, n] : tras_paso)
        resumen += u" %1 after \"%2\";"_s.arg(n).arg(paso);
    resumen += u" states left:"_s;
    for (const auto &[p, n] : estados)
        resumen += u" %1 %2;"_s.arg(n).arg(p);
    qInfo("%.1f s, kills:%s", double(reloj.elapsed()) / 1e3, qPrintable(resumen));
    // Nothing but the file (and the lock of a writer that was killed) in its folder.
    const QStringList dejados = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    qInfo("left in the folder: %s", qPrintable(dejados.join(u", "_s)));
    QVERIFY2(fallas.isEmpty(), qPrintable(u"seed %1:\n"_s.arg(semilla) + fallas.join(u"\n"_s)));
}

// A shared computer: Diego (one branch, clock type 4) signs in and out, then Elena, who picks
// from a list, signs in and closes the list. The next start must not take her to Diego's clock-in
// screen, where her Entrada would go to his branch.
void PruebaCortePreferencias::otro_usuario_no_hereda_la_sucursal()
{
    ServicioEnMarcha servicio;
    QVERIFY(servicio.iniciar_estricto());
    Programas programas(servicio);
    QVERIFY(programas.listo);

    QProcess conductor;
    conductor.setProcessEnvironment(programas.entorno);
    conductor.start(QStringLiteral(RUTA_CONDUCTOR), {u"--config"_s, programas.config, u"--pasos"_s,
                                                     u"ingresar:3,salir,ingresar:4,cerrar"_s});
    QVERIFY(conductor.waitForFinished(ServicioEnMarcha::espera_ms));
    // (Its output is text: CR LF on Windows.)
    const QString pasos = QString::fromUtf8(conductor.readAllStandardOutput()).remove(u'\r');
    QVERIFY2(conductor.exitStatus() == QProcess::NormalExit && conductor.exitCode() == 0,
             qPrintable(pasos + QString::fromLocal8Bit(conductor.readAllStandardError())));
    QVERIFY2(
        pasos.contains(u"ingresar diego@tikora.demo\nen sinnada\nsalir\nen home\n"
                       u"ingresar elena@tikora.demo\nen layout_sucursales\ncerrar\nen home\n"_s),
        qPrintable(pasos));

    {
        QSettings ini(programas.archivo, QSettings::IniFormat);
        QVERIFY(!ini.value(nombre(Clave::usuario)).toString().isEmpty());
        for (const QString &clave : claves_terna)
            QVERIFY2(!ini.contains(clave), qPrintable(clave));
    }
    // The real program on the same file: the sign-in form.
    QCOMPARE(arranque_real(programas.entorno, programas.config), u"pintado"_s);
    QVERIFY2(!servicio.bitacora().contains("estricto:"), servicio.bitacora().constData());
}

QTEST_GUILESS_MAIN(PruebaCortePreferencias)
#include "prueba_corte_preferencias.moc"
