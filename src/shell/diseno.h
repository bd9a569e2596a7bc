#pragma once

#include "nucleo/colores.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class Preferencias;

// The company's design settings: four colour texts ("0xAARRGGBB") and two image addresses, read
// from the preference store; the program's own design where nothing is stored.
class Diseno : public QObject {
    Q_OBJECT
public:
    static inline const QString fondo_por_defecto = QStringLiteral("0xff033f75");
    static inline const QString boton_por_defecto = QStringLiteral("0xff18c2b2");
    static inline const QString txtboton_por_defecto = QStringLiteral("0xffffffff");
    static inline const QString iconos_por_defecto = QStringLiteral("0xffffffff");

    // Sets the defaults and starts ver_diseno.
    explicit Diseno(Preferencias &preferencias, QObject *parent = nullptr);

    QString color_fondo = fondo_por_defecto;
    QString color_boton = boton_por_defecto;
    QString color_txtboton = txtboton_por_defecto;
    QString color_iconos = iconos_por_defecto;
    QString img_login;
    QString img_logo;

    // Reads "cfondo", "cboton", "ctxtboton", "ciconos", "imglogin", "imglogo". The store is read
    // from memory, so the first run, started by the constructor, has completed when it returns:
    // a screen draws the final values from its first redraw.
    QCoro::Task<> ver_diseno();
    bool listo() const { return listo_; }

    // The four colours, each falling back to its default (with one console line) when its text
    // is not hexadecimal.
    QColor fondo() const;
    QColor boton() const;
    QColor txtboton() const;
    QColor iconos() const;

private:
    Preferencias &preferencias_;
    bool listo_ = false;
};

// color_de_texto with a fallback for a text that is not hexadecimal, reported once on the console.
QColor color_o_defecto(const QString &texto, const QString &defecto);

// The image rule: absent, "" or the placeholder give the packaged picture (a "qrc:" address),
// anything else is the address of an image on the network.
QUrl imagen_logo(const QString &valor);
QUrl imagen_login(const QString &valor);
