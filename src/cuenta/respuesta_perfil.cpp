/*
 * Copies each expected text from the JSON object through the pointer paired with its key.
 */
#include "cuenta/respuesta_perfil.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

Intento<> tomar_perfil(const QJsonObject &objeto, CamposPerfil campos)
{
    for (const auto &[clave, campo] : campos) {
        // An absent key gives an undefined value; a JSON null is present and counts as not a
        // string.
        const QJsonValue valor = objeto.value(clave);
        if (!valor.isString())
            return Intento<>::fallo(valor.isUndefined()
                                        ? u"Profile: the key \"%1\" is missing"_s.arg(clave)
                                        : u"Profile: \"%1\" is not a string"_s.arg(clave));
        *campo = valor.toString();
    }
    return {};
}
