#include "plataforma/primer_plano.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

void permitir_primer_plano(qint64 pid)
{
    AllowSetForegroundWindow(DWORD(pid));
}

#else

void permitir_primer_plano(qint64) {}

#endif
