#pragma once

// What crosses between the program and the network module for the one running copy of the
// program per user: a local socket (QtNetwork's QLocalServer, a named pipe on Windows). Plain C++
// only, as in frontera.h: the program never links QtNetwork.

#include <QString>

#include <functional>

// The running copy's end: it listens while it lives.
class EscuchaInstancia {
public:
    virtual ~EscuchaInstancia() = default;
};

// Changes whenever anything here changes.
constexpr int version_instancia = 1;

extern "C" {
Q_DECL_EXPORT int tikora_instancia_version();
// Listens on nombre, only to the same user, and calls al_pedir on the UI thread for each later
// start's request. The caller is known to be the only copy (it holds the lock), so a name left by
// a killed one is taken over. Null, with the reason in *error, when it cannot listen.
Q_DECL_EXPORT EscuchaInstancia *
tikora_escuchar_instancia(const QString &nombre, std::function<void()> al_pedir, QString *error);
// A later start: asks the copy listening on nombre to bring its window to the front, and waits
// for its answer, up to ms in all (it may still be starting). False, with *error, when none
// answered.
Q_DECL_EXPORT bool tikora_pedir_frente(const QString &nombre, int ms, QString *error);
}
