#include "shell/simbolos.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void pintar_simbolo(QPainter &pintor, const QRectF &caja, Simbolo simbolo, const QColor &color)
{
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.translate(caja.topLeft());
    pintor.scale(caja.width() / 24.0, caja.height() / 24.0);

    QPainterPath p;
    // Strokes for the header controls, fills for the field symbols.
    QPen pluma(color, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    bool relleno = true;
    switch (simbolo) {
    case Simbolo::menu:
        relleno = false;
        pluma.setCapStyle(Qt::FlatCap);
        for (const qreal y : {7.0, 12.0, 17.0}) {
            p.moveTo(3, y);
            p.lineTo(21, y);
        }
        break;
    case Simbolo::atras:
        relleno = false;
        p.moveTo(20, 12);
        p.lineTo(5, 12);
        p.moveTo(11.5, 5.5);
        p.lineTo(5, 12);
        p.lineTo(11.5, 18.5);
        break;
    case Simbolo::cerrar:
        relleno = false;
        p.moveTo(6, 6);
        p.lineTo(18, 18);
        p.moveTo(18, 6);
        p.lineTo(6, 18);
        break;
    case Simbolo::persona:
        p.addEllipse(QPointF(12, 8), 4, 4);
        p.moveTo(4, 20);
        p.cubicTo(4, 14.5, 8, 13, 12, 13);
        p.cubicTo(16, 13, 20, 14.5, 20, 20);
        p.closeSubpath();
        break;
    case Simbolo::candado: {
        QPainterPath arco;
        arco.moveTo(8, 10);
        arco.lineTo(8, 7);
        arco.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        arco.lineTo(16, 10);
        pintor.strokePath(arco, pluma);
        p.addRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        break;
    }
    case Simbolo::escudo:
        p.moveTo(12, 2.5);
        p.lineTo(20, 5.5);
        p.lineTo(20, 11);
        p.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
        p.cubicTo(7.5, 19.5, 4, 16, 4, 11);
        p.lineTo(4, 5.5);
        p.closeSubpath();
        break;
    case Simbolo::camara_trasera:
    case Simbolo::camara_frontal: {
        // A camera body with its viewfinder bump; the lens open (rear) or a face in it (front).
        p.addRoundedRect(QRectF(2, 6, 20, 14), 2, 2);
        p.addRect(QRectF(8, 3.5, 8, 3));
        p.setFillRule(Qt::OddEvenFill);
        if (simbolo == Simbolo::camara_trasera) {
            p.addEllipse(QPointF(12, 13), 4.5, 4.5);
            p.addEllipse(QPointF(12, 13), 2.5, 2.5);
        } else {
            p.addEllipse(QPointF(12, 11), 2.5, 2.5);
            QPainterPath cara;
            cara.moveTo(7, 18);
            cara.cubicTo(7, 15, 9.5, 14.5, 12, 14.5);
            cara.cubicTo(14.5, 14.5, 17, 15, 17, 18);
            cara.closeSubpath();
            p.addPath(cara);
        }
        break;
    }
    }
    if (relleno)
        pintor.fillPath(p, color);
    else
        pintor.strokePath(p, pluma);
    pintor.restore();
}

namespace {

class Motor : public QIconEngine {
public:
    Motor(Simbolo simbolo, QColor color) : simbolo_(simbolo), color_(color) {}

    void paint(QPainter *pintor, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        pintar_simbolo(*pintor, rect, simbolo_, color_);
    }

    QPixmap pixmap(const QSize &tamano, QIcon::Mode modo, QIcon::State estado) override
    {
        QPixmap imagen(tamano);
        imagen.fill(Qt::transparent);
        QPainter pintor(&imagen);
        paint(&pintor, QRect(QPoint(), tamano), modo, estado);
        return imagen;
    }

    QIconEngine *clone() const override { return new Motor(simbolo_, color_); }

private:
    Simbolo simbolo_;
    QColor color_;
};

} // namespace

QIcon icono(Simbolo simbolo, const QColor &color)
{
    return QIcon(new Motor(simbolo, color));
}
