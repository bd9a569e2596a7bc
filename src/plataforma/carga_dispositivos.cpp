/*
 * Keeps the one loader of the devices module and the table of its entry points, handing out the
 * table only after a successful load.
 */
#include "plataforma/carga_dispositivos.h"

#include "plataforma/modulo.h"

using namespace Qt::Literals::StringLiterals;

namespace {

ModuloDispositivos modulo;

CargaModulo &carga()
{
    // Built on the first call and shared by both functions below, so folders set beforehand reach
    // the load that follows.
    static CargaModulo carga(
        {QStringLiteral(TIKORA_DISPOSITIVOS_ARCHIVO), QStringLiteral(TIKORA_DISPOSITIVOS_CARPETA),
         u"cámaras y ubicación"_s, "tikora_dispositivos_version", version_dispositivos},
        [](QLibrary &biblioteca) {
            modulo.crear_camaras =
                simbolo<decltype(modulo.crear_camaras)>(biblioteca, "tikora_crear_camaras");
            modulo.crear_ubicacion =
                simbolo<decltype(modulo.crear_ubicacion)>(biblioteca, "tikora_crear_ubicacion");
            // One missing entry point counts as failure.
            return modulo.crear_camaras && modulo.crear_ubicacion;
        });
    return carga;
}

}  // namespace

const ModuloDispositivos *modulo_dispositivos()
{
    return carga().cargar() ? &modulo : nullptr;
}

void buscar_dispositivos_en(QStringList carpetas)
{
    carga().buscar_en(std::move(carpetas));
}
