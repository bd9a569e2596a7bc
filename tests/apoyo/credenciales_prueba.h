#pragma once

#include <QCoreApplication>
#include <QString>

// The credential entry of a test program that uses the real store: its own, named after the
// program, so that a test never reads, overwrites or removes the user's entry (nor another test
// program's, when tests run side by side).
inline QString nombre_credenciales_prueba()
{
    return QStringLiteral("Tikora prueba ") + QCoreApplication::applicationName();
}
