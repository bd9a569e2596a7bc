#include "ingreso/layout_sucursales.h"

#include "base/tarea.h"
#include "ingreso/guardado.h"
#include "ingreso/respuesta_ingreso.h"
#include "nucleo/tipo_checador.h"
#include "shell/controles.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/marco.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------

Layout_SucursalesState::Layout_SucursalesState(Entorno &entorno, QStringList recibida,
                                               QObject *parent)
    : Estado(entorno, parent), recibida_(std::move(recibida))
{}

void Layout_SucursalesState::iniciar()
{
    sucursales = lista_sucursales(recibida_);
    emit cambio();
}

// A position outside the list yields an empty text instead of an invalid access, and that text is
// split like any other.
QStringList Layout_SucursalesState::separar(int posicion) const
{
    return separar_sucursal(sucursales.value(posicion));
}

void Layout_SucursalesState::guardar_prefs_sucursales_configuracion(QString tipo_checador,
                                                                    QString sucursal,
                                                                    QString nsucursal)
{
    guardar_sucursal(entorno_.preferencias, std::move(tipo_checador), std::move(sucursal),
                     std::move(nsucursal));
}

void Layout_SucursalesState::elegir(int posicion)
{
    Entorno &e = entorno_;
    const QStringList piezas = separar(posicion);
    const QString &nombre = piezas[0], &tipo = piezas[1], &id = piezas[2];
    guardar_prefs_sucursales_configuracion(tipo, id, nombre);
    // A clock type this program has no screen for: stored all the same, the list stays open.
    if (const auto ruta = ruta_de_tipo(tipo))
        e.navegador.reemplazar(*ruta);
    else
        sin_esperar(e.dialogos.mensaje(texto_tipo_no_admitido));
}

// ---------------------------------------------------------------------------------------------

Layout_Sucursales::Layout_Sucursales(Entorno &entorno, QWidget *parent, QStringList sucursales)
    : Pantalla(entorno, parent, std::move(sucursales))
{
    setObjectName(u"layout_sucursales"_s);
    setAttribute(Qt::WA_StyledBackground);

    QVBoxLayout *raiz = poner_encabezado(entorno, *this, Marco::Control::cerrar, marco_);
    raiz->addWidget(new BandaTitulo(u"Selecciona una Sucursal"_s, this));

    auto *desplazable = crear_desplazable(this, u"lista_sucursales"_s);
    // A screen reader reads the cards as a list under the title it shows.
    auto *contenido = new ListaOpciones(u"Selecciona una Sucursal"_s);
    lista_ = new QVBoxLayout(contenido);
    lista_->setContentsMargins(16, 12, 16, 12);
    lista_->setSpacing(8);
    lista_->addStretch(1);
    desplazable->setWidget(contenido);
    raiz->addWidget(desplazable, 1);
}

void Layout_Sucursales::redibujar()
{
    const Layout_SucursalesState &s = *estado_;
    marco_->aplicar(s.diseno);

    // The list is taken over once; redraws keep the same cards.
    if (mostradas_ == s.sucursales.size())
        return;
    mostradas_ = static_cast<int>(s.sucursales.size());
    while (lista_->count() > 1)
        delete lista_->takeAt(0)->widget();
    for (int i = 0; i < s.sucursales.size(); ++i) {
        auto *tarjeta = new TarjetaOpcion(s.separar(i).at(0));
        tarjeta->setObjectName(u"sucursal_%1"_s.arg(i));
        connect(tarjeta, &TarjetaOpcion::elegida, this, [this, i] { estado_->elegir(i); });
        lista_->insertWidget(i, tarjeta);
    }
}
