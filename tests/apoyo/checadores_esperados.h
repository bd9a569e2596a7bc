#pragma once

#include <QString>

#include <array>

// The four clock types and the clock-in screen each one opens, written out here rather than read
// from the program's own table, so that a wrong entry there shows in the tests.
struct ChecadorEsperado {
    QString tipo;
    QString ruta;
};

inline const std::array<ChecadorEsperado, 4> checadores_esperados{{
    {QStringLiteral("1"), QStringLiteral("/completo")},
    {QStringLiteral("2"), QStringLiteral("/sinfoto")},
    {QStringLiteral("3"), QStringLiteral("/sinubicacion")},
    {QStringLiteral("4"), QStringLiteral("/sinnada")},
}};
