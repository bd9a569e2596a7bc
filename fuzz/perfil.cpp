// The profile answer: one JSON object whose eleven texts are taken in order.
#include "comun.h"

#include "cuenta/respuesta_perfil.h"
#include "red/json.h"

#include <array>

// Turns arbitrary bytes into a JSON value and stops quietly unless it is an object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const Intento<QJsonValue> documento = leer_json(fuzz::texto(datos, largo));
    if (!documento || !documento->isObject())
        return 0;
    const QJsonObject objeto = documento->toObject();
    // The pointers put into campos lead into this fixed array, so it has to exist before them and
    // outlive the call to tomar_perfil.
    std::array<QString, claves_perfil.size()> valores;
    std::array<std::pair<QString, QString *>, claves_perfil.size()> campos;
    for (std::size_t i = 0; i < campos.size(); ++i)
        campos[i] = {claves_perfil[i], &valores[i]};
    // A refusal needs no check; after a success each text must equal the object's own.
    if (tomar_perfil(objeto, campos)) {
        for (std::size_t i = 0; i < campos.size(); ++i)
            TIKORA_EXIGIR(objeto.value(claves_perfil[i]).toString() == valores[i]);
    }
    return 0;
}
