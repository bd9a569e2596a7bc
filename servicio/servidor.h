#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

class QHttpServer;

namespace servicio {

class Atencion;
class GuardiaTcp;

// The HTTP side: every request goes to Atencion by its exact path; one console line per request
// (method, path, status, milliseconds), never a body. A body over `limite_cuerpo` bytes is refused
// with 413 as soon as its declared or received size passes the limit, before it is buffered.
class Servidor : public QObject {
    Q_OBJECT
public:
    using Bitacora = std::function<void(const QString &linea)>;

    Servidor(Atencion &atencion, qint64 limite_cuerpo, QObject *parent = nullptr);
    ~Servidor() override;

    // The port it listens on (a free one for 0), or the error's text.
    std::variant<quint16, QString> escuchar(const QHostAddress &direccion, quint16 puerto);

    // Where the request lines go; standard output unless replaced.
    void fijar_bitacora(Bitacora bitacora);

private:
    Atencion &atencion_;
    qint64 limite_;
    Bitacora bitacora_;
    QHostAddress direccion_;
    quint16 puerto_ = 0;
    std::unique_ptr<QHttpServer> http_;
};

}  // namespace servicio
