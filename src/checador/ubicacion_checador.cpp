#include "checador/ubicacion_checador.h"

#include "base/consola.h"
#include "base/dormir.h"
#include "base/vivo.h"
#include "checador/envio.h"
#include "plataforma/lanzador.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "shell/entorno.h"

using namespace Qt::StringLiterals;

UbicacionChecador::UbicacionChecador(Entorno &entorno, QObject *parent)
    : QObject(parent), entorno_(entorno)
{}

QCoro::Task<bool> UbicacionChecador::get_permission(bool camara)
{
    Entorno &e = entorno_;
    const auto activo = co_await esperar_vivo(this, e.ubicacion.servicio_activo());
    if (!activo)
        co_return false;
    if (!*activo) {
        consola(u"El servicio de ubicación está desactivado."_s);
        // Nothing of the check is touched once the settings are open.
        co_await sin_vigilar(open_location_settings());
        co_return true;
    }

    const auto permiso = co_await esperar_vivo(this, e.ubicacion.permiso());
    if (!permiso)
        co_return false;
    if (!*permiso) {
        consola(permiso->error());
        co_return false;
    }
    switch (**permiso) {
    case PermisoUbicacion::denegado:
        consola(u"Permiso de ubicación denegado. Abriendo configuración..."_s);
        // Nothing of the check is touched once the settings are open.
        co_await sin_vigilar(open_location_settings());
        co_return true;
    case PermisoUbicacion::denegado_siempre:
        consola(u"El permiso de ubicación está permanentemente denegado."_s);
        // Nothing of the check is touched once the settings are open.
        co_await sin_vigilar(open_location_settings());
        co_return true;
    case PermisoUbicacion::mientras_se_usa:
    case PermisoUbicacion::siempre: break;
    }

    const auto fijada = co_await esperar_vivo(this, get_current_location());
    if (!fijada || !*fijada)
        co_return false;
    if (camara) {
        const auto estado = co_await esperar_vivo(this, e.permisos.estado_camara());
        if (estado && *estado == EstadoPermiso::denegado)
            // The last step: only the program's permissions are touched.
            co_await sin_vigilar(e.permisos.pedir_camara());
    }
    co_return true;
}

QCoro::Task<bool> UbicacionChecador::get_current_location()
{
    // No time limit: a request that the platform ends without a fix is made again, after a pause
    // (a source may give up at once), for as long as the screen lives.
    std::optional<Intento<Posicion>> posicion;
    for (;;) {
        posicion = co_await esperar_vivo(
            this, entorno_.ubicacion.posicion_actual(entorno_.tiempos.limite_ubicacion));
        if (!posicion)
            co_return false;
        // Only tiempo_agotado goes round again. The test for a position comes first, so falla() is
        // read only on a failure.
        if (*posicion || posicion->falla().tipo != Falla::Tipo::tiempo_agotado)
            break;
        const bool sigue = co_await esperar_vivo(this, dormir(entorno_.tiempos.pausa_ubicacion));
        if (!sigue)
            co_return false;
    }
    if (!*posicion) {
        consola(posicion->error());
        co_return false;
    }
    // Both coordinates and the flag are set before cambio, so a listener sees a complete fix.
    latitud = (*posicion)->latitud;
    longitud = (*posicion)->longitud;
    ubicacion_lista = true;
    emit cambio();
    consola(texto_coordenada(*latitud));
    consola(texto_coordenada(*longitud));
    co_return true;
}

QCoro::Task<> UbicacionChecador::open_location_settings()
{
    // The routine's one step.
    co_await sin_vigilar(entorno_.lanzador.abrir_ajustes(u"ms-settings:privacy-location"_s));
}
