#include "shell/pantalla.h"

#include "nucleo/preferencias.h"

Estado::Estado(Entorno &entorno, QObject *parent)
    : QObject(parent), diseno(entorno.preferencias, this), entorno_(entorno)
{
}
