#include "shell/pantalla.h"

#include "nucleo/preferencias.h"
#include "shell/controles.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// diseno is declared before entorno_ and so built first, which is why it takes the parameter and
// not the member.
Estado::Estado(Entorno &entorno, QObject *parent)
    : QObject(parent), diseno(entorno.preferencias, this), entorno_(entorno)
{}

QVBoxLayout *poner_encabezado(Entorno &entorno, QWidget &pagina, Marco::Control control,
                              Marco *&marco)
{
    auto *columna = columna_llena(&pagina);
    marco = new Marco(entorno.imagenes, control, &pagina);
    // A menu control is left unconnected for the screen to handle. Closing goes through
    // Navegador::cerrar(), which keeps the last page.
    if (control == Marco::Control::atras || control == Marco::Control::cerrar) {
        Navegador &navegador = entorno.navegador;
        QObject::connect(marco, &Marco::control_pulsado, &pagina,
                         [&navegador] { navegador.cerrar(); });
    }
    columna->addWidget(marco);
    return columna;
}

namespace {

// Marks a loading view, so a page knows it has nothing to start at yet.
constexpr char propiedad_espera[] = "tikora_espera";

bool en_cabecera(const QWidget *w, const QWidget *pagina)
{
    for (; w && w != pagina; w = w->parentWidget()) {
        if (qobject_cast<const Marco *>(w))
            return true;
    }
    return false;
}

// Scrolls the control with the focus into view when it gets the focus and when the visible part
// shrinks under it (a panel appearing at the foot).
class SeguirFoco : public QObject {
public:
    explicit SeguirFoco(QScrollArea *area) : QObject(area), area_(area)
    {
        area->viewport()->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *ahora) { seguir(ahora); });
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Resize)
            seguir(QApplication::focusWidget());
        return false;
    }

private:
    void seguir(QWidget *foco)
    {
        // A click on the empty canvas (a click-only stop) moves nothing.
        if (foco && (foco->focusPolicy() & Qt::TabFocus) && area_->widget()
            && area_->widget()->isAncestorOf(foco))
            area_->ensureWidgetVisible(foco);
    }

    QScrollArea *area_;
};

// The ring of hacer_lectura: over its box, letting the mouse through.
class AnilloFoco : public QWidget {
public:
    AnilloFoco(QWidget *texto, QWidget *caja) : QWidget(caja), texto_(texto)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        texto->installEventFilter(this);
        if (caja != texto)
            caja->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            setVisible(texto_->hasFocus());
            raise();
            break;
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        anillo_foco::pintar(pintor, QRectF(rect()), 4, false);
    }

private:
    QWidget *texto_;
};

}  // namespace

void hacer_lectura(QWidget *texto, QWidget *caja)
{
    texto->setFocusPolicy(Qt::TabFocus);
    new AnilloFoco(texto, caja ? caja : texto);
}

QWidget *Pagina::primer_control() const
{
    const auto vistas = findChildren<QWidget *>();
    for (const QWidget *w : vistas) {
        if (w->property(propiedad_espera).toBool() && w->isVisibleTo(this))
            return nullptr;
    }
    QWidget *de_cabecera = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!en_cabecera(w, this))
            return w;
        if (!de_cabecera)
            de_cabecera = w;
    }
    return de_cabecera;
}

void Pagina::enfocar_inicio()
{
    foco_pendiente_ = true;
    if (accessibleName().isEmpty()) {
        if (const auto *banda = findChild<BandaTitulo *>(); banda && !banda->text().isEmpty())
            setAccessibleName(banda->text());
        else
            setAccessibleName(window()->windowTitle());
    }
    if (QWidget *foco = window()->focusWidget(); foco != this && !isAncestorOf(foco))
        setFocus(Qt::OtherFocusReason);
    seguir_foco();
}

void Pagina::seguir_foco()
{
    if (!foco_pendiente_ || !isVisibleTo(window()))
        return;
    QWidget *foco = window()->focusWidget();
    if (foco && foco != this) {
        // A control of its own chosen meanwhile ends the wait; a layer above only defers it.
        if (isAncestorOf(foco))
            foco_pendiente_ = false;
        return;
    }
    QWidget *primero = primer_control();
    if (primero && primero != this && isAncestorOf(primero) && primero->isVisibleTo(this)
        && primero->isEnabled()) {
        foco_pendiente_ = false;
        primero->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *crear_espera(QWidget *padre, const QString &nombre)
{
    auto *espera = new QWidget(padre);
    espera->setObjectName(nombre);
    espera->setProperty(propiedad_espera, true);
    auto *centro = new QHBoxLayout(espera);
    centro->addWidget(new Indicador(espera), 0, Qt::AlignCenter);
    return espera;
}

QScrollArea *crear_desplazable(QWidget *padre, const QString &nombre)
{
    auto *desplazable = new QScrollArea(padre);
    desplazable->setObjectName(nombre);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own (a screen reader would name it by the page's layers, "layered
    // pane", and say nothing useful): its controls are, and the one with the focus is kept in
    // view.
    desplazable->setFocusPolicy(Qt::NoFocus);
    new SeguirFoco(desplazable);
    return desplazable;
}
