#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

class QTcpServer;
class QTcpSocket;

namespace servicio {

class Atencion;
class Conexion;

// What one client may take of the service. Every request of a connection is held to them, also
// the pipelined ones, whatever its line endings.
struct Limites {
    qint64 cuerpo = 10 * 1024 * 1024;  // larger: 413 before it is buffered
    // All the bodies held at once, every connection together: a body that would go beyond gets a
    // 503 before it is read. Without it memory is bounded only by connections times `cuerpo`.
    qint64 cuerpos_en_memoria = 256 * 1024 * 1024;
    qsizetype cabecera = 16 * 1024;      // request line and header fields: 431 beyond
    int lineas_cabecera = 100;           // header fields: 431 beyond
    int peticiones_por_conexion = 1000;  // then the connection is closed after its answer
    int conexiones = 512;                // open at once; beyond them an immediate 503
    int conexiones_por_direccion = 32;   // the same from one client address, so that one client
                                         // cannot take every slot
    std::chrono::milliseconds espera_cabecera{10'000};  // from the first byte to the header's end
    std::chrono::milliseconds espera_cuerpo{30'000};    // without a byte of the body
    std::chrono::milliseconds espera_inactiva{60'000};  // kept alive without a request
};

// The HTTP/1.1 side, on a socket of its own: a small request reader that hands Atencion only
// complete, checked requests, one at a time per connection, and writes their answers in order.
// One console line per request (method, path, status, milliseconds), never a body.
class Servidor : public QObject {
    Q_OBJECT
public:
    using Bitacora = std::function<void(const QString &linea)>;

    Servidor(Atencion &atencion, Limites limites, QObject *parent = nullptr);
    ~Servidor() override;

    // The port it listens on (a free one for 0), or the error's text.
    std::variant<quint16, QString> escuchar(const QHostAddress &direccion, quint16 puerto);

    // Where the request lines go; standard output unless replaced.
    void fijar_bitacora(Bitacora bitacora);

private:
    friend class Conexion;
    void nueva_conexion();
    void rehusar(QTcpSocket *socket, const QString &mensaje);

    Atencion &atencion_;
    Limites limites_;
    Bitacora bitacora_;
    QString base_;  // "http://address:port", for a request without a usable Host
    std::unique_ptr<QTcpServer> tcp_;
    int abiertas_ = 0;
    qint64 cuerpos_apartados_ = 0;  // of limites_.cuerpos_en_memoria
    QHash<QHostAddress, int> abiertas_por_direccion_;
};

}  // namespace servicio
