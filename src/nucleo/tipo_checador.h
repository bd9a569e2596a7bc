#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What the clock type of a branch ("1" to "4", sent by the service) decides in the client: the
// clock-in screen that opens, and what a registration carries.
struct TipoChecador {
    QStringView codigo;
    QStringView ruta;
    bool foto;       // a picture from the camera is uploaded with each registration
    bool ubicacion;  // a location fix is sent with each registration
};

inline constexpr TipoChecador tipos_checador[] = {
    {u"1", u"/completo", true, true},
    {u"2", u"/sinfoto", false, true},
    {u"3", u"/sinubicacion", true, false},
    {u"4", u"/sinnada", false, false},
};

// The clock type of a text; nullptr for any text that is none of the four.
inline const TipoChecador *tipo_checador(QStringView codigo)
{
    for (const TipoChecador &tipo : tipos_checador) {
        if (tipo.codigo == codigo)
            return &tipo;
    }
    return nullptr;
}

// Shown when a branch's clock type is none of the four: nothing of it is stored.
inline const QString texto_tipo_no_admitido =
    QStringLiteral("El tipo de checador de la sucursal no es compatible con esta aplicación.");

// The route of the clock-in screen of a clock type; none for any other text.
inline std::optional<QString> ruta_de_tipo(QStringView codigo)
{
    if (const TipoChecador *tipo = tipo_checador(codigo))
        return tipo->ruta.toString();
    return std::nullopt;
}
