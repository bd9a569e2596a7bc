#pragma once

#include <QString>

#include <cstdio>

// The longest text written whole: a message answer at its cap (64 KiB, at most one character per
// byte) with the label of its line. Only a longer answer (a day's records, a notice) is cut.
constexpr qsizetype maximo_consola = 64 * 1024 + 256;

// A text as one console line: control characters, which could start a line of their own or drive
// the terminal (a service's answer carries anything), are written escaped (\n, \r, \t, \x1b,
// \u2028), and a text longer than maximo characters is cut, its length noted.
inline QString linea_de_consola(QStringView texto, qsizetype maximo = maximo_consola)
{
    QString linea;
    QStringView mostrado = texto.left(maximo);
    if (mostrado.size() < texto.size() && mostrado.back().isHighSurrogate())
        mostrado.chop(1);
    linea.reserve(mostrado.size() + 32);
    for (const QChar c : mostrado) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            linea += QLatin1String("\\n");
        else if (u == u'\r')
            linea += QLatin1String("\\r");
        else if (u == u'\t')
            linea += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            linea += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            linea += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            linea += c;
    }
    if (texto.size() > maximo)
        linea += QStringLiteral("… (%1 caracteres)").arg(texto.size());
    return linea;
}

// Diagnostics: one line on standard output, no level, no time stamp.
inline void consola(const QString &texto)
{
    const QByteArray bytes = linea_de_consola(texto).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
