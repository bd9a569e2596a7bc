#pragma once

#include "nucleo/claves.h"

#include <QList>
#include <QString>

#include <utility>

using Guardados = QList<std::pair<Clave, QString>>;

// What the sign-in of the tests' user stores before its branch and pictures: Ana at company "DEMO",
// user "u77", with the tests' company design (the colours of the sign-in answer the tests script).
inline Guardados ingreso_de_prueba()
{
    return {{Clave::correo, QStringLiteral("ana@example.com")},
            {Clave::idempresa, QStringLiteral("DEMO")},
            {Clave::usuario, QStringLiteral("u77")},
            {Clave::cfondo, QStringLiteral("FF0000")},
            {Clave::cboton, QStringLiteral("00FF00")},
            {Clave::ctxtboton, QStringLiteral("000000")},
            {Clave::ciconos, QStringLiteral("FFFFFF")}};
}
