/*
 * Gives the navigator one page factory per route name, and opens a route requested at start-up.
 * For that, a helper object filters the window's events until its first Show, waits for the
 * sign-in screen to finish loading if that is the current page, pushes the route once and deletes
 * itself.
 */
#include "app/rutas.h"

#include "checador/completo.h"
#include "checador/sinfoto.h"
#include "checador/sinnada.h"
#include "checador/sinubicacion.h"
#include "cuenta/perfil.h"
#include "ingreso/home.h"
#include "promociones/beneficios.h"
#include "registros/calendario.h"
#include "shell/navegador.h"

#include <QEvent>

using namespace Qt::StringLiterals;

void registrar_rutas(Navegador &navegador)
{
    // The lambdas capture nothing: environment and parent arrive with each call, which builds a
    // new page.
    const QList<std::pair<QString, Navegador::Fabrica>> tabla{
        {u"/home"_s, [](Entorno &e, QWidget *padre) { return new Home(e, padre); }},
        {u"/completo"_s, [](Entorno &e, QWidget *padre) { return new Completo(e, padre); }},
        {u"/sinfoto"_s, [](Entorno &e, QWidget *padre) { return new SinFoto(e, padre); }},
        {u"/sinubicacion"_s, [](Entorno &e, QWidget *padre) { return new SinUbicacion(e, padre); }},
        {u"/sinnada"_s, [](Entorno &e, QWidget *padre) { return new SinNada(e, padre); }},
        {u"/perfil"_s, [](Entorno &e, QWidget *padre) { return new Perfil(e, padre); }},
        {u"/beneficios"_s, [](Entorno &e, QWidget *padre) { return new Beneficios(e, padre); }},
        {u"/calendario"_s, [](Entorno &e, QWidget *padre) { return new Calendario(e, padre); }},
    };
    for (const auto &[ruta, fabrica] : tabla)
        navegador.registrar(ruta, fabrica);
}

namespace {

class AbridorRuta : public QObject {
public:
    AbridorRuta(QWidget &ventana, Navegador &navegador, QString ruta)
        : QObject(&navegador), navegador_(navegador), ruta_(std::move(ruta))
    {
        ventana.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            // Removed at the first Show, so hiding and showing the window again does not push the
            // route again.
            objeto->removeEventFilter(this);
            // Queued, so abrir() runs from the event loop and not inside the delivery of this
            // Show.
            QMetaObject::invokeMethod(
                this, [this] { abrir(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void abrir()
    {
        auto *home = qobject_cast<Home *>(navegador_.actual());
        if (!home || !home->estado().cargando) {
            empujar();
            return;
        }
        // A cambio that finds cargando still true is passed over; the connection waits for the
        // next.
        connect(&home->estado(), &HomeState::cambio, this, [this, estado = &home->estado()] {
            if (!estado->cargando)
                empujar();
        });
    }

    void empujar()
    {
        // deleteLater() leaves the object alive until the event loop deletes it, so another cambio
        // could otherwise push the route twice.
        if (abierta_)
            return;
        abierta_ = true;
        navegador_.empujar(ruta_);
        deleteLater();
    }

    Navegador &navegador_;
    QString ruta_;
    bool abierta_ = false;
};

}  // namespace

void abrir_al_mostrarse(QWidget &ventana, Navegador &navegador, const QString &ruta)
{
    // The navigator is the parent and frees it if the push never happens.
    new AbridorRuta(ventana, navegador, ruta);
}
