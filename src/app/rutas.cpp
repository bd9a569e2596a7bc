#include "app/rutas.h"

#include "ingreso/home.h"
#include "registros/calendario.h"
#include "shell/navegador.h"

using namespace Qt::StringLiterals;

void registrar_rutas(Navegador &navegador)
{
    const QList<std::pair<QString, Navegador::Fabrica>> tabla{
        {u"/home"_s, [](Entorno &e, QWidget *padre) { return new Home(e, padre); }},
        {u"/calendario"_s, [](Entorno &e, QWidget *padre) { return new Calendario(e, padre); }},
    };
    for (const auto &[ruta, fabrica] : tabla)
        navegador.registrar(ruta, fabrica);
}
