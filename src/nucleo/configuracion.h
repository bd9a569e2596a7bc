#pragma once

#include "base/intento.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QUrl>

// Settings fixed for a run: the two base addresses, the choice of real or simulated devices and
// where the user's data is kept. Built-in defaults point at the local stand-in service on loopback
// and at the user's own preference file and credential entry; a configuration file given with
// --config overrides them.
class Configuracion {
public:
    static constexpr int puerto_por_defecto = 8765;

    QUrl service_base{QStringLiteral("http://127.0.0.1:8765")};
    QUrl site_base{QStringLiteral("http://127.0.0.1:8765")};
    QString camara;     // "" for the real cameras, "simulada" for the generated ones
    QString ubicacion;  // "" for the real location service, "simulada" for the recorded route
    QString ruta_nmea;  // recording replayed by the simulated location ("" = the packaged one)
    // Another preference file and credential entry than the user's: a run that must leave the
    // user's own data alone (a test, a demonstration) on every platform, since environment
    // variables such as XDG_CONFIG_HOME mean nothing on Windows.
    QString preferencias;  // "" = Preferencias::archivo_por_defecto(); its folder has the photos
    QString credenciales;  // "" = nombre_credenciales (plataforma/credenciales.h)

    // The preference file, the credential entry's name and the photos' folder of this run ("":
    // the user's own, carpeta_fotos_predeterminada()).
    QString archivo_preferencias() const;
    QString nombre_credenciales() const;
    QString carpeta_fotos() const;

    // Reads the INI file (keys service_base, site_base, camara, ubicacion, nmea, preferencias,
    // credenciales; a relative preferencias is taken from the INI file's folder). On a missing
    // file, a value that is not an http/https URL or an empty preferencias or credenciales the
    // failure's text is the one-line error.
    static Intento<Configuracion> desde_archivo(const QString &archivo);

    // service_base / site_base followed by a path such as "/pontix/php/ingresar.php".
    QUrl servicio(QAnyStringView ruta) const;
    QUrl sitio(QAnyStringView ruta) const;
};
