#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <utility>

class QTcpSocket;

using Cabeceras = QList<std::pair<QByteArray, QByteArray>>;

// What the server does with a request to one path.
struct Guion {
    enum class Modo {
        responder,        // status line, headers, the whole body
        nunca,            // reads the request and never answers
        cerrar,           // closes the connection without answering
        cortar,           // status line, headers and half the body, then closes the connection
        cabeceras_solas,  // status line and headers announcing the body, then nothing more
    };
    int estado = 200;
    Cabeceras cabeceras;  // e.g. {"Content-Type", "text/plain; charset=utf-8"}
    QByteArray cuerpo;
    std::chrono::milliseconds retraso{0};  // before anything is sent
    Modo modo = Modo::responder;

    static Guion texto(QByteArray cuerpo, QByteArray tipo_contenido = {}, int estado = 200);
};

// One part of a multipart/form-data body.
struct ParteRecibida {
    Cabeceras cabeceras;
    QByteArray cuerpo;

    QByteArray cabecera(const QByteArray &nombre) const;
};

// A request exactly as it arrived.
struct PeticionRecibida {
    QByteArray metodo;
    QByteArray ruta;  // with its query, as sent
    Cabeceras cabeceras;
    QByteArray cuerpo;  // after chunked decoding, if any

    // The first header of that name (case-insensitive), or empty.
    QByteArray cabecera(const QByteArray &nombre) const;
    // The parts of a multipart body, split on the boundary that Content-Type names.
    QList<ParteRecibida> partes() const;
};

// A scriptable HTTP/1.1 server on loopback for the tests of requests. Unscripted paths answer 404.
class ServidorPrueba : public QObject {
    Q_OBJECT
public:
    explicit ServidorPrueba(QObject *parent = nullptr);
    ~ServidorPrueba() override;

    // Listens on 127.0.0.1 at a free port; false when that failed.
    bool iniciar();
    QUrl url(const QString &ruta = {}) const;
    quint16 puerto() const;

    void guion(const QString &ruta, Guion guion);  // ruta without query
    const QList<PeticionRecibida> &peticiones() const;
    void olvidar_peticiones();

signals:
    void peticion_recibida(const PeticionRecibida &peticion);

private:
    void leer(QTcpSocket *socket);
    void atender(QTcpSocket *socket, const PeticionRecibida &peticion);

    QHash<QString, Guion> guiones_;
    QList<PeticionRecibida> peticiones_;
    QHash<QTcpSocket *, QByteArray> pendiente_;
    QTcpServer servidor_;  // last: its connections close while the rest still exists
};
