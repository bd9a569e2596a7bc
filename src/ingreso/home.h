#pragma once

#include "shell/diseno.h"
#include "shell/navegador.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

struct Entorno;
class ImagenRed;
class QCheckBox;
class QLineEdit;
class BotonRelleno;
class QScrollArea;
class QWidget;

// The sign-in answer, split on "##" without trimming.
struct RespuestaIngreso {
    QStringList piezas;

    bool exito() const { return piezas.value(0) == QLatin1String("1"); }
    // A success must carry the eleven pieces that are stored or followed.
    bool completa() const { return piezas.size() >= 11; }
    bool con_lista() const { return piezas.value(9) == QLatin1String("1"); }
    QString mensaje() const { return piezas.value(0); }

    static RespuestaIngreso desde(const QString &texto);
};

class HomeState : public QObject {
    Q_OBJECT
public:
    static inline const QString texto_incompleta = QStringLiteral(
        "La respuesta del servicio está incompleta. No se guardó ningún dato; inténtalo de nuevo.");

    explicit HomeState(Entorno &entorno, QObject *parent = nullptr);

    bool recordar = true;
    bool cargando = true;
    Diseno diseno;
    QString correo;
    QString pass;
    QString idemp;
    std::optional<QString> usuario;
    std::optional<QString> tipo_checador;

    QCoro::Task<> ver_preferencias();
    void mostrar_loading();
    // The request: the answer's body, or "Connection Timeout" / "Http Connection Error".
    QCoro::Task<QString> ingresar(QString correo, QString pass, QString idemp);
    QCoro::Task<> guardar_preferencias(QString correo, QString pass, QString idemp, QString usuario,
                                       QString cfondo, QString cboton, QString ctxtboton,
                                       QString ciconos, QString imglogin, QString imglogo);
    QCoro::Task<> guardar_prefs_sucursales_configuracion(QString tipo_checador, QString sucursal);
    void abrir_sucursales(QStringList sucursales);
    // The button "Ingresar".
    QCoro::Task<> iniciar_sesion();

signals:
    void cambio();

private:
    void vaciar_campos();

    Entorno &entorno_;
};

// The sign-in screen, route "/home".
class Home : public Pagina {
    Q_OBJECT
public:
    explicit Home(Entorno &entorno, QWidget *parent = nullptr);
    HomeState &estado() { return *estado_; }
    // Drawn by the application style alone: the first frame of every start.
    bool con_hoja() const override { return false; }

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    void redibujar();

    Entorno &entorno_;
    HomeState *estado_;
    QWidget *espera_;
    QScrollArea *formulario_;
    ImagenRed *imagen_;
    QLineEdit *correo_;
    QLineEdit *pass_;
    QLineEdit *idemp_;
    QCheckBox *recordar_;
    BotonRelleno *ingresar_;
};
