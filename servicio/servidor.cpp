#include "servidor.h"

#include "atencion.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace servicio {

namespace {

// One line whatever the client sent: no control characters, and a long path cut short.
QString linea_peticion(const QByteArray &metodo, const QString &ruta, int estado, qint64 ms)
{
    QString camino = ruta.left(200);
    for (QChar &c : camino)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    if (ruta.size() > camino.size())
        camino += QStringLiteral("...");
    return QStringLiteral("%1 %2 %3 %4 ms")
        .arg(QString::fromLatin1(metodo.left(16)), camino)
        .arg(estado)
        .arg(ms);
}

QByteArray nombre_metodo(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "?";
    }
}

QByteArray cabecera(const QHttpServerRequest &r, const QByteArray &nombre)
{
    for (const auto &[clave, valor] : r.headers())
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

}  // namespace

// Watches each connection's bytes before the HTTP server reads them (its readyRead slot is
// connected first), so that an oversized body is refused instead of being buffered whole.
class GuardiaTcp : public QTcpServer {
public:
    GuardiaTcp(qint64 limite, Servidor::Bitacora *bitacora, QObject *parent)
        : QTcpServer(parent), limite_(limite), bitacora_(bitacora) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto vigia = std::make_shared<Vigia>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, vigia] { revisar(socket, *vigia); });
        // The answer went out: whatever arrives next is a new request.
        connect(socket, &QTcpSocket::bytesWritten, socket, [vigia] {
            if (!vigia->rechazado)
                *vigia = Vigia{};
        });
        addPendingConnection(socket);
    }

private:
    struct Vigia {
        QByteArray cabecera;
        qint64 tam_cabecera = -1;  // bytes up to the blank line, once seen
        qint64 recibidos = 0;
        qint64 declarado = 0;
        bool rechazado = false;
        QElapsedTimer reloj;
    };

    void revisar(QTcpSocket *socket, Vigia &v)
    {
        if (v.rechazado) {
            socket->readAll();
            return;
        }
        if (!v.reloj.isValid())
            v.reloj.start();
        const QByteArray nuevo = socket->peek(socket->bytesAvailable());
        v.recibidos += nuevo.size();
        if (v.tam_cabecera < 0) {
            constexpr qsizetype maximo = 64 * 1024;
            v.cabecera += nuevo.left(maximo - v.cabecera.size());
            const qsizetype fin = v.cabecera.indexOf("\r\n\r\n");
            if (fin < 0)
                return;  // the HTTP parser refuses headers that never end
            v.tam_cabecera = fin + 4;
            v.cabecera.truncate(fin);
            static const QRegularExpression largo(QStringLiteral("(?im)^content-length:\\s*([0-9]+)\\s*$"));
            const auto m = largo.match(QString::fromLatin1(v.cabecera));
            if (m.hasMatch())
                v.declarado = m.captured(1).size() > 15 ? limite_ + 1 : m.captured(1).toLongLong();
        }
        if (v.declarado > limite_ || v.recibidos - v.tam_cabecera > limite_)
            rechazar(socket, v);
    }

    void rechazar(QTcpSocket *socket, Vigia &v)
    {
        v.rechazado = true;
        socket->readAll();  // nothing of it reaches the HTTP server
        const QList<QByteArray> linea = v.cabecera.left(v.cabecera.indexOf("\r\n")).split(' ');
        const QByteArray cuerpo = QStringLiteral("La solicitud es demasiado grande").toUtf8();
        socket->write("HTTP/1.1 413 Payload Too Large\r\n"
                      "Content-Type: text/plain; charset=UTF-8\r\n"
                      "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n"
                      "Connection: close\r\n\r\n" + cuerpo);
        // Closing at once with unread bytes resets the connection and the client never reads the
        // answer; keep draining what it still sends for a moment instead.
        QTimer::singleShot(std::chrono::seconds(2), socket, [socket] { socket->disconnectFromHost(); });
        if (*bitacora_)
            (*bitacora_)(linea_peticion(linea.value(0), QString::fromLatin1(linea.value(1)).section(QLatin1Char('?'), 0, 0),
                                        413, v.reloj.elapsed()));
    }

    qint64 limite_;
    Servidor::Bitacora *bitacora_;
};

Servidor::Servidor(Atencion &atencion, qint64 limite_cuerpo, QObject *parent)
    : QObject(parent), atencion_(atencion), limite_(limite_cuerpo), http_(std::make_unique<QHttpServer>())
{
    bitacora_ = [](const QString &linea) {
        std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    http_->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        QElapsedTimer reloj;
        reloj.start();
        Peticion p;
        p.metodo = nombre_metodo(request.method());
        p.ruta = request.url().path();
        p.consulta = request.url().query(QUrl::FullyEncoded);
        p.tipo_contenido = cabecera(request, "Content-Type");
        p.cuerpo = request.body();
        // The address the client used, for the image addresses the answers carry.
        static const QRegularExpression host_valido(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
        const QString host = QString::fromLatin1(cabecera(request, "Host"));
        p.base = QStringLiteral("http://") +
                 (host_valido.match(host).hasMatch()
                      ? host
                      : (direccion_.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + direccion_.toString() + QLatin1Char(']')
                             : direccion_.toString()) + QLatin1Char(':') + QString::number(puerto_));

        const Contestacion c = p.cuerpo.size() > limite_
                                   ? texto(413, QStringLiteral("La solicitud es demasiado grande"))
                                   : atencion_.atender(p);
        QHttpServerResponse respuesta(c.tipo_contenido, c.cuerpo,
                                      static_cast<QHttpServerResponder::StatusCode>(c.estado));
        respuesta.write(std::move(responder));
        if (bitacora_)
            bitacora_(linea_peticion(p.metodo, p.ruta, c.estado, reloj.elapsed()));
    });
}

Servidor::~Servidor() = default;

void Servidor::fijar_bitacora(Bitacora bitacora)
{
    bitacora_ = std::move(bitacora);
}

std::variant<quint16, QString> Servidor::escuchar(const QHostAddress &direccion, quint16 puerto)
{
    auto *tcp = new GuardiaTcp(limite_, &bitacora_, http_.get());
    if (!tcp->listen(direccion, puerto)) {
        const QString error = tcp->errorString();
        delete tcp;
        return QStringLiteral("no se pudo escuchar en %1:%2: %3").arg(direccion.toString()).arg(puerto).arg(error);
    }
    http_->bind(tcp);
    direccion_ = direccion;
    puerto_ = tcp->serverPort();
    return puerto_;
}

}  // namespace servicio
