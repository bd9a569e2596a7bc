#include "plataforma/consola_padre.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <io.h>

#include <cstdio>

namespace {

bool tiene_destino(DWORD cual)
{
    const HANDLE h = GetStdHandle(cual);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void usar_consola_del_padre()
{
    const bool salida = tiene_destino(STD_OUTPUT_HANDLE);
    const bool error = tiene_destino(STD_ERROR_HANDLE);
    if (salida && error)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C run-time's streams were set up at start from the empty handles: open them anew on
    // the console (which also sets the process's standard handles for Qt's own messages).
    if (!salida && std::freopen("CONOUT$", "w", stdout))
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    if (!error && std::freopen("CONOUT$", "w", stderr))
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

#else

void usar_consola_del_padre() {}

#endif
