#pragma once

#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// What is written to standard output while it lives (the console lines of the program): the C
// run-time's descriptor of stdout is pointed at a temporary file, and back. On Windows stdout is
// in text mode, so each line reads back ending in "\r\n": it is given back as "\n".
class SalidaCapturada {
public:
    SalidaCapturada()
    {
        if (!archivo_.open())
            return;
        std::fflush(stdout);
        int salida = fileno_(stdout);
#ifdef Q_OS_WIN
        // A program without a console (a GUI one, or one under Wine's start) may have no
        // stdout at all: give it one to redirect.
        if (salida < 0 && std::freopen("NUL", "w", stdout))
            salida = fileno_(stdout);
        // Qt opens the file with its own handle, not a C run-time descriptor.
        const int destino = _wopen(reinterpret_cast<const wchar_t *>(archivo_.fileName().utf16()),
                                   _O_WRONLY | _O_BINARY);
#else
        const int destino = ::open(QFile::encodeName(archivo_.fileName()).constData(), O_WRONLY);
#endif
        if (salida < 0 || destino < 0) {
            if (destino >= 0)
                close_(destino);
            return;
        }
        copia_ = dup_(salida);
        if (copia_ < 0 || dup2_(destino, salida) != 0) {
            if (copia_ >= 0)
                close_(copia_);
            copia_ = -1;
        } else {
            salida_ = salida;
        }
        close_(destino);
    }

    ~SalidaCapturada()
    {
        devolver();
    }

    SalidaCapturada(const SalidaCapturada &) = delete;
    SalidaCapturada &operator=(const SalidaCapturada &) = delete;

    // Nothing when standard output could not be redirected.
    std::optional<QString> texto()
    {
        if (salida_ < 0)
            return std::nullopt;
        devolver();
        archivo_.seek(0);
        QString leido = QString::fromUtf8(archivo_.readAll());
#ifdef Q_OS_WIN
        leido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        return leido;
    }

private:
    void devolver()
    {
        if (copia_ < 0)
            return;
        std::fflush(stdout);
        dup2_(copia_, salida_);
        close_(copia_);
        copia_ = -1;
    }

#ifdef Q_OS_WIN
    static int fileno_(FILE *f)
    {
        return _fileno(f);
    }
    static int dup_(int fd)
    {
        return _dup(fd);
    }
    static int dup2_(int de, int a)
    {
        return _dup2(de, a);
    }
    static int close_(int fd)
    {
        return _close(fd);
    }
#else
    static int fileno_(FILE *f)
    {
        return fileno(f);
    }
    static int dup_(int fd)
    {
        return dup(fd);
    }
    static int dup2_(int de, int a)
    {
        return dup2(de, a) < 0 ? -1 : 0;
    }
    static int close_(int fd)
    {
        return close(fd);
    }
#endif

    QTemporaryFile archivo_;
    int copia_ = -1;
    int salida_ = -1;  // the descriptor redirected, -1 when nothing is
};
