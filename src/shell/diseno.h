#pragma once

#include "nucleo/claves.h"
#include "nucleo/colores.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

class Preferencias;

// The company's design: four colours and two image addresses, read from the preference store
// (the keys' defaults of tabla_claves where nothing is stored) and taken by the colour rule
// (colores.h) once, when they are read.
class Diseno : public QObject {
    Q_OBJECT
public:
    // Reads the design.
    explicit Diseno(Preferencias &preferencias, QObject *parent = nullptr);

    QColor color_fondo;
    QColor color_boton;
    QColor color_txtboton;
    QColor color_iconos;
    QString img_login;
    QString img_logo;

    // Reads "cfondo", "cboton", "ctxtboton", "ciconos", "imglogin", "imglogo" again. An absent or
    // empty colour is the key's default; a text that is not hexadecimal too, with one console
    // line.
    void ver_diseno();

private:
    Preferencias &preferencias_;
};

// The colour of a design key's stored text (absent or "" are the key's default); a text that is
// not hexadecimal gives the default too, reported once on the console.
QColor color_guardado(Clave clave, const QString &guardado);
// The program's own colour for a design key: its default in tabla_claves.
QColor color_por_defecto(Clave clave);

// The image rule: absent, "" or the placeholder give the packaged picture (a "qrc:" address),
// anything else is the address of an image on the network.
QUrl imagen_logo(const QString &valor);
QUrl imagen_login(const QString &valor);
