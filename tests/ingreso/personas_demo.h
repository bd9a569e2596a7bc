#pragma once

#include <QString>

#include <iterator>

// The demo users of the stand-in service's two companies, as a person types them at sign-in:
// Elena and Begoña pick from a branch list, the others have one branch each.
struct PersonaDemo {
    QString correo, pass, idemp;
};

inline const PersonaDemo personas_demo[] = {
    {QStringLiteral("ana@tikora.demo"), QStringLiteral("ana1234"), QStringLiteral("1000")},
    {QStringLiteral("bruno@tikora.demo"), QStringLiteral("bruno1234"), QStringLiteral("1000")},
    {QStringLiteral("carla@tikora.demo"), QStringLiteral("carla1234"), QStringLiteral("1000")},
    {QStringLiteral("diego@tikora.demo"), QStringLiteral("diego1234"), QStringLiteral("1000")},
    {QStringLiteral("elena@tikora.demo"), QStringLiteral("elena1234"), QStringLiteral("1000")},
    {QStringLiteral("inigo@espiga.demo"), QStringLiteral("inigo1234"), QStringLiteral("2000")},
    {QStringLiteral("begona@espiga.demo"), QStringLiteral("begona1234"), QStringLiteral("2000")},
};
