// The stand-in's form reader. Input: the Content-Type on the first line, the body after it.
#include "comun.h"

#include "formularios.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const auto [tipo, cuerpo] = fuzz::linea_y_resto(fuzz::bytes(datos, largo));
    const std::optional<servicio::Formulario> formulario = servicio::leer_formulario(cuerpo, tipo);
    if (!formulario)
        return 0;
    TIKORA_EXIGIR(formulario->campos.size() <= servicio::max_campos);
    for (const servicio::Campo &campo : formulario->campos)
        TIKORA_EXIGIR(formulario->tiene(campo.nombre));
    return 0;
}
