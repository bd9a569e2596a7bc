// The branch list of a sign-in answer: its entries as shown, each split into name, clock type and
// id.
#include "comun.h"

#include "ingreso/respuesta_ingreso.h"
#include "nucleo/tipo_checador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const RespuestaIngreso respuesta = RespuestaIngreso::desde(
        QStringLiteral("1##u##a##b##c##d##e##f##1##1##") + fuzz::texto(datos, largo));
    const QStringList lista = lista_sucursales(respuesta.sucursales());
    TIKORA_EXIGIR(!lista.isEmpty() && lista.first() == QStringLiteral("Ninguna**1**"));
    for (const QString &entrada : lista) {
        const QStringList piezas = separar_sucursal(entrada);
        TIKORA_EXIGIR(piezas.size() == 3);
        ruta_de_tipo(piezas[1]);
    }
    return 0;
}
