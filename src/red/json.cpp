#include "red/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A recursive-descent check of the JSON grammar; it builds nothing.
class Revision {
public:
    explicit Revision(QStringView texto) : t_(texto) {}

    // The first fault, or NoError when the whole text is one value.
    QJsonParseError hacer()
    {
        espacios();
        if (valor(0)) {
            espacios();
            if (i_ != t_.size())
                fallar(QJsonParseError::GarbageAtEnd);
        }
        return falla_;
    }

private:
    // Bounds the recursion of this check too. The top value has depth 0: an empty list at depth
    // 512 passes, but an element inside it would be at 513 and is refused.
    static constexpr int max_anidado = 512;  // below Qt's own limit

    // Chooses the rule from the next character without consuming it, so objeto, lista and texto
    // each start on their opening character.
    bool valor(int anidado)
    {
        if (anidado > max_anidado)
            return fallar(QJsonParseError::DeepNesting);
        if (i_ >= t_.size())
            return fallar(QJsonParseError::IllegalValue);
        const char16_t c = t_[i_].unicode();
        switch (c) {
        case u'{': return objeto(anidado);
        case u'[': return lista(anidado);
        case u'"': return texto();
        case u't': return palabra(u"true");
        case u'f': return palabra(u"false");
        case u'n': return palabra(u"null");
        default:
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                return numero();
            // Numbers such as "+1" and ".5" end here, since neither sign nor point can start one.
            return fallar(QJsonParseError::IllegalValue);
        }
    }

    bool objeto(int anidado)
    {
        // Each element is a quoted name, a colon and a value one level deeper.
        return secuencia(u'}', QJsonParseError::UnterminatedObject, [this, anidado] {
            if (i_ >= t_.size() || t_[i_] != u'"')
                return fallar(QJsonParseError::IllegalValue);
            if (!texto())
                return false;
            espacios();
            if (!toma(u':'))
                return fallar(QJsonParseError::MissingNameSeparator);
            espacios();
            return valor(anidado + 1);
        });
    }

    bool lista(int anidado)
    {
        return secuencia(u']', QJsonParseError::UnterminatedArray,
                         [this, anidado] { return valor(anidado + 1); });
    }

    // After "{" or "[": elements separated by commas, up to `cierre`.
    template <typename Elemento>
    bool secuencia(char16_t cierre, QJsonParseError::ParseError sin_cierre, Elemento elemento)
    {
        ++i_;
        espacios();
        // An empty sequence may close only here. After a comma an element is required, so "[1,]"
        // fails when valor meets the bracket.
        if (toma(cierre))
            return true;
        do {
            espacios();
            if (!elemento())
                return false;
            espacios();
        } while (toma(u','));
        return toma(cierre) || fallar(sin_cierre);
    }

    bool texto()
    {
        ++i_;
        const char16_t *const datos = t_.utf16();
        const qsizetype largo = t_.size();
        while (i_ < largo) {
            i_ = tramo_llano(datos, i_, largo);  // a half of two is plain here
            if (i_ == largo)
                break;
            const char16_t c = datos[i_];
            if (c == u'"') {
                ++i_;
                return true;
            }
            if (c < 0x20)  // a control character must be escaped
                return fallar(QJsonParseError::IllegalValue);
            ++i_;
            if (c != u'\\')
                continue;
            if (i_ >= t_.size())
                break;
            const char16_t escapado = t_[i_++].unicode();
            if (escapado == u'u') {
                for (int k = 0; k < 4; ++k, ++i_) {
                    if (i_ >= t_.size() || !es_hex(t_[i_]))
                        return fallar(QJsonParseError::IllegalEscapeSequence);
                }
            } else if (!QStringView(u"\"\\/bfnrt").contains(QChar(escapado))) {
                return fallar(QJsonParseError::IllegalEscapeSequence);
            }
        }
        return fallar(QJsonParseError::UnterminatedString);
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool numero()
    {
        toma(u'-');
        // After a leading zero no more digits are taken: "01" stops at the 1, which the caller
        // then refuses as garbage or as a missing closing bracket.
        if (!toma(u'0') && !digitos())
            return fallar(QJsonParseError::IllegalNumber);
        if (toma(u'.') && !digitos())
            return fallar(QJsonParseError::IllegalNumber);
        if (toma(u'e') || toma(u'E')) {
            // Takes at most one sign; "1e+-5" fails because no digit follows the plus.
            if (!toma(u'+'))
                toma(u'-');
            if (!digitos())
                return fallar(QJsonParseError::IllegalNumber);
        }
        return true;
    }

    bool palabra(QStringView p)
    {
        // valor has already checked that i_ is inside the text, which sliced() requires.
        if (!t_.sliced(i_).startsWith(p))
            return fallar(QJsonParseError::IllegalValue);
        i_ += p.size();
        return true;
    }

    // Consumes a run of digits, and is false when there was none.
    bool digitos()
    {
        const qsizetype inicio = i_;
        while (i_ < t_.size() && t_[i_] >= u'0' && t_[i_] <= u'9')
            ++i_;
        return i_ > inicio;
    }

    static bool es_hex(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    void espacios()
    {
        for (; i_ < t_.size(); ++i_) {
            const char16_t c = t_[i_].unicode();
            if (c > u' ' || (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r'))
                return;
        }
    }

    // Consumes c only if it is next. Otherwise, or at the end of the text, the position stays put,
    // so callers can try alternatives in turn.
    bool toma(char16_t c)
    {
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    // Returns false so that a rule can record its fault and give up in one statement. Callers must
    // return at once on false, or a later fault would replace the first.
    bool fallar(QJsonParseError::ParseError error)
    {
        falla_ = {int(i_), error};
        return false;
    }

    QStringView t_;
    qsizetype i_ = 0;
    QJsonParseError falla_{0, QJsonParseError::NoError};
};

}  // namespace

QJsonParseError revisar_json(QStringView texto)
{
    return Revision(texto).hacer();
}

Intento<QJsonValue> leer_json(const QString &texto)
{
    if (const QJsonParseError falla = revisar_json(texto); falla.error != QJsonParseError::NoError)
        return Intento<QJsonValue>::fallo(falla.errorString());
    // Qt reads only an object or an array at the top: any other value is read as a list's one
    // element. A list or an object is read as it is, so a large answer is not copied once more.
    const QStringView sin_espacios = QStringView(texto).trimmed();
    const bool contenedor = sin_espacios.startsWith(u'[') || sin_espacios.startsWith(u'{');
    QJsonParseError error;
    const QJsonDocument documento =
        QJsonDocument::fromJson(contenedor ? texto.toUtf8() : '[' + texto.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError)
        return Intento<QJsonValue>::fallo(error.errorString());
    if (!contenedor)
        return documento.array().first();
    if (documento.isObject())
        return QJsonValue(documento.object());
    return QJsonValue(documento.array());
}
