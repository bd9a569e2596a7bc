#pragma once

#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>

// What is written to standard output while it lives (the console lines of the program).
class SalidaCapturada {
public:
    SalidaCapturada()
    {
        archivo_.open();
        std::fflush(stdout);
        copia_ = dup(1);
        dup2(archivo_.handle(), 1);
    }

    ~SalidaCapturada() { devolver(); }

    std::optional<QString> texto()
    {
        devolver();
        archivo_.seek(0);
        return QString::fromUtf8(archivo_.readAll());
    }

private:
    void devolver()
    {
        if (copia_ < 0)
            return;
        std::fflush(stdout);
        dup2(copia_, 1);
        close(copia_);
        copia_ = -1;
    }

    QTemporaryFile archivo_;
    int copia_ = -1;
};
#else
// Only the result counts where standard output cannot be redirected this way.
class SalidaCapturada {
public:
    std::optional<QString> texto() { return std::nullopt; }
};
#endif
