/*
 * Paints one month as a grid of days and turns mouse and keyboard input into page changes or the
 * signal tocado. The first day of the month shown is kept in mes_; the title, the cells and each
 * day's look are worked out from it, the range and the clock when needed. Painting and hit testing
 * share rejilla, primera_celda and semanas, so a change of layout must keep caja_de and dia_en in
 * step. Page changes go through mostrar_mes and arrow keys through mover_foco, which calls it when
 * the day leaves the page. A tap is only announced: the selection changes through
 * poner_seleccionado.
 */
#include "registros/mes_calendario.h"
#include "shell/estilo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QToolButton>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int alto_cabeza = 64;  // the title between the arrows
constexpr int alto_semana = 32;  // the weekday names
constexpr int filas = 6;         // the most weeks a month spans; shorter months leave room below
constexpr int umbral_arrastre = 24;  // a horizontal move beyond this is a drag, not a tap
// A drag released 30 pixels from its start lies between the two limits: it is no longer a tap and
// does not turn the page either.
constexpr int arrastre_pagina = 48;  // a drag at least this long changes the page

const QColor negro(Qt::black);
const QColor gris(0x9e, 0x9e, 0x9e);
const QColor tenue(0xdb, 0xdb, 0xdb);
const QColor acento(0x21, 0x96, 0xf3);

const QLocale &ingles()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Pages are compared by their first days, so plain date comparisons tell whether two days share a
// month and which month comes first.
QDate primero_del_mes(QDate dia)
{
    return QDate(dia.year(), dia.month(), 1);
}

// A chevron button in the page's title row.
class Flecha : public QToolButton {
public:
    Flecha(bool derecha, QWidget *parent) : QToolButton(parent), derecha_(derecha)
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus wins over hover: with both, the disc takes the darker alpha 31 instead of 15.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, hasFocus() ? 31 : 15));
            p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
        }
        QPainterPath trazo;
        const QPointF c = QRectF(rect()).center();
        // Mirrors the chevron: with 1 its tip lies 4 pixels left of the centre, with -1 it lies 4
        // pixels right.
        const qreal s = derecha_ ? -1 : 1;
        trazo.moveTo(c.x() + 3 * s, c.y() - 7);
        trazo.lineTo(c.x() - 4 * s, c.y());
        trazo.lineTo(c.x() + 3 * s, c.y() + 7);
        p.setPen(
            QPen(isEnabled() ? negro : tenue, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trazo);
    }

private:
    bool derecha_;
};

}  // namespace

const QColor MesCalendario::color_seleccionado = azul_marca();

MesCalendario::MesCalendario(QWidget *parent)
    : QWidget(parent), color_hoy_(color_seleccionado), reloj_([] { return QDate::currentDate(); }),
      anterior_(new Flecha(false, this)), siguiente_(new Flecha(true, this))
{
    setObjectName(u"mes"_s);
    setAccessibleName(u"Días del mes"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background with this attribute, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    anterior_->setObjectName(u"mes_anterior"_s);
    anterior_->setAccessibleName(u"Mes anterior"_s);
    siguiente_->setObjectName(u"mes_siguiente"_s);
    siguiente_->setAccessibleName(u"Mes siguiente"_s);
    connect(anterior_, &QToolButton::clicked, this, [this] { anterior(); });
    connect(siguiente_, &QToolButton::clicked, this, [this] { siguiente(); });
    setTabOrder(anterior_, siguiente_);
    setTabOrder(siguiente_, this);

    // The range's end and the page must be set before actualizar_flechas, which compares them.
    const QDate hoy = reloj_();
    ultimo_ = hoy.addYears(1);
    seleccionado_ = hoy;
    mes_ = primero_del_mes(hoy);
    poner_foco(hoy);
    actualizar_flechas();
}

// primero must not be after ultimo, as std::clamp needs ordered bounds. mostrar_mes pulls the page
// into the new range and mover_foco then does the same for the keyboard's day, which can be out of
// range on an unchanged page. The selected day is left as it is.
void MesCalendario::poner_rango(QDate primero, QDate ultimo)
{
    primero_ = primero;
    ultimo_ = ultimo;
    mostrar_mes(mes_);
    mover_foco(foco_);
    // Needed even when the page stays: mostrar_mes then returns early, although the limits the
    // arrows depend on have moved.
    actualizar_flechas();
    update();
}

// Only the look of today follows the new clock. The page, the selected day and the range keep what
// the constructor took from the system date.
void MesCalendario::poner_reloj(std::function<QDate()> reloj)
{
    reloj_ = std::move(reloj);
    update();
}

void MesCalendario::poner_seleccionado(QDate dia)
{
    if (seleccionado_ == dia)
        return;
    seleccionado_ = dia;
    // The keyboard's day follows a selection made on the page shown.
    if (primero_del_mes(dia) == mes_)
        poner_foco(dia);
    update();
}

void MesCalendario::poner_colores_hoy(const QColor &disco, const QColor &numeral)
{
    // Every redraw of the screen sets them: the month is painted again only when they change.
    if (std::tie(color_hoy_, color_texto_hoy_) != std::tie(disco, numeral)) {
        color_hoy_ = disco;
        color_texto_hoy_ = numeral;
        update();
    }
}

void MesCalendario::mostrar_mes(QDate dia)
{
    QDate mes = primero_del_mes(dia);
    // The bounds are first days too, so a month only partly in the range still has its page, and
    // mes_ stays on a 1st: a range starting on 10 March allows the page of 1 March.
    mes = std::clamp(mes, primero_del_mes(primero_), primero_del_mes(ultimo_));
    if (mes == mes_)
        return;
    mes_ = mes;
    // The keyboard's day keeps its number on the new page, as far as the month and range allow.
    if (primero_del_mes(foco_) != mes_) {
        // From 31 January to February 2024 this gives min(31, 29), the 29th; if the range ends on
        // 20 February, the clamp below makes it the 20th.
        const QDate mismo(mes_.year(), mes_.month(), std::min(foco_.day(), mes_.daysInMonth()));
        poner_foco(std::clamp(mismo, primero_, ultimo_));
    }
    actualizar_flechas();
    update();
}

// mostrar_mes stops at the range's first page without reporting it, so the result comes from
// comparing the page before and after.
bool MesCalendario::anterior()
{
    const QDate antes = mes_;
    mostrar_mes(mes_.addMonths(-1));
    return mes_ != antes;
}

bool MesCalendario::siguiente()
{
    const QDate antes = mes_;
    mostrar_mes(mes_.addMonths(1));
    return mes_ != antes;
}

QString MesCalendario::titulo() const
{
    return ingles().monthName(mes_.month(), QLocale::ShortFormat) + u' '
           + QString::number(mes_.year());
}

void MesCalendario::actualizar_flechas()
{
    anterior_->setEnabled(mes_ > primero_del_mes(primero_));
    siguiente_->setEnabled(mes_ < primero_del_mes(ultimo_));
}

// March 2024 begins on a Friday, 5, so its grid starts five days earlier, on 25 February. A month
// beginning on a Sunday gives 7 % 7 = 0 and starts with its own 1st.
QDate MesCalendario::primera_celda() const
{
    // dayOfWeek: Monday 1 ... Sunday 7; weeks start on Sunday.
    return mes_.addDays(-(mes_.dayOfWeek() % 7));
}

int MesCalendario::semanas() const
{
    // The days before the 1st plus the month's own, rounded up to whole weeks: March 2024 has 5 +
    // 31 = 36, and (36 + 6) / 7 gives 6 rows.
    const int dias = int(primera_celda().daysTo(mes_)) + mes_.daysInMonth();
    return (dias + 6) / 7;
}

QRect MesCalendario::rejilla() const
{
    return QRect(0, alto_cabeza + alto_semana, width(),
                 std::max(0, height() - alto_cabeza - alto_semana));
}

QRect MesCalendario::caja_de(QDate dia) const
{
    const qint64 indice = primera_celda().daysTo(dia);
    if (indice < 0 || indice >= semanas() * 7)
        return {};
    const QRect r = rejilla();
    const int columna = int(indice % 7), fila = int(indice / 7);
    // Each edge is computed from the full width instead of adding up a rounded cell width, so
    // neighbours share their edges and no pixels are left over: a width of 100 puts the edges at
    // 0, 14, 28, 42, 57 and so on.
    const int x0 = r.left() + r.width() * columna / 7,
              x1 = r.left() + r.width() * (columna + 1) / 7;
    // Divided by filas, not by semanas(), so the rows keep their height from one month to another.
    const int y0 = r.top() + r.height() * fila / filas,
              y1 = r.top() + r.height() * (fila + 1) / filas;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The day returned may belong to a month around or lie outside the range; callers check en_rango
// themselves.
QDate MesCalendario::dia_en(QPoint punto) const
{
    const QRect r = rejilla();
    if (!r.contains(punto) || r.width() <= 0 || r.height() <= 0)
        return {};
    const int columna = std::min(6, (punto.x() - r.left()) * 7 / r.width());
    const int fila = (punto.y() - r.top()) * filas / r.height();
    // Shorter months leave blank rows at the bottom of the grid, and a point there is on no day.
    if (fila >= semanas())
        return {};
    return primera_celda().addDays(fila * 7 + columna);
}

// The order of the tests is the precedence: out of range, then month around, then selected, then
// today. A selected day seen from the neighbouring page therefore gets no disc, and today when
// selected takes the selection's disc with today's numeral colour.
MesCalendario::Aspecto MesCalendario::aspecto(QDate dia) const
{
    Aspecto a;
    if (!en_rango(dia)) {
        a.clase = Clase::fuera;
        a.color_numeral = tenue;
        return a;
    }
    if (primero_del_mes(dia) != mes_) {
        // The days of the months around: grey, never a disc.
        a.clase = Clase::vecino;
        a.color_numeral = gris;
        return a;
    }
    const bool hoy = dia == reloj_();
    if (dia == seleccionado_) {
        a.disco = true;
        a.color_disco = color_seleccionado;
        a.color_numeral = hoy ? color_texto_hoy_ : QColor(Qt::white);
    } else if (hoy) {
        a.disco = true;
        a.color_disco = color_hoy_;
        a.color_numeral = color_texto_hoy_;
    } else {
        a.color_numeral = negro;
    }
    return a;
}

void MesCalendario::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);

    p.setFont(letra::regular(24));
    p.setPen(Qt::black);
    p.drawText(QRect(64, 0, width() - 128, alto_cabeza), Qt::AlignCenter, titulo());

    p.setFont(letra::base());
    p.setPen(QColor(0x61, 0x61, 0x61));
    const QRect r = rejilla();
    for (int i = 0; i < 7; ++i) {
        // The same split as in caja_de, which keeps each name above its column.
        const int x0 = r.width() * i / 7, x1 = r.width() * (i + 1) / 7;
        // dayName: Monday 1 ... Sunday 7.
        p.drawText(QRect(x0, alto_cabeza, x1 - x0, alto_semana), Qt::AlignCenter,
                   ingles().dayName(i == 0 ? 7 : i, QLocale::ShortFormat));
    }

    p.setFont(letra::cuerpo());
    const int cuantos = semanas() * 7;
    const QDate primera = primera_celda();
    const bool con_foco = hasFocus();
    for (int i = 0; i < cuantos; ++i) {
        const QDate dia = primera.addDays(i);
        const QRect caja = caja_de(dia);
        const Aspecto a = aspecto(dia);
        // The margin of 4 leaves room for the focus ring, whose radius is 3 larger and whose pen
        // adds 1 more. A cell of 50 by 40 gives a radius of 20 - 4 = 16.
        const qreal radio = std::min<qreal>(22, std::min(caja.width(), caja.height()) / 2.0 - 4);
        // QRect::center names a pixel, so half a pixel is added to reach that pixel's middle.
        const QRectF disco(QPointF(caja.center()) + QPointF(0.5, 0.5) - QPointF(radio, radio),
                           QSizeF(2 * radio, 2 * radio));
        if (a.disco) {
            p.setPen(Qt::NoPen);
            p.setBrush(a.color_disco);
            p.drawEllipse(disco);
        }
        if (con_foco && dia == foco_) {
            p.setPen(QPen(acento, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disco.adjusted(-3, -3, 3, 3));
        }
        p.setPen(a.color_numeral);
        p.drawText(caja, Qt::AlignCenter, QString::number(dia.day()));
    }
}

// Arrows 48 high sit at y = 8. Each takes up 56 pixels from its side, and the title's rectangle
// starts at 64 to stay clear of them.
void MesCalendario::resizeEvent(QResizeEvent *)
{
    const int y = (alto_cabeza - anterior_->height()) / 2;
    anterior_->move(8, y);
    siguiente_->move(width() - siguiente_->width() - 8, y);
}

void MesCalendario::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(evento);
    presionado_ = true;
    arrastrando_ = false;
    presion_ = evento->position().toPoint();
    dia_presionado_ = dia_en(presion_);
    reloj_presion_.start();
}

void MesCalendario::mouseMoveEvent(QMouseEvent *evento)
{
    if (!presionado_ || arrastrando_)
        return;
    const QPoint d = evento->position().toPoint() - presion_;
    // The move must be more horizontal than vertical: 30 across and 40 down is no drag. Once set,
    // the flag lasts until the next press, so moving back to the start does not make a tap again.
    if (std::abs(d.x()) > umbral_arrastre && std::abs(d.x()) > std::abs(d.y()))
        arrastrando_ = true;
}

void MesCalendario::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton || !presionado_)
        return QWidget::mouseReleaseEvent(evento);
    presionado_ = false;
    const QPoint punto = evento->position().toPoint();
    if (arrastrando_) {
        // The page follows the hand: dragging to the left brings the next month.
        const int dx = punto.x() - presion_.x();
        if (dx <= -arrastre_pagina)
            siguiente();
        else if (dx >= arrastre_pagina)
            anterior();
        return;
    }
    // A long press is not a tap.
    if (reloj_presion_.elapsed() >= QGuiApplication::styleHints()->mousePressAndHoldInterval())
        return;
    const QDate dia = dia_en(punto);
    // Validity is checked because two null dates are equal, as when press and release both fall
    // outside the grid. Sliding onto another day before releasing taps neither.
    if (dia.isValid() && dia == dia_presionado_ && en_rango(dia))
        emit tocado(dia);
}

void MesCalendario::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Left: return mover_foco(foco_.addDays(-1));
    case Qt::Key_Right: return mover_foco(foco_.addDays(1));
    case Qt::Key_Up: return mover_foco(foco_.addDays(-7));
    case Qt::Key_Down: return mover_foco(foco_.addDays(7));
    case Qt::Key_PageUp: anterior(); return;
    case Qt::Key_PageDown: siguiente(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // poner_seleccionado moves foco_ without clamping it, so the keyboard's day can be out of
        // range here.
        if (en_rango(foco_))
            emit tocado(foco_);
        return;
    default: QWidget::keyPressEvent(evento);
    }
}

void MesCalendario::mover_foco(QDate dia)
{
    dia = std::clamp(dia, primero_, ultimo_);
    // Set before the page changes, so mostrar_mes finds the day already on the new page and leaves
    // it: Right on 31 January goes to 1 February.
    poner_foco(dia);
    if (primero_del_mes(dia) != mes_)
        mostrar_mes(dia);
    update();
}

void MesCalendario::poner_foco(QDate dia)
{
    foco_ = dia;
    // What a screen reader says of the page: the keyboard's day.
    setAccessibleDescription(ingles().toString(dia, QLocale::LongFormat));
}

// The ring around the keyboard's day is drawn only while the widget has focus, so gaining or
// losing it needs a repaint.
void MesCalendario::focusInEvent(QFocusEvent *evento)
{
    QWidget::focusInEvent(evento);
    update();
}

void MesCalendario::focusOutEvent(QFocusEvent *evento)
{
    QWidget::focusOutEvent(evento);
    update();
}
