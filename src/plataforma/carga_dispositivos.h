#pragma once

#include "plataforma/dispositivos/frontera.h"

#include <QStringList>

// The devices module (cameras and location) is loaded on the first use of a device, so that the
// program starts without QtMultimedia and QtPositioning.
struct ModuloDispositivos {
    decltype(&tikora_crear_camaras) crear_camaras = nullptr;
    decltype(&tikora_crear_ubicacion) crear_ubicacion = nullptr;
};

// Loads it the first time: from the program's folder, else from the build folder. nullptr, with
// one console line, when it cannot be loaded. It is never unloaded: its objects live until exit.
const ModuloDispositivos *modulo_dispositivos();

// Where the next load looks instead (tests). A module already loaded stays; after a failed load
// the next use tries again.
void buscar_dispositivos_en(QStringList carpetas);
