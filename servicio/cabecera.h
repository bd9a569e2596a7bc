#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace servicio {

// Where the header ends: just after the empty line, with CRLF or LF line ends; -1 while unseen.
// `desde` is where the last search stopped, so that every byte is looked at once.
qsizetype fin_de_cabecera(const QByteArray &b, qsizetype &desde);

// What the header of one request says, or why it is refused. The method and path are kept also
// for a refusal, for its console line.
struct Cabecera {
    QByteArray metodo;
    QString ruta;      // decoded path
    QString consulta;  // the query, without "?"
    QByteArray tipo_contenido;
    QString base;  // "http://" + the Host the client used; "" when it sent no usable one
    std::optional<qint64> largo;  // Content-Length
    bool trozos = false;          // chunked
    bool continuar = false;       // "Expect: 100-continue" on HTTP/1.1
    bool cerrar = false;          // HTTP/1.0 or "Connection: close"
    int rechazo = 0;              // the status of a refusal; 0 when the request goes on
    QString motivo;               // its message
};

// The request line and header fields, up to and with their empty line. Refused: anything two
// readers could read differently, more than `max_lineas` fields, a body beyond `max_cuerpo`.
Cabecera analizar_cabecera(const QByteArray &cabecera, int max_lineas, qint64 max_cuerpo);

// The size of a chunk from its chunk-size line (without CRLF, extensions allowed); none when the
// line is not one.
std::optional<qint64> tamano_de_trozo(const QByteArray &linea);

}  // namespace servicio
