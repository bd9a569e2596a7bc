/*
 * Registers the routes after the base has built the navigator, and names its current page.
 */
#include "pantallas_prueba.h"

#include "app/rutas.h"

PantallasPrueba::PantallasPrueba(Tiempos tiempos) : EntornoPrueba(tiempos)
{
    registrar_rutas(navegador);
}

QString PantallasPrueba::pagina_actual() const
{
    QWidget *actual = navegador.actual();
    return actual ? actual->objectName() : QString();
}
