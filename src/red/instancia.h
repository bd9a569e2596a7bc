#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class EscuchaInstancia;

// The local channel between copies of the program, through the network module (loaded on the
// first use, so that the program starts without QtNetwork). See red/modulo/frontera_instancia.h.
class CanalInstancia {
public:
    // Listens on nombre while it lives; al_pedir is called for each later start's request.
    // Without the module, or when the name cannot be taken, it listens to nothing and says why on
    // the console.
    CanalInstancia(const QString &nombre, std::function<void()> al_pedir);
    ~CanalInstancia();
    CanalInstancia(const CanalInstancia &) = delete;
    CanalInstancia &operator=(const CanalInstancia &) = delete;

    bool escucha() const { return escucha_ != nullptr; }

    // A later start: asks the copy listening on nombre to come to the front, waiting for it up to
    // limite. False, with one console line, when none answered.
    static bool pedir_frente(const QString &nombre, std::chrono::milliseconds limite);

private:
    std::unique_ptr<EscuchaInstancia> escucha_;
};
