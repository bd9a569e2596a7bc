#include "promociones/beneficios.h"

#include "paneles/menu.h"
#include "shell/marco.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Beneficios::Beneficios(Entorno &entorno, QWidget *parent) : Pantalla(entorno, parent)
{
    setObjectName(u"beneficios"_s);

    // The bar stays in the program's own design (Marco's defaults): aplicar() is never called.
    QVBoxLayout *raiz = poner_encabezado(entorno, *this, Marco::Control::atras, marco_);
    marco_->agregar_control_derecho(Marco::Control::menu);
    Menu::colocar(entorno, this, *marco_, estado_->diseno, Cajon::Lado::derecho);
    raiz->addWidget(new BandaTitulo(u"Beneficios"_s, this));
    raiz->addStretch(1);
}

void Beneficios::iniciar()
{
    // Nothing can come under a page once it is on the stack, so this is decided once.
    marco_->mostrar_control(entorno_.navegador.paginas().indexOf(this) > 0);
    Pantalla::iniciar();
}
