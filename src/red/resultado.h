#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

// An answer that arrived, whatever its status.
struct Respuesta {
    int estado = 0;            // HTTP status code
    QString tipo_contenido;    // the Content-Type header as sent
    QByteArray cuerpo;         // the body's bytes
    QString texto;             // the body decoded by the declared charset (ISO-8859-1 otherwise)
    bool texto_valido = true;  // false when the bytes were not valid in that charset
    QString error_http;        // the transport's text for a status of 400 or more, else ""
};

// No answer: the whole-exchange limit passed, or the transport failed.
struct Fallo {
    enum class Tipo { tiempo_agotado, transporte };
    Tipo tipo = Tipo::transporte;
    QString texto;  // the transport's own description; "Connection Timeout" for a time-out
};

using Resultado = std::variant<Respuesta, Fallo>;
using Campos = QList<std::pair<QString, QString>>;  // form fields, in the order they are sent
using Limite = std::optional<std::chrono::milliseconds>;
