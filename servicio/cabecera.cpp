/*
 * Turns the raw bytes at the start of an HTTP request into a checked description of it, and reads
 * the size lines of chunked bodies. Received bytes are first searched for the empty line that ends
 * the header, across repeated calls that share the caller's search position. The complete header
 * is then split into lines and checked from the request line down, and the first fault decides the
 * status. A refusal travels in the same structure as a good result, so the caller must look at
 * `rechazo` before using the rest.
 */
#include "cabecera.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <cctype>
#include <cstring>

namespace servicio {

namespace {

bool es_token(const QByteArray &t)
{
    // An empty text is refused here because the loop below would accept it.
    if (t.isEmpty())
        return false;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (char c : t)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c)))
            return false;
    return true;
}

// Works on a copy of what was parsed so far, so the fields already read survive into the refusal.
Cabecera rechazada(Cabecera c, int estado, const QString &motivo)
{
    c.rechazo = estado;
    c.motivo = motivo;
    return c;
}

}  // namespace

qsizetype fin_de_cabecera(const QByteArray &b, qsizetype &desde)
{
    for (qsizetype i = desde; i < b.size(); ++i) {
        if (b[i] != '\n')
            continue;
        // Nothing after this LF has arrived yet, so the next search must start at the LF itself
        // and not after it.
        if (i + 1 >= b.size()) {
            desde = i;
            return -1;
        }
        if (b[i + 1] == '\n')
            return i + 2;
        if (b[i + 1] == '\r') {
            // The same with CRLF: "A\r\n\r" leaves `desde` at 2, and once the last LF arrives the
            // search resumes there and returns 5.
            if (i + 2 >= b.size()) {
                desde = i;
                return -1;
            }
            if (b[i + 2] == '\n')
                return i + 3;
        }
    }
    desde = b.size();
    return -1;
}

Cabecera analizar_cabecera(const QByteArray &cabecera, int max_lineas, qint64 max_cuerpo)
{
    Cabecera c;
    QList<QByteArray> lineas = cabecera.split('\n');
    // The split leaves empty pieces for the closing empty line; they go first, or they would be
    // counted and refused as fields without a colon.
    while (!lineas.isEmpty() && (lineas.last().isEmpty() || lineas.last() == "\r"))
        lineas.removeLast();
    for (QByteArray &l : lineas)
        if (l.endsWith('\r'))
            l.chop(1);

    // Exactly one space between the three parts: a doubled space gives four pieces and a 400.
    // value(0) yields an empty line when nothing is left, which is refused the same way.
    const QList<QByteArray> inicio = lineas.value(0).split(' ');
    if (inicio.size() == 3) {
        c.metodo = inicio[0];
        const QUrl url = QUrl::fromEncoded(inicio[1], QUrl::StrictMode);
        c.ruta = url.path();
        c.consulta = url.query(QUrl::FullyEncoded);
    }
    if (inicio.size() != 3 || !es_token(inicio[0]) || !inicio[1].startsWith('/'))
        return rechazada(c, 400, QStringLiteral("La solicitud no es válida"));
    const QByteArray &version = inicio[2];
    if (version == "HTTP/1.0")
        c.cerrar = true;
    else if (version != "HTTP/1.1")
        return rechazada(c, version.startsWith("HTTP/") ? 505 : 400,
                         QStringLiteral("Versión de HTTP no admitida"));
    // The request line is not counted, so with a limit of 100 a header of 101 lines still passes.
    if (lineas.size() - 1 > max_lineas)
        return rechazada(c, 431,
                         QStringLiteral("Las cabeceras de la solicitud son demasiado grandes"));

    bool con_codificacion = false;
    QByteArray host;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QByteArray &l = lineas[i];
        const qsizetype dos_puntos = l.indexOf(':');
        // No folded lines, no space before the colon, no stray CR: nothing two readers could
        // read differently.
        if (dos_puntos <= 0 || !es_token(l.left(dos_puntos)) || l.contains('\r')
            || l.contains('\0'))
            return rechazada(c, 400, QStringLiteral("La solicitud no es válida"));
        // Field names are compared in lower case, since HTTP does not distinguish case in them.
        const QByteArray nombre = l.left(dos_puntos).toLower();
        const QByteArray valor = l.mid(dos_puntos + 1).trimmed();
        if (nombre == "content-length") {
            // Eighteen digits always fit in a qint64, so the conversion below cannot overflow;
            // signs and lists such as "5, 5" do not match.
            static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
            // A repeated length is accepted only when it gives the same number.
            if (!digitos.match(QString::fromLatin1(valor)).hasMatch()
                || (c.largo && *c.largo != valor.toLongLong()))
                return rechazada(c, 400,
                                 QStringLiteral("La longitud de la solicitud no es válida"));
            c.largo = valor.toLongLong();
        } else if (nombre == "transfer-encoding") {
            if (con_codificacion || valor.toLower() != "chunked")
                return rechazada(c, 501,
                                 QStringLiteral("Codificación de la solicitud no admitida"));
            con_codificacion = c.trozos = true;
        } else if (nombre == "connection") {
            // The value is a comma-separated list, so "keep-alive, Close" also closes. Nothing
            // sets the flag back, so HTTP/1.0 closes whatever this field says.
            for (const QByteArray &opcion : valor.toLower().split(','))
                if (opcion.trimmed() == "close")
                    c.cerrar = true;
        } else if (nombre == "expect") {
            if (valor.toLower() != "100-continue")
                return rechazada(c, 417, QStringLiteral("Expectativa no admitida"));
            // On HTTP/1.0 the expectation is accepted but has no effect.
            c.continuar = version == "HTTP/1.1";
        } else if (nombre == "content-type") {
            c.tipo_contenido = valor;
        } else if (nombre == "host") {
            host = valor;
        }
    }
    // Checked after the loop because the two fields may come in either order.
    if (c.trozos && c.largo)
        return rechazada(c, 400, QStringLiteral("La solicitud no es válida"));

    // The address the client used, for the image addresses the answers carry.
    static const QRegularExpression host_valido(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const QString h = QString::fromLatin1(host);
    if (host_valido.match(h).hasMatch())
        c.base = QStringLiteral("http://") + h;

    // Only a declared length can be judged here; a chunked body has none, so its size is known
    // only while it is read.
    if (c.largo && *c.largo > max_cuerpo)
        return rechazada(c, 413, QStringLiteral("La solicitud es demasiado grande"));
    return c;
}

std::optional<qint64> tamano_de_trozo(const QByteArray &linea)
{
    // chunk-size [; extensions]
    static const QRegularExpression tamano(QStringLiteral("^([0-9A-Fa-f]{1,15})[ \\t]*(;.*)?$"));
    // Fifteen hexadecimal digits are 60 bits and fit in a qint64. "1a;x=y" gives 26, while "0"
    // gives a size of zero, which is distinct from no result.
    const auto m = tamano.match(QString::fromLatin1(linea));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong(nullptr, 16);
}

}  // namespace servicio
