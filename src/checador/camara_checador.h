#pragma once

#include "base/intento.h"
#include "base/vivo.h"
#include "plataforma/camaras.h"
#include "shell/simbolos.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct Entorno;

// The camera of a clock-in screen that takes a picture with every registration: the start-up, the
// switch to the next camera, the picture, and the release when the screen ends.
//
// Start-ups never overlap: one asked for while another runs (the switch pressed while the camera
// of the last upload restarts) waits for it, so the one camera that is open is always `camara`.
// Pictures that were never sent are deleted when the screen ends; those an earlier run left in the
// picture folder, when it starts.
class CamaraChecador : public QObject, public Vigilado {
    Q_OBJECT
public:
    // The check that runs before a camera is opened; false stops the start-up.
    using Permiso = std::function<QCoro::Task<bool>()>;
    // Where the start-up's failures are shown (the screen's final message).
    using Mensaje = std::function<void(QString)>;

    CamaraChecador(Entorno &entorno, Permiso permiso, Mensaje mensaje, QObject *parent);
    ~CamaraChecador() override;

    std::optional<QList<DescripcionCamara>> camaras;  // none until the first listing
    int indice_camara = 0;
    std::shared_ptr<Camara> camara;
    Simbolo icono_camara = Simbolo::camara_trasera;
    std::optional<QString> foto_tomada;

    // Running: a picture can be taken.
    bool lista() const { return camara && camara->inicializada(); }

    // Starts (or restarts) the camera.
    QCoro::Task<> inicio();
    // The switch button: the next camera of the list, wrapping to the first.
    QCoro::Task<> cambiar();
    // Takes the picture into a file and keeps it as foto_tomada.
    QCoro::Task<Intento<QString>> tomar_foto();
    // Releases the open camera, if any, and forgets it.
    QCoro::Task<> liberar();
    // The picture was sent: its file goes. The failure carries the file system's text.
    Intento<> borrar_foto(const QString &ruta);
    void soltar_foto();

signals:
    void cambio();
    void turno_libre();

private:
    QCoro::Task<bool> esperar_turno();
    void dejar_turno();
    QCoro::Task<> arrancar(bool tras_cambio);

    Entorno &entorno_;
    Permiso permiso_;
    Mensaje mensaje_;
    bool ocupada_ = false;
    QSet<QString> sin_enviar_;  // pictures taken and not deleted
};
