#pragma once

// What crosses between the program and the devices module (cameras and location through
// QtMultimedia and QtPositioning, loaded on the first use of a device). Plain C++ only: a Qt
// meta-object defined on one side cannot be connected to from the other, so a camera reports
// its news through callbacks and the program wraps it in its own Camara.

#include "plataforma/camaras.h"
#include "plataforma/ubicacion.h"

#include <QtGlobal>

#include <functional>

class CamaraNativa {
public:
    struct Avisos {
        std::function<void()> cuadro_nuevo;
        std::function<void()> estado_cambiado;
    };

    virtual ~CamaraNativa() = default;

    // Replaces the callbacks; empty ones silence the camera (before its wrapper goes away).
    virtual void avisar(Avisos avisos) = 0;

    // As in Camara.
    virtual DescripcionCamara descripcion() const = 0;
    virtual QCoro::Task<Intento<>> inicializar() = 0;
    virtual bool inicializada() const = 0;
    virtual bool liberada() const = 0;
    virtual QImage cuadro() const = 0;
    virtual QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds limite) = 0;
    virtual QCoro::Task<> liberar() = 0;
    // Releases at once, without a task.
    virtual void cerrar() = 0;
};

// As Camaras, with the module's cameras. carpeta is already resolved (never "").
class CamarasNativas {
public:
    virtual ~CamarasNativas() = default;

    virtual QList<DescripcionCamara> listar() = 0;
    virtual std::shared_ptr<CamaraNativa> abrir(const DescripcionCamara &camara) = 0;
    virtual bool acceso_rechazado() const = 0;
};

// Camara's life on both sides: dropping the last handle releases the device at once; the object
// goes later, never inside one of its own signals.
template <typename Base, typename T>
std::shared_ptr<Base> compartir_camara(T *camara)
{
    return std::shared_ptr<Base>(camara, [](T *c) {
        c->cerrar();
        c->deleteLater();
    });
}

// Changes whenever anything above changes: a module left over from another build is refused
// instead of being called through a different layout.
constexpr int version_dispositivos = 1;

// The module's entry points; the program resolves them by name and never links them.
extern "C" {
Q_DECL_EXPORT int tikora_dispositivos_version();
Q_DECL_EXPORT CamarasNativas *tikora_crear_camaras(bool simulada, const QString &carpeta);
Q_DECL_EXPORT Ubicacion *tikora_crear_ubicacion(bool simulada, const QString &ruta_nmea);
}
