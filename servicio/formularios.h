#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace servicio {

// One field of a request body; a file part keeps its bytes in `contenido`.
struct Campo {
    QString nombre;
    QString valor;         // text fields (UTF-8 decoded)
    QByteArray contenido;  // raw bytes of the part (the file for "file")
    bool es_archivo = false;
};

class Formulario {
public:
    QList<Campo> campos;

    // The last field of that name; absent fields read as "".
    QString valor(const QString &nombre) const;
    bool tiene(const QString &nombre) const;
    const Campo *campo(const QString &nombre) const;
};

// More fields than any request of the client has, by far: a body beyond it is refused whole.
inline constexpr qsizetype max_campos = 100;

// application/x-www-form-urlencoded, UTF-8; "+" is a space. Nothing beyond max_campos fields.
std::optional<Formulario> leer_urlencoded(const QByteArray &cuerpo);

// multipart/form-data; nothing when the body or the boundary is malformed, or beyond max_campos
// parts.
std::optional<Formulario> leer_multipart(const QByteArray &cuerpo,
                                         const QByteArray &tipo_contenido);

// The body as a form by its content type: urlencoded (or none given), or multipart.
// Nothing for another content type or a broken multipart body.
std::optional<Formulario> leer_formulario(const QByteArray &cuerpo,
                                          const QByteArray &tipo_contenido);

// A parameter of a header value such as `form-data; name="x"` or `multipart/form-data; boundary=y`.
std::optional<QByteArray> parametro(const QByteArray &valor, const QByteArray &nombre);

}  // namespace servicio
