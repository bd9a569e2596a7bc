/*
 * Paints the symbols in one coordinate system: pintar_simbolo maps a 24 x 24 grid onto the target
 * rectangle, a switch builds the symbol's path, and the end of the function fills or strokes it.
 * lineas and hombros append subpaths to the path they are given. Filled symbols rely on the
 * odd-even rule, QPainterPath's default, by which a shape inside another is a hole and a third
 * inside that is solid again. SimboloPintado calls the same function from its paint event with a
 * centred square.
 */
#include "shell/simbolos.h"

#include <QPainter>
#include <QPainterPath>

#include <initializer_list>

namespace {

// Open strokes through points, on a 24 x 24 grid.
void lineas(QPainterPath &p, std::initializer_list<std::initializer_list<QPointF>> trazos)
{
    for (const auto &trazo : trazos) {
        // moveTo opens a new subpath, so the strokes stay unconnected. The first point is read
        // without a check: a stroke needs at least one.
        p.moveTo(*trazo.begin());
        for (auto punto = trazo.begin() + 1; punto != trazo.end(); ++punto)
            p.lineTo(*punto);
    }
}

// A person's shoulders: from the bottom left corner of caja up to the middle of its top edge and
// down to the bottom right corner; the control points lie alto above the bottom corners and
// ancho beside the top middle.
void hombros(QPainterPath &p, const QRectF &caja, qreal alto, qreal ancho)
{
    const QPointF cima(caja.center().x(), caja.top());
    p.moveTo(caja.bottomLeft());
    // For the person, caja (4, 13, 16 x 7) with alto 5.5 and ancho 4 starts at (4, 20), bends
    // through (4, 14.5) and (8, 13) and reaches the top at (12, 13). The next curve mirrors it.
    p.cubicTo(caja.bottomLeft() - QPointF(0, alto), cima - QPointF(ancho, 0), cima);
    p.cubicTo(cima + QPointF(ancho, 0), caja.bottomRight() - QPointF(0, alto), caja.bottomRight());
    p.closeSubpath();
}

}  // namespace

void pintar_simbolo(QPainter &pintor, const QRectF &caja, Simbolo simbolo, const QColor &color)
{
    // The transform and render hint set below belong to the caller's painter, so each way through
    // the switch must reach the restore at the end.
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.translate(caja.topLeft());
    // The pen scales along with the points: in a 48 x 48 caja its 2 grid units become 4. A caja
    // that is not square stretches the symbol.
    pintor.scale(caja.width() / 24.0, caja.height() / 24.0);

    QPainterPath p;
    // Strokes for the header controls, fills for the field symbols.
    QPen pluma(color, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Decides how p is painted after the switch; a stroked symbol has to clear it.
    bool relleno = true;
    switch (simbolo) {
    case Simbolo::menu:
        relleno = false;
        // A flat cap ends the bars exactly at 3 and 21; the square cap would add half the pen's
        // width, giving 2 to 22.
        pluma.setCapStyle(Qt::FlatCap);
        lineas(p, {{{3, 7}, {21, 7}}, {{3, 12}, {21, 12}}, {{3, 17}, {21, 17}}});
        break;
    case Simbolo::atras:
        relleno = false;
        lineas(p, {{{20, 12}, {5, 12}}, {{11.5, 5.5}, {5, 12}, {11.5, 18.5}}});
        break;
    case Simbolo::cerrar:
        relleno = false;
        lineas(p, {{{6, 6}, {18, 18}}, {{18, 6}, {6, 18}}});
        break;
    case Simbolo::persona:
        p.addEllipse(QPointF(12, 8), 4, 4);
        hombros(p, QRectF(4, 13, 16, 7), 5.5, 4);
        break;
    case Simbolo::candado: {
        QPainterPath arco;
        arco.moveTo(8, 10);
        arco.lineTo(8, 7);
        // Angles run counter-clockwise from the right, so this starts at the left (8, 7), passes
        // over the top at y = 3 and ends at (16, 7), where the right leg begins.
        arco.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        arco.lineTo(16, 10);
        // Stroked at once, because p is filled after the switch and one path cannot be both. The
        // legs end on the body's top edge at y = 10.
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
    case Simbolo::calendario:
        // The two rings stand on the top edge; the day is a square in the body.
        for (const qreal x : {6.5, 15.5}) {
            QPainterPath anillo;
            anillo.addRoundedRect(QRectF(x, 1.5, 2, 4.5), 1, 1);
            // Filled apart from p: the rings reach down to y = 6 over a body that begins at 4, and
            // within one odd-even path that overlap would become a hole.
            pintor.fillPath(anillo, color);
        }
        p.addRoundedRect(QRectF(3, 4, 18, 17.5), 2, 2);
        // This rectangle cuts the page out of the body; the square after it lies inside the hole
        // and is therefore solid again.
        p.addRect(QRectF(5, 9, 14, 10.5));
        p.addRect(QRectF(7, 11, 4, 4));
        break;
    case Simbolo::sobre:
        relleno = false;
        pluma.setWidthF(1.8);
        pluma.setJoinStyle(Qt::RoundJoin);
        p.addRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
        lineas(p, {{{3.5, 6.5}, {12, 12.5}, {20.5, 6.5}}});
        break;
    case Simbolo::movil:
        relleno = false;
        pluma.setWidthF(1.8);
        p.addRoundedRect(QRectF(6.5, 2, 11, 20), 2, 2);
        lineas(p, {{{10.5, 18.5}, {13.5, 18.5}}});
        break;
    case Simbolo::telefono:
        // The material handset.
        p.moveTo(6.62, 10.79);
        p.cubicTo(8.06, 13.62, 10.38, 15.93, 13.21, 17.38);
        p.lineTo(15.41, 15.18);
        p.cubicTo(15.68, 14.91, 16.08, 14.82, 16.43, 14.94);
        p.cubicTo(17.55, 15.31, 18.76, 15.51, 20, 15.51);
        p.cubicTo(20.55, 15.51, 21, 15.96, 21, 16.51);
        p.lineTo(21, 20);
        p.cubicTo(21, 20.55, 20.55, 21, 20, 21);
        p.cubicTo(10.61, 21, 3, 13.39, 3, 4);
        p.cubicTo(3, 3.45, 3.45, 3, 4, 3);
        p.lineTo(7.5, 3);
        p.cubicTo(8.05, 3, 8.5, 3.45, 8.5, 4);
        p.cubicTo(8.5, 5.25, 8.7, 6.45, 9.07, 7.57);
        p.cubicTo(9.18, 7.92, 9.1, 8.31, 8.82, 8.59);
        p.closeSubpath();
        break;
    case Simbolo::globo:
        relleno = false;
        pluma.setWidthF(1.5);
        p.addEllipse(QPointF(12, 12), 9, 9);
        p.addEllipse(QPointF(12, 12), 4, 9);
        // The upper and lower lines lie 4.5 from the centre, where a circle of radius 9 is about
        // 7.8 wide to each side; their half length of 7.5 ends them within the outline's stroke.
        lineas(p, {{{3, 12}, {21, 12}}, {{4.5, 7.5}, {19.5, 7.5}}, {{4.5, 16.5}, {19.5, 16.5}}});
        break;
    case Simbolo::edificio:
        // A block with its windows and door cut out, and a lower wing beside it.
        p.addRect(QRectF(3, 3, 12, 18));
        for (const qreal y : {5.0, 9.0, 13.0}) {
            p.addRect(QRectF(5, y, 2.5, 2));
            p.addRect(QRectF(10.5, y, 2.5, 2));
        }
        p.addRect(QRectF(7.75, 17, 2.5, 4));
        // The wing starts at x = 15, just where the block ends. Overlapping it would cut a hole
        // instead of joining the two.
        p.addRect(QRectF(15, 9, 6, 12));
        p.addRect(QRectF(17, 11, 2, 2));
        p.addRect(QRectF(17, 15, 2, 2));
        break;
    case Simbolo::ciudad:
        // The three buildings share edges at x = 8 and x = 16 without overlapping, so only the
        // windows added below become holes.
        p.addRect(QRectF(2, 10, 6, 11));
        p.addRect(QRectF(8, 3, 8, 18));
        p.addRect(QRectF(16, 12, 6, 9));
        for (const qreal y : {5.5, 9.5, 13.5})
            p.addRect(QRectF(10.5, y, 3, 2));
        p.addRect(QRectF(4, 12.5, 2, 2));
        p.addRect(QRectF(4, 16.5, 2, 2));
        p.addRect(QRectF(18, 14.5, 2, 2));
        break;
    case Simbolo::pin:
        p.moveTo(12, 2);
        p.cubicTo(8.13, 2, 5, 5.13, 5, 9);
        p.cubicTo(5, 14.25, 12, 22, 12, 22);
        p.cubicTo(12, 22, 19, 14.25, 19, 9);
        p.cubicTo(19, 5.13, 15.87, 2, 12, 2);
        p.closeSubpath();
        p.addEllipse(QPointF(12, 9), 2.5, 2.5);
        break;
    case Simbolo::camara_trasera:
    case Simbolo::camara_frontal: {
        // A camera body with its viewfinder bump; the lens open (rear) or a face in it (front).
        p.addRoundedRect(QRectF(2, 6, 20, 14), 2, 2);
        p.addRect(QRectF(8, 3.5, 8, 3));
        p.setFillRule(Qt::OddEvenFill);
        if (simbolo == Simbolo::camara_trasera) {
            // The larger circle opens the lens and the smaller one, inside it, is filled again,
            // which leaves a ring-shaped hole.
            p.addEllipse(QPointF(12, 13), 4.5, 4.5);
            p.addEllipse(QPointF(12, 13), 2.5, 2.5);
        } else {
            // Head and shoulders are both holes in the body. The head ends at y = 13.5 and the
            // shoulders begin at 14.5, so neither fills part of the other.
            p.addEllipse(QPointF(12, 11), 2.5, 2.5);
            QPainterPath cara;
            hombros(cara, QRectF(7, 14.5, 10, 3.5), 3, 2.5);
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

SimboloPintado::SimboloPintado(Simbolo simbolo, const QColor &color, int lado, QWidget *parent)
    : QWidget(parent), simbolo_(simbolo), color_(color), lado_(lado)
{
    // Clicks go to whatever lies beneath, so a symbol placed on a button does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(lado, lado);
}

void SimboloPintado::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // Worked out in QRectF because QRect's centre is rounded to whole pixels: with lado 25 the
    // exact centre is 12.5, which puts the corner at 0.
    const QPointF esquina = QRectF(rect()).center() - QPointF(lado_, lado_) / 2;
    pintar_simbolo(pintor, QRectF(esquina, QSizeF(lado_, lado_)), simbolo_, color_);
}
