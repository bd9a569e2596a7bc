#include "shell/simbolos.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Paths on a 24 × 24 grid.
QPainterPath trazo(Simbolo simbolo)
{
    QPainterPath p;
    switch (simbolo) {
    case Simbolo::persona:
        p.addEllipse(QPointF(12, 8), 4, 4);
        p.moveTo(4, 20);
        p.cubicTo(4, 14.5, 8, 13, 12, 13);
        p.cubicTo(16, 13, 20, 14.5, 20, 20);
        p.closeSubpath();
        break;
    case Simbolo::candado:
        p.addRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        p.moveTo(8, 10);
        p.lineTo(8, 7);
        p.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        p.lineTo(16, 10);
        break;
    case Simbolo::escudo:
        p.moveTo(12, 2.5);
        p.lineTo(20, 5.5);
        p.lineTo(20, 11);
        p.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
        p.cubicTo(7.5, 19.5, 4, 16, 4, 11);
        p.lineTo(4, 5.5);
        p.closeSubpath();
        break;
    }
    return p;
}

class Motor : public QIconEngine {
public:
    Motor(Simbolo simbolo, QColor color) : simbolo_(simbolo), color_(color) {}

    void paint(QPainter *pintor, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing);
        pintor->translate(rect.topLeft());
        pintor->scale(rect.width() / 24.0, rect.height() / 24.0);
        const QPainterPath p = trazo(simbolo_);
        if (simbolo_ == Simbolo::candado) {
            pintor->setPen(QPen(color_, 2.0));
            pintor->setBrush(Qt::NoBrush);
            pintor->drawPath(p);
            pintor->setPen(Qt::NoPen);
            pintor->setBrush(color_);
            pintor->drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        } else {
            pintor->setPen(Qt::NoPen);
            pintor->setBrush(color_);
            pintor->drawPath(p);
        }
        pintor->restore();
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
