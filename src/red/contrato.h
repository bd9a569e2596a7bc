#pragma once

#include <QLatin1StringView>

// The web service's contract as the client speaks it, written once for the client and for the
// stand-in service (which includes this header alone): the paths of the endpoints under
// service_base or site_base, and the form fields each request sends, in their order.
namespace contrato {

// Under service_base.
inline constexpr QLatin1StringView ingreso{"/pontix/php/ingresar.php"};
inline constexpr QLatin1StringView registro{"/tikoradesktop/php/subir_media.php"};
inline constexpr QLatin1StringView aviso{"/tikoradesktop/php/avisero.php"};
inline constexpr QLatin1StringView registros{"/tikoradesktop/php/registros.php"};
inline constexpr QLatin1StringView perfil{"/pontix/php/datos_perfil.php"};
inline constexpr QLatin1StringView foto_perfil{"/imagenes/foto-perfil.png"};
// Under site_base.
inline constexpr QLatin1StringView promociones{"/php/mostrar_promos.php"};
inline constexpr QLatin1StringView privacidad{"/privacidad.php"};
inline constexpr QLatin1StringView descuentos{"/descuentos_trabajadores.php"};

// The form fields.
namespace campo {
// The sign-in: the mail or employee number, the password and the company id.
inline constexpr QLatin1StringView correo{"correo"};
inline constexpr QLatin1StringView pass{"pass"};
inline constexpr QLatin1StringView idemp{"idemp"};
// The signed-in user (the notice, the records of a day, the profile).
inline constexpr QLatin1StringView usuario{"usuario"};
// The notice: the registration's kind.
inline constexpr QLatin1StringView es{"es"};
// The records: the day.
inline constexpr QLatin1StringView fecha{"fecha"};
// A registration: user, latitude, longitude, kind, an empty field, branch id, clock type, and
// the picture's file part.
inline constexpr QLatin1StringView registro[] = {
    QLatin1StringView("value1"), QLatin1StringView("value2"), QLatin1StringView("value3"),
    QLatin1StringView("value4"), QLatin1StringView("value5"), QLatin1StringView("value6"),
    QLatin1StringView("value7")};
inline constexpr QLatin1StringView archivo{"file"};
}  // namespace campo

}  // namespace contrato
