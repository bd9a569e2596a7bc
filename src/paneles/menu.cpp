/*
 * Shows the sliding menu and carries out its entries. colocar ties a control of a screen's bar to
 * abrir, which returns the Menu of a drawer already open on the page or builds a new one inside a
 * Cajon. A click on a row reaches elegir, which closes the drawer and then runs the matching
 * MenuState routine. Those routines keep no state and work through Entorno: its navigator,
 * preferences, configuration and launcher.
 */
#include "paneles/menu.h"

#include "base/tarea.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "plataforma/lanzador.h"
#include "red/contrato.h"
#include "shell/controles.h"
#include "shell/diseno.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/imagenes.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor gris_oscuro(0x42, 0x42, 0x42);
const QColor gris_icono(0x61, 0x61, 0x61);
// The leading FF is the alpha byte, so the red is opaque.
const QColor rojo = QColor::fromRgba(0xFFB5252B);
const QColor fondo_entrada(0xee, 0xee, 0xee);
const QColor linea_entrada(0xd0, 0xd0, 0xd0);

// The header: the design's background colour with the logo centred, and a dark grey line under it.
class CabeceraMenu : public QWidget {
public:
    CabeceraMenu(Imagenes &imagenes, const Diseno &diseno, QWidget *parent)
        : QWidget(parent), fondo_(diseno.color_fondo)
    {
        setObjectName(u"cabecera_menu"_s);
        auto *columna = new QVBoxLayout(this);
        // The bottom margin includes the line's height, so the logo keeps 20 pixels clear above
        // the line that paintEvent draws there.
        columna->setContentsMargins(0, 40, 0, 20 + linea);
        logo_ = new ImagenRed(imagenes, 120, this);
        logo_->setObjectName(u"logo_menu"_s);
        logo_->setAccessibleName(u"Logo"_s);
        logo_->mostrar(imagen_logo(diseno.img_logo));
        columna->addWidget(logo_, 0, Qt::AlignHCenter);
    }

    static constexpr int linea = 3;
    QColor fondo() const { return fondo_; }
    ImagenRed *logo() const { return logo_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        pintor.fillRect(rect(), fondo_);
        pintor.fillRect(QRect(0, height() - linea, width(), linea), gris_oscuro);
    }

private:
    QColor fondo_;
    ImagenRed *logo_;
};

}  // namespace

MenuState::MenuState(Entorno &entorno, QObject *parent) : QObject(parent), entorno_(entorno) {}

void MenuState::borrar_prefs()
{
    entorno_.preferencias.quitar(Clave::usuario);
}

QCoro::Task<> MenuState::abrirliga()
{
    // The routine's one step.
    co_await sin_vigilar(
        abrir_en_navegador(entorno_.lanzador, entorno_.configuracion.sitio(contrato::privacidad)));
}

void MenuState::perfil()
{
    entorno_.navegador.empujar(u"/perfil"_s);
}

void MenuState::historia()
{
    entorno_.navegador.empujar(u"/calendario"_s);
}

void MenuState::privacidad()
{
    sin_esperar(abrirliga());
}

void MenuState::cerrar_sesion()
{
    borrar_prefs();
    entorno_.navegador.reemplazar(u"/home"_s);
}

// ---------------------------------------------------------------------------------------------

EntradaMenu::EntradaMenu(Simbolo simbolo, const QString &texto, QColor color_texto,
                         QColor color_icono, QWidget *parent)
    : QAbstractButton(parent), simbolo_(simbolo), color_texto_(color_texto),
      color_icono_(color_icono)
{
    setText(texto);
    setAccessibleName(texto);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; the hover shade in paintEvent
    // depends on it.
    setAttribute(Qt::WA_Hover);
    setFont(letra::cuerpo());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EntradaMenu::sizeHint() const
{
    return {Cajon::ancho_panel, 56};
}

void EntradaMenu::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), fondo_entrada);
    // The material ink: hover, keyboard focus and press darken the row a little.
    const int tinta = isDown() ? 30 : (hasFocus() && foco_teclado_ ? 22 : (underMouse() ? 12 : 0));
    // Shades don't add up: press wins over keyboard focus, and focus over hover. A pressed row
    // that also has focus gets alpha 30 of 255, about 12 %, not 52.
    if (tinta > 0)
        pintor.fillRect(rect(), QColor(0, 0, 0, tinta));
    // Painted after the ink so that the dividing line keeps its colour in every state.
    pintor.fillRect(QRect(0, height() - 1, width(), 1), linea_entrada);

    // At the hinted height of 56 the icon's top is (56 - 24) / 2 = 16, equal to its left margin.
    // It ends at x = 40, 32 pixels before the label starts at 72.
    const QRectF caja(16, (height() - 24) / 2.0, 24, 24);
    pintar_simbolo(pintor, caja, simbolo_, color_icono_);
    pintor.setPen(color_texto_);
    pintor.setFont(font());
    pintor.drawText(rect().adjusted(72, 0, -16, -1),
                    Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void EntradaMenu::focusInEvent(QFocusEvent *evento)
{
    // A mouse click brings another reason, so it leaves the row without focus ink. So does
    // returning to the window, until a key is pressed.
    foco_teclado_ =
        evento->reason() == Qt::TabFocusReason || evento->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(evento);
}

void EntradaMenu::focusOutEvent(QFocusEvent *evento)
{
    foco_teclado_ = false;
    QAbstractButton::focusOutEvent(evento);
}

void EntradaMenu::keyPressEvent(QKeyEvent *evento)
{
    // A row focused by the mouse shows its ink from the first key press on. Focus itself doesn't
    // change then, so the repaint has to be requested here.
    if (!foco_teclado_) {
        foco_teclado_ = true;
        update();
    }
    // Enter clicks at once on the press, while Space goes to the base class, which clicks on
    // release. The Alt test must come before the base class, which uses the arrow keys to move
    // between buttons. Alt+Enter still clicks, because Enter is tested first.
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        click();
    else if (evento->modifiers() & Qt::AltModifier)
        evento->ignore();  // Alt+Left is the back request, which closes the panel
    else
        QAbstractButton::keyPressEvent(evento);
}

// ---------------------------------------------------------------------------------------------

Menu::Menu(Entorno &entorno, const Diseno &diseno, QWidget *parent)
    : QWidget(parent), entorno_(entorno), estado_(new MenuState(entorno, this))
{
    setObjectName(u"menu"_s);
    setAccessibleName(u"Menú"_s);

    auto *columna = columna_llena(this);
    columna->addWidget(new CabeceraMenu(entorno.imagenes, diseno, this));

    struct Entrada {
        QString nombre;
        Simbolo simbolo;
        QString texto;
        QColor color;
        QColor color_icono;
        std::function<void()> accion;
    };
    // The order here is the order on screen, and the object name of each row comes from its first
    // field.
    const QList<Entrada> entradas{
        {u"entrada_perfil"_s, Simbolo::persona, u"Perfil"_s, gris_oscuro, gris_icono,
         [this] { estado_->perfil(); }},
        {u"entrada_historia"_s, Simbolo::calendario, u"Historia"_s, gris_oscuro, gris_icono,
         [this] { estado_->historia(); }},
        {u"entrada_privacidad"_s, Simbolo::candado, u"Política de Privacidad"_s, gris_oscuro,
         gris_icono, [this] { estado_->privacidad(); }},
        {u"entrada_cerrar_sesion"_s, Simbolo::cerrar, u"Cerrar Sesión"_s, rojo, rojo,
         [this] { estado_->cerrar_sesion(); }},
    };
    for (const Entrada &entrada : entradas) {
        auto *boton = new EntradaMenu(entrada.simbolo, entrada.texto, entrada.color,
                                      entrada.color_icono, this);
        boton->setObjectName(entrada.nombre);
        // The action is copied into the connection because the list ends with this constructor,
        // long before a click.
        connect(boton, &QAbstractButton::clicked, this,
                [this, accion = entrada.accion] { elegir(accion); });
        columna->addWidget(boton);
    }
    // Takes up the spare height, so the rows stay together under the header.
    columna->addStretch(1);
}

void Menu::elegir(const std::function<void()> &accion)
{
    // In a drawer the Menu sits inside the panel, and the panel inside the Cajon, hence two steps
    // up. With any other parents, or none, the cast gives null and the action runs without closing
    // anything.
    if (auto *cajon =
            qobject_cast<Cajon *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        // A second click while it slides out does nothing.
        if (!cajon->abierto())
            return;
        cajon->cerrar();
    }
    accion();
}

Menu *Menu::abrir(Entorno &entorno, QWidget *pagina, const Diseno &diseno, Cajon::Lado lado)
{
    // Only drawers placed directly on the page count. One that is closing or holds something other
    // than a Menu is passed over. A menu found open is returned as it is, even if this call names
    // another side or design.
    const auto cajones = pagina->findChildren<Cajon *>(Qt::FindDirectChildrenOnly);
    for (Cajon *cajon : cajones) {
        if (cajon->abierto()) {
            if (auto *menu = cajon->panel()->findChild<Menu *>())
                return menu;
        }
    }
    // Created without a parent: the drawer takes it into its panel, which is the nesting that
    // elegir and the search above rely on.
    auto *menu = new Menu(entorno, diseno);
    auto *cajon = new Cajon(pagina, lado, menu);
    cajon->abrir();
    return menu;
}

void Menu::colocar(Entorno &entorno, QWidget *pagina, Marco &marco, const Diseno &diseno,
                   Cajon::Lado lado)
{
    const auto senal =
        lado == Cajon::Lado::izquierdo ? &Marco::control_pulsado : &Marco::control_derecho_pulsado;
    // The page is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards. The environment and the design are captured by reference and
    // must outlive the page or the bar, whichever goes first.
    QObject::connect(&marco, senal, pagina, [&entorno, pagina, &diseno, lado] {
        Menu::abrir(entorno, pagina, diseno, lado);
    });
}
