#pragma once

#include "base/intento.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

enum class Lente { frontal, trasera, externa };

struct DescripcionCamara {
    QByteArray id;  // the platform's identifier of the device
    QString nombre;
    Lente lente = Lente::externa;

    bool operator==(const DescripcionCamara &) const = default;
};

// An open camera. It starts with inicializar(); its preview frames arrive through cuadro_nuevo()
// (VistaCamara draws them); liberar() gives the device back. Every operation on a released camera
// fails or does nothing; nothing on it ever throws.
class Camara : public QObject {
    Q_OBJECT
public:
    virtual DescripcionCamara descripcion() const = 0;

    // Starts the device. Fails with its text when it cannot start (busy, refused, unplugged).
    virtual QCoro::Task<Intento<>> inicializar() = 0;
    // Initialised and not released: a picture can be taken.
    virtual bool inicializada() const = 0;
    virtual bool liberada() const = 0;

    // The latest preview frame; a null image before the first one and after the release.
    virtual QImage cuadro() const = 0;

    // One JPEG picture in the program's private picture folder; gives back its absolute path.
    // A write that fails, comes back empty or takes longer than the limit is a failure.
    virtual QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds limite) = 0;

    // Gives the device back; a picture being taken ends with a failure.
    virtual QCoro::Task<> liberar() = 0;

signals:
    void cuadro_nuevo();
    void estado_cambiado();
};

// The cameras of the computer. At most one camera is open at a time: opening another one first
// releases the one that is open.
class Camaras {
public:
    virtual ~Camaras() = default;

    virtual QList<DescripcionCamara> listar() = 0;
    // Always gives a camera; one that cannot be used fails in inicializar().
    // The lowest resolution preset (240 lines where the device offers it), no sound.
    virtual std::shared_ptr<Camara> abrir(const DescripcionCamara &camara) = 0;
    // The desktop has no per-program camera prompt: what can be known is whether the last
    // start of a camera was refused.
    virtual bool acceso_rechazado() const = 0;
    // The private folder the pictures are written to ("foto_*.jpg").
    virtual QString carpeta_fotos() const = 0;
};

// The private per-user folder of the pictures (inside the program's local data folder).
QString carpeta_fotos_predeterminada();

// The computer's cameras through QtMultimedia, or, with simulada, two generated cameras (one
// front, one back) that take real JPEG files. Creating it loads no multimedia library or plugin;
// the first listing or opening loads the devices module (without it: no cameras, and a camera
// that fails to start). carpeta "" means carpeta_fotos_predeterminada().
std::unique_ptr<Camaras> crear_camaras(bool simulada, QString carpeta = {});
