#pragma once

#include "base/vivo.h"
#include "shell/cajon.h"
#include "shell/simbolos.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QObject>
#include <QWidget>

#include <functional>

struct Entorno;
class Diseno;
class Marco;

// What the menu's entries do. It holds nothing of its own: every routine works on the program's
// facilities alone, so it may finish after the panel has gone.
class MenuState : public QObject, public Vigilado {
    Q_OBJECT
public:
    explicit MenuState(Entorno &entorno, QObject *parent = nullptr);

    // Removes "usuario" and nothing else: the remembered sign-in data, the design, the branch and
    // the clock type stay for the next sign-in.
    void borrar_prefs();
    // The privacy page in the system's browser; "Could not launch " + the address on the console
    // when the launcher cannot open it.
    QCoro::Task<> abrirliga();

    void perfil();
    void historia();
    void privacidad();
    // The removal is in the store before "/home" replaces the stack, so the sign-in screen finds
    // nobody signed in and stays.
    void cerrar_sesion();

private:
    Entorno &entorno_;
};

// One row of the menu: its icon, then its label; a button for the mouse and the keyboard
// (Space, Enter).
class EntradaMenu : public QAbstractButton {
    Q_OBJECT
public:
    EntradaMenu(Simbolo simbolo, const QString &texto, QColor color_texto, QColor color_icono,
                QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    Simbolo simbolo_;
    bool foco_teclado_ = false;  // the focus ink shows only for the keyboard, as in material
    QColor color_texto_;
    QColor color_icono_;
};

// The menu panel: a header in the placing screen's background colour with its logo, then the
// entries of the list in Menu::Menu ("Perfil" first, "Cerrar Sesión" last). Built afresh at each
// opening from the screen's Diseno, which it keeps by reference (the screen outlives it); every
// entry closes the panel before it acts.
class Menu : public QWidget {
    Q_OBJECT
public:
    Menu(Entorno &entorno, const Diseno &diseno, QWidget *parent = nullptr);
    MenuState &estado() { return *estado_; }

    // Opens a new menu in a drawer over the page, from the given edge; the menu already open
    // there when there is one.
    static Menu *abrir(Entorno &entorno, QWidget *pagina, const Diseno &diseno,
                       Cajon::Lado lado = Cajon::Lado::izquierdo);
    // For a screen's bar: its leading control opens the menu from the left, its right control
    // (Marco::agregar_control_derecho) from the right.
    static void colocar(Entorno &entorno, QWidget *pagina, Marco &marco, const Diseno &diseno,
                        Cajon::Lado lado = Cajon::Lado::izquierdo);

private:
    // Closes the panel, then acts.
    void elegir(const std::function<void()> &accion);

    Entorno &entorno_;
    MenuState *estado_;
};
