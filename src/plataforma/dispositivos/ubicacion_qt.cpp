#include "plataforma/dispositivos/frontera.h"

#include "base/consola.h"
#include "base/promesa.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QThread>
#include <QTime>
#include <QUrl>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::chrono::milliseconds limite_revision{10'000};
// The source's own time limit ends a request first; this one covers a source that never answers.
constexpr std::chrono::milliseconds margen_pedido{2'000};
constexpr int sin_fuente = -1;

QString texto_error(int error)
{
    switch (error) {
    case sin_fuente: return u"No hay servicio de ubicación en este equipo."_s;
    case QGeoPositionInfoSource::AccessError: return u"Acceso a la ubicación denegado."_s;
    case QGeoPositionInfoSource::ClosedError:
        return u"El servicio de ubicación está desactivado."_s;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return u"No se obtuvo la ubicación a tiempo."_s;
    default: return u"Error del servicio de ubicación."_s;
    }
}

// How long one pass of a recording lasts: from its first time of day to its last (RMC, GGA, GLL
// and ZDA carry one). None when it has no time at all. A long recording takes a while: the
// reading stops when the location thread is asked to end (the location goes).
std::optional<std::chrono::milliseconds> duracion_grabacion(const QString &archivo)
{
    QFile grabacion(archivo);
    if (!grabacion.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QTime> primera;
    QTime ultima;
    QThread *hilo = QThread::currentThread();
    while (!grabacion.atEnd() && !hilo->isInterruptionRequested()) {
        const QList<QByteArray> campos = grabacion.readLine().trimmed().split(',');
        const QByteArray tipo = campos.value(0).right(3);
        const qsizetype posicion = tipo == "GLL" ? 5 : 1;
        if (!campos.value(0).startsWith('$')
            || !(tipo == "RMC" || tipo == "GGA" || tipo == "GLL" || tipo == "ZDA"))
            continue;
        const QByteArray texto = campos.value(posicion);
        const QTime hora = QTime::fromString(QString::fromLatin1(texto.left(6)), u"HHmmss"_s)
                               .addMSecs(qRound(texto.mid(6).toDouble() * 1000));
        if (!hora.isValid())
            continue;
        if (!primera)
            primera = hora;
        ultima = hora;
    }
    if (!primera)
        return std::nullopt;
    // A recording that crosses midnight.
    const int ms = primera->msecsTo(ultima);
    return std::chrono::milliseconds(ms >= 0 ? ms : ms + 24 * 3600 * 1000);
}

}  // namespace

// Lives in the location thread; made there on first use. Answers are broadcast: every waiter
// takes the first answer after its own question, so overlapping checks each get a fix.
// A recording (a file, or one of the module's resources) is replayed by QtPositioning's NMEA
// source itself, at the pace of its times: no plugin is needed, and none is shipped everywhere
// (the MinGW build of Qt has no NMEA plugin). The source plays it once, so once a pass has had
// time to end, the next question starts a fresh source from its beginning.
class FuenteUbicacion : public QObject {
    Q_OBJECT
public:
    explicit FuenteUbicacion(QString grabacion) : grabacion_(std::move(grabacion)) {}

    void revisar()
    {
        preparar();
        emit revisada(fuente_ != nullptr, fuente_ ? int(fuente_->supportedPositioningMethods()) : 0,
                      fuente_ ? int(fuente_->error()) : sin_fuente);
    }

    void pedir(int limite_ms)
    {
        preparar();
        if (fuente_ && pasada_.isValid() && duracion_ && pasada_.elapsed() >= duracion_->count()) {
            delete fuente_;
            crear_fuente_grabada();
        }
        if (!fuente_) {
            emit fallida(sin_fuente);
            return;
        }
        // The plugin starts playing at the first question.
        if (!pasada_.isValid())
            pasada_.start();
        fuente_->requestUpdate(limite_ms);
    }

signals:
    void revisada(bool hay_fuente, int metodos, int error);
    void posicion(double latitud, double longitud, bool valida);
    void fallida(int error);

private:
    void preparar()
    {
        if (preparada_)
            return;
        preparada_ = true;
        if (grabacion_.isEmpty()) {
            fuente_ = QGeoPositionInfoSource::createDefaultSource(this);
            conectar();
            return;
        }
        duracion_ = duracion_grabacion(grabacion_);
        crear_fuente_grabada();
    }

    // None when the recording cannot be read: no source, as without a location service.
    void crear_fuente_grabada()
    {
        fuente_ = nullptr;
        pasada_.invalidate();
        auto archivo = std::make_unique<QFile>(grabacion_);
        if (!archivo->open(QIODevice::ReadOnly)) {
            consola(u"No se puede leer la grabación de ubicación "_s + grabacion_ + u": "_s
                    + archivo->errorString());
            return;
        }
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // The file goes with the source, after it.
        archivo->setParent(nmea);
        nmea->setDevice(archivo.release());
        fuente_ = nmea;
        conectar();
    }

    void conectar()
    {
        if (!fuente_)
            return;
        fuente_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        connect(fuente_, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) {
                    const QGeoCoordinate punto = info.coordinate();
                    emit posicion(punto.latitude(), punto.longitude(),
                                  info.isValid() && punto.isValid());
                });
        connect(fuente_, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    if (error != QGeoPositionInfoSource::NoError)
                        emit fallida(int(error));
                });
    }

    QString grabacion_;  // the recording's file or resource; "" for the platform's source
    bool preparada_ = false;
    QGeoPositionInfoSource *fuente_ = nullptr;
    std::optional<std::chrono::milliseconds> duracion_;
    QElapsedTimer pasada_;  // since the current source started playing
};

namespace {

class UbicacionQt : public Ubicacion {
public:
    explicit UbicacionQt(QString grabacion) : grabacion_(std::move(grabacion)) {}

    ~UbicacionQt() override
    {
        if (!hilo_)
            return;
        hilo_->requestInterruption();
        hilo_->quit();
        // The thread must end before the program does: one still running while the program
        // exits races its teardown (a double free was seen in the thread's QTime parsing). A
        // recording holds it only as long as the work in hand, which stops on the request above.
        // A platform source stuck in its access check could hold it for good: left then.
        if (hilo_->wait(grabacion_.isEmpty() ? QDeadlineTimer(3'000) : QDeadlineTimer::Forever))
            delete hilo_;
    }

    QCoro::Task<bool> servicio_activo() override
    {
        const std::optional<Revision> revision = co_await revisar();
        co_return revision && revision->hay_fuente
            && revision->error != QGeoPositionInfoSource::ClosedError;
    }

    QCoro::Task<Intento<PermisoUbicacion>> permiso() override
    {
        const std::optional<Revision> revision = co_await revisar();
        if (!revision)
            co_return Intento<PermisoUbicacion>::fallo(u"El servicio de ubicación no respondió."_s);
        if (!revision->hay_fuente)
            co_return Intento<PermisoUbicacion>::fallo(texto_error(sin_fuente));
        if (revision->metodos == 0 || revision->error == QGeoPositionInfoSource::AccessError)
            co_return PermisoUbicacion::denegado;
        co_return PermisoUbicacion::mientras_se_usa;
    }

    QCoro::Task<Intento<Posicion>> posicion_actual(std::chrono::milliseconds limite) override
    {
        Promesa<> espera;
        auto *fuente = trabajo();
        const Falla agotado{Falla::Tipo::tiempo_agotado,
                            texto_error(QGeoPositionInfoSource::UpdateTimeoutError)};
        Intento<Posicion> resultado = agotado;
        QObject::connect(fuente, &FuenteUbicacion::posicion, &espera,
                         [&](double latitud, double longitud, bool valida) {
                             resultado = valida ? Intento<Posicion>(Posicion{latitud, longitud})
                                                : Intento<Posicion>::fallo(
                                                    u"La ubicación recibida no es válida."_s);
                             espera.cumplir();
                         });
        QObject::connect(fuente, &FuenteUbicacion::fallida, &espera, [&](int error) {
            resultado = error == QGeoPositionInfoSource::UpdateTimeoutError
                            ? agotado
                            : Intento<Posicion>::fallo(texto_error(error));
            espera.cumplir();
        });
        terminar_con_la_ubicacion(espera);
        const int ms = int(limite.count());
        QMetaObject::invokeMethod(
            fuente, [fuente, ms] { fuente->pedir(ms); }, Qt::QueuedConnection);
        co_await espera.esperar(limite + margen_pedido);
        co_return resultado;
    }

private:
    struct Revision {
        bool hay_fuente = false;
        int metodos = 0;
        int error = 0;
    };

    // What the source says about itself; none when the location thread does not answer in time.
    QCoro::Task<std::optional<Revision>> revisar()
    {
        Promesa<> espera;
        Revision revision;
        auto *fuente = trabajo();
        QObject::connect(fuente, &FuenteUbicacion::revisada, &espera,
                         [&](bool hay, int metodos, int error) {
                             revision = {hay, metodos, error};
                             espera.cumplir();
                         });
        terminar_con_la_ubicacion(espera);
        QMetaObject::invokeMethod(
            fuente, [fuente] { fuente->revisar(); }, Qt::QueuedConnection);
        const auto revisada = co_await espera.esperar(limite_revision);
        if (!revisada)
            co_return std::nullopt;
        co_return revision;
    }

    // A wait still open when the location goes ends then, with what it has (no answer), instead
    // of staying suspended for good.
    void terminar_con_la_ubicacion(Promesa<> &espera)
    {
        QObject::connect(&vigencia_, &QObject::destroyed, &espera, [&espera] { espera.cumplir(); });
    }

    FuenteUbicacion *trabajo()
    {
        if (!hilo_) {
            // QtPositioning's plugin factory is met here first, on the program's own thread: made
            // first in the location thread, it hung the end of the process in libstdc++'s
            // DLL shutdown (MinGW, under Wine). It only reads the plugins' metadata.
            if (grabacion_.isEmpty())
                QGeoPositionInfoSource::availableSources();
            hilo_ = new QThread;
            hilo_->setObjectName(u"ubicacion"_s);
            trabajo_ = new FuenteUbicacion(grabacion_);
            trabajo_->moveToThread(hilo_);
            QObject::connect(hilo_, &QThread::finished, trabajo_, &QObject::deleteLater);
            hilo_->start();
        }
        return trabajo_;
    }

    QString grabacion_;
    QThread *hilo_ = nullptr;
    FuenteUbicacion *trabajo_ = nullptr;
    QObject vigencia_;  // goes once the thread has stopped: the end of the waits above
};

}  // namespace

Ubicacion *tikora_crear_ubicacion(bool simulada, const QString &ruta_nmea)
{
    if (!simulada)
        return new UbicacionQt(QString());
    if (ruta_nmea.isEmpty())
        return new UbicacionQt(u":/plataforma/ruta.nmea"_s);
    if (ruta_nmea.startsWith(u"file:"_s))
        return new UbicacionQt(QUrl(ruta_nmea).toLocalFile());
    return new UbicacionQt(QFileInfo(ruta_nmea).absoluteFilePath());
}

#include "ubicacion_qt.moc"
