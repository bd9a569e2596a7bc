#pragma once

#include "plataforma/dispositivos/frontera.h"

#include <QStringList>

#include <functional>
#include <memory>

// The devices module (cameras and location) is loaded on the first use of a device, so that the
// program starts without QtMultimedia and QtPositioning.
struct ModuloDispositivos {
    decltype(&tikora_crear_camaras) crear_camaras = nullptr;
    decltype(&tikora_crear_ubicacion) crear_ubicacion = nullptr;
};

// Loads it the first time, from the folders of carpetas_del_programa (modulo.h). nullptr, with
// one console line, when it cannot be loaded. It is never unloaded: its objects live until exit.
const ModuloDispositivos *modulo_dispositivos();

// Where the next load looks instead (tests). A module already loaded stays; after a failed load
// the next use tries again.
void buscar_dispositivos_en(QStringList carpetas);

// A back end of the devices module behind one of the program's own interfaces, made on its first
// use. Null while the module cannot be loaded; the next use tries again.
template <typename T>
class DelModulo {
public:
    explicit DelModulo(std::function<T *(const ModuloDispositivos &)> crear)
        : crear_(std::move(crear))
    {}

    T *cargar()
    {
        if (!real_) {
            if (const ModuloDispositivos *modulo = modulo_dispositivos())
                real_.reset(crear_(*modulo));
        }
        return real_.get();
    }

    // Without loading it.
    T *cargado() const { return real_.get(); }

private:
    std::function<T *(const ModuloDispositivos &)> crear_;
    std::unique_ptr<T> real_;
};
