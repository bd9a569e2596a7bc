/*
 * Supplies the pieces screens are assembled from: the base of their state, the framed header, a
 * loading view and a scroll area. The widgets made here are parented to the page or padre given,
 * which destroys them.
 */
#include "shell/pantalla.h"

#include "nucleo/preferencias.h"
#include "shell/controles.h"

#include <QHBoxLayout>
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

QWidget *crear_espera(QWidget *padre, const QString &nombre)
{
    auto *espera = new QWidget(padre);
    espera->setObjectName(nombre);
    auto *centro = new QHBoxLayout(espera);
    centro->addWidget(new Indicador(espera), 0, Qt::AlignCenter);
    return espera;
}

QScrollArea *crear_desplazable(QWidget *padre, const QString &nombre)
{
    auto *desplazable = new QScrollArea(padre);
    desplazable->setObjectName(nombre);
    // The content follows the viewport's width, as sideways scrolling has no bar.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return desplazable;
}
