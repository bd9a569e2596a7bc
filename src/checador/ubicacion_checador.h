#pragma once

#include "base/vivo.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

struct Entorno;

// The location fix of a clock-in screen that sends one: the check that the location service is
// on and allowed, one fix, and the settings page when it is not. Nothing of it is stored.
class UbicacionChecador : public QObject, public Vigilado {
    Q_OBJECT
public:
    UbicacionChecador(Entorno &entorno, QObject *parent);

    std::optional<double> latitud;
    std::optional<double> longitud;
    bool ubicacion_lista = false;  // a fix has arrived; never false again

    // The location check. A service that is off or not allowed opens the settings page and ends
    // normally without a fix; a failing question or fix ends it with false. With camara, an
    // allowed check also asks for the camera permission when it is denied.
    QCoro::Task<bool> get_permission(bool camara = false);
    QCoro::Task<bool> get_current_location();
    QCoro::Task<> open_location_settings();

signals:
    void cambio();

private:
    Entorno &entorno_;
};
