// The JSON check every JSON answer goes through. An accepted text is one value that Qt reads the
// same after writing it back.
#include "comun.h"

#include "red/json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray escrito(const QJsonValue &valor)
{
    const QByteArray lista = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
    return lista.mid(1, lista.size() - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const Intento<QJsonValue> valor = leer_json(fuzz::texto(datos, largo));
    if (!valor) {
        TIKORA_EXIGIR(!valor.error().isEmpty());
        return 0;
    }
    const QByteArray primero = escrito(*valor);
    const Intento<QJsonValue> releido = leer_json(QString::fromUtf8(primero));
    TIKORA_EXIGIR(releido.ok());
    TIKORA_EXIGIR(escrito(*releido) == primero);
    return 0;
}
