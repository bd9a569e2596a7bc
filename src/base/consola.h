#pragma once

#include <QString>

#include <cstdio>

// Diagnostics: one line on standard output, no level, no time stamp.
inline void consola(const QString &linea)
{
    const QByteArray bytes = linea.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
