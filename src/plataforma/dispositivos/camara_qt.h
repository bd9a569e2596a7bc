#pragma once

// Shared by the QtMultimedia cameras (real and simulated) inside the devices module.

#include "plataforma/dispositivos/frontera.h"

#include <QObject>
#include <QPointer>
#include <QVideoFrame>

#include <memory>

class QVideoSink;

// What the cameras of one facility share.
struct EstadoCamaras {
    QString carpeta;         // where pictures are written
    bool rechazada = false;  // the last start of a camera failed
};

// The life cycle common to both kinds: the preview frames come through a QVideoSink in both,
// so the simulated camera exercises the same preview path as a real one.
class CamaraQt : public QObject,
                 public CamaraNativa,
                 public std::enable_shared_from_this<CamaraQt> {
    Q_OBJECT
public:
    CamaraQt(DescripcionCamara descripcion, std::shared_ptr<EstadoCamaras> estado);
    ~CamaraQt() override;

    void avisar(Avisos avisos) override { avisos_ = std::move(avisos); }
    DescripcionCamara descripcion() const override { return descripcion_; }
    QCoro::Task<Intento<>> inicializar() override;
    bool inicializada() const override { return fase_ == Fase::corriendo; }
    bool liberada() const override { return fase_ == Fase::liberada; }
    QImage cuadro() const override;
    QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds limite) override;
    QCoro::Task<> liberar() override;

    // Releases at once; what was waiting on the camera ends with a failure.
    void cerrar() override;

signals:
    void cerrada();

protected:
    // Starts the device; its frames go to sink().
    virtual QCoro::Task<Intento<>> arrancar() = 0;
    // Writes one JPEG picture to ruta; gives back the path actually written.
    virtual QCoro::Task<Intento<QString>> capturar(QString ruta,
                                                   std::chrono::milliseconds limite) = 0;
    // Stops the device; must not delete objects whose signal may be under way.
    virtual void detener() = 0;

    QVideoSink *sink();
    static constexpr std::chrono::milliseconds limite_arranque{15'000};
    static inline const QString texto_liberada = QStringLiteral("La cámara fue liberada.");

private:
    enum class Fase { abierta, iniciando, corriendo, liberada };

    QString ruta_nueva() const;
    // A copy: the callback may replace the callbacks.
    static void llamar(std::function<void()> aviso)
    {
        if (aviso)
            aviso();
    }

    DescripcionCamara descripcion_;
    std::shared_ptr<EstadoCamaras> estado_;
    Avisos avisos_;
    Fase fase_ = Fase::abierta;
    bool tomando_ = false;
    QPointer<QVideoSink> sink_;
    QVideoFrame ultimo_;
    mutable QImage imagen_;
    mutable bool imagen_vigente_ = false;
};

std::shared_ptr<CamaraQt> crear_camara_simulada(DescripcionCamara descripcion,
                                                std::shared_ptr<EstadoCamaras> estado);
QList<DescripcionCamara> camaras_simuladas();
