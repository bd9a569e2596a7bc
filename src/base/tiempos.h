#pragma once

#include <chrono>

// Every fixed delay and time limit of the program in one place. The defaults are the program's
// values; tests build a shorter set, the program never changes it.
struct Tiempos {
    using ms = std::chrono::milliseconds;

    ms limite_peticion{90'000};  // whole exchange of a time-limited request
    ms espera_foto{500};         // overlay shown before the picture is taken
    ms espera_camara{1'000};     // after releasing a running camera, before opening it again
    ms espera_mensaje{250};      // after "Aceptar" of the final message (form variants)
    ms limite_credenciales{
        5'000};              // a credential store job that does not answer means "not remembered"
    ms limite_foto{10'000};  // writing one picture file
    ms limite_ubicacion{30'000};  // one location request; one without a fix is made again
    ms pausa_ubicacion{1'000};    //   after this pause
};
