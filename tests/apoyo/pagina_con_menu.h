#pragma once

// A stand-in for a clock-in screen, for the tests of the menu: the bar in the company's design
// whose menu button opens the menu from the left, and the title band. Part of
// tikora_apoyo_pantallas. With the two routines below, which open and find the menu on any page
// whose bar has it.

#include "paneles/menu.h"
#include "shell/cajon.h"
#include "shell/diseno.h"
#include "shell/entorno.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class PaginaConMenu : public Pagina {
    Q_OBJECT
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

// The drawer open over the page, or null (one that slides out may still linger for a moment).
inline Cajon *cajon_abierto(const QWidget &pagina)
{
    const auto cajones = pagina.findChildren<Cajon *>();
    for (Cajon *cajon : cajones) {
        if (cajon->abierto())
            return cajon;
    }
    return nullptr;
}

// Opens the menu as a person does, with a click on the bar's button "boton_menu"; true once the
// panel has slid all the way in.
inline bool abrir_menu(QWidget &pagina)
{
    auto *boton = pagina.findChild<QToolButton *>(QStringLiteral("boton_menu"));
    if (!boton)
        return false;
    QTest::mouseClick(boton, Qt::LeftButton);
    return QTest::qWaitFor([&pagina] {
        Cajon *cajon = cajon_abierto(pagina);
        return cajon && cajon->isVisible() && cajon->panel()->x() == 0;
    });
}
