#pragma once

#include "shell/pantalla.h"

#include <QObject>
#include <QStringList>

class Marco;
class QVBoxLayout;

// The branches of a user who works in several, as the sign-in's answer listed them: a picked one
// is stored (name, clock type, id) and its clock-in screen replaces the stack; a clock type
// without a screen stores nothing and leaves the list open.
class Layout_SucursalesState : public Estado {
    Q_OBJECT
public:
    Layout_SucursalesState(Entorno &entorno, QStringList recibida, QObject *parent);

    QStringList sucursales;  // empty until the screen starts, then the list as shown

    // Takes over the list once the design is in.
    void iniciar() override;
    // Name, clock type and id of an entry; "" for the pieces an entry lacks.
    QStringList separar(int posicion) const;
    void guardar_prefs_sucursales_configuracion(QString tipo_checador, QString sucursal,
                                                QString nsucursal);
    // A click on an entry.
    void elegir(int posicion);

private:
    QStringList recibida_;
};

// The branch selection, a full-screen dialog page over the sign-in screen.
class Layout_Sucursales : public Pantalla<Layout_SucursalesState> {
    Q_OBJECT
public:
    Layout_Sucursales(Entorno &entorno, QWidget *parent, QStringList sucursales);

protected:
    void redibujar() override;

private:
    Marco *marco_;
    QVBoxLayout *lista_;
    int mostradas_ = -1;
};
