#pragma once

#include <QByteArray>

namespace servicio {

// The profile's initial photo: a drawn silhouette on a round backdrop, as PNG bytes.
QByteArray foto_perfil_png();

}  // namespace servicio
