#pragma once

#include "base/intento.h"
#include "ingreso/respuesta_ingreso.h"
#include "shell/pantalla.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

class ImagenRed;
class QCheckBox;
class QLineEdit;
class BotonRelleno;
class QScrollArea;
class QWidget;

// The sign-in. At start it reads the store: a remembered user goes straight to the clock-in
// screen of their type, anyone else gets the form with the remembered mail, password and
// company. "Ingresar" sends the three fields; a sign-in that goes through stores the user with
// their design and goes on to their clock-in screen (one branch, stored too) or to the branch
// list; a refused or broken one shows its message and empties the fields.
class HomeState : public Estado {
    Q_OBJECT
public:
    static inline const QString texto_incompleta = QStringLiteral(
        "La respuesta del servicio está incompleta. No se guardó ningún dato; inténtalo de nuevo.");
    // A failed sign-in whose answer carries no message.
    static inline const QString texto_sin_respuesta =
        QStringLiteral("El servicio no envió ninguna respuesta. Inténtalo de nuevo.");

    HomeState(Entorno &entorno, QObject *parent);

    bool recordar = true;
    bool cargando = true;
    // The remembered user went on to their clock-in screen: this page, on its way out, builds no
    // form.
    bool reenviado = false;
    QString correo;
    QString pass;
    QString idemp;
    std::optional<QString> usuario;
    std::optional<QString> tipo_checador;

    void iniciar() override;
    QCoro::Task<> ver_preferencias();
    void mostrar_loading();
    // The request: the answer's body, or a failure whose text is "Connection Timeout" or
    // "Http Connection Error".
    QCoro::Task<Intento<QString>> ingresar(QString correo, QString pass, QString idemp);
    QCoro::Task<> guardar_preferencias(QString correo, QString pass, QString idemp,
                                       DatosIngreso datos);
    void guardar_prefs_sucursales_configuracion(QString tipo_checador, QString sucursal);
    void abrir_sucursales(QStringList sucursales);
    // The button "Ingresar".
    QCoro::Task<> iniciar_sesion();

signals:
    // The message of a failed sign-in was closed: the next attempt starts at the first field.
    void fallo_visto();

private:
    QCoro::Task<> avisar_fallo(QString texto);
    void vaciar_campos();
};

// The sign-in screen, route "/home".
class Home : public Pantalla<HomeState> {
    Q_OBJECT
public:
    Home(Entorno &entorno, QWidget *parent);
    // Drawn by the application style alone: the first frame of every start.
    bool con_hoja() const override { return false; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void redibujar() override;

private:
    void crear_formulario();
    // Where typing goes when the form first shows: the first empty field (the password when the
    // mail and the company are remembered), the first field when none is empty.
    void poner_foco_inicial();

    QWidget *espera_;
    QScrollArea *formulario_ = nullptr;
    ImagenRed *imagen_ = nullptr;
    QLineEdit *correo_ = nullptr;
    QLineEdit *pass_ = nullptr;
    QLineEdit *idemp_ = nullptr;
    QCheckBox *recordar_ = nullptr;
    BotonRelleno *ingresar_ = nullptr;
    bool foco_puesto_ = false;
};
