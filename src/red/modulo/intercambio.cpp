#include "red/modulo/intercambio.h"

#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>
#include <limits>

namespace {

// What is read of the socket at a time, and what may wait in its buffers: memory stays bounded
// by the answer's cap, whatever the peer sends.
constexpr qint64 bloque = 64 * 1024;
// The status lines and header blocks of one answer (the 1xx ones and the trailers included).
constexpr qsizetype max_cabecera = 64 * 1024;
// A chunk-size line with its extensions, and the line that ends a chunk.
constexpr qsizetype max_linea_de_trozo = 4 * 1024;

bool es_token(QByteArrayView texto)
{
    if (texto.isEmpty())
        return false;
    for (const char c : texto) {
        const bool letra =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letra && !QByteArrayView("!#$%&'*+-.^_`|~").contains(c))
            return false;
    }
    return true;
}

// Field values and reason phrases: visible characters, spaces, tabs and obs-text only.
bool sin_controles(QByteArrayView texto)
{
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

bool es_digito(char c)
{
    return c >= '0' && c <= '9';
}

int valor_hex(char c)
{
    if (es_digito(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "HTTP/1.x SP 3DIGIT [SP reason]", the code between 100 and 599.
bool linea_de_estado(const QByteArray &linea, int &estado, QByteArray &razon)
{
    if (linea.size() < 12 || !linea.startsWith("HTTP/1.") || !es_digito(linea[7]) || linea[8] != ' '
        || !es_digito(linea[9]) || !es_digito(linea[10]) || !es_digito(linea[11]) || linea[9] < '1'
        || linea[9] > '5')
        return false;
    if (linea.size() > 12 && linea[12] != ' ')
        return false;
    razon = linea.mid(13);
    if (!sin_controles(razon))
        return false;
    estado = (linea[9] - '0') * 100 + (linea[10] - '0') * 10 + (linea[11] - '0');
    return true;
}

// "name: value": a token right before the colon (no folded lines), the value without controls.
std::optional<std::pair<QByteArray, QByteArray>> campo(const QByteArray &linea)
{
    const qsizetype dos_puntos = linea.indexOf(':');
    if (dos_puntos <= 0 || !es_token(QByteArrayView(linea).first(dos_puntos)))
        return std::nullopt;
    QByteArray valor = linea.mid(dos_puntos + 1).trimmed();
    if (!sin_controles(valor))
        return std::nullopt;
    return std::pair{linea.left(dos_puntos), std::move(valor)};
}

}  // namespace

CuerpoUnico::CuerpoUnico(std::vector<Trozo> trozos) : trozos_(std::move(trozos))
{
    for (const Trozo &trozo : trozos_) {
        const auto *bytes = std::get_if<QByteArray>(&trozo);
        largos_.push_back(bytes ? bytes->size() : std::get<std::unique_ptr<QFile>>(trozo)->size());
        restante_ += largos_.back();
    }
    tamano_ = restante_;
}

std::optional<QByteArray> CuerpoUnico::leer(qint64 maximo)
{
    QByteArray salida;
    while (salida.size() < maximo && actual_ < trozos_.size()) {
        Trozo &trozo = trozos_[actual_];
        const qint64 falta = qMin<qint64>(maximo - salida.size(), largos_[actual_] - posicion_);
        if (const auto *bytes = std::get_if<QByteArray>(&trozo)) {
            salida += QByteArrayView(*bytes).sliced(posicion_, falta);
            posicion_ += falta;
        } else {
            std::unique_ptr<QFile> &archivo = std::get<std::unique_ptr<QFile>>(trozo);
            const QByteArray leido = archivo ? archivo->read(falta) : QByteArray();
            if (leido.isEmpty() && falta > 0) {
                // Fewer bytes than Content-Length announced: the body cannot be completed.
                error_ = archivo && archivo->error() != QFileDevice::NoError
                             ? archivo->errorString()
                             : QStringLiteral("The file became shorter while it was sent");
                cerrar_archivos();
                return std::nullopt;
            }
            salida += leido;
            posicion_ += leido.size();
        }
        if (posicion_ >= largos_[actual_]) {
            if (auto *archivo = std::get_if<std::unique_ptr<QFile>>(&trozo))
                archivo->reset();  // read whole: closed now
            ++actual_;
            posicion_ = 0;
        }
    }
    restante_ -= salida.size();
    return salida;
}

void CuerpoUnico::cerrar_archivos()
{
    for (Trozo &trozo : trozos_) {
        if (auto *archivo = std::get_if<std::unique_ptr<QFile>>(&trozo))
            archivo->reset();
    }
}

QList<QByteArray> LectorRespuesta::valores(QByteArrayView nombre) const
{
    QList<QByteArray> resultado;
    for (const auto &[clave, valor] : cabeceras_) {
        if (QByteArrayView(clave).compare(nombre, Qt::CaseInsensitive) == 0)
            resultado.append(valor);
    }
    return resultado;
}

LectorRespuesta::Paso LectorRespuesta::fallar(const char *texto)
{
    fase_ = Fase::rota;
    falla_ = QString::fromLatin1(texto);
    return Paso::falla;
}

LectorRespuesta::Paso LectorRespuesta::leer(QByteArrayView datos)
{
    if (!datos.isEmpty())
        algo_leido_ = true;
    qsizetype pos = 0;
    while (pos < datos.size()) {
        switch (fase_) {
        case Fase::hecha: return Paso::completa;  // whatever follows a whole answer is ignored
        case Fase::rota: return Paso::falla;
        case Fase::cuerpo_largo:
        case Fase::trozo_datos: {
            const qsizetype n = qMin<qint64>(restante_, datos.size() - pos);
            cuerpo_.append(datos.sliced(pos, n));
            pos += n;
            restante_ -= n;
            if (restante_ > 0)
                break;
            if (fase_ == Fase::cuerpo_largo) {
                fase_ = Fase::hecha;
                return Paso::completa;
            }
            fase_ = Fase::trozo_fin;
            break;
        }
        case Fase::cuerpo_cierre: {
            // One byte past the cap is enough to know.
            const qsizetype n = qMin<qsizetype>(datos.size() - pos, tope_ + 1 - cuerpo_.size());
            cuerpo_.append(datos.sliced(pos, n));
            pos = datos.size();
            if (cuerpo_.size() > tope_) {
                fase_ = Fase::rota;
                return Paso::grande;
            }
            break;
        }
        default: {
            const bool de_trozo = fase_ == Fase::trozo_tamano || fase_ == Fase::trozo_fin;
            const qsizetype fin = datos.indexOf('\n', pos);
            const qsizetype hasta = fin < 0 ? datos.size() : fin;
            const qsizetype cabe = de_trozo ? max_linea_de_trozo : max_cabecera - bytes_cabecera_;
            if (linea_.size() + (hasta - pos) > cabe)
                return fallar(de_trozo ? "Invalid chunk size" : "Header block too large");
            linea_.append(datos.sliced(pos, hasta - pos));
            if (fin < 0)
                return Paso::sigue;
            pos = fin + 1;
            if (!de_trozo)
                bytes_cabecera_ += linea_.size() + 1;
            if (const Paso paso = linea(std::exchange(linea_, {})); paso != Paso::sigue)
                return paso;
        }
        }
    }
    return fase_ == Fase::hecha ? Paso::completa : Paso::sigue;
}

// A whole line, without its LF. A CR may only end it (CRLF); a bare LF is taken as the line end
// too, as RFC 9112 allows.
LectorRespuesta::Paso LectorRespuesta::linea(QByteArray linea)
{
    if (linea.endsWith('\r'))
        linea.chop(1);
    const bool con_cr = linea.contains('\r');
    switch (fase_) {
    case Fase::estado:
        if (con_cr || !linea_de_estado(linea, estado_, razon_))
            return fallar("Invalid status line");
        if (estado_ == 101)
            return fallar("Unexpected 101 Switching Protocols");
        informativa_ = estado_ < 200;  // 100 Continue, 103 Early Hints: skipped
        fase_ = Fase::cabeceras;
        return Paso::sigue;
    case Fase::cabeceras: {
        if (linea.isEmpty()) {
            if (!informativa_)
                return fin_de_cabeceras();
            fase_ = Fase::estado;
            return Paso::sigue;
        }
        auto leido = con_cr ? std::nullopt : campo(linea);
        if (!leido)
            return fallar("Invalid header line");
        if (!informativa_)
            cabeceras_.append(std::move(*leido));
        return Paso::sigue;
    }
    case Fase::trozo_tamano: {
        qint64 tamano = 0;
        qsizetype i = 0;
        for (; i < linea.size() && valor_hex(linea[i]) >= 0; ++i) {
            if (tamano > (std::numeric_limits<qint64>::max() >> 4))
                return fallar("Chunk size out of range");
            tamano = tamano * 16 + valor_hex(linea[i]);
        }
        if (i == 0)
            return fallar("Invalid chunk size");
        while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t'))
            ++i;
        // Extensions (";name=value") are allowed and ignored.
        if (con_cr || (i < linea.size() && linea[i] != ';')
            || !sin_controles(QByteArrayView(linea).sliced(i)))
            return fallar("Invalid chunk size");
        if (tamano == 0) {
            fase_ = Fase::remolques;
            return Paso::sigue;
        }
        if (tamano > tope_ - cuerpo_.size()) {
            fase_ = Fase::rota;
            return Paso::grande;
        }
        restante_ = tamano;
        fase_ = Fase::trozo_datos;
        return Paso::sigue;
    }
    case Fase::trozo_fin:
        if (!linea.isEmpty() || con_cr)
            return fallar("Missing CRLF after a chunk");
        fase_ = Fase::trozo_tamano;
        return Paso::sigue;
    case Fase::remolques:
        // Trailer fields are read and dropped.
        if (linea.isEmpty()) {
            fase_ = Fase::hecha;
            return Paso::completa;
        }
        if (con_cr || !campo(linea))
            return fallar("Invalid trailer line");
        return Paso::sigue;
    default: return fallar("Invalid answer");
    }
}

LectorRespuesta::Paso LectorRespuesta::fin_de_cabeceras()
{
    std::optional<qint64> largo;
    for (const QByteArray &valor : valores("Content-Length")) {
        if (valor.isEmpty() || valor.size() > 18
            || !std::all_of(valor.cbegin(), valor.cend(), es_digito))
            return fallar("Invalid Content-Length");
        const qint64 n = valor.toLongLong();
        if (largo && *largo != n)
            return fallar("Conflicting Content-Length headers");
        largo = n;
    }
    if (estado_ == 204 || estado_ == 304) {
        fase_ = Fase::hecha;
        return Paso::completa;
    }
    const QList<QByteArray> codificaciones = valores("Transfer-Encoding");
    if (!codificaciones.isEmpty()) {
        if (codificaciones.size() != 1
            || codificaciones.first().compare("chunked", Qt::CaseInsensitive) != 0)
            return fallar("Unsupported transfer coding");
        if (largo)
            return fallar("Both Content-Length and Transfer-Encoding");
        fase_ = Fase::trozo_tamano;
        return Paso::sigue;
    }
    if (!largo) {
        fase_ = Fase::cuerpo_cierre;
        return Paso::sigue;
    }
    if (*largo > tope_) {  // refused as soon as announced
        fase_ = Fase::rota;
        return Paso::grande;
    }
    if (*largo == 0) {
        fase_ = Fase::hecha;
        return Paso::completa;
    }
    cuerpo_.reserve(*largo);
    restante_ = *largo;
    fase_ = Fase::cuerpo_largo;
    return Paso::sigue;
}

LectorRespuesta::Paso LectorRespuesta::cerrar()
{
    switch (fase_) {
    case Fase::hecha: return Paso::completa;
    case Fase::cuerpo_cierre: fase_ = Fase::hecha; return Paso::completa;
    case Fase::rota: return Paso::falla;
    case Fase::estado:
        // What Qt says of a connection closed before the answer.
        if (!algo_leido_)
            return fallar("Connection closed");
        [[fallthrough]];
    case Fase::cabeceras: return fallar("Connection closed in the answer's header");
    default: return fallar("Connection closed before the end of the body");
    }
}

Intercambio::Intercambio(Solicitud solicitud, QObject *padre)
    : QObject(padre), solicitud_(std::move(solicitud)), lector_(solicitud_.tope)
{}

Intercambio::~Intercambio()
{
    // The socket goes with this object: none of its last signals may reach a half-destroyed one.
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
    if (solicitud_.cuerpo)
        solicitud_.cuerpo->cerrar_archivos();
}

void Intercambio::iniciar()
{
    const QUrl &url = solicitud_.url;
    const QString esquema = url.scheme().toLower();
    const bool cifrado = esquema == u"https";
    if (!cifrado && esquema != u"http")
        return terminar(Fin::falla, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
    if (url.host().isEmpty())
        return terminar(Fin::falla, QStringLiteral("Invalid URL"));

    if (cifrado) {
#if QT_CONFIG(ssl)
        if (!QSslSocket::supportsSsl())
            return terminar(Fin::falla, QStringLiteral("TLS is not available"));
        auto *ssl = new QSslSocket(this);
        socket_ = ssl;
        connect(ssl, &QSslSocket::encrypted, this, [this] {
            conectado_ = true;
            escribir();
        });
#else
        return terminar(Fin::falla, QStringLiteral("TLS is not available"));
#endif
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QAbstractSocket::connected, this, [this] {
            conectado_ = true;
            escribir();
        });
    }
    socket_->setProxy(solicitud_.ruta.proxy_del_socket);
    // No limit on the socket's buffer: a limit stops draining the system's buffer between reads,
    // and TCP then paces the peer (a 16 MiB answer took 4 s on loopback with 64 KiB against 0.4 s
    // without). Each read is passed on at once, and the reader refuses what passes the cap.
    connect(socket_, &QIODevice::readyRead, this, &Intercambio::leer);
    connect(socket_, &QIODevice::bytesWritten, this, [this] {
        if (al_moverse)
            al_moverse();
        escribir();
    });
    connect(socket_, &QAbstractSocket::errorOccurred, this, &Intercambio::al_error);
    connect(socket_, &QAbstractSocket::disconnected, this, &Intercambio::al_cerrar);

    const std::optional<QNetworkProxy> &proxy = solicitud_.ruta.proxy_http;
    const QString anfitrion = proxy ? proxy->hostName() : url.host();
    const quint16 puerto = proxy ? proxy->port() : quint16(url.port(cifrado ? 443 : 80));
#if QT_CONFIG(ssl)
    if (cifrado) {
        static_cast<QSslSocket *>(socket_)->connectToHostEncrypted(anfitrion, puerto);
        return;
    }
#endif
    socket_->connectToHost(anfitrion, puerto);
}

void Intercambio::abortar()
{
    terminar(Fin::abortado);
}

QByteArray Intercambio::cabeza() const
{
    const QUrl &url = solicitud_.url;
    const bool cifrado = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const std::optional<QNetworkProxy> &proxy = solicitud_.ruta.proxy_http;

    QByteArray objetivo;
    if (proxy) {  // a proxy is given the absolute form
        QUrl absoluta = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
        if (absoluta.path().isEmpty())
            absoluta.setPath(QStringLiteral("/"));
        objetivo = absoluta.toEncoded();
    } else {
        objetivo = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!objetivo.startsWith('/'))
            objetivo.prepend('/');
    }
    QByteArray anfitrion = url.host(QUrl::FullyEncoded).toLatin1();
    if (anfitrion.contains(':'))
        anfitrion = '[' + anfitrion + ']';
    const int defecto = cifrado ? 443 : 80;
    if (url.port(defecto) != defecto)
        anfitrion += ':' + QByteArray::number(url.port());

    QByteArray cabeza =
        solicitud_.metodo + ' ' + objetivo + " HTTP/1.1\r\nHost: " + anfitrion + "\r\n";
    if (proxy && !proxy->user().isEmpty())
        cabeza += "Proxy-Authorization: Basic "
                  + (proxy->user() + u':' + proxy->password()).toUtf8().toBase64() + "\r\n";
    if (const CuerpoUnico *cuerpo = solicitud_.cuerpo.get())
        cabeza += "Content-Type: " + solicitud_.tipo
                  + "\r\nContent-Length: " + QByteArray::number(cuerpo->tamano()) + "\r\n";
    // What Qt sent: some front ends refuse a request that names no agent. No Accept-Encoding: the
    // body is read as it comes.
    cabeza += "User-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n";
    return cabeza;
}

// The head first, then the body as the socket takes it: a file is never read far ahead of the
// upload.
void Intercambio::escribir()
{
    if (terminado() || !conectado_)
        return;
    if (!cabeza_enviada_) {
        cabeza_enviada_ = true;
        socket_->write(cabeza());
    }
    CuerpoUnico *cuerpo = solicitud_.cuerpo.get();
    while (cuerpo && cuerpo->restante() > 0 && socket_->bytesToWrite() < bloque) {
        const std::optional<QByteArray> trozo = cuerpo->leer(bloque);
        if (!trozo)
            return terminar(Fin::falla, cuerpo->error());
        socket_->write(*trozo);
    }
}

void Intercambio::leer()
{
    while (!terminado() && socket_->bytesAvailable() > 0) {
        const QByteArray leido = socket_->read(qMin(socket_->bytesAvailable(), bloque));
        if (leido.isEmpty())
            return;
        if (al_moverse)
            al_moverse();
        seguir(lector_.leer(leido));
    }
}

void Intercambio::al_error()
{
    // An answer may have come in whole before the connection broke (sent early, while the body
    // was still being written).
    leer();
    if (terminado())
        return;
    switch (socket_->error()) {
    case QAbstractSocket::RemoteHostClosedError: return al_cerrar();
    case QAbstractSocket::ConnectionRefusedError:
        return terminar(Fin::falla, QStringLiteral("Connection refused"));
    default: return terminar(Fin::falla, socket_->errorString());
    }
}

void Intercambio::al_cerrar()
{
    leer();
    if (!terminado())
        seguir(lector_.cerrar());
}

void Intercambio::seguir(LectorRespuesta::Paso paso)
{
    switch (paso) {
    case LectorRespuesta::Paso::sigue: return;
    case LectorRespuesta::Paso::completa: return terminar(Fin::respuesta);
    case LectorRespuesta::Paso::falla: return terminar(Fin::falla, lector_.falla());
    case LectorRespuesta::Paso::grande: return terminar(Fin::grande);
    }
}

// Whatever the outcome, the connection closes now and the body's file with it: nothing is read
// or sent after the answer, and nothing is ever sent again.
void Intercambio::terminar(Fin fin, QString falla)
{
    if (terminado())
        return;
    fin_ = fin;
    falla_ = std::move(falla);
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
    if (solicitud_.cuerpo)
        solicitud_.cuerpo->cerrar_archivos();
    if (const std::function<void()> aviso = std::exchange(al_terminar, {}))
        aviso();
}
