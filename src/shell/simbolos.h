#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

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

// A symbol of lado x lado centred in the widget, painted afresh at the display's scale: a
// picture, not a control (it takes no mouse and no focus).
class SimboloPintado : public QWidget {
public:
    SimboloPintado(Simbolo simbolo, const QColor &color, int lado, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    Simbolo simbolo_;
    QColor color_;
    int lado_;
};
