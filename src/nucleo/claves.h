#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <iterator>

// The keys of the preference store. The remembered password is not among them: it lives in the
// credential store (Preferencias::leer_password).
enum class Clave {
    correo,
    idempresa,
    usuario,
    cfondo,
    cboton,
    ctxtboton,
    ciconos,
    imglogin,
    imglogo,
    tipo_checador,
    sucursal,
    nsucursal,
};

// What a stored value is. Every value is kept as text; the type says how its reader takes it.
enum class TipoValor {
    texto,          // taken as it is
    color,          // hexadecimal RGB or ARGB, "#" allowed: the design's colour rule (Diseno)
    imagen,         // an image address; "" or the service's placeholder means the packaged one
    tipo_checador,  // "1" to "4"
};

struct DefinicionClave {
    Clave clave;
    // The key in the file. Renaming one makes every stored file lose that value.
    QStringView nombre;
    TipoValor tipo;
    // What a reader takes when the key is absent or "" (Preferencias::valor).
    QStringView defecto;
};

// Every preference, in the order of Clave.
inline constexpr DefinicionClave tabla_claves[] = {
    // The sign-in form's first field and the company id, remembered on request.
    {Clave::correo, u"correo", TipoValor::texto, u""},
    {Clave::idempresa, u"idempresa", TipoValor::texto, u""},
    // The signed-in user; absent or "" when nobody is signed in.
    {Clave::usuario, u"usuario", TipoValor::texto, u""},
    // The company's design; the defaults are the program's own.
    {Clave::cfondo, u"cfondo", TipoValor::color, u"033f75"},
    {Clave::cboton, u"cboton", TipoValor::color, u"18c2b2"},
    {Clave::ctxtboton, u"ctxtboton", TipoValor::color, u"ffffff"},
    {Clave::ciconos, u"ciconos", TipoValor::color, u"ffffff"},
    {Clave::imglogin, u"imglogin", TipoValor::imagen, u""},
    {Clave::imglogo, u"imglogo", TipoValor::imagen, u""},
    // The chosen branch: its clock type, its id and its name.
    {Clave::tipo_checador, u"tipo_checador", TipoValor::tipo_checador, u""},
    {Clave::sucursal, u"sucursal", TipoValor::texto, u""},
    {Clave::nsucursal, u"nsucursal", TipoValor::texto, u""},
};

constexpr const DefinicionClave &definicion(Clave clave)
{
    return tabla_claves[static_cast<std::size_t>(clave)];
}

constexpr bool tabla_en_orden()
{
    for (std::size_t i = 0; i < std::size(tabla_claves); ++i) {
        if (static_cast<std::size_t>(tabla_claves[i].clave) != i)
            return false;
    }
    return true;
}
static_assert(tabla_en_orden(), "tabla_claves lists the keys in the order of Clave");
static_assert(std::size(tabla_claves) == static_cast<std::size_t>(Clave::nsucursal) + 1,
              "every Clave has its row");

inline QString nombre(Clave clave)
{
    return definicion(clave).nombre.toString();
}

// The name under which an older installation kept the password in the file in the clear: only
// read, to move it to the credential store, and removed.
inline constexpr QStringView nombre_password_antigua = u"password";
