#pragma once

#include <QByteArray>

namespace servicio {

// The profile's initial photo: a drawn silhouette on a round backdrop, as PNG bytes.
QByteArray foto_perfil_png();

// The second demo company's sign-in picture and logo, served over the network: a loaf on its
// colours.
QByteArray login_espiga_png();
QByteArray logo_espiga_png();

}  // namespace servicio
