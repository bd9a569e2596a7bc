#pragma once

#include "base/intento.h"
#include "nucleo/tipo_checador.h"
#include "shell/pantalla.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>

class CamaraChecador;
struct DatosRegistro;
class UbicacionChecador;

// What the four clock-in screens share: their fields, the reading of the branch and user, the
// press of "Entrada" or "Salida", the confirm dialog, the final message, the two ways of sending
// a registration and the notice check after it. The clock type decides the blocks a screen
// composes (UbicacionChecador where a fix is sent, CamaraChecador where a picture is taken), and
// the blocks decide what it does at start, on a press, to send and back in the foreground. Each
// screen's state overrides only what is its own.
//
// One registration at a time: from a press until its final message is shown, a second press
// sends nothing; it only shows the loading overlay again.
class ChecadorState : public Estado {
    Q_OBJECT
public:
    // The final message of a registration whose answer carried no text.
    static inline const QString texto_sin_confirmar =
        QStringLiteral("El servicio no confirmó el registro.");

    // "Entrada" or "Salida" for a registration kind's code (envio.h).
    static QString nombre_de(const QString &codigo);
    // The confirm dialog's question and the final message of an accepted registration, for
    // "Entrada" or "Salida".
    static QString pregunta_de(const QString &nombre);
    static QString exito_de(const QString &nombre);

    bool cargando = true;
    bool mostrar_sucursal = false;
    QString nombre_sucursal;
    QString sucursal;
    std::optional<QString> usuario;
    std::optional<QString> tipo_checador;
    std::optional<QString> tipo_registro;
    std::optional<QString> nombre_registro;

    const TipoChecador &tipo;
    UbicacionChecador *ubicacion() const { return ubicacion_; }
    CamaraChecador *camara() const { return camara_; }

    // The buttons are shown: always, or once a fix has arrived where one is sent.
    bool botones_visibles() const;
    bool registrando() const { return registrando_; }

    // How a registration's steps end: with the text of its final message, with the failure its
    // final message shows, or without a final message (Cancelar, no camera ready, the screen
    // closed).
    class FinRegistro {
    public:
        static FinRegistro sin_mensaje() { return FinRegistro(); }
        static FinRegistro fallo(QString texto)
        {
            return Falla{Falla::Tipo::error, std::move(texto)};
        }
        FinRegistro(QString mensaje) : fin_(std::move(mensaje)) {}
        FinRegistro(Falla falla) : fin_(std::move(falla)) {}

        // nullptr for the ends it is not.
        const QString *mensaje() const { return std::get_if<QString>(&fin_); }
        const Falla *falla() const { return std::get_if<Falla>(&fin_); }

    private:
        FinRegistro() = default;

        std::variant<std::monostate, QString, Falla> fin_;
    };

    void iniciar() final;
    // The permissions checked at start and before the camera starts: the location check (with
    // the camera's permission where a picture is taken), or nothing to ask.
    virtual QCoro::Task<bool> get_permission();
    void mostrar_campos();
    void mostrar_loading();
    // A press of the button of a kind ("1" Entrada, "2" Salida).
    void pulsar(const QString &codigo);
    // The confirm dialog and, on "Aceptar", the sending.
    QCoro::Task<FinRegistro> enviar_registro(QString nombre_registro);
    void mensaje_final(QString texto);

protected:
    ChecadorState(Entorno &entorno, const TipoChecador &tipo, QObject *parent);

    // The application is back in the foreground: a new location check where a fix is sent.
    virtual void al_volver();
    // The answer to a picture's upload, before its final message.
    virtual void respuesta_imagen(const QString &) {}
    // The final message of a failed registration: the failure's own description, or
    // "Connection Timeout" for an expiry.
    virtual QString texto_falla_registro(const Falla &falla) const;

    // "Aceptar" of the confirm dialog: subir_imagen where a picture is taken, else subir_registro.
    QCoro::Task<FinRegistro> subir();
    // Multipart upload with the picture.
    QCoro::Task<FinRegistro> subir_imagen();
    // Form request.
    QCoro::Task<FinRegistro> subir_registro();
    // The notice check after an accepted registration; not waited for.
    void avisero();

private:
    QCoro::Task<> mostrar_mensaje_final(QString texto);
    // A new location check where a fix is sent, not waited for.
    void revisar_ubicacion();
    // The press, after the kind is set, up to the final message: a new location check where a
    // fix is sent, a picture where one is taken, the confirm dialog and the sending. Every way it
    // ends, a failure or whatever a step throws included, reaches its end here: the console and
    // the final message, or the end without one.
    QCoro::Task<> registrar(QString nombre);
    QCoro::Task<FinRegistro> foto(QString nombre);
    // After the final message of a sent picture: the camera starts afresh and the file goes.
    QCoro::Task<Intento<>> soltar_foto_enviada(QString ruta);
    // The registration ended without a final message (Cancelar, no camera).
    void terminar_registro();
    void cerrar_loading_si_hay();
    QString texto_exito() const;
    // The fields of the registration under way: the last fix where one is sent.
    DatosRegistro datos_registro() const;

    UbicacionChecador *ubicacion_ = nullptr;
    CamaraChecador *camara_ = nullptr;
    bool registrando_ = false;
};

// The view shared by the four screens (vista_checador.h).
class VistaChecador;
VistaChecador *crear_vista_checador(Entorno &entorno, ChecadorState &estado, QWidget *pagina);
void dibujar_vista_checador(VistaChecador &vista, const ChecadorState &estado);
QWidget *primer_control_de(const VistaChecador &vista);
// A back request on a clock-in screen closes the program: it is the bottom of the stack.
bool cerrar_programa(QWidget &pagina);

// The four screens: the shared view over their own state class, named after their route.
template <typename E>
class Checador : public Pantalla<E> {
public:
    Checador(Entorno &entorno, QWidget *parent)
        : Pantalla<E>(entorno, parent), vista_(crear_vista_checador(entorno, *this->estado_, this))
    {
        this->setObjectName(this->estado_->tipo.ruta.mid(1).toString());
    }

    bool atras() override { return cerrar_programa(*this); }
    QWidget *primer_control() const override { return primer_control_de(*vista_); }

protected:
    void redibujar() override { dibujar_vista_checador(*vista_, *this->estado_); }

    VistaChecador *const vista_;
};
