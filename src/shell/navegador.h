#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

struct Entorno;

// A screen that wants a say in the back request (Alt+Left, the mouse's back button).
class Pagina : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // True when the page handled the request itself; otherwise the navigator closes it.
    virtual bool atras() { return false; }
    // False for a page the application style alone draws (see estilo.h); every other layer gets
    // the shared style sheet when the navigator adds it.
    virtual bool con_hoja() const { return true; }
    // Called once by the navigator, right after the page is on the stack: where a screen's
    // start-up work begins (it may already change screens from here).
    virtual void iniciar() {}
    // Where a reader starts when the page opens (the first empty field, the main button, the
    // content); null while there is none yet. By default the first control of the Tab order
    // below the header, else the header's own; none while a loading view shows (crear_espera).
    virtual QWidget *primer_control() const;

    // The navigator's: puts the focus on primer_control() now, or at the first redraw that shows
    // it. Until then the page itself holds the focus (named after its title band, so a screen
    // reader says where it is); a focus that went elsewhere meanwhile (a dialog over the page,
    // a Tab) is left alone.
    void enfocar_inicio();

protected:
    // After each redraw (Pantalla does it): the first control may just have appeared.
    void seguir_foco();

private:
    bool foco_pendiente_ = false;
};

// The screen stack inside the one main window. Pages, full-screen dialog pages and the common
// dialogs are layers over one host widget; the newest is on top. A layer taken off is destroyed.
class Navegador : public QObject {
    Q_OBJECT
public:
    // A page is built straight inside the host (padre): moved there once built and styled, it
    // would be styled again, widget by widget.
    using Fabrica = std::function<QWidget *(Entorno &, QWidget *padre)>;

    explicit Navegador(QWidget *anfitrion, QObject *parent = nullptr);
    void usar_entorno(Entorno &entorno);

    // The route table is data: one line a route.
    void registrar(const QString &ruta, Fabrica fabrica);
    bool tiene(const QString &ruta) const;
    QStringList rutas() const;

    // Replaces the whole stack by the screen of the route (dialogs and overlays go too).
    // An unknown route opens nothing and returns false.
    bool reemplazar(const QString &ruta);
    // Pushes the screen of the route on top of the current one.
    bool empujar(const QString &ruta);
    // Pushes a screen that was given data.
    void empujar_pagina(QWidget *pagina);
    // Pushes a full-screen dialog page (its header carries a close control).
    void empujar_dialogo(QWidget *pagina);
    // Closes the top page or dialog (not a loading overlay).
    void cerrar();
    // The desktop's back request.
    void atras();

    QWidget *anfitrion() const;
    QWidget *actual() const;           // the top page (dialogs not counted)
    QList<QWidget *> paginas() const;  // bottom first

    // For Dialogos: layers drawn over the pages.
    void agregar_capa(QWidget *capa, bool es_carga);
    void quitar_capa(QWidget *capa);
    // Whether the layer is still on the stack (a removed one lingers until deleteLater runs).
    bool contiene(const QWidget *capa) const;

signals:
    void cambio();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    struct Capa {
        QPointer<QWidget> widget;
        enum class Tipo { pagina, dialogo_pagina, dialogo, carga } tipo;
        // The control that had the focus when the layer came: it gets it back when it goes.
        QPointer<QWidget> abridor;
    };
    void agregar(QWidget *widget, Capa::Tipo tipo);
    // Without reordenar the caller orders the stack itself (a whole stack being replaced).
    void quitar(int indice, bool reordenar = true);
    // Shows the top page and what lies over it; the focus goes to volver when it is on the top
    // layer, else where the top layer had it, else to its start. A new page only holds the focus
    // itself until it is started.
    void ordenar(QWidget *volver = nullptr, bool nueva = false);
    QWidget *foco_a_devolver() const;
    QWidget *construir(const QString &ruta);
    int indice_superior(bool con_dialogos) const;

    QWidget *anfitrion_;
    Entorno *entorno_ = nullptr;
    QMap<QString, Fabrica> rutas_;
    QList<Capa> capas_;
};
