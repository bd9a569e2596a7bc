/*
 * Reads request bodies into a list of named fields, whichever of the two form encodings they use.
 * The content type selects the reader, and both readers build the same kind of list, so callers
 * look fields up without knowing how they were sent. Fields keep the order of the body, repeats
 * included. Any failure gives no form at all, never a partial one.
 */
#include "formularios.h"

namespace servicio {

// The pointer leads into `campos`, so it holds only while that list exists and is not changed;
// null means there is no such field.
const Campo *Formulario::campo(const QString &nombre) const
{
    // The last of a repeated field, as common web back ends read it.
    for (auto c = campos.crbegin(); c != campos.crend(); ++c)
        if (c->nombre == nombre)
            return &*c;
    return nullptr;
}

QString Formulario::valor(const QString &nombre) const
{
    const Campo *c = campo(nombre);
    return c ? c->valor : QString();
}

// Tells a field sent empty from one not sent, which valor() reads alike.
bool Formulario::tiene(const QString &nombre) const
{
    return campo(nombre) != nullptr;
}

static QString decodificar_componente(QByteArray texto)
{
    // The plus signs must go before the percent decoding, or an encoded plus would turn into a
    // space too: "a+b%2Bc" reads as "a b+c".
    texto.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(texto));
}

std::optional<Formulario> leer_urlencoded(const QByteArray &cuerpo)
{
    // One pass over the body, no list of pieces: a body of empty pairs costs no memory.
    Formulario f;
    qsizetype inicio = 0;
    // At the last pair `fin` is the body size, and the step past it ends the loop. An empty body
    // passes once, adds nothing and gives an empty form.
    while (inicio <= cuerpo.size()) {
        qsizetype fin = cuerpo.indexOf('&', inicio);
        if (fin < 0)
            fin = cuerpo.size();
        // Empty pairs, as in "a=1&&b=2", are skipped and do not count towards the limit.
        if (fin > inicio) {
            if (f.campos.size() >= max_campos)
                return std::nullopt;
            const QByteArray par = cuerpo.mid(inicio, fin - inicio);
            // Only the first "=" separates: "a=b=c" is the field "a" with the value "b=c". A pair
            // without one is a name with an empty value.
            const qsizetype igual = par.indexOf('=');
            Campo c;
            c.nombre = decodificar_componente(igual < 0 ? par : par.left(igual));
            c.valor = igual < 0 ? QString() : decodificar_componente(par.mid(igual + 1));
            c.contenido = c.valor.toUtf8();
            f.campos.append(std::move(c));
        }
        inicio = fin + 1;
    }
    return f;
}

std::optional<QByteArray> parametro(const QByteArray &valor, const QByteArray &nombre)
{
    // Walk "token; k=v; k="quoted; v"" keeping quoted semicolons inside their value.
    qsizetype i = valor.indexOf(';');
    // At the top of each round `i` stands on a semicolon, or is -1 when no parameter is left. The
    // text before the first semicolon is never examined.
    while (i >= 0 && i < valor.size()) {
        ++i;
        while (i < valor.size() && (valor[i] == ' ' || valor[i] == '\t'))
            ++i;
        const qsizetype igual = valor.indexOf('=', i);
        if (igual < 0)
            return std::nullopt;
        const QByteArray clave = valor.mid(i, igual - i).trimmed().toLower();
        qsizetype j = igual + 1;
        QByteArray dato;
        if (j < valor.size() && valor[j] == '"') {
            ++j;
            while (j < valor.size() && valor[j] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (valor[j] == '\\' && j + 1 < valor.size())
                    ++j;
                dato.append(valor[j]);
                ++j;
            }
            if (j >= valor.size())
                return std::nullopt;  // unterminated quote
            ++j;
            // Searching from behind the closing quote is what keeps semicolons inside the quotes
            // from starting a new parameter.
            i = valor.indexOf(';', j);
        } else {
            const qsizetype fin = valor.indexOf(';', j);
            dato = valor.mid(j, fin < 0 ? -1 : fin - j).trimmed();
            i = fin;
        }
        // Names match without regard to case and the first match wins; the value keeps its case,
        // which matters for a boundary.
        if (clave == nombre.toLower())
            return dato;
    }
    return std::nullopt;
}

std::optional<Formulario> leer_multipart(const QByteArray &cuerpo, const QByteArray &tipo_contenido)
{
    const auto frontera = parametro(tipo_contenido, "boundary");
    if (!frontera || frontera->isEmpty() || frontera->size() > 200)
        return std::nullopt;
    const QByteArray delimitador = "--" + *frontera;

    // The first delimiter may open the body; later ones follow a CRLF.
    qsizetype pos = 0;
    if (!cuerpo.startsWith(delimitador)) {
        pos = cuerpo.indexOf(QByteArray("\r\n" + delimitador));
        if (pos < 0)
            return std::nullopt;
        // Skips the CRLF so that `pos` stands on the delimiter in both cases.
        pos += 2;
    }
    pos += delimitador.size();

    Formulario f;
    // Each round starts with `pos` just behind a delimiter. Only the closing one, followed by
    // "--", returns a form; whatever comes after it is ignored.
    for (;;) {
        if (cuerpo.mid(pos, 2) == "--")
            return f;  // closing delimiter
        // Also refuses a delimiter that is merely the beginning of a longer text, such as "--X"
        // found in "--XY".
        if (cuerpo.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype fin_cabeceras = cuerpo.indexOf("\r\n\r\n", pos);
        if (fin_cabeceras < 0)
            return std::nullopt;
        // The search begins behind the part's empty line, so the CRLF before the next delimiter
        // must be a separate one, even for an empty part.
        const qsizetype siguiente =
            cuerpo.indexOf(QByteArray("\r\n" + delimitador), fin_cabeceras + 4);
        if (siguiente < 0)
            return std::nullopt;

        Campo c;
        bool con_nombre = false;
        for (const QByteArray &linea : cuerpo.mid(pos, fin_cabeceras - pos).split('\n')) {
            const QByteArray l = linea.endsWith('\r') ? linea.chopped(1) : linea;
            const qsizetype dos_puntos = l.indexOf(':');
            if (dos_puntos < 0)
                return std::nullopt;
            if (l.left(dos_puntos).trimmed().toLower() != "content-disposition")
                continue;
            const QByteArray valor = l.mid(dos_puntos + 1).trimmed();
            if (!valor.toLower().startsWith("form-data"))
                return std::nullopt;
            const auto nombre = parametro(valor, "name");
            if (!nombre)
                return std::nullopt;
            c.nombre = QString::fromUtf8(*nombre);
            // The mere presence of a filename makes the part a file, even when the name is empty.
            c.es_archivo = parametro(valor, "filename").has_value();
            con_nombre = true;
        }
        // A part must have named itself, and the limit is tested before appending, so part 101
        // refuses the body.
        if (!con_nombre || f.campos.size() >= max_campos)
            return std::nullopt;
        // The CRLF before the next delimiter belongs to the delimiter, so it is left out and file
        // bytes stay exact.
        c.contenido = cuerpo.mid(fin_cabeceras + 4, siguiente - (fin_cabeceras + 4));
        // A file is not decoded as text; its `valor` stays empty.
        if (!c.es_archivo)
            c.valor = QString::fromUtf8(c.contenido);
        f.campos.append(std::move(c));
        // Moves past the CRLF and the delimiter, which restores the position the next round
        // expects.
        pos = siguiente + 2 + delimitador.size();
    }
}

std::optional<Formulario> leer_formulario(const QByteArray &cuerpo,
                                          const QByteArray &tipo_contenido)
{
    // Parameters are cut off only for the comparison; the multipart reader gets the whole value
    // because it needs the boundary.
    const QByteArray tipo = tipo_contenido.split(';').value(0).trimmed().toLower();
    if (tipo.isEmpty() || tipo == "application/x-www-form-urlencoded")
        return leer_urlencoded(cuerpo);
    if (tipo == "multipart/form-data")
        return leer_multipart(cuerpo, tipo_contenido);
    return std::nullopt;
}

}  // namespace servicio
