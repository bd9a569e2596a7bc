#pragma once

#include "red/resultado.h"

#include <QString>

#include <optional>

// What one registration sends: the seven fields of the contract, in its order.
struct DatosRegistro {
    QString usuario;                 // value1
    std::optional<double> latitud;   // value2; empty text without a fix
    std::optional<double> longitud;  // value3
    QString tipo_registro;           // value4: "1" Entrada, "2" Salida
    QString sucursal;                // value6
    QString tipo_checador;           // value7
};

// The registration kinds as value4 sends them.
inline const QString codigo_entrada = QStringLiteral("1");
inline const QString codigo_salida = QStringLiteral("2");

Campos campos_registro(const DatosRegistro &datos);

// A coordinate as the service reads it: plain decimal with a point, the shortest digits that read
// back to the same number, and one decimal zero for a whole number ("19.0", "-0.00001").
QString texto_coordenada(double valor);

// The picture's file name as the upload names it: the text after the last "/" of its path.
QString nombre_archivo(const QString &ruta);

// The answer text of the photo upload: the body as UTF-8, or, when the answer says it is JSON,
// its value written back as text (a string as itself, anything else as compact JSON). A status
// outside 200 to 299 or JSON that cannot be read is a failure with its text.
Intento<QString> texto_subida(const Respuesta &respuesta);
