/*
 * Answers HTTP requests on the loopback interface from scripts kept per path, and records each
 * request once it has arrived whole. Bytes gather per socket in pendiente_; leer cuts complete
 * messages out of them, stores and announces each, and passes it to atender, which picks the
 * script and writes the answer at once or after its delay. An entry in pendiente_ also marks a
 * connection as still listened to: without one, its input is ignored. The address is usable only
 * once iniciar has succeeded.
 */
#include "servidor_prueba.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

QByteArray razon(int estado)
{
    switch (estado) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Names match in any case and the first match wins; an absent header and an empty value look the
// same to the caller.
QByteArray buscar(const Cabeceras &cabeceras, const QByteArray &nombre)
{
    for (const auto &[clave, valor] : cabeceras)
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

// The body of a chunked message starting at `desde`, and where the message ends; nothing while
// it is incomplete.
std::optional<std::pair<QByteArray, qsizetype>> trozos(const QByteArray &datos, qsizetype desde)
{
    // With "4\r\nabcd\r\n0\r\n\r\n" from 0, the data starts at 3, the next size line at 9, and the
    // message ends at 14.
    QByteArray cuerpo;
    qsizetype pos = desde;
    while (true) {
        const qsizetype fin_linea = datos.indexOf("\r\n", pos);
        if (fin_linea < 0)
            return std::nullopt;
        QByteArray linea = datos.mid(pos, fin_linea - pos);
        // An extension after the size would make the hexadecimal conversion fail.
        if (const qsizetype extension = linea.indexOf(';'); extension >= 0)
            linea.truncate(extension);
        bool ok = false;
        const qsizetype largo = linea.trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        pos = fin_linea + 2;
        if (largo == 0) {
            const qsizetype fin = datos.indexOf("\r\n", pos);  // no trailers are sent by Qt
            if (fin < 0)
                return std::nullopt;
            return std::pair{cuerpo, fin + 2};
        }
        // The extra 2 is the CRLF closing the chunk; once it is there too, the next round starts
        // exactly on a size line.
        if (datos.size() < pos + largo + 2)
            return std::nullopt;
        cuerpo += datos.mid(pos, largo);
        pos += largo + 2;
    }
}

}  // namespace

Guion Guion::texto(QByteArray cuerpo, QByteArray tipo_contenido, int estado)
{
    Guion guion;
    guion.estado = estado;
    guion.cuerpo = std::move(cuerpo);
    if (!tipo_contenido.isEmpty())
        guion.cabeceras.append({"Content-Type", tipo_contenido});
    return guion;
}

QByteArray PeticionRecibida::cabecera(const QByteArray &nombre) const
{
    return buscar(cabeceras, nombre);
}

QByteArray ParteRecibida::cabecera(const QByteArray &nombre) const
{
    return buscar(cabeceras, nombre);
}

// Splits a multipart body at the boundary given in Content-Type. Without a boundary the list is
// empty, and a part with no delimiter after it is left out.
QList<ParteRecibida> PeticionRecibida::partes() const
{
    const QByteArray tipo = cabecera("Content-Type");
    const qsizetype inicio = tipo.indexOf("boundary=");
    if (inicio < 0)
        return {};
    QByteArray limite = tipo.mid(inicio + 9);
    // Later parameters go first, since the quotes are recognised only at both ends: "abc"; x=1
    // becomes "abc" and then abc.
    if (const qsizetype fin = limite.indexOf(';'); fin >= 0)
        limite.truncate(fin);
    if (limite.startsWith('"') && limite.endsWith('"'))
        limite = limite.mid(1, limite.size() - 2);
    const QByteArray separador = "--" + limite;

    QList<ParteRecibida> resultado;
    qsizetype pos = cuerpo.indexOf(separador);
    while (pos >= 0) {
        pos += separador.size();
        if (cuerpo.mid(pos, 2) == "--")
            break;  // closing delimiter
        pos += 2;   // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, not to the part, so the content
        // keeps its exact bytes.
        const qsizetype siguiente = cuerpo.indexOf(QByteArray("\r\n" + separador), pos);
        if (siguiente < 0)
            break;
        const QByteArray bloque = cuerpo.mid(pos, siguiente - pos);
        const qsizetype fin_cabeza = bloque.indexOf("\r\n\r\n");
        ParteRecibida parte;
        // A bare CR or LF ends a header line too, as lenient servers read it: an injected
        // header shows up as a header of its own.
        QByteArray cabeza = bloque.left(fin_cabeza);
        cabeza.replace("\r\n", "\n").replace('\r', '\n');
        for (const QByteArray &limpia : cabeza.split('\n')) {
            const qsizetype dos_puntos = limpia.indexOf(':');
            if (dos_puntos > 0)
                parte.cabeceras.append(
                    {limpia.left(dos_puntos).trimmed(), limpia.mid(dos_puntos + 1).trimmed()});
        }
        parte.cuerpo = fin_cabeza < 0 ? QByteArray() : bloque.mid(fin_cabeza + 4);
        resultado.append(parte);
        // Steps over that CRLF only, leaving pos on the delimiter that the top of the loop skips.
        pos = siguiente + 2;
    }
    return resultado;
}

ServidorPrueba::ServidorPrueba(QObject *parent) : QObject(parent)
{
    connect(&servidor_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = servidor_.nextPendingConnection()) {
            // The entry comes before the signals are connected, because leer ignores a socket that
            // has none.
            pendiente_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { leer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pendiente_.remove(socket);
                // Deferred, as the signal can come from inside a call on this very socket.
                socket->deleteLater();
            });
        }
    });
}

ServidorPrueba::~ServidorPrueba() = default;

bool ServidorPrueba::iniciar()
{
    // Port 0 lets the system choose a free one, which url and puerto then report.
    return servidor_.listen(QHostAddress::LocalHost, 0);
}

QUrl ServidorPrueba::url(const QString &ruta) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(servidor_.serverPort()).arg(ruta));
}

quint16 ServidorPrueba::puerto() const
{
    return servidor_.serverPort();
}

// The path is given without a query, as atender looks it up; a second script for it replaces the
// first.
void ServidorPrueba::guion(const QString &ruta, Guion guion)
{
    guiones_[ruta] = std::move(guion);
}

const QList<PeticionRecibida> &ServidorPrueba::peticiones() const
{
    return peticiones_;
}

void ServidorPrueba::olvidar_peticiones()
{
    peticiones_.clear();
}

// Runs at each arrival of data. An incomplete message stays in the buffer and is parsed again from
// its start next time; several requests in one read are served in order.
void ServidorPrueba::leer(QTcpSocket *socket)
{
    if (!pendiente_.contains(socket))
        return;  // silenced by a script that never answers
    QByteArray &datos = pendiente_[socket];
    datos += socket->readAll();

    while (true) {
        const qsizetype fin_cabeza = datos.indexOf("\r\n\r\n");
        if (fin_cabeza < 0)
            return;
        const QList<QByteArray> lineas = datos.left(fin_cabeza).split('\n');
        const QList<QByteArray> inicio = lineas.value(0).trimmed().split(' ');
        PeticionRecibida peticion;
        peticion.metodo = inicio.value(0);
        peticion.ruta = inicio.value(1);
        for (qsizetype i = 1; i < lineas.size(); ++i) {
            const QByteArray linea = lineas[i].trimmed();
            const qsizetype dos_puntos = linea.indexOf(':');
            if (dos_puntos > 0)
                peticion.cabeceras.append(
                    {linea.left(dos_puntos).trimmed(), linea.mid(dos_puntos + 1).trimmed()});
        }

        qsizetype fin_mensaje = 0;
        if (peticion.cabecera("Transfer-Encoding").toLower().contains("chunked")) {
            const auto cuerpo = trozos(datos, fin_cabeza + 4);
            if (!cuerpo)
                return;
            peticion.cuerpo = cuerpo->first;
            fin_mensaje = cuerpo->second;
        } else {
            // A missing length converts to 0, so "GET /a HTTP/1.1\r\n\r\n", whose blank line is
            // found at 15, ends at 19.
            const qsizetype largo = peticion.cabecera("Content-Length").toLongLong();
            if (datos.size() < fin_cabeza + 4 + largo)
                return;
            peticion.cuerpo = datos.mid(fin_cabeza + 4, largo);
            fin_mensaje = fin_cabeza + 4 + largo;
        }
        // Removed before anyone is told of the request, so the buffer already begins at the next
        // message.
        datos.remove(0, fin_mensaje);

        peticiones_.append(peticion);
        emit peticion_recibida(peticion);
        atender(socket, peticion);
        // atender may have dropped the entry, and datos, a reference into it, with it; this test
        // must come before the next use.
        if (!pendiente_.contains(socket))
            return;
    }
}

void ServidorPrueba::atender(QTcpSocket *socket, const PeticionRecibida &peticion)
{
    const qsizetype consulta = peticion.ruta.indexOf('?');
    const QString ruta =
        QString::fromUtf8(consulta < 0 ? peticion.ruta : peticion.ruta.left(consulta));
    // An unscripted path gets a 404, so the client fails quickly instead of waiting for its time
    // limit.
    Guion guion = guiones_.value(ruta, Guion::texto("no script for this path", "text/plain", 404));
    if (guion.modo == Guion::Modo::nunca) {
        pendiente_.remove(socket);  // whatever follows on this connection is ignored
        return;
    }

    QPointer<QTcpSocket> conexion(socket);
    // The script is captured by value: replacing it during the delay does not change an answer
    // already due.
    const auto enviar = [conexion, guion] {
        if (!conexion)
            return;
        if (guion.modo == Guion::Modo::cerrar) {
            conexion->disconnectFromHost();
            return;
        }
        QByteArray respuesta =
            "HTTP/1.1 " + QByteArray::number(guion.estado) + ' ' + razon(guion.estado) + "\r\n";
        for (const auto &[clave, valor] : guion.cabeceras)
            respuesta += clave + ": " + valor + "\r\n";
        // A length set by the script is kept, even when it disagrees with the body.
        if (buscar(guion.cabeceras, "Content-Length").isEmpty())
            respuesta += "Content-Length: " + QByteArray::number(guion.cuerpo.size()) + "\r\n";
        respuesta += "\r\n";
        switch (guion.modo) {
        case Guion::Modo::responder: conexion->write(respuesta + guion.cuerpo); break;
        case Guion::Modo::cortar:
            // The length announced is that of the whole body: for 10 bytes, 5 are sent before the
            // close, and the client sees a truncated answer.
            conexion->write(respuesta + guion.cuerpo.left(guion.cuerpo.size() / 2));
            conexion->disconnectFromHost();
            break;
        // The connection stays open, so a client promised a body goes on waiting for it.
        case Guion::Modo::cabeceras_solas: conexion->write(respuesta); break;
        case Guion::Modo::nunca:
        case Guion::Modo::cerrar: break;
        }
    };
    if (guion.retraso.count() > 0)
        QTimer::singleShot(guion.retraso, socket, enviar);
    else
        enviar();
}
