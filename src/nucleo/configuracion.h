#pragma once

#include "base/intento.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QUrl>

// Settings fixed for a run: the two base addresses and the choice of real or simulated devices.
// Built-in defaults point at the local stand-in service on loopback; a configuration file given
// with --config overrides them.
class Configuracion {
public:
    static constexpr int puerto_por_defecto = 8765;

    QUrl service_base{QStringLiteral("http://127.0.0.1:8765")};
    QUrl site_base{QStringLiteral("http://127.0.0.1:8765")};
    QString camara;     // "" for the real cameras, "simulada" for the generated ones
    QString ubicacion;  // "" for the real location service, "simulada" for the recorded route
    QString ruta_nmea;  // recording replayed by the simulated location ("" = the packaged one)

    // Reads the INI file (keys service_base, site_base, camara, ubicacion, nmea). On a missing
    // file or a value that is not an http/https URL the failure's text is the one-line error.
    static Intento<Configuracion> desde_archivo(const QString &archivo);

    // service_base / site_base followed by a path such as "/pontix/php/ingresar.php".
    QUrl servicio(QAnyStringView ruta) const;
    QUrl sitio(QAnyStringView ruta) const;
};
