#pragma once

#include <QString>

// The keys of the preference store, in one table. The remembered password is not among them: it
// lives in the credential store (Preferencias::leer_password).
enum class Clave {
    correo,         // the sign-in form's first field, remembered on request
    idempresa,      // the company id, remembered on request
    usuario,        // the signed-in user; absent or "" when nobody is signed in
    cfondo,         // the company's design: background colour
    cboton,         //   button colour
    ctxtboton,      //   button text colour
    ciconos,        //   icon colour
    imglogin,       //   sign-in picture address
    imglogo,        //   logo address
    tipo_checador,  // clock type of the chosen branch, "1" to "4"
    sucursal,       // id of the chosen branch
    nsucursal,      // name of the chosen branch
};

inline QString nombre(Clave clave)
{
    switch (clave) {
    case Clave::correo: return QStringLiteral("correo");
    case Clave::idempresa: return QStringLiteral("idempresa");
    case Clave::usuario: return QStringLiteral("usuario");
    case Clave::cfondo: return QStringLiteral("cfondo");
    case Clave::cboton: return QStringLiteral("cboton");
    case Clave::ctxtboton: return QStringLiteral("ctxtboton");
    case Clave::ciconos: return QStringLiteral("ciconos");
    case Clave::imglogin: return QStringLiteral("imglogin");
    case Clave::imglogo: return QStringLiteral("imglogo");
    case Clave::tipo_checador: return QStringLiteral("tipo_checador");
    case Clave::sucursal: return QStringLiteral("sucursal");
    case Clave::nsucursal: return QStringLiteral("nsucursal");
    }
    return {};
}
