// Must not build: a screen state's routine that waits without esperar_vivo() or sin_vigilar().
// The test rechazo_espera_desnuda builds it and expects the compiler's message.
#include "base/dormir.h"
#include "shell/pantalla.h"

#include <chrono>

class EstadoDesnudo : public Estado {
public:
    using Estado::Estado;

    bool listo = false;

    QCoro::Task<> cargar()
    {
        co_await dormir(std::chrono::milliseconds(10));
        listo = true;  // the screen may have been closed during the wait
    }
};
