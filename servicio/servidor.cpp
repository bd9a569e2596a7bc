#include "servidor.h"

#include "atencion.h"
#include "cabecera.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace servicio {

namespace {

// One line whatever the client sent: no control characters, and a long path cut short.
QString linea_peticion(const QByteArray &metodo, const QString &ruta, int estado, qint64 ms)
{
    QString camino = ruta.left(200);
    for (QChar &c : camino)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    if (ruta.size() > camino.size())
        camino += QStringLiteral("...");
    return QStringLiteral("%1 %2 %3 %4 ms")
        .arg(metodo.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(metodo.left(16)),
             camino.isEmpty() ? QStringLiteral("-") : camino)
        .arg(estado)
        .arg(ms);
}

QByteArray razon(int estado)
{
    switch (estado) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

QByteArray respuesta_http(const Contestacion &c, bool cerrar)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(c.estado) + ' ' + razon(c.estado) + "\r\n";
    if (!c.tipo_contenido.isEmpty())
        r += "Content-Type: " + c.tipo_contenido + "\r\n";
    r += "Content-Length: " + QByteArray::number(c.cuerpo.size()) + "\r\n";
    if (cerrar)
        r += "Connection: close\r\n";
    return r + "\r\n" + c.cuerpo;
}

const QString sin_memoria = QStringLiteral(
    "El servicio está recibiendo demasiados datos; vuelve a intentarlo en un momento");
constexpr qsizetype max_linea_trozo = 1024;               // a chunk-size line with its extensions
constexpr qint64 max_pendiente_salida = 4 * 1024 * 1024;  // answers the client has not read yet
// A refused client may still be sending: its bytes are read and dropped until it pauses (or for
// the whole drain time at most), since closing on unread bytes resets the connection before the
// client has read the answer.
constexpr std::chrono::milliseconds espera_vaciado{2000};
constexpr std::chrono::milliseconds pausa_vaciado{250};

}  // namespace

// One client connection: reads a request within the limits, hands it on, writes its answer, and
// only then reads the next one.
class Conexion : public QObject {
public:
    Conexion(Servidor &servidor, QTcpSocket *socket)
        : QObject(&servidor), servidor_(servidor), socket_(socket), limites_(servidor.limites_),
          direccion_(socket->peerAddress())
    {
        ++servidor_.abiertas_;
        ++servidor_.abiertas_por_direccion_[direccion_];
        socket_->setParent(this);
        // Qt stops reading from the system once this much waits unread: the client is held back
        // by TCP instead of filling our memory.
        socket_->setReadBufferSize(64 * 1024);
        reloj_.setSingleShot(true);
        connect(&reloj_, &QTimer::timeout, this, &Conexion::vencido);
        connect(socket_, &QTcpSocket::readyRead, this, &Conexion::leer);
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (fase_ == Fase::cabecera && socket_->bytesToWrite() < max_pendiente_salida)
                leer();
        });
        connect(socket_, &QTcpSocket::disconnected, this, &Conexion::terminar);
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                terminar();
        });
        esperar(limites_.espera_cabecera);
    }

    ~Conexion() override
    {
        *abandonada_ = true;
        soltar_cuerpo();
        --servidor_.abiertas_;
        if (--servidor_.abiertas_por_direccion_[direccion_] <= 0)
            servidor_.abiertas_por_direccion_.remove(direccion_);
    }

private:
    enum class Fase {
        cabecera,
        cuerpo,
        tamano_trozo,
        trozo,
        fin_trozo,
        remates,
        atendiendo,
        cerrando
    };

    void esperar(std::chrono::milliseconds ms) { reloj_.start(ms); }

    void vencido()
    {
        switch (fase_) {
        case Fase::cabecera:
            if (buffer_.isEmpty() && !reloj_peticion_.isValid())
                return terminar();  // idle: closed without a word
            return rechazar(408, QStringLiteral("La solicitud tardó demasiado"));
        case Fase::atendiendo: return;
        case Fase::cerrando:
            if (vaciando_)
                return terminar();
            vaciando_ = true;
            socket_->disconnectFromHost();
            return esperar(espera_vaciado);
        default: return rechazar(408, QStringLiteral("La solicitud tardó demasiado"));
        }
    }

    void terminar()
    {
        if (terminada_)
            return;
        terminada_ = true;
        reloj_.stop();
        socket_->abort();
        deleteLater();
    }

    QByteArray tomar(qint64 maximo)
    {
        QByteArray b = socket_->read(maximo);
        recibidos_ += b.size();
        return b;
    }

    // Up to `maximo` bytes in the buffer: first what is left from before, then from the socket.
    void llenar(qsizetype maximo)
    {
        if (buffer_.size() < maximo)
            buffer_ += tomar(maximo - buffer_.size());
    }

    void leer()
    {
        if (terminada_)
            return;
        if (fase_ == Fase::cerrando) {
            socket_->readAll();
            if (!vaciando_)  // still sending: wait for a pause, up to the whole drain time
                esperar(std::max(std::chrono::milliseconds(1),
                                 std::min(pausa_vaciado, espera_vaciado
                                                             - std::chrono::milliseconds(
                                                                 reloj_vaciado_.elapsed()))));
            return;
        }
        for (;;) {
            if (fase_ == Fase::atendiendo || fase_ == Fase::cerrando || terminada_)
                return;
            if (fase_ == Fase::cabecera) {
                if (socket_->bytesToWrite() >= max_pendiente_salida)
                    return;  // the client reads no answers: read no more requests
                if (!leer_cabecera())
                    return;
                continue;
            }
            if (!leer_cuerpo())
                return;
        }
    }

    // True when it moved on (a header read, or a refusal written).
    bool leer_cabecera()
    {
        llenar(limites_.cabecera + 1);
        // Empty lines before a request are allowed; they count for nothing.
        qsizetype vacias = 0;
        while (vacias < buffer_.size() && (buffer_[vacias] == '\r' || buffer_[vacias] == '\n'))
            ++vacias;
        if (vacias > 0) {
            buffer_.remove(0, vacias);
            busqueda_ = 0;
        }
        if (buffer_.isEmpty())
            return false;
        if (!reloj_peticion_.isValid()) {
            reloj_peticion_.start();
            esperar(limites_.espera_cabecera);  // from the first byte, not restarted by later ones
        }
        const qsizetype fin = fin_de_cabecera(buffer_, busqueda_);
        if (fin < 0) {
            if (buffer_.size() > limites_.cabecera)
                rechazar(431,
                         QStringLiteral("Las cabeceras de la solicitud son demasiado grandes"));
            return fase_ != Fase::cabecera;
        }
        if (fin > limites_.cabecera) {
            rechazar(431, QStringLiteral("Las cabeceras de la solicitud son demasiado grandes"));
            return true;
        }
        const QByteArray cabecera = buffer_.left(fin);
        buffer_.remove(0, fin);
        busqueda_ = 0;
        analizar(cabecera);
        return true;
    }

    void analizar(const QByteArray &cabecera)
    {
        p_ = Peticion{};
        const Cabecera c = analizar_cabecera(cabecera, limites_.lineas_cabecera, limites_.cuerpo);
        p_.metodo = c.metodo;
        p_.ruta = c.ruta;
        p_.consulta = c.consulta;
        if (c.cerrar)
            cerrar_ = true;
        if (c.rechazo != 0)
            return rechazar(c.rechazo, c.motivo);
        p_.tipo_contenido = c.tipo_contenido;
        p_.base = c.base.isEmpty() ? servidor_.base_ : c.base;
        if (c.largo && !apartar_cuerpo(*c.largo))
            return rechazar(503, sin_memoria);
        if (c.largo)  // allocated once, not grown (and copied) as it comes
            p_.cuerpo.reserve(*c.largo);
        faltan_ = c.largo.value_or(0);
        if (!c.trozos && faltan_ == 0)
            return atender();
        if (c.continuar && buffer_.isEmpty() && socket_->bytesAvailable() == 0)
            socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        fase_ = c.trozos ? Fase::tamano_trozo : Fase::cuerpo;
        esperar(limites_.espera_cuerpo);
    }

    // True when it moved on; false when it needs more bytes.
    bool leer_cuerpo()
    {
        const qint64 antes = recibidos_;
        const bool avanzo = paso_cuerpo();
        if (recibidos_ != antes && !terminada_ && fase_ != Fase::atendiendo
            && fase_ != Fase::cerrando && fase_ != Fase::cabecera)
            esperar(limites_.espera_cuerpo);  // idle time counts from the last byte
        return avanzo;
    }

    bool paso_cuerpo()
    {
        switch (fase_) {
        case Fase::cuerpo:
        case Fase::trozo: {
            if (buffer_.isEmpty())
                buffer_ = tomar(faltan_);
            const QByteArray parte = buffer_.left(faltan_);
            buffer_.remove(0, parte.size());
            p_.cuerpo += parte;
            faltan_ -= parte.size();
            if (faltan_ > 0)
                return !parte.isEmpty();
            if (fase_ == Fase::cuerpo)
                atender();
            else
                fase_ = Fase::fin_trozo;
            return true;
        }
        case Fase::tamano_trozo:
        case Fase::fin_trozo:
        case Fase::remates: {
            // The line and its CRLF are looked for in that many bytes only: the buffer may hold
            // more, read together with the header.
            const qsizetype ventana = max_linea_trozo + 2;
            llenar(ventana);
            const qsizetype nl =
                QByteArrayView(buffer_).first(std::min(buffer_.size(), ventana)).indexOf('\n');
            if (nl < 0) {
                if (buffer_.size() >= ventana)
                    rechazar(400, QStringLiteral("El cuerpo por trozos no es válido"));
                return fase_ == Fase::cerrando;
            }
            QByteArray linea = buffer_.left(nl);
            buffer_.remove(0, nl + 1);
            if (!linea.endsWith('\r')) {
                rechazar(400, QStringLiteral("El cuerpo por trozos no es válido"));
                return true;
            }
            linea.chop(1);
            return linea_de_trozos(linea);
        }
        default: return false;
        }
    }

    bool linea_de_trozos(const QByteArray &linea)
    {
        if (fase_ == Fase::fin_trozo) {
            if (!linea.isEmpty())
                rechazar(400, QStringLiteral("El cuerpo por trozos no es válido"));
            else
                fase_ = Fase::tamano_trozo;
            return true;
        }
        if (fase_ == Fase::remates) {
            remates_ += linea.size() + 2;
            if (remates_ > limites_.cabecera)
                rechazar(431,
                         QStringLiteral("Las cabeceras de la solicitud son demasiado grandes"));
            else if (linea.isEmpty())
                atender();
            return true;
        }
        const std::optional<qint64> tamano = tamano_de_trozo(linea);
        if (!tamano) {
            rechazar(400, QStringLiteral("El cuerpo por trozos no es válido"));
            return true;
        }
        const qint64 n = *tamano;
        if (p_.cuerpo.size() + n > limites_.cuerpo) {
            rechazar(413, QStringLiteral("La solicitud es demasiado grande"));
            return true;
        }
        if (!apartar_cuerpo(n)) {
            rechazar(503, sin_memoria);
            return true;
        }
        faltan_ = n;
        remates_ = 0;
        fase_ = n == 0 ? Fase::remates : Fase::trozo;
        return true;
    }

    void atender()
    {
        p_.abandonada = abandonada_;
        p_.cliente = direccion_;
        fase_ = Fase::atendiendo;
        reloj_.stop();
        if (++atendidas_ >= limites_.peticiones_por_conexion)
            cerrar_ = true;
        QPointer<Conexion> yo(this);
        const QByteArray metodo = p_.metodo;
        const QString ruta = p_.ruta;
        servidor_.atencion_.atender(p_, [yo, metodo, ruta](Contestacion c) {
            if (yo)
                yo->contestar(metodo, ruta, c);
        });
    }

    void contestar(const QByteArray &metodo, const QString &ruta, const Contestacion &c)
    {
        if (terminada_)
            return;
        socket_->write(respuesta_http(c, cerrar_));
        anotar(metodo, ruta, c.estado);
        p_ = Peticion{};
        soltar_cuerpo();
        if (cerrar_) {
            fase_ = Fase::cerrando;
            vaciando_ = true;
            socket_->disconnectFromHost();  // once the answer is out
            esperar(espera_vaciado);
            return;
        }
        fase_ = Fase::cabecera;
        reloj_peticion_.invalidate();
        esperar(buffer_.isEmpty() ? limites_.espera_inactiva : limites_.espera_cabecera);
        // A pipelined request may be waiting already; read it after this event, not inside it.
        QTimer::singleShot(0, this, &Conexion::leer);
    }

    // Refused by the reader: the answer, then the connection closes once the client pauses.
    void rechazar(int estado, const QString &mensaje)
    {
        if (fase_ == Fase::cerrando || terminada_)
            return;
        socket_->write(respuesta_http(texto(estado, mensaje), true));
        anotar(p_.metodo, p_.ruta, estado);
        fase_ = Fase::cerrando;
        buffer_.clear();
        p_ = Peticion{};
        soltar_cuerpo();
        socket_->readAll();
        reloj_vaciado_.start();
        esperar(pausa_vaciado);
    }

    // Takes `n` more bytes of the budget of all bodies for this request's body; false, and
    // nothing taken, when they are not there.
    bool apartar_cuerpo(qint64 n)
    {
        if (n > limites_.cuerpos_en_memoria - servidor_.cuerpos_apartados_)
            return false;
        servidor_.cuerpos_apartados_ += n;
        apartado_ += n;
        return true;
    }

    void soltar_cuerpo()
    {
        servidor_.cuerpos_apartados_ -= apartado_;
        apartado_ = 0;
    }

    void anotar(const QByteArray &metodo, const QString &ruta, int estado)
    {
        if (servidor_.bitacora_)
            servidor_.bitacora_(linea_peticion(
                metodo, ruta, estado, reloj_peticion_.isValid() ? reloj_peticion_.elapsed() : 0));
    }

    Servidor &servidor_;
    QTcpSocket *socket_;
    const Limites &limites_;
    const QHostAddress direccion_;  // the client's, as counted against its cap
    QTimer reloj_;
    QElapsedTimer reloj_peticion_;  // from the request's first byte
    QElapsedTimer reloj_vaciado_;   // from a refusal
    Fase fase_ = Fase::cabecera;
    QByteArray buffer_;       // read from the socket, not yet used
    qsizetype busqueda_ = 0;  // where the search for the header's end goes on
    Peticion p_;
    qint64 faltan_ = 0;    // bytes of the body or of the chunk still to come
    qint64 remates_ = 0;   // bytes of trailer fields
    qint64 apartado_ = 0;  // of the budget of all bodies, for this request's body
    int atendidas_ = 0;
    qint64 recibidos_ = 0;  // bytes taken from the socket
    bool cerrar_ = false;
    bool vaciando_ = false;  // the socket is closing; the next time-out ends it
    bool terminada_ = false;
    std::shared_ptr<std::atomic<bool>> abandonada_ = std::make_shared<std::atomic<bool>>(false);
};

Servidor::Servidor(Atencion &atencion, Limites limites, QObject *parent)
    : QObject(parent), atencion_(atencion), limites_(limites), tcp_(std::make_unique<QTcpServer>())
{
    bitacora_ = [](const QString &linea) {
        std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    tcp_->setMaxPendingConnections(limites_.conexiones);
    connect(tcp_.get(), &QTcpServer::newConnection, this, &Servidor::nueva_conexion);
}

Servidor::~Servidor()
{
    // The connections go first: they count themselves out of this object.
    const auto hijas = findChildren<Conexion *>(Qt::FindDirectChildrenOnly);
    for (Conexion *c : hijas)
        delete c;
}

void Servidor::fijar_bitacora(Bitacora bitacora)
{
    bitacora_ = std::move(bitacora);
}

void Servidor::nueva_conexion()
{
    while (QTcpSocket *socket = tcp_->nextPendingConnection()) {
        if (abiertas_ >= limites_.conexiones)
            rehusar(socket, QStringLiteral("El servicio tiene demasiadas conexiones abiertas"));
        else if (abiertas_por_direccion_.value(socket->peerAddress())
                 >= limites_.conexiones_por_direccion)
            rehusar(socket,
                    QStringLiteral("El servicio tiene demasiadas conexiones abiertas desde tu "
                                   "dirección"));
        else
            new Conexion(*this, socket);
    }
}

// Told at once, and the socket given back, rather than left waiting in a queue.
void Servidor::rehusar(QTcpSocket *socket, const QString &mensaje)
{
    socket->write(respuesta_http(texto(503, mensaje), true));
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(espera_vaciado, socket, &QObject::deleteLater);
    if (bitacora_)
        bitacora_(linea_peticion({}, {}, 503, 0));
}

std::variant<quint16, QString> Servidor::escuchar(const QHostAddress &direccion, quint16 puerto)
{
    if (!tcp_->listen(direccion, puerto))
        return QStringLiteral("no se pudo escuchar en %1:%2: %3")
            .arg(direccion.toString())
            .arg(puerto)
            .arg(tcp_->errorString());
    base_ = QStringLiteral("http://%1:%2")
                .arg(direccion.protocol() == QAbstractSocket::IPv6Protocol
                         ? QLatin1Char('[') + direccion.toString() + QLatin1Char(']')
                         : direccion.toString())
                .arg(tcp_->serverPort());
    return tcp_->serverPort();
}

}  // namespace servicio
