/*
 * Builds the bar at the top of a screen and the text band that can sit below it. The bar's
 * constructor lays out an optional leading button, then the logo, then a stretch, and both it and
 * a later design go through one painting routine, so background, icons and logo change together.
 * Button clicks leave as signals; the bar itself navigates nowhere.
 */
#include "shell/marco.h"

#include "shell/controles.h"
#include "shell/diseno.h"
#include "shell/imagenes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Returns null for ninguno, which the constructor takes as a bar without a leading button. The new
// button belongs to padre.
BotonIcono *boton_de(Marco::Control control, QWidget *padre)
{
    switch (control) {
    case Marco::Control::menu: return new BotonIcono(BotonIcono::Icono::menu, padre);
    case Marco::Control::atras: return new BotonIcono(BotonIcono::Icono::atras, padre);
    case Marco::Control::cerrar: return new BotonIcono(BotonIcono::Icono::cerrar, padre);
    case Marco::Control::ninguno: break;
    }
    return nullptr;
}

}  // namespace

Marco::Marco(Imagenes &imagenes, Control control, QWidget *parent)
    : QWidget(parent), fondo_(color_por_defecto(Clave::cfondo)),
      logo_(new ImagenRed(imagenes, 120, this))
{
    setObjectName(QStringLiteral("marco"));
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The material app bar's elevation: its shadow falls on what lies below.
    poner_sombra(this, {10, 2, 90, 0});

    auto *fila = new QHBoxLayout(this);
    fila->setSpacing(0);
    control_ = boton_de(control, this);
    if (control_) {
        fila->setContentsMargins(4, 0, 12, 0);
        fila->addWidget(control_);
        fila->addSpacing(20);
        connect(control_, &QToolButton::clicked, this, &Marco::control_pulsado);
        // What no control of the page took (a side panel over it takes its own).
        if (parent && (control == Control::atras || control == Control::cerrar))
            parent->installEventFilter(this);
    } else {
        // Without a button the logo starts 16 px from the edge; with one, the margin is 4 px and
        // 20 px separate button and logo.
        fila->setContentsMargins(16, 0, 12, 0);
    }
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setAccessibleName(QStringLiteral("Logo"));
    logo_->limitar_alto(40);
    fila->addWidget(logo_, 0, Qt::AlignVCenter);
    fila->addStretch(1);
    // Runs last because it reaches through control_ and logo_, which must be set by then. derecho_
    // is still null here, and the cast in pintar_con skips it.
    pintar_con(fondo_, color_por_defecto(Clave::ciconos), imagen_logo(QString()));
}

void Marco::aplicar(const Diseno &diseno)
{
    pintar_con(diseno.color_fondo, diseno.color_iconos, imagen_logo(diseno.img_logo));
}

void Marco::pintar_con(const QColor &fondo, const QColor &iconos, const QUrl &logo)
{
    fondo_ = fondo;
    for (QToolButton *boton : {control_, derecho_}) {
        if (auto *icono = qobject_cast<BotonIcono *>(boton))
            icono->poner_color(iconos);
    }
    logo_->mostrar(logo);
    update();
}

void Marco::mostrar_control(bool visible)
{
    if (control_)
        control_->setVisible(visible);
}

QToolButton *Marco::agregar_control_derecho(Control control)
{
    // Only one right control exists: a second call returns the first button, whatever control it
    // asks for.
    if (derecho_ || control == Control::ninguno)
        return derecho_;
    auto *boton = boton_de(control, this);
    boton->setObjectName(boton->objectName() + QStringLiteral("_derecho"));
    // The design may have been applied before this button existed, so it copies the leading
    // button's current colour. The cast holds because control_ comes only from boton_de.
    if (control_)
        boton->poner_color(static_cast<BotonIcono *>(control_)->color());
    derecho_ = boton;
    layout()->addWidget(boton);
    connect(boton, &QToolButton::clicked, this, &Marco::control_derecho_pulsado);
    return boton;
}

bool Marco::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto == parentWidget()) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // control_ needs no null check, as the constructor installs this filter only when it made
        // a button. A hidden or disabled button lets Escape through to the page.
        if (tecla->key() == Qt::Key_Escape && tecla->modifiers() == Qt::NoModifier
            && control_->isVisibleTo(window()) && control_->isEnabled()) {
            control_->click();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void Marco::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), fondo_);
}

void Marco::showEvent(QShowEvent *)
{
    // Above the band below it, so the shadow shows.
    raise();
}

BandaTitulo::BandaTitulo(const QString &titulo, QWidget *parent) : QLabel(titulo, parent)
{
    setObjectName(QStringLiteral("banda_titulo"));
    setAccessibleName(titulo);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
