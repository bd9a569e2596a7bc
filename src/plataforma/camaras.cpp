/*
 * Puts the program's camera interface over the devices module, which loads on the first listar()
 * or abrir(). Until then the facility holds just the picture folder and a function that can build
 * the native back end. An opened camera is a thin wrapper: calls go down to the native camera, and
 * its callbacks come back up as Qt signals. If loading fails, listing gives an empty list and
 * opening gives a camera whose operations return the failure text, so callers need no null check.
 */
#include "plataforma/camaras.h"

#include "plataforma/carga_dispositivos.h"

#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString texto_sin_modulo = u"No se pudo cargar el módulo de cámaras de la aplicación."_s;

// A camera of the devices module behind the program's own Camara.
class CamaraDelegada : public Camara {
public:
    explicit CamaraDelegada(std::shared_ptr<CamaraNativa> nativa) : nativa_(std::move(nativa))
    {
        // The callbacks hold a bare pointer to this wrapper, so they are valid only while it
        // lives; the destructor takes them back.
        nativa_->avisar({[this] { emit cuadro_nuevo(); }, [this] { emit estado_cambiado(); }});
    }

    // The native camera is shared and a running start or capture keeps it alive, so it can outlast
    // this wrapper. Empty callbacks stop it from emitting signals on a destroyed object.
    ~CamaraDelegada() override { nativa_->avisar({}); }

    DescripcionCamara descripcion() const override { return nativa_->descripcion(); }
    QCoro::Task<Intento<>> inicializar() override { return nativa_->inicializar(); }
    bool inicializada() const override { return nativa_->inicializada(); }
    bool liberada() const override { return nativa_->liberada(); }
    QImage cuadro() const override { return nativa_->cuadro(); }
    QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds limite) override
    {
        return nativa_->tomar_foto(limite);
    }
    QCoro::Task<> liberar() override { return nativa_->liberar(); }
    void cerrar() { nativa_->cerrar(); }

private:
    std::shared_ptr<CamaraNativa> nativa_;
};

// What abrir() gives when the module cannot be loaded: a camera that fails to start.
class CamaraAusente : public Camara {
public:
    explicit CamaraAusente(DescripcionCamara descripcion) : descripcion_(std::move(descripcion)) {}

    DescripcionCamara descripcion() const override { return descripcion_; }
    QCoro::Task<Intento<>> inicializar() override
    {
        // A failed start also releases the camera, as CamaraQt does, so liberada() is already true
        // when the caller reads the failure.
        cerrar();
        co_return Intento<>::fallo(texto_sin_modulo);
    }
    bool inicializada() const override { return false; }
    bool liberada() const override { return liberada_; }
    QImage cuadro() const override { return {}; }
    QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds) override
    {
        co_return Intento<QString>::fallo(texto_sin_modulo);
    }
    QCoro::Task<> liberar() override
    {
        cerrar();
        co_return;
    }
    void cerrar()
    {
        if (liberada_)
            return;
        // Set before the signal, so a slot that calls cerrar() again returns at once and the
        // change is announced a single time.
        liberada_ = true;
        emit estado_cambiado();
    }

private:
    DescripcionCamara descripcion_;
    bool liberada_ = false;
};

class CamarasDiferidas : public Camaras {
public:
    // The lambda runs at the first load, not here, and reads carpeta_ through this; the object
    // must therefore stay at its address.
    CamarasDiferidas(bool simulada, QString carpeta)
        : carpeta_(carpeta.isEmpty() ? carpeta_fotos_predeterminada() : std::move(carpeta)),
          nativas_([simulada, this](const ModuloDispositivos &modulo) {
              return modulo.crear_camaras(simulada, carpeta_);
          })
    {}

    QList<DescripcionCamara> listar() override
    {
        CamarasNativas *nativas = cargar();
        return nativas ? nativas->listar() : QList<DescripcionCamara>();
    }

    std::shared_ptr<Camara> abrir(const DescripcionCamara &camara) override
    {
        CamarasNativas *nativas = cargar();
        // The failure is not remembered: a later abrir() tries the load again and may then return
        // a working camera.
        if (!nativas)
            return compartir_camara<Camara>(new CamaraAusente(camara));
        return compartir_camara<Camara>(new CamaraDelegada(nativas->abrir(camara)));
    }

    // Asked before any camera is used (permissions): no reason to load the module for it.
    bool acceso_rechazado() const override
    {
        // Before the back end exists cargado() is null and the answer is false, since no start can
        // have been refused yet.
        return nativas_.cargado() && nativas_.cargado()->acceso_rechazado();
    }
    QString carpeta_fotos() const override { return carpeta_; }

private:
    CamarasNativas *cargar() { return nativas_.cargar(); }

    QString carpeta_;
    DelModulo<CamarasNativas> nativas_;
};

}  // namespace

// Only builds the path; the folder itself is created when a picture is taken.
QString carpeta_fotos_predeterminada()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/fotos"_s;
}

std::unique_ptr<Camaras> crear_camaras(bool simulada, QString carpeta)
{
    return std::make_unique<CamarasDiferidas>(simulada, std::move(carpeta));
}
