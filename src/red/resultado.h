#pragma once

#include "base/intento.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

// An answer that arrived, whatever its status.
struct Respuesta {
    int estado = 0;            // HTTP status code
    QString tipo_contenido;    // the Content-Type header as sent
    QByteArray cuerpo;         // the body's bytes
    QString texto;             // the body decoded by the declared charset (ISO-8859-1 otherwise)
    bool texto_valido = true;  // false when the bytes were not valid in that charset
    QString error_http;        // the transport's text for a status of 400 or more, else ""
};

// An answer, or why there is none: Falla::Tipo::tiempo_agotado when the whole-exchange limit
// passed (its text "Connection Timeout"), Falla::Tipo::transporte with the transport's own
// description otherwise.
using Resultado = Intento<Respuesta>;
using Campos = QList<std::pair<QString, QString>>;  // form fields, in the order they are sent
using Limite = std::optional<std::chrono::milliseconds>;

// The most bytes read of an answer, by what it carries (far more than the service sends): a
// longer answer fails as a broken connection would, so that no answer can hold the window up.
namespace topes {
constexpr qsizetype mensaje = 64 * 1024;           // a text or a small JSON answer
constexpr qsizetype aviso = 1024 * 1024;           // a notice, in HTML
constexpr qsizetype registros = 16 * 1024 * 1024;  // the records of a day
constexpr qsizetype imagen = 8 * 1024 * 1024;      // a picture
}  // namespace topes

// What the user sees of a request that got no answer, where the request shows the kind of
// failure rather than its description.
inline const QString texto_tiempo_agotado = QStringLiteral("Connection Timeout");
inline const QString texto_error_conexion = QStringLiteral("Http Connection Error");
// The description of an answer whose bytes are not valid in the charset it is read in.
inline const QString texto_ilegible =
    QStringLiteral("La respuesta no es texto válido en su juego de caracteres.");
inline QString texto_de_falla(const Falla &falla)
{
    return falla.tipo == Falla::Tipo::tiempo_agotado ? texto_tiempo_agotado : texto_error_conexion;
}
