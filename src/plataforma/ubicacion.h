#pragma once

#include "base/intento.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

enum class PermisoUbicacion { denegado, denegado_siempre, mientras_se_usa, siempre };

struct Posicion {
    double latitud = 0;   // degrees
    double longitud = 0;  // degrees
};

// The computer's location service. Nothing in it blocks the user-interface thread: the platform's
// source lives in a thread of its own (on Windows its access check blocks).
//
// What the Qt implementation reports, since Qt cannot tell every case apart:
// - no location backend at all, or a source that reports ClosedError: service not enabled;
// - a source with no positioning method, or AccessError (on Windows: location off for the
//   computer, off for desktop programs, or refused; the OS does not say which through Qt):
//   permission denegado. The desktop has no "forever" and no "always": an allowed program is
//   mientras_se_usa;
// - a source that does not answer a check in time: the check fails with its text.
class Ubicacion {
public:
    virtual ~Ubicacion() = default;

    virtual QCoro::Task<bool> servicio_activo() = 0;
    virtual QCoro::Task<Intento<PermisoUbicacion>> permiso() = 0;
    // One current position with "high" accuracy (every positioning method the platform has,
    // satellite included). An error of the source or an invalid fix is a failure; no fix within
    // `limite` is a failure of kind tiempo_agotado, so a caller without a limit can ask again.
    virtual QCoro::Task<Intento<Posicion>> posicion_actual(std::chrono::milliseconds limite) = 0;
};

// QtPositioning's default source, or with simulada the NMEA recording ruta_nmea (a path or a
// file: address; "" = the packaged route) replayed at its own pace by QtPositioning's NMEA
// source, over and over for as long as the program runs (a recording that cannot be read: service
// not enabled). Creating it loads no positioning library or plugin; the first question loads the
// devices module (without it: service not enabled).
std::unique_ptr<Ubicacion> crear_ubicacion(bool simulada, QString ruta_nmea = {});
