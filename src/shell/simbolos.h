#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The program's line-art symbols, drawn with QPainter on the 24-unit grid of the material icons,
// so they take any colour and stay sharp at any scale.
enum class Simbolo {
    menu,
    atras,
    cerrar,
    persona,
    candado,
    escudo,
    // The clock-in screens' camera switch.
    camara_trasera,
    camara_frontal,
    // The account's menu and profile.
    calendario,
    sobre,
    movil,
    telefono,
    globo,
    edificio,
    ciudad,
    pin,
};

void pintar_simbolo(QPainter &pintor, const QRectF &caja, Simbolo simbolo, const QColor &color);
QIcon icono(Simbolo simbolo, const QColor &color);
