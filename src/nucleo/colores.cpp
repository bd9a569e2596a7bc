/*
 * Turns stored colour text into "0x" form and parses that form into a QColor, alpha first.
 */
#include "nucleo/colores.h"

std::optional<QColor> color_de_texto(QStringView texto)
{
    texto = texto.trimmed();
    if (!texto.startsWith(u"0x", Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digitos = texto.mid(2);
    if (digitos.isEmpty())
        return std::nullopt;
    // Checked by hand because the toUInt below gets no ok flag and would turn a bad digit into 0.
    for (const QChar c : digitos) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
    // Only the lowest 32 bits count: the last eight digits, however long the number.
    return QColor::fromRgba(digitos.right(8).toUInt(nullptr, 16));
}

QString texto_de_color(QStringView guardado)
{
    QString sin_almohadilla = guardado.toString();
    sin_almohadilla.remove(QLatin1Char('#'));
    // "#18c2b2" becomes "0xff18c2b2", opaque. Eight stored digits make ten, and color_de_texto
    // then ignores the added ff.
    return QStringLiteral("0xff") + sin_almohadilla;
}
