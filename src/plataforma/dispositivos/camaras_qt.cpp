/*
 * Lists and opens cameras, real ones through Qt Multimedia or simulated ones, and keeps at most
 * one open at a time. A real camera finds its device by id, picks small formats, and joins camera,
 * photo capture and the base class's sink in one session. Starting and taking a photo are
 * coroutines that turn Qt signals into one awaited Promesa, which a release also fulfils so that
 * no wait outlives the camera. Stopping takes the session apart and clears the pointers.
 */
#include "plataforma/dispositivos/camara_qt.h"

#include "base/promesa.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

Lente lente_de(QCameraDevice::Position posicion)
{
    switch (posicion) {
    case QCameraDevice::FrontFace: return Lente::frontal;
    case QCameraDevice::BackFace: return Lente::trasera;
    case QCameraDevice::UnspecifiedPosition: break;
    }
    return Lente::externa;
}

// The "low" preset of common camera APIs: 240 lines. Smaller formats make a useless picture;
// when the device has nothing that large, its smallest.
constexpr QSize tamano_bajo{320, 240};

// Both sides must reach the preset: 640x200 fails on height although its area is larger than that
// of 320x240.
bool alcanza(QSize tamano)
{
    return tamano.width() >= tamano_bajo.width() && tamano.height() >= tamano_bajo.height();
}

qint64 area(QSize tamano)
{
    return qint64(tamano.width()) * tamano.height();
}

// Orders sizes: those that reach the low preset first, then the smallest.
bool preferible(QSize a, QSize b)
{
    if (alcanza(a) != alcanza(b))
        return alcanza(a);
    // Below the preset the order turns round and the larger area wins. From 1280x720, 640x480 and
    // 160x120 the choice is 640x480; from 176x144 and 160x120 it is 176x144.
    return alcanza(a) ? area(a) < area(b) : area(a) > area(b);
}

QCameraFormat formato_bajo(const QList<QCameraFormat> &formatos)
{
    // The null format tells arrancar to leave the camera's default in place.
    if (formatos.isEmpty())
        return {};
    return *std::min_element(formatos.begin(), formatos.end(), [](const auto &a, const auto &b) {
        if (a.resolution() != b.resolution())
            return preferible(a.resolution(), b.resolution());
        // At the same resolution the higher frame rate comes first.
        return a.maxFrameRate() > b.maxFrameRate();
    });
}

// A device of the computer. No audio input is ever attached to the session, so nothing sounds.
class CamaraReal : public CamaraQt {
public:
    using CamaraQt::CamaraQt;

protected:
    QCoro::Task<Intento<>> arrancar() override
    {
        QCameraDevice dispositivo;
        const auto entradas = QMediaDevices::videoInputs();
        for (const QCameraDevice &entrada : entradas) {
            if (entrada.id() == descripcion().id)
                dispositivo = entrada;
        }
        // Still null when no current input has the id, for example after the camera was unplugged
        // since it was listed.
        if (dispositivo.isNull())
            co_return Intento<>::fallo(u"La cámara no está disponible."_s);

        sesion_ = new QMediaCaptureSession(this);
        camara_ = new QCamera(dispositivo, this);
        const QCameraFormat formato = formato_bajo(dispositivo.videoFormats());
        if (!formato.isNull())
            camara_->setCameraFormat(formato);
        captura_ = new QImageCapture(this);
        captura_->setFileFormat(QImageCapture::JPEG);
        auto fotos = dispositivo.photoResolutions();
        if (!fotos.isEmpty())
            captura_->setResolution(*std::min_element(fotos.begin(), fotos.end(), preferible));
        sesion_->setCamera(camara_);
        sesion_->setImageCapture(captura_);
        sesion_->setVideoSink(sink());

        QString error;
        // The promise is also the context object of the connections below: when the coroutine ends
        // it is destroyed and they go with it, so no lambda can touch these locals afterwards. The
        // connections come before start(), which may already emit.
        Promesa<> espera;
        connect(camara_, &QCamera::activeChanged, &espera, [&](bool activa) {
            if (activa)
                espera.cumplir();
        });
        connect(camara_, &QCamera::errorOccurred, &espera,
                [&](QCamera::Error codigo, const QString &texto) {
                    if (codigo == QCamera::NoError)
                        return;
                    error = texto.isEmpty() ? u"La cámara no pudo iniciarse."_s : texto;
                    espera.cumplir();
                });
        connect(this, &CamaraQt::cerrada, &espera, [&] {
            error = texto_liberada;
            espera.cumplir();
        });
        camara_->start();
        const auto iniciada = co_await espera.esperar(limite_arranque);
        if (!iniciada)
            co_return Intento<>::fallo(u"La cámara no respondió a tiempo."_s);
        // An error and a release fulfil the same promise as success does; the text is what tells
        // them apart.
        if (!error.isEmpty())
            co_return Intento<>::fallo(error);
        co_return Intento<>();
    }

    QCoro::Task<Intento<QString>> capturar(QString ruta, std::chrono::milliseconds limite) override
    {
        QString error;
        QString escrita;
        // Stays -1 until captureToFile returns the id, which the handlers use to ignore the
        // signals of other captures.
        int pedido = -1;
        Promesa<> espera;
        connect(this, &CamaraQt::cerrada, &espera, [&] {
            error = texto_liberada;
            espera.cumplir();
        });
        connect(captura_, &QImageCapture::imageSaved, &espera, [&](int id, const QString &archivo) {
            if (id != pedido)
                return;
            escrita = archivo.isEmpty() ? ruta : archivo;
            espera.cumplir();
        });
        connect(captura_, &QImageCapture::errorOccurred, &espera,
                [&](int id, QImageCapture::Error codigo, const QString &texto) {
                    // An id of -1 marks an error not tied to a capture, so it ends this one too.
                    if (codigo == QImageCapture::NoError || (id != pedido && id != -1))
                        return;
                    error = texto.isEmpty() ? u"No se pudo tomar la foto."_s : texto;
                    espera.cumplir();
                });
        if (!captura_->isReadyForCapture()) {
            Promesa<> lista;
            connect(captura_, &QImageCapture::readyForCaptureChanged, &lista, [&](bool si) {
                if (si)
                    lista.cumplir();
            });
            // A release wakes this wait as well. The liberada() test below must then come before
            // captura_ is used, because detener sets it to null.
            connect(this, &CamaraQt::cerrada, &lista, [&] { lista.cumplir(); });
            const auto preparada = co_await lista.esperar(limite);
            if (!preparada || liberada())
                co_return Intento<QString>::fallo(
                    liberada() ? texto_liberada : u"La cámara no está lista para tomar la foto."_s);
        }
        pedido = captura_->captureToFile(ruta);
        // When errorOccurred already ran inside the call, the promise is fulfilled and its text is
        // returned further down; this branch covers a refusal without a signal.
        if (pedido == -1 && !espera.cumplida())
            co_return Intento<QString>::fallo(captura_->errorString().isEmpty()
                                                  ? u"No se pudo tomar la foto."_s
                                                  : captura_->errorString());
        const auto escrita_a_tiempo = co_await espera.esperar(limite);
        if (!escrita_a_tiempo) {
            // The backend may still write it later: remove it then (Linux gives no signal when a
            // write fails, so the wait is what ends it).
            if (captura_)
                connect(captura_, &QImageCapture::imageSaved, this,
                        [pedido](int id, const QString &archivo) {
                            // By now the coroutine is gone, so the handler hangs on the camera and
                            // holds the id by value. Later photos have other ids and are kept.
                            if (id == pedido)
                                QFile::remove(archivo);
                        });
            co_return Intento<QString>::fallo(u"La foto no se guardó a tiempo."_s);
        }
        if (!error.isEmpty())
            co_return Intento<QString>::fallo(error);
        co_return Intento<QString>(escrita);
    }

    void detener() override
    {
        // The pointers are null when arrancar failed to find the device or detener already ran, so
        // each is tested.
        if (camara_)
            camara_->stop();
        if (sesion_) {
            sesion_->setVideoSink(nullptr);
            sesion_->setCamera(nullptr);
        }
        // Later: this may run inside one of their signals.
        for (QObject *objeto : std::initializer_list<QObject *>{sesion_, captura_, camara_}) {
            if (objeto)
                objeto->deleteLater();
        }
        // Cleared at once although the objects live until the event loop deletes them: a photo
        // still waiting sees null instead of a pointer about to dangle.
        sesion_ = nullptr;
        captura_ = nullptr;
        camara_ = nullptr;
    }

private:
    QMediaCaptureSession *sesion_ = nullptr;
    QCamera *camara_ = nullptr;
    QImageCapture *captura_ = nullptr;
};

class CamarasQt : public CamarasNativas {
public:
    CamarasQt(bool simulada, QString carpeta) : simulada_(simulada)
    {
        estado_->carpeta = std::move(carpeta);
    }

    ~CamarasQt() override
    {
        // Outside handles may outlive this object; their camera is closed here, while the handle
        // itself stays valid.
        if (auto abierta = abierta_.lock())
            abierta->cerrar();
    }

    QList<DescripcionCamara> listar() override
    {
        if (simulada_)
            return camaras_simuladas();
        QList<DescripcionCamara> lista;
        const auto entradas = QMediaDevices::videoInputs();
        for (const QCameraDevice &entrada : entradas)
            lista.append({entrada.id(), entrada.description(), lente_de(entrada.position())});
        return lista;
    }

    std::shared_ptr<CamaraNativa> abrir(const DescripcionCamara &camara) override
    {
        // The previous camera is closed before the new one is built, so both never compete for the
        // same device. Its holder keeps a closed camera.
        if (auto abierta = abierta_.lock())
            abierta->cerrar();
        std::shared_ptr<CamaraQt> nueva =
            simulada_ ? crear_camara_simulada(camara, estado_)
                      : compartir_camara<CamaraQt>(new CamaraReal(camara, estado_));
        abierta_ = nueva;
        return nueva;
    }

    bool acceso_rechazado() const override { return estado_->rechazada; }

private:
    bool simulada_;
    std::shared_ptr<EstadoCamaras> estado_ = std::make_shared<EstadoCamaras>();
    // Weak, so that dropping the last outside handle still releases the device.
    std::weak_ptr<CamaraQt> abierta_;
};

}  // namespace

int tikora_dispositivos_version()
{
    return version_dispositivos;
}

// The caller owns the returned object; nothing here keeps a pointer to it.
CamarasNativas *tikora_crear_camaras(bool simulada, const QString &carpeta)
{
    return new CamarasQt(simulada, carpeta);
}
