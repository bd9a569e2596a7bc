// The decoding of every answer by the charset of its Content-Type. Input: the Content-Type on the
// first line, the body after it.
#include "comun.h"

#include "red/servicio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const auto [tipo, cuerpo] = fuzz::linea_y_resto(fuzz::bytes(datos, largo));
    bool valido = false;
    const QString texto = Servicio::decodificar(cuerpo, QString::fromLatin1(tipo), &valido);
    // Without a charset the body is ISO-8859-1, which reads any byte.
    if (!tipo.contains(';'))
        TIKORA_EXIGIR(valido && texto.toLatin1() == cuerpo);
    return 0;
}
