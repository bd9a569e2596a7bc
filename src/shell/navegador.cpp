/*
 * Keeps the stack of layers drawn over one host widget, last entry on top. Routes are turned into
 * widgets by registered factories, and every layer goes in through agregar and is taken off
 * through quitar, or by the destroyed handler when its owner deletes it. Each of these changes
 * normally ends in ordenar, which sets visibility, stacking and focus from capas_, followed by
 * cambio. Events filtered from the host and its window feed resizing and the back request.
 */
#include "shell/navegador.h"

#include "base/consola.h"
#include "shell/cajon.h"
#include "shell/estilo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <exception>

Navegador::Navegador(QWidget *anfitrion, QObject *parent) : QObject(parent), anfitrion_(anfitrion)
{
    // The host must already sit in its window here: window() is read once, and a host placed in
    // another window later would leave that one unfiltered.
    anfitrion_->installEventFilter(this);
    // The back gestures reach the window when no widget below took them.
    if (QWidget *ventana = anfitrion_->window(); ventana != anfitrion_)
        ventana->installEventFilter(this);
}

void Navegador::usar_entorno(Entorno &entorno)
{
    // Only the address is kept, so the environment must outlive its use here. Until this is
    // called, construir opens no route.
    entorno_ = &entorno;
}

void Navegador::registrar(const QString &ruta, Fabrica fabrica)
{
    rutas_[ruta] = std::move(fabrica);
}

bool Navegador::tiene(const QString &ruta) const
{
    return rutas_.contains(ruta);
}

QStringList Navegador::rutas() const
{
    return rutas_.keys();
}

// Returns null for an unknown route, a missing environment or a factory that throws; each is
// logged and none gets past this point, so callers need only test the pointer.
QWidget *Navegador::construir(const QString &ruta)
{
    const auto fabrica = rutas_.constFind(ruta);
    if (fabrica == rutas_.cend()) {
        consola(QStringLiteral("Ruta desconocida: ") + ruta);
        return nullptr;
    }
    if (!entorno_) {
        consola(QStringLiteral("Sin entorno para abrir la ruta: ") + ruta);
        return nullptr;
    }
    try {
        return (*fabrica)(*entorno_, anfitrion_);
    } catch (const std::exception &error) {
        consola(QStringLiteral("No se pudo abrir ") + ruta + QStringLiteral(": ")
                + QString::fromUtf8(error.what()));
    } catch (...) {
        consola(QStringLiteral("No se pudo abrir ") + ruta);
    }
    return nullptr;
}

bool Navegador::reemplazar(const QString &ruta)
{
    // Built before anything is removed, so a route that fails to open leaves the current stack as
    // it was.
    QWidget *pagina = construir(ruta);
    if (pagina) {
        // The layers go without handing the focus down to one another on the way.
        while (!capas_.isEmpty())
            quitar(int(capas_.size()) - 1, false);
        agregar(pagina, Capa::Tipo::pagina);
    }
    return pagina != nullptr;
}

bool Navegador::empujar(const QString &ruta)
{
    QWidget *pagina = construir(ruta);
    if (pagina)
        agregar(pagina, Capa::Tipo::pagina);
    return pagina != nullptr;
}

void Navegador::empujar_pagina(QWidget *pagina)
{
    agregar(pagina, Capa::Tipo::pagina);
}

void Navegador::empujar_dialogo(QWidget *pagina)
{
    agregar(pagina, Capa::Tipo::dialogo_pagina);
}

void Navegador::agregar_capa(QWidget *capa, bool es_carga)
{
    agregar(capa, es_carga ? Capa::Tipo::carga : Capa::Tipo::dialogo);
}

void Navegador::quitar_capa(QWidget *capa)
{
    // Searches from the top; a widget that is not on the stack is ignored.
    for (int i = int(capas_.size()) - 1; i >= 0; --i) {
        if (capas_[i].widget == capa) {
            quitar(i);
            return;
        }
    }
}

bool Navegador::contiene(const QWidget *capa) const
{
    for (const Capa &c : capas_) {
        if (c.widget == capa)
            return true;
    }
    return false;
}

// Index of the topmost page, or of a dialog too when con_dialogos is set; loading overlays are
// passed over. For page, dialog, overlay it gives 1 with dialogs and 0 without; -1 means no match.
int Navegador::indice_superior(bool con_dialogos) const
{
    for (int i = int(capas_.size()) - 1; i >= 0; --i) {
        const auto tipo = capas_[i].tipo;
        if (tipo == Capa::Tipo::pagina || tipo == Capa::Tipo::dialogo_pagina
            || (con_dialogos && tipo == Capa::Tipo::dialogo))
            return i;
    }
    return -1;
}

void Navegador::cerrar()
{
    const int i = indice_superior(true);
    if (i < 0)
        return;
    // The bottom page stays: an empty window has no way forward.
    if (capas_[i].tipo != Capa::Tipo::dialogo && paginas().size() <= 1)
        return;
    quitar(i);
}

void Navegador::atras()
{
    if (capas_.isEmpty())
        return;
    // A dialog or loading overlay on top is modal: the back request does not reach below it.
    const Capa &superior = capas_.last();
    if (superior.tipo == Capa::Tipo::dialogo || superior.tipo == Capa::Tipo::carga)
        return;
    // The page is asked first and may use up the request, for example to step back inside itself.
    // Only if it declines is it taken off, and never when it is the last page.
    if (auto *pagina = qobject_cast<Pagina *>(superior.widget.data()); pagina && pagina->atras())
        return;
    if (paginas().size() > 1)
        quitar(int(capas_.size()) - 1);
}

QWidget *Navegador::anfitrion() const
{
    return anfitrion_;
}

QWidget *Navegador::actual() const
{
    const int i = indice_superior(false);
    return i < 0 ? nullptr : capas_[i].widget.data();
}

QList<QWidget *> Navegador::paginas() const
{
    QList<QWidget *> lista;
    for (const Capa &c : capas_) {
        if (c.widget && (c.tipo == Capa::Tipo::pagina || c.tipo == Capa::Tipo::dialogo_pagina))
            lista.append(c.widget.data());
    }
    return lista;
}

void Navegador::agregar(QWidget *widget, Capa::Tipo tipo)
{
    if (!widget)
        return;
    // Read before the layer is added, because ordenar clears the focus of a page it hides.
    QWidget *abridor = foco_a_devolver();
    widget->setParent(anfitrion_);
    widget->setGeometry(anfitrion_->rect());
    dar_cabida_a_margenes(*widget);
    // The shared sheet goes first so that the widget's own rules, coming later, win between equal
    // selectors.
    if (const auto *pagina = qobject_cast<const Pagina *>(widget); !pagina || pagina->con_hoja())
        widget->setStyleSheet(hoja_estilo() + widget->styleSheet());
    if (tipo == Capa::Tipo::pagina || tipo == Capa::Tipo::dialogo_pagina) {
        // Pages are opaque, so the window's transparent background never shows through.
        widget->setAutoFillBackground(true);
        if (!widget->testAttribute(Qt::WA_SetPalette)) {
            QPalette paleta = widget->palette();
            paleta.setColor(QPalette::Window, QColor(0xfa, 0xfa, 0xfa));
            widget->setPalette(paleta);
        }
    }
    capas_.append({widget, tipo, abridor});
    // A layer destroyed by its owner leaves the stack too.
    connect(widget, &QObject::destroyed, this, [this](QObject *objeto) {
        for (int i = 0; i < capas_.size(); ++i) {
            // The QPointer is already null when destroyed is emitted, so comparing with objeto
            // alone would not find the entry.
            if (capas_[i].widget.isNull() || capas_[i].widget == objeto) {
                const QPointer<QWidget> volver = capas_.takeAt(i).abridor;
                ordenar(volver);
                emit cambio();
                return;
            }
        }
    });
    auto *pagina = qobject_cast<Pagina *>(widget);
    ordenar(nullptr, pagina != nullptr);
    emit cambio();
    if (!pagina)
        return;
    // Last: the page may change screens at once, which may take it off the stack again.
    const QPointer<Pagina> iniciada(pagina);
    pagina->iniciar();
    // Once the widgets its start laid out have been shown: the layout shows them by a queued
    // call.
    QMetaObject::invokeMethod(
        this,
        [this, iniciada] {
            if (iniciada && !capas_.isEmpty() && capas_.last().widget == iniciada)
                iniciada->enfocar_inicio();
        },
        Qt::QueuedConnection);
}

QWidget *Navegador::foco_a_devolver() const
{
    QWidget *foco = anfitrion_->window()->focusWidget();
    // An entry of a side panel goes with its panel: the control that opened the panel stands in.
    for (QWidget *w = foco; w; w = w->parentWidget()) {
        if (auto *cajon = qobject_cast<Cajon *>(w))
            return cajon->foco_previo();
    }
    return foco;
}

void Navegador::quitar(int indice, bool reordenar)
{
    // The entry leaves the stack before the widget is hidden, so whatever the hiding sets off
    // already sees the new stack.
    const Capa capa = capas_.takeAt(indice);
    if (QWidget *widget = capa.widget.data()) {
        // The entry is already gone, so the later deletion must not run the handler that removes
        // one.
        disconnect(widget, &QObject::destroyed, this, nullptr);
        // Hidden with the focus, it would pass the focus on to whatever follows in the Tab
        // chain, and a screen reader would say that on the way.
        if (QWidget *foco = widget->window()->focusWidget(); widget->isAncestorOf(foco))
            foco->clearFocus();
        widget->hide();
        // Deletion waits for the event loop because the request may come from the layer's own
        // button, as with a header's close control, whose click is still being handled.
        widget->deleteLater();
    }
    if (reordenar)
        ordenar(capa.abridor);
    emit cambio();
}

void Navegador::ordenar(QWidget *volver, bool nueva)
{
    // With page A, page B and a dialog, superior is 1: A is hidden, B and the dialog are shown.
    // With no page it is -1.
    const int superior = indice_superior(false);
    QWidget *foco = anfitrion_->window()->focusWidget();
    for (int i = 0; i < capas_.size(); ++i) {
        QWidget *w = capas_[i].widget.data();
        if (!w)
            continue;
        const bool pagina =
            capas_[i].tipo == Capa::Tipo::pagina || capas_[i].tipo == Capa::Tipo::dialogo_pagina;
        // Pages under the top page cannot be seen; hidden they cost nothing to draw.
        const bool visible = !pagina || i >= superior;
        if (!visible && foco && w->isAncestorOf(foco)) {
            foco->clearFocus();
            foco = nullptr;
        }
        w->setVisible(visible);
        // Raising each layer from the bottom up leaves the widgets stacked in the order of capas_.
        w->raise();
    }
    if (capas_.isEmpty() || !capas_.last().widget)
        return;
    QWidget *arriba = capas_.last().widget.data();
    foco = arriba->window()->focusWidget();
    // A focus already inside the top layer is left alone, even when volver names another control.
    if (foco && foco != arriba && arriba->isAncestorOf(foco))
        return;
    const auto puede = [arriba](QWidget *w) {
        return w && w != arriba && arriba->isAncestorOf(w) && w->isVisibleTo(arriba)
               && w->isEnabled();
    };
    auto *pagina = qobject_cast<Pagina *>(arriba);
    if (puede(volver))
        volver->setFocus(Qt::OtherFocusReason);
    else if (QWidget *interno = arriba->focusWidget(); puede(interno))
        interno->setFocus(Qt::OtherFocusReason);
    else if (pagina && !nueva)
        pagina->enfocar_inicio();
    else
        arriba->setFocus(Qt::OtherFocusReason);
}

bool Navegador::eventFilter(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::Resize:
        if (objeto == anfitrion_) {
            // Hidden pages are resized too, so they already fit when they are uncovered.
            for (const Capa &c : capas_) {
                if (c.widget)
                    c.widget->setGeometry(anfitrion_->rect());
            }
        }
        break;
    case QEvent::KeyPress: {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Left && tecla->modifiers() == Qt::AltModifier) {
            atras();
            return true;
        }
        if (tecla->key() == Qt::Key_Back) {
            atras();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click. Both kinds of press are
    // swallowed and the release acts, so two quick clicks go back twice.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(evento)->button() == Qt::BackButton)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(evento)->button() == Qt::BackButton) {
            atras();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(objeto, evento);
}
