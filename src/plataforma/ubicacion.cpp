/*
 * Puts off creating the real location source until the first question. Each question asks real_
 * for the module's Ubicacion and hands the call on to it. When that pointer is null, the answer is
 * a ready task instead: no service, or a failure with a fixed text. Callers await the same kind of
 * task either way.
 */
#include "plataforma/ubicacion.h"

#include "plataforma/carga_dispositivos.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString texto_sin_modulo = u"No se pudo cargar el módulo de ubicación de la aplicación."_s;

// A coroutine that finishes with the given value, so both branches of a ?: have the same task
// type.
template <typename T>
QCoro::Task<T> ya(T valor)
{
    co_return valor;
}

// The location of the devices module, made on the first question.
class UbicacionDiferida : public Ubicacion {
public:
    // The lambda captures both arguments by copy because it runs after the constructor has
    // returned.
    UbicacionDiferida(bool simulada, QString ruta_nmea)
        : real_([simulada, ruta_nmea](const ModuloDispositivos &modulo) {
              return modulo.crear_ubicacion(simulada, ruta_nmea);
          })
    {}

    // Without the module there is no location service on this computer.
    QCoro::Task<bool> servicio_activo() override
    {
        Ubicacion *ubicacion = cargar();
        return ubicacion ? ubicacion->servicio_activo() : ya(false);
    }

    QCoro::Task<Intento<PermisoUbicacion>> permiso() override
    {
        Ubicacion *ubicacion = cargar();
        return ubicacion ? ubicacion->permiso()
                         : ya(Intento<PermisoUbicacion>::fallo(texto_sin_modulo));
    }

    QCoro::Task<Intento<Posicion>> posicion_actual(std::chrono::milliseconds limite) override
    {
        Ubicacion *ubicacion = cargar();
        return ubicacion ? ubicacion->posicion_actual(limite)
                         : ya(Intento<Posicion>::fallo(texto_sin_modulo));
    }

private:
    Ubicacion *cargar() { return real_.cargar(); }

    DelModulo<Ubicacion> real_;
};

}  // namespace

std::unique_ptr<Ubicacion> crear_ubicacion(bool simulada, QString ruta_nmea)
{
    return std::make_unique<UbicacionDiferida>(simulada, std::move(ruta_nmea));
}
