// The answer text of the photo upload. Input: the status on the first line, the Content-Type on
// the second, the body after them.
#include "comun.h"

#include "checador/envio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const auto [estado, resto] = fuzz::linea_y_resto(fuzz::bytes(datos, largo));
    const auto [tipo, cuerpo] = fuzz::linea_y_resto(resto);
    Respuesta respuesta;
    respuesta.estado = estado.toInt();
    respuesta.tipo_contenido = QString::fromLatin1(tipo);
    respuesta.cuerpo = cuerpo;
    const Intento<QString> texto = texto_subida(respuesta);
    if (respuesta.estado < 200 || respuesta.estado > 299)
        TIKORA_EXIGIR(!texto.ok());
    return 0;
}
