#include "shell/pantalla.h"

#include "nucleo/preferencias.h"
#include "shell/controles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Estado::Estado(Entorno &entorno, QObject *parent)
    : QObject(parent), diseno(entorno.preferencias, this), entorno_(entorno)
{}

Encabezado poner_encabezado(Entorno &entorno, QWidget &pagina, Marco::Control control)
{
    auto *columna = new QVBoxLayout(&pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto *marco = new Marco(entorno.imagenes, control, &pagina);
    if (control == Marco::Control::atras || control == Marco::Control::cerrar) {
        Navegador &navegador = entorno.navegador;
        QObject::connect(marco, &Marco::control_pulsado, &pagina,
                         [&navegador] { navegador.cerrar(); });
    }
    columna->addWidget(marco);
    return {columna, marco};
}

QWidget *crear_espera(QWidget *padre, const QString &nombre)
{
    auto *espera = new QWidget(padre);
    espera->setObjectName(nombre);
    auto *centro = new QHBoxLayout(espera);
    centro->addWidget(new Indicador(espera), 0, Qt::AlignCenter);
    return espera;
}
