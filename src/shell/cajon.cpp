/*
 * Slides a panel in from one side of a page over a dimmed scrim, and holds mouse, keys and Tab
 * focus until it closes. abrir and cerrar set abierto_ and the animation's direction; the
 * animation moves avance_ between 0 and 1, and colocar turns that into the panel's position. When
 * the slide ends with abierto_ false, terminar hides the widget, gives the focus back, emits
 * cerrado and schedules the deletion, so a Cajon must not be used after it has closed.
 */
#include "shell/cajon.h"

#include "shell/controles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int alfa_velo = 138;  // black at 54 %, the material scrim
constexpr int sombra = 16;      // the panel's shadow on the scrim

// Alt must be the only modifier: Ctrl+Alt+Left does not count as back.
bool es_atras(const QKeyEvent *tecla)
{
    return tecla->key() == Qt::Key_Back
           || (tecla->key() == Qt::Key_Left && tecla->modifiers() == Qt::AltModifier);
}

}  // namespace

Cajon::Cajon(QWidget *pagina, Lado lado, QWidget *contenido)
    : QWidget(pagina), lado_(lado), panel_(new QWidget(this)),
      animacion_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("cajon"));
    setAttribute(Qt::WA_NoSystemBackground);
    // No click, double click or wheel turn reaches the page below.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    panel_->setObjectName(QStringLiteral("panel_cajon"));
    panel_->setAutoFillBackground(true);
    QPalette paleta = panel_->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(paleta);
    auto *columna = columna_llena(panel_);
    if (contenido) {
        // The panel becomes the content's parent, so the content is destroyed together with the
        // drawer.
        contenido->setParent(panel_);
        columna->addWidget(contenido);
        setAccessibleName(contenido->accessibleName());
    }

    animacion_->setStartValue(0.0);
    animacion_->setEndValue(1.0);
    animacion_->setDuration(duracion_ms);
    animacion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &valor) {
        avance_ = valor.toReal();
        colocar();
    });
    // The signal comes at the end of both slides; abierto_ tells an opening, which needs nothing
    // more, from a closing.
    connect(animacion_, &QVariantAnimation::finished, this, [this] {
        if (!abierto_)
            terminar();
    });
    // A child is not told when its parent is resized, so eventFilter watches the page to keep
    // covering it. This also means pagina must not be null.
    pagina->installEventFilter(this);
}

void Cajon::abrir()
{
    if (abierto_)
        return;
    abierto_ = true;
    // Read before the focus moves into the drawer below, since terminar needs to know where it
    // was.
    QWidget *foco = QApplication::focusWidget();
    foco_previo_ = (foco && foco != this && !isAncestorOf(foco)) ? foco : nullptr;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    colocar();
    const auto controles = enfocables();
    if (!controles.isEmpty())
        controles.first()->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
    animacion_->setDirection(QAbstractAnimation::Forward);
    // A slide still running just turns round from where it is; start is needed only when the
    // animation stands still.
    if (animacion_->state() != QAbstractAnimation::Running)
        animacion_->start();
}

void Cajon::cerrar()
{
    if (!abierto_)
        return;
    abierto_ = false;
    // Nothing below takes a click while it slides out.
    animacion_->setDirection(QAbstractAnimation::Backward);
    if (animacion_->state() != QAbstractAnimation::Running)
        animacion_->start();
}

void Cajon::terminar()
{
    // The focus goes back only while the page is still the one shown.
    const bool tenia_foco = hasFocus() || isAncestorOf(QApplication::focusWidget());
    // The focus was checked first because hiding a widget takes the focus away from it and its
    // children.
    hide();
    if (tenia_foco && foco_previo_ && foco_previo_->isVisible())
        foco_previo_->setFocus(Qt::PopupFocusReason);
    emit cerrado();
    // This runs inside a signal of animacion_, a child of this object, so deletion has to wait for
    // the event loop.
    deleteLater();
}

void Cajon::colocar()
{
    const int ancho = qMin(ancho_panel, width());
    // Halfway through, a panel 300 wide shows 150 pixels: on the left x is -150, on the right of
    // an 800-pixel page it is 650.
    const int dentro = qRound(ancho * avance_);
    const int x = lado_ == Lado::izquierdo ? dentro - ancho : width() - dentro;
    panel_->setGeometry(x, 0, ancho, height());
    update();
}

bool Cajon::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        colocar();
    }
    return QWidget::eventFilter(objeto, evento);
}

void Cajon::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0, 0, 0, qRound(alfa_velo * avance_)));
    // The panel's own shadow falls on the scrim beside its inner edge.
    const QRect p = panel_->geometry();
    const bool izquierdo = lado_ == Lado::izquierdo;
    // QRect::right() is the last column inside the panel, hence the + 1. The gradient below starts
    // at the panel's edge on either side and fades outwards.
    const QRect franja = izquierdo ? QRect(p.right() + 1, 0, sombra, height())
                                   : QRect(p.left() - sombra, 0, sombra, height());
    QLinearGradient degradado(izquierdo ? franja.topLeft() : franja.topRight(),
                              izquierdo ? franja.topRight() : franja.topLeft());
    degradado.setColorAt(0, QColor(0, 0, 0, qRound(60 * avance_)));
    degradado.setColorAt(1, QColor(0, 0, 0, 0));
    pintor.fillRect(franja, degradado);
}

void Cajon::mouseReleaseEvent(QMouseEvent *evento)
{
    // Clicks that the panel's content ignores also arrive here, which is why the position is
    // tested against the panel before closing.
    evento->accept();
    // A click beside the panel, or the mouse's back button anywhere on it.
    if (evento->button() == Qt::BackButton
        || (evento->button() == Qt::LeftButton
            && !panel_->geometry().contains(evento->position().toPoint())))
        cerrar();
}

void Cajon::keyPressEvent(QKeyEvent *evento)
{
    // Nothing reaches the page below, nor the window's back handling.
    evento->accept();
    if (evento->key() == Qt::Key_Escape || es_atras(evento))
        cerrar();
}

// The focus chain is a ring through the whole window, so the walk ends on returning to panel_ and
// must skip the widgets outside it.
QList<QWidget *> Cajon::enfocables() const
{
    QList<QWidget *> orden;
    QWidget *w = panel_;
    // The panel's own Tab chain, so the order is the one its content set.
    while ((w = w->nextInFocusChain()) != panel_) {
        if (panel_->isAncestorOf(w) && w->isVisibleTo(panel_) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !orden.contains(w))
            orden.append(w);
    }
    return orden;
}

// Returning true tells Qt the Tab was handled, so the focus never moves on to the page, even with
// nothing to focus.
bool Cajon::focusNextPrevChild(bool siguiente)
{
    const auto orden = enfocables();
    if (orden.isEmpty())
        return true;
    const int actual = int(orden.indexOf(QApplication::focusWidget()));
    const int n = int(orden.size());
    // Adding n - 1 steps back without going negative: with 3 controls, Backtab on the first gives
    // (0 + 2) % 3 = 2, the last. If the focus is on none of them, it goes to the first.
    const int proximo = actual < 0 ? 0 : (actual + (siguiente ? 1 : n - 1)) % n;
    orden[proximo]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
