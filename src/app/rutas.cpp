#include "app/rutas.h"

#include "cuenta/perfil.h"
#include "ingreso/home.h"
#include "promociones/beneficios.h"
#include "shell/navegador.h"

using namespace Qt::StringLiterals;

void registrar_rutas(Navegador &navegador)
{
    const QList<std::pair<QString, Navegador::Fabrica>> tabla{
        {u"/home"_s, [](Entorno &e, QWidget *padre) { return new Home(e, padre); }},
        {u"/perfil"_s, [](Entorno &e, QWidget *padre) { return new Perfil(e, padre); }},
        {u"/beneficios"_s, [](Entorno &e, QWidget *padre) { return new Beneficios(e, padre); }},
    };
    for (const auto &[ruta, fabrica] : tabla)
        navegador.registrar(ruta, fabrica);
}
