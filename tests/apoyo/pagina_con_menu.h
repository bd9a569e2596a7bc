#pragma once

// A stand-in for a clock-in screen, for the tests of the menu: the bar in the company's design
// whose menu button opens the menu from the left, and the title band. Header-only: a test that
// includes it links tikora_cuenta.

#include "paneles/menu.h"
#include "shell/diseno.h"
#include "shell/entorno.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QVBoxLayout>

class PaginaConMenu : public Pagina {
public:
    explicit PaginaConMenu(Entorno &entorno, QWidget *padre = nullptr)
        : Pagina(padre), diseno(entorno.preferencias, this),
          marco(new Marco(entorno.imagenes, Marco::Control::menu, this))
    {
        setObjectName(QStringLiteral("pagina_con_menu"));
        auto *raiz = new QVBoxLayout(this);
        raiz->setContentsMargins(0, 0, 0, 0);
        raiz->setSpacing(0);
        raiz->addWidget(marco);
        raiz->addWidget(new BandaTitulo(QStringLiteral("¿Quieres registrar?"), this));
        raiz->addStretch(1);
        Menu::colocar(entorno, this, *marco, diseno);
        marco->aplicar(diseno);
    }

    Diseno diseno;
    Marco *marco;
};
