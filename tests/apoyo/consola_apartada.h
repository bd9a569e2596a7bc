#pragma once

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

// A stream of its own on standard output, for what a driving program reports, while the
// program's own console lines go nowhere. Null on a failure.
inline FILE *apartar_consola()
{
#ifdef Q_OS_WIN
    FILE *propia = _fdopen(_dup(_fileno(stdout)), "w");
    const char *nada = "NUL";
#else
    FILE *propia = fdopen(dup(fileno(stdout)), "w");
    const char *nada = "/dev/null";
#endif
    if (!propia || !std::freopen(nada, "w", stdout))
        return nullptr;
    return propia;
}
