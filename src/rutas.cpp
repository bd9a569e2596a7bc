/*
 * Pairs the route /home with a factory that creates a Home, and registers it with the given
 * Navegador.
 */
#include "rutas.h"

#include "home.h"
#include "shell/navegador.h"

using namespace Qt::StringLiterals;

void registrar_rutas(Navegador &navegador)
{
    const QList<std::pair<QString, Navegador::Fabrica>> tabla{
        {u"/home"_s, [](Entorno &e) { return new Home(e); }},
    };
    for (const auto &[ruta, fabrica] : tabla)
        navegador.registrar(ruta, fabrica);
}
