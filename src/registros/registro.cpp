#include "registros/registro.h"

#include "nucleo/colores.h"
#include "red/json.h"

#include <QJsonParseError>

#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype largo_color = 16;

bool es_hex(QChar c)
{
    return c.unicode() <= 0x7f && std::isxdigit(c.unicode());
}

// How much of a shown text a record keeps: all of it up to largo_mostrado characters, else up
// to there (one less when a character of two halves would be split), and "…" after it.
qsizetype corte_mostrado(QStringView texto)
{
    if (texto.size() <= largo_mostrado)
        return texto.size();
    return texto.at(largo_mostrado - 1).isHighSurrogate() ? largo_mostrado - 1 : largo_mostrado;
}

// The fields in the order they are read: the first that fails names the error.
enum class Regla { id, mostrado, color };
struct CampoRegistro {
    QLatin1StringView clave;
    Regla regla;
    std::optional<QString> Registro::*texto = nullptr;
    QString Registro::*color = nullptr;
};
const CampoRegistro campos_registro[] = {
    {"id"_L1, Regla::id, &Registro::id},
    {"nombre"_L1, Regla::mostrado, &Registro::nombre},
    {"fecha"_L1, Regla::mostrado, &Registro::fecha},
    {"colre"_L1, Regla::color, nullptr, &Registro::colre},
    {"registro"_L1, Regla::mostrado, &Registro::registro},
    {"hora"_L1, Regla::mostrado, &Registro::hora},
    {"coldif"_L1, Regla::color, nullptr, &Registro::coldif},
    {"diferencia"_L1, Regla::mostrado, &Registro::diferencia},
    {"sucursal"_L1, Regla::mostrado, &Registro::sucursal},
    {"direccion"_L1, Regla::mostrado, &Registro::direccion},
};

constexpr int num_campos = int(std::size(campos_registro));

bool es_clave(QStringView clave, QLatin1StringView nombre)
{
    if (clave.size() != nombre.size())
        return false;
    for (qsizetype i = 0; i < clave.size(); ++i) {
        if (clave[i] != QLatin1Char(nombre[i]))
            return false;
    }
    return true;
}

// The field a key names, or -1. The service sends the keys in the fields' order, so the one after
// `anterior` is tried first.
int campo_de(QStringView clave, int anterior)
{
    for (int i = 0; i < num_campos; ++i) {
        const int k = (anterior + 1 + i) % num_campos;
        if (es_clave(clave, campos_registro[k].clave))
            return k;
    }
    return -1;
}

}  // namespace

// Walks an answer already known to follow the JSON grammar (revisar_json) and keeps the
// records' texts in a Registros. What it keeps is what Qt's reader gives, as leer_json used to
// read the answer before its records were copied out of it:
// - a key names a field only when its text, escapes read, is the field's name; when a key comes
//   twice in a record the last one counts;
// - a text is read with its escapes; a lone half of a character of two halves, written as it is,
//   reads as "?" (the text is encoded to UTF-8 before Qt reads it); a text without an escape
//   loses a leading U+FEFF (Qt decodes such a text from UTF-8, which drops a byte order mark);
// - a number that Qt cannot read as a 64-bit integer nor as a finite, non-vanishing double makes
//   the whole answer fail, wherever it is;
// - errors are named as before: a number Qt refuses before any record's fault, else the first
//   record's fault, its fields in the order of Registro.
class LectorRegistros {
public:
    explicit LectorRegistros(QStringView texto) : t_(texto)
    {
        // The texts kept are parts of the answer, never longer when read (an escape is longer
        // than its character, a cut text loses more than its "…", a long id is kept apart): the
        // room is taken once, written in place, and what goes unused is given back at the end.
        r_.textos_ = QString(texto.size(), Qt::Uninitialized);
        escrito_ = r_.textos_.data();
    }

    Intento<Historia> leer()
    {
        espacios();
        if (t_[i_] != u'[') {
            saltar_valor();
            return fallo(u"La respuesta no es una lista de registros"_s);
        }
        ++i_;
        espacios();
        qsizetype n = 0;
        while (t_[i_] != u']') {
            ++n;
            if (t_[i_] == u'{' && !falla_)
                objeto(n);
            else {
                if (!falla_)
                    falla_ = u"El registro %1 no es un objeto"_s.arg(n);
                saltar_valor();
            }
            espacios();
            if (t_[i_] == u',') {
                ++i_;
                espacios();
            }
        }
        if (falla_ || numero_rechazado_)
            return fallo(QString());
        r_.textos_.truncate(usados());
        r_.textos_.squeeze();
        r_.fines_.squeeze();
        r_.ausentes_.squeeze();
        return Historia(std::move(r_));
    }

private:
    // Where a field's value lies in the answer, and of what kind it is.
    struct Valor {
        enum Tipo : quint8 { falta, nulo, texto, otro } tipo = falta;
        bool reescrito = false;  // read by leido, not as it lies
        qsizetype desde = 0, hasta = 0;
    };

    // The fault to report: a number Qt refuses before the records' own.
    Intento<Historia> fallo(QString propia)
    {
        if (numero_rechazado_) {
            return Intento<Historia>::fallo(
                u"La respuesta no es JSON: "_s
                + QJsonParseError{0, QJsonParseError::IllegalNumber}.errorString());
        }
        return Intento<Historia>::fallo(falla_ ? *falla_ : propia);
    }

    void objeto(qsizetype n)
    {
        static_assert(num_campos == Registros::campos);
        Valor valores[num_campos];
        int anterior = -1;
        ++i_;
        espacios();
        while (t_[i_] != u'}') {
            const Valor clave = cadena();
            // A key keeps a leading U+FEFF: Qt compares keys as it stored them.
            const int campo = campo_de(leido(clave, aparte_clave_, false), anterior);
            espacios();
            ++i_;  // ':'
            espacios();
            Valor valor;
            if (t_[i_] == u'"') {
                valor = cadena();
            } else if (t_[i_] == u'n') {
                i_ += 4;
                valor.tipo = Valor::nulo;
            } else {
                saltar_valor();
                valor.tipo = Valor::otro;
            }
            if (campo >= 0) {
                valores[campo] = valor;
                anterior = campo;
            }
            espacios();
            if (t_[i_] == u',') {
                ++i_;
                espacios();
            }
        }
        ++i_;

        for (int k = 0; k < num_campos; ++k) {
            const Valor &v = valores[k];
            const bool color = campos_registro[k].regla == Regla::color;
            if (v.tipo == Valor::otro || (color && v.tipo != Valor::texto)) {
                falla_ = u"Registro %1: El campo \"%2\" %3"_s.arg(n).arg(
                    campos_registro[k].clave, color ? u"no es texto"_s : u"no es texto ni null"_s);
                return;
            }
        }
        const qsizetype fila = r_.size();
        quint16 ausentes = 0;
        for (int k = 0; k < num_campos; ++k) {
            const Valor &v = valores[k];
            if (v.tipo == Valor::texto)
                guardar(fila, campos_registro[k].regla, leido(v, aparte_, true));
            else
                ausentes |= quint16(1u << k);
            r_.fines_.append(quint32(usados()));
        }
        r_.ausentes_.append(ausentes);
    }

    // Appends one field's text to the record being kept, by its field's rule.
    void guardar(qsizetype fila, Regla regla, QStringView valor)
    {
        switch (regla) {
        case Regla::id:
            if (valor.size() > largo_mostrado + 1)
                r_.ids_largos_.insert(fila, valor.toString());
            else
                escribir(valor);
            return;
        case Regla::mostrado: {
            const qsizetype corte = corte_mostrado(valor);
            escribir(valor.first(corte));
            if (corte < valor.size())
                *escrito_++ = u'…';
            return;
        }
        case Regla::color: {
            QChar *const desde = escrito_;
            for (const QChar c : valor) {
                if (c != u'#')
                    *escrito_++ = c;
            }
            if (escrito_ - desde > largo_color) {
                const QString entero(desde, escrito_ - desde);
                escrito_ = desde;
                escribir(acotar_color(entero));
            }
            return;
        }
        }
    }

    void escribir(QStringView texto)
    {
        std::copy(texto.begin(), texto.end(), escrito_);
        escrito_ += texto.size();
    }
    qsizetype usados() const { return escrito_ - r_.textos_.constData(); }

    // A string at i_ (its opening quote), left behind: where its text lies.
    Valor cadena()
    {
        Valor v{Valor::texto};
        const char16_t *const datos = t_.utf16();
        qsizetype i = i_ + 1;
        v.desde = i;
        // A leading U+FEFF is read apart (see leido), as is a text with an escape or a half of a
        // character of two halves (checked for its pair there).
        v.reescrito = datos[i] == 0xfeff;
        for (;;) {
            i = tramo_llano(datos, i, t_.size());  // the grammar leaves no control character
            const char16_t c = datos[i];
            if (c == u'"')
                break;
            v.reescrito = true;
            i += c == u'\\' ? 2 : 1;  // an escape: its second character is never the end
        }
        v.hasta = i;
        i_ = i + 1;
        return v;
    }

    // A string's text as Qt reads it: where it lies, or written out into `aparte`. `sin_bom`: as a
    // value is read, which loses a leading U+FEFF when it has no escape.
    QStringView leido(const Valor &v, QString &aparte, bool sin_bom) const
    {
        const QStringView crudo = t_.sliced(v.desde, v.hasta - v.desde);
        if (!v.reescrito)
            return crudo;
        return reescribir(crudo, aparte, sin_bom);
    }

    static QStringView reescribir(QStringView crudo, QString &aparte, bool sin_bom)
    {
        aparte.clear();
        bool con_escapes = false;
        for (qsizetype i = 0; i < crudo.size(); ++i) {
            const QChar c = crudo[i];
            if (c == u'\\') {
                con_escapes = true;
                const char16_t e = crudo[++i].unicode();
                switch (e) {
                case u'b': aparte.append(QChar(0x08)); break;
                case u'f': aparte.append(QChar(0x0c)); break;
                case u'n': aparte.append(QChar(0x0a)); break;
                case u'r': aparte.append(QChar(0x0d)); break;
                case u't': aparte.append(QChar(0x09)); break;
                case u'u':
                    aparte.append(QChar(char16_t(crudo.sliced(i + 1, 4).toUShort(nullptr, 16))));
                    i += 4;
                    break;
                default: aparte.append(QChar(e)); break;  // " \ /
                }
            } else if (c.isHighSurrogate() && i + 1 < crudo.size()
                       && crudo[i + 1].isLowSurrogate()) {
                aparte.append(c);
                aparte.append(crudo[++i]);
            } else if (c.isSurrogate()) {
                aparte.append(u'?');
            } else {
                aparte.append(c);
            }
        }
        if (sin_bom && !con_escapes && aparte.startsWith(QChar(0xfeff)))
            aparte.remove(0, 1);
        return aparte;
    }

    // Past a value of any kind, refusing the answer for a number Qt refuses.
    void saltar_valor()
    {
        int anidado = 0;
        do {
            espacios();
            const char16_t c = t_[i_].unicode();
            switch (c) {
            case u'[':
            case u'{': ++anidado, ++i_; break;
            case u']':
            case u'}': --anidado, ++i_; break;
            case u',':
            case u':': ++i_; break;
            case u'"': cadena(); break;
            case u't':
            case u'n': i_ += 4; break;
            case u'f': i_ += 5; break;
            default: numero(); break;
            }
        } while (anidado > 0);
    }

    void numero()
    {
        const qsizetype desde = i_;
        while (i_ < t_.size() && QStringView(u"+-.0123456789eE").contains(t_[i_]))
            ++i_;
        const QByteArray numero = t_.sliced(desde, i_ - desde).toLatin1();
        bool bien = false;
        numero.toLongLong(&bien);
        if (!bien)
            numero.toDouble(&bien);
        if (!bien)
            numero_rechazado_ = true;
    }

    void espacios()
    {
        for (; i_ < t_.size(); ++i_) {
            const char16_t c = t_[i_].unicode();
            if (c > u' ' || (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r'))
                return;
        }
    }

    QStringView t_;
    qsizetype i_ = 0;
    Registros r_;
    QChar *escrito_ = nullptr;       // where the next kept text goes in r_.textos_
    QString aparte_, aparte_clave_;  // a text with escapes, written out
    std::optional<QString> falla_;   // the first record's fault
    bool numero_rechazado_ = false;
};

Registro Registros::at(qsizetype fila) const
{
    Registro r;
    const qsizetype base = fila * campos;
    qsizetype desde = base == 0 ? 0 : fines_.at(base - 1);
    for (int k = 0; k < campos; ++k) {
        const qsizetype hasta = fines_.at(base + k);
        const QString texto = textos_.sliced(desde, hasta - desde);
        desde = hasta;
        const CampoRegistro &campo = campos_registro[k];
        if (campo.color) {
            r.*campo.color = texto;
        } else if (!(ausentes_.at(fila) & (1u << k))) {
            r.*campo.texto = campo.regla == Regla::id && ids_largos_.contains(fila)
                                 ? ids_largos_.value(fila)
                                 : texto;
        }
    }
    return r;
}

void Registros::append(const Registros &otros)
{
    const qsizetype filas = size();
    const auto desplazamiento = quint32(textos_.size());
    textos_.append(otros.textos_);
    fines_.reserve(fines_.size() + otros.fines_.size());
    for (const quint32 fin : otros.fines_)
        fines_.append(fin + desplazamiento);
    ausentes_.append(otros.ausentes_);
    for (auto it = otros.ids_largos_.cbegin(); it != otros.ids_largos_.cend(); ++it)
        ids_largos_.insert(filas + it.key(), it.value());
}

QString acotar_mostrado(const QString &texto)
{
    const qsizetype corte = corte_mostrado(texto);
    if (corte == texto.size())
        return texto;
    // A copy of its own, so the service's whole text can go.
    return texto.first(corte) + u'…';
}

QString acotar_color(QString texto)
{
    if (texto.size() <= largo_color)
        return texto;
    const auto ajeno = std::find_if_not(texto.cbegin(), texto.cend(), es_hex);
    return ajeno == texto.cend() ? texto.right(8) : QString(*ajeno);
}

std::optional<QColor> color_registro(const QString &texto)
{
    // Digits only: the shared rule would also forgive white space around the number.
    if (!std::all_of(texto.cbegin(), texto.cend(), es_hex))
        return std::nullopt;
    return color_de_texto(QString(u"0xff"_s + texto));
}

bool dibujable(const Registro &r)
{
    for (const auto *campo :
         {&r.nombre, &r.fecha, &r.registro, &r.hora, &r.diferencia, &r.sucursal, &r.direccion}) {
        if (!campo->has_value())
            return false;
    }
    return color_registro(r.colre) && color_registro(r.coldif);
}

Intento<Historia> leer_historial(QString texto)
{
    // Only these four letters mean "no records": with anything around them it is not that answer.
    if (texto == u"null"_s)
        return Historia();
    // The grammar first, as leer_json checks it: Qt's reader would let through what it refuses.
    if (const QJsonParseError falla = revisar_json(texto); falla.error != QJsonParseError::NoError)
        return Intento<Historia>::fallo(u"La respuesta no es JSON: "_s + falla.errorString());
    return LectorRegistros(texto).leer();
}
