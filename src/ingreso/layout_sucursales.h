#pragma once

#include "shell/diseno.h"
#include "shell/navegador.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

struct Entorno;
class Marco;
class QVBoxLayout;

// The clock type table: "1" /completo, "2" /sinfoto, "3" /sinubicacion, "4" /sinnada.
std::optional<QString> ruta_de_tipo(const QString &tipo_checador);

class Layout_SucursalesState : public QObject {
    Q_OBJECT
public:
    Layout_SucursalesState(Entorno &entorno, QStringList recibida, QObject *parent = nullptr);

    Diseno diseno;
    QString color_iconos = Diseno::iconos_por_defecto;
    QString color_fondo = Diseno::fondo_por_defecto;
    QString img_logo;
    QStringList sucursales;  // empty until the design is read, then the list as shown

    // Reads the design, copies the header's values and takes over the list once.
    QCoro::Task<> esperar_diseno();
    // Name, clock type and id of an entry; "" for the pieces an entry lacks.
    QStringList separar(int posicion) const;
    QCoro::Task<> guardar_prefs_sucursales_configuracion(QString tipo_checador, QString sucursal,
                                                         QString nsucursal);
    // A click on an entry.
    QCoro::Task<> elegir(int posicion);

signals:
    void cambio();

private:
    Entorno &entorno_;
    QStringList recibida_;
};

// The branch selection, a full-screen dialog page over the sign-in screen.
class Layout_Sucursales : public Pagina {
    Q_OBJECT
public:
    Layout_Sucursales(Entorno &entorno, QStringList sucursales, QWidget *parent = nullptr);
    Layout_SucursalesState &estado() { return *estado_; }

private:
    void redibujar();

    Entorno &entorno_;
    Layout_SucursalesState *estado_;
    Marco *marco_;
    QVBoxLayout *lista_;
    int mostradas_ = -1;
};
