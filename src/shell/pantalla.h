#pragma once

#include "base/vivo.h"
#include "shell/diseno.h"
#include "shell/entorno.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QObject>

class QScrollArea;
class QVBoxLayout;

#include <utility>

// The state of a screen: its fields and routines under the system's names, and no widget. It
// owns the screen's design settings, says cambio() after every change, and shows dialogs and
// changes screens only through the Entorno. iniciar() is where the screen's start-up work begins.
// Its routines wait through esperar_vivo() or sin_vigilar() (base/vivo.h): the compiler checks it.
class Estado : public QObject, public Vigilado {
    Q_OBJECT
public:
    Estado(Entorno &entorno, QObject *parent);

    Diseno diseno;

    // Called once, when the screen is on the stack and drawn.
    virtual void iniciar() {}

signals:
    void cambio();

protected:
    Entorno &entorno_;
};

// A screen: a page that owns its state (built with it, destroyed with it) and brings its widgets in
// line with it on every cambio(). A screen writes its widgets in its constructor and its drawing in
// redibujar(); the navigator draws it once and starts its state when the page is on the stack.
//   class Perfil : public Pantalla<PerfilState> { ... void redibujar() override; };
template <typename E>
class Pantalla : public Pagina {
public:
    E &estado() { return *estado_; }
    const E &estado() const { return *estado_; }

    void iniciar() override
    {
        redibujar();
        estado_->iniciar();
    }

    // The state dies with the page's children, after the screen's own parts: a cambio() it says
    // then must not reach redibujar() of a screen that is no longer whole.
    ~Pantalla() override { QObject::disconnect(redibujo_); }

protected:
    // The state is built as E(entorno, datos..., this).
    template <typename... Datos>
    explicit Pantalla(Entorno &entorno, QWidget *parent, Datos &&...datos)
        : Pagina(parent), entorno_(entorno),
          estado_(new E(entorno, std::forward<Datos>(datos)..., this))
    {
        redibujo_ = QObject::connect(estado_, &Estado::cambio, this, [this] {
            redibujar();
            seguir_foco();
        });
    }

    virtual void redibujar() = 0;

    Entorno &entorno_;
    E *const estado_;

private:
    QMetaObject::Connection redibujo_;
};

// The top of a framed page: a column that fills it, and the header bar (given to marco) whose back
// or close control takes the page off the stack. Returns the column, where the screen adds its
// body.
QVBoxLayout *poner_encabezado(Entorno &entorno, QWidget &pagina, Marco::Control control,
                              Marco *&marco);

// A screen's loading view: a busy indicator in its middle.
QWidget *crear_espera(QWidget *padre, const QString &nombre);

// A frameless area that scrolls its content up and down, never sideways.
QScrollArea *crear_desplazable(QWidget *padre, const QString &nombre);

// Makes a text a Tab stop of its own, so a keyboard and a screen reader can go through a page of
// data; while it has the focus a 2 px ring in the dark brand blue is drawn inside caja (the text
// itself by default). Nothing else of the drawing changes.
void hacer_lectura(QWidget *texto, QWidget *caja = nullptr);
