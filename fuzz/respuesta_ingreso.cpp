// The sign-in answer: pieces split on "##", read by name.
#include "comun.h"

#include "ingreso/respuesta_ingreso.h"
#include "nucleo/tipo_checador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const RespuestaIngreso respuesta = RespuestaIngreso::desde(fuzz::texto(datos, largo));
    // A refusal has just its message read. The other pieces are asked for after a success, and
    // results left unused are read merely to exercise the readers.
    if (!respuesta.exito()) {
        respuesta.mensaje();
        return 0;
    }
    const DatosIngreso ingreso = respuesta.datos();
    ruta_de_tipo(respuesta.tipo_checador());
    if (respuesta.con_lista())
        TIKORA_EXIGIR(!respuesta.sucursales().isEmpty());
    else
        respuesta.sucursal();
    // An incomplete answer must not pass on a branch.
    if (!respuesta.completa())
        TIKORA_EXIGIR(respuesta.sucursal().isEmpty());
    return 0;
}
