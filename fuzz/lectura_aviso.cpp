// The notice answer: nothing, a notice shown whole, or a failure with its text.
#include "comun.h"

#include "checador/lectura_aviso.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const LecturaAviso lectura = LecturaAviso::desde(fuzz::texto(datos, largo));
    switch (lectura.tipo) {
    case LecturaAviso::Tipo::nada: break;
    case LecturaAviso::Tipo::falla: TIKORA_EXIGIR(!lectura.falla.isEmpty()); break;
    case LecturaAviso::Tipo::aviso:
        TIKORA_EXIGIR(color_de_aviso(lectura.aviso.coltit).has_value());
        TIKORA_EXIGIR(color_de_aviso(lectura.aviso.fondotit).has_value());
        break;
    }
    return 0;
}
