#include "promociones/beneficios.h"

#include "cuenta/menu.h"
#include "shell/entorno.h"
#include "shell/marco.h"

#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BeneficiosState::BeneficiosState(Entorno &entorno, QObject *parent)
    : QObject(parent), diseno(entorno.preferencias, this)
{
}

Beneficios::Beneficios(Entorno &entorno, QWidget *parent)
    : Pagina(parent), entorno_(entorno), estado_(new BeneficiosState(entorno, this))
{
    setObjectName(u"beneficios"_s);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    // The bar stays in the program's own design (Marco's defaults): aplicar() is never called.
    marco_ = new Marco(entorno.imagenes, Marco::Control::atras, this);
    atras_ = marco_->findChild<QToolButton *>(u"boton_atras"_s);
    connect(marco_, &Marco::control_pulsado, this, [this] { entorno_.navegador.cerrar(); });
    marco_->agregar_control_derecho(Marco::Control::menu);
    Menu::colocar(entorno, this, *marco_, estado_->diseno, Cajon::Lado::derecho);
    raiz->addWidget(marco_);
    raiz->addWidget(new BandaTitulo(u"Beneficios"_s, this));
    raiz->addStretch(1);
}

// Each time it comes into view: when it is put on the stack, and when the page over it closes.
void Beneficios::showEvent(QShowEvent *evento)
{
    poner_atras();
    Pagina::showEvent(evento);
}

void Beneficios::poner_atras()
{
    if (!atras_)
        return;
    const auto paginas = entorno_.navegador.paginas();
    atras_->setVisible(paginas.indexOf(this) > 0);
}
