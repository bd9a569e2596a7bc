/*
 * Works out each permission anew on every call: the camera's from the refusal that Camaras
 * remembers, the storage one by trying the folder itself. No answer is cached, so a later call can
 * differ.
 */
#include "plataforma/permisos.h"

#include "plataforma/camaras.h"

#include <QDir>
#include <QFileInfo>

namespace {

class PermisosQt : public Permisos {
public:
    PermisosQt(const Camaras &camaras, QString carpeta)
        : camaras_(camaras), carpeta_(carpeta.isEmpty() ? carpeta_fotos_predeterminada() : carpeta)
    {}

    QCoro::Task<EstadoPermiso> estado_camara() override
    {
        co_return camaras_.acceso_rechazado() ? EstadoPermiso::denegado : EstadoPermiso::concedido;
    }

    QCoro::Task<EstadoPermiso> pedir_camara() override { return estado_camara(); }

    QCoro::Task<EstadoPermiso> estado_almacenamiento() override
    {
        // mkpath also succeeds for a folder that already exists. It goes first because a missing
        // folder is not writable, so merely asking for the state can create the folder.
        const bool escribible = QDir().mkpath(carpeta_) && QFileInfo(carpeta_).isWritable();
        co_return escribible ? EstadoPermiso::concedido : EstadoPermiso::denegado;
    }

    QCoro::Task<EstadoPermiso> pedir_almacenamiento() override { return estado_almacenamiento(); }

private:
    // Held by reference, so it must outlive this object.
    const Camaras &camaras_;
    QString carpeta_;
};

}  // namespace

std::unique_ptr<Permisos> crear_permisos(const Camaras &camaras, QString carpeta)
{
    return std::make_unique<PermisosQt>(camaras, std::move(carpeta));
}
