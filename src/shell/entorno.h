#pragma once

#include "base/tiempos.h"

class Configuracion;
class Preferencias;
class Servicio;
class Navegador;
class Dialogos;
class CicloVida;
class Imagenes;
class Camaras;
class Ubicacion;
class Permisos;
class Lanzador;

// What every screen is given: the program's facilities, no globals. Tests build one from fakes.
struct Entorno {
    const Configuracion &configuracion;
    Preferencias &preferencias;
    Servicio &servicio;
    Navegador &navegador;
    Dialogos &dialogos;
    CicloVida &ciclo_vida;
    Imagenes &imagenes;
    Camaras &camaras;
    Ubicacion &ubicacion;
    Permisos &permisos;
    Lanzador &lanzador;
    const Tiempos &tiempos;
};
