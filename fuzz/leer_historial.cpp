// The records of a day, and whether each entry can be drawn.
#include "comun.h"

#include "registros/registro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const Intento<Historia> historia = leer_historial(fuzz::texto(datos, largo));
    if (!historia || !*historia)
        return 0;
    for (const Registro &registro : **historia) {
        TIKORA_EXIGIR(!registro.colre.contains(u'#') && !registro.coldif.contains(u'#'));
        if (dibujable(registro))
            TIKORA_EXIGIR(color_registro(registro.colre) && color_registro(registro.coldif));
    }
    return 0;
}
