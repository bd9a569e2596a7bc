#include "app/rutas.h"

#include "checador/completo.h"
#include "checador/sinfoto.h"
#include "checador/sinnada.h"
#include "checador/sinubicacion.h"
#include "ingreso/home.h"
#include "registros/calendario.h"
#include "shell/navegador.h"

using namespace Qt::StringLiterals;

void registrar_rutas(Navegador &navegador)
{
    const QList<std::pair<QString, Navegador::Fabrica>> tabla{
        {u"/home"_s, [](Entorno &e, QWidget *padre) { return new Home(e, padre); }},
        {u"/completo"_s, [](Entorno &e, QWidget *padre) { return new Completo(e, padre); }},
        {u"/sinfoto"_s, [](Entorno &e, QWidget *padre) { return new SinFoto(e, padre); }},
        {u"/sinubicacion"_s, [](Entorno &e, QWidget *padre) { return new SinUbicacion(e, padre); }},
        {u"/sinnada"_s, [](Entorno &e, QWidget *padre) { return new SinNada(e, padre); }},
        {u"/calendario"_s, [](Entorno &e, QWidget *padre) { return new Calendario(e, padre); }},
    };
    for (const auto &[ruta, fabrica] : tabla)
        navegador.registrar(ruta, fabrica);
}
