#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

class Camaras;

enum class EstadoPermiso { concedido, denegado, denegado_siempre };

// The camera and storage permissions. The desktop has no per-program prompt: the state is what
// can be known, and a request asks nothing and answers the state again.
class Permisos {
public:
    virtual ~Permisos() = default;

    virtual QCoro::Task<EstadoPermiso> estado_camara() = 0;
    virtual QCoro::Task<EstadoPermiso> pedir_camara() = 0;
    virtual QCoro::Task<EstadoPermiso> estado_almacenamiento() = 0;
    virtual QCoro::Task<EstadoPermiso> pedir_almacenamiento() = 0;
};

// Camera: denegado when the last start of a camera through camaras was refused. Storage:
// denegado when the picture folder cannot be made or written (carpeta "" = the default one).
std::unique_ptr<Permisos> crear_permisos(const Camaras &camaras, QString carpeta = {});
