#include "entorno_prueba.h"
#include "shell/cajon.h"
#include "shell/pantalla.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A state that says it changed while it is destroyed, as one that ends its work there would.
class EstadoQueAvisa : public Estado {
    Q_OBJECT
public:
    using Estado::Estado;
    ~EstadoQueAvisa() override { emit cambio(); }
};

// Counts its redraws into a counter that outlives it.
class PantallaQueCuenta : public Pantalla<EstadoQueAvisa> {
    Q_OBJECT
public:
    PantallaQueCuenta(Entorno &entorno, QWidget *parent, int &dibujos)
        : Pantalla(entorno, parent), dibujos_(dibujos)
    {
        setObjectName(u"cuenta"_s);
    }

protected:
    void redibujar() override { ++dibujos_; }

private:
    int &dibujos_;
};

class EstadoConCarga : public Estado {
    Q_OBJECT
public:
    using Estado::Estado;
    bool cargando = true;
};

// A framed screen as the program's are: the header (back or close), its title band, then two
// buttons "uno" and "dos" below a loading view that shows while its state is loading. It may
// name its own first control.
class PantallaConBotones : public Pantalla<EstadoConCarga> {
    Q_OBJECT
public:
    PantallaConBotones(Entorno &entorno, QWidget *parent, Marco::Control control,
                       QString primero = {})
        : Pantalla(entorno, parent), primero_(std::move(primero))
    {
        setObjectName(u"botones"_s);
        QVBoxLayout *raiz = poner_encabezado(entorno, *this, control, marco_);
        raiz->addWidget(new BandaTitulo(u"Con botones"_s, this));
        espera_ = crear_espera(this, u"espera"_s);
        raiz->addWidget(espera_);
        for (const QString &nombre : {u"uno"_s, u"dos"_s}) {
            auto *boton = new QPushButton(nombre, this);
            boton->setObjectName(nombre);
            raiz->addWidget(boton);
        }
    }

    QWidget *primer_control() const override
    {
        return primero_.isEmpty() ? Pagina::primer_control() : findChild<QWidget *>(primero_);
    }

    Marco *marco_ = nullptr;

protected:
    void redibujar() override { espera_->setVisible(estado_->cargando); }

private:
    QString primero_;
    QWidget *espera_;
};

// A screen with no state of its own, whose text has room around it: the label made in its
// constructor, or at its first redraw (after the page is on the stack and styled).
class PantallaConMargenes : public Pantalla<Estado> {
    Q_OBJECT
public:
    PantallaConMargenes(Entorno &entorno, QWidget *parent, bool con_hoja, bool al_dibujar)
        : Pantalla(entorno, parent), con_hoja_(con_hoja)
    {
        setObjectName(u"margenes"_s);
        Marco *marco = nullptr;
        raiz_ = poner_encabezado(entorno, *this, Marco::Control::atras, marco);
        if (!al_dibujar)
            poner_texto();
    }

    bool con_hoja() const override { return con_hoja_; }

    QLabel *texto = nullptr;

protected:
    void redibujar() override
    {
        if (!texto)
            poner_texto();
    }

private:
    void poner_texto()
    {
        texto = new QLabel(u"Con aire"_s, this);
        texto->setContentsMargins(16, 16, 16, 16);
        raiz_->addWidget(texto, 1, Qt::AlignTop);
    }

    bool con_hoja_;
    QVBoxLayout *raiz_;
};

QString enfocado()
{
    QWidget *foco = QApplication::focusWidget();
    return foco ? foco->objectName() : u"<ninguno>"_s;
}

struct ConPantallas {
    EntornoPrueba e;

    ConPantallas()
    {
        e.ventana.activateWindow();
        (void)QTest::qWaitForWindowActive(&e.ventana);
        // The bottom page, whose buttons open the screens under test.
        auto *fondo =
            new PantallaConBotones(e.entorno, e.navegador.anfitrion(), Marco::Control::menu);
        fondo->setObjectName(u"fondo"_s);
        e.navegador.empujar_pagina(fondo);
        fondo->estado().cargando = false;
        emit fondo->estado().cambio();
    }

    PantallaConBotones *empujar(Marco::Control control, const QString &primero = {},
                                bool cargando = false)
    {
        auto *p = new PantallaConBotones(e.entorno, e.navegador.anfitrion(), control, primero);
        p->estado().cargando = cargando;
        e.navegador.empujar_pagina(p);
        return p;
    }

    QWidget *fondo(const QString &nombre) const
    {
        return e.navegador.paginas().first()->findChild<QWidget *>(nombre);
    }
};

}  // namespace

class PruebaPantalla : public QObject {
    Q_OBJECT
private slots:
    void cambio_al_morir_no_llega_a_la_pantalla_data();
    void cambio_al_morir_no_llega_a_la_pantalla();
    void foco_al_abrir_y_al_volver_data();
    void foco_al_abrir_y_al_volver();
    void foco_tras_la_carga();
    void volver_desde_un_panel();
    void escape_vuelve_data();
    void escape_vuelve();
    void escape_con_panel_abierto();
    void margenes_de_la_pantalla_data();
    void margenes_de_la_pantalla();
};

void PruebaPantalla::cambio_al_morir_no_llega_a_la_pantalla_data()
{
    QTest::addColumn<bool>("por_el_navegador");
    QTest::newRow("borrada") << false;
    QTest::newRow("cerrada por el navegador") << true;
}

// Without the screen letting go of its state first, the state's last cambio() would call
// redibujar() on a page whose screen part is already destroyed (a pure virtual call).
void PruebaPantalla::cambio_al_morir_no_llega_a_la_pantalla()
{
    QFETCH(bool, por_el_navegador);
    EntornoPrueba e;
    e.registrar_pagina_vacia(u"/fondo"_s);  // the navigator never closes the last page
    QVERIFY(e.navegador.reemplazar(u"/fondo"_s));
    int dibujos = 0;
    QPointer<PantallaQueCuenta> p =
        new PantallaQueCuenta(e.entorno, e.navegador.anfitrion(), dibujos);
    e.navegador.empujar_pagina(p);
    QCOMPARE(dibujos, 1);  // drawn once when it is on the stack
    emit p->estado().cambio();
    QCOMPARE(dibujos, 2);

    if (por_el_navegador) {
        e.navegador.cerrar();
        QTRY_VERIFY(p.isNull());
    } else {
        delete p.data();
    }
    QCOMPARE(dibujos, 2);
}

void PruebaPantalla::foco_al_abrir_y_al_volver_data()
{
    QTest::addColumn<QString>("primero");  // the screen's own first control, "" for the rule
    QTest::addColumn<QString>("abridor");  // the bottom page's control that opens it
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<bool>("con_escape");  // back by Escape, else by the header's control
    // The rule: the first Tab stop below the header.
    QTest::newRow("la regla") << u""_s << u"dos"_s << u"uno"_s << false;
    QTest::newRow("el de la pantalla") << u"dos"_s << u"uno"_s << u"dos"_s << false;
    QTest::newRow("desde el menú, con Escape") << u""_s << u"boton_menu"_s << u"uno"_s << true;
}

// A screen opens with the focus on its first control, and going back gives it to the control
// that opened the screen.
void PruebaPantalla::foco_al_abrir_y_al_volver()
{
    QFETCH(QString, primero);
    QFETCH(QString, abridor);
    QFETCH(QString, esperado);
    QFETCH(bool, con_escape);
    ConPantallas c;
    c.fondo(abridor)->setFocus();
    QCOMPARE(enfocado(), abridor);

    QPointer<PantallaConBotones> p = c.empujar(Marco::Control::atras, primero);
    QTRY_COMPARE(enfocado(), esperado);
    QVERIFY(p->isAncestorOf(QApplication::focusWidget()));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    QVERIFY(a && !a->text(QAccessible::Name).isEmpty());

    if (con_escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(static_cast<QWidget *>(p->marco_->control()), Qt::LeftButton);
    QTRY_VERIFY(p.isNull());
    QCOMPARE(c.e.navegador.paginas().size(), 1);
    QCOMPARE(enfocado(), abridor);
}

// While the loading view shows, the page itself holds the focus under its title's name; the first
// control gets it when the loading ends, unless a Tab went somewhere meanwhile.
void PruebaPantalla::foco_tras_la_carga()
{
    ConPantallas c;
    PantallaConBotones *p = c.empujar(Marco::Control::cerrar, {}, true);
    QCOMPARE(QApplication::focusWidget(), p);
    QTRY_COMPARE(p->accessibleName(), u"Con botones"_s);
    QCOMPARE(QApplication::focusWidget(), p);
    p->estado().cargando = false;
    emit p->estado().cambio();
    QCOMPARE(enfocado(), u"uno"_s);

    PantallaConBotones *q = c.empujar(Marco::Control::cerrar, {}, true);
    QTRY_COMPARE(q->accessibleName(), u"Con botones"_s);
    QCOMPARE(QApplication::focusWidget(), q);
    QTest::keyClick(q, Qt::Key_Tab);
    QCOMPARE(enfocado(), u"boton_cerrar"_s);
    q->estado().cargando = false;
    emit q->estado().cambio();
    QCOMPARE(enfocado(), u"boton_cerrar"_s);
}

// A screen opened from a side panel's entry gives the focus back to the control that opened the
// panel: the entry has gone with it.
void PruebaPantalla::volver_desde_un_panel()
{
    ConPantallas c;
    QWidget *pagina = c.e.navegador.actual();
    c.fondo(u"boton_menu"_s)->setFocus();
    auto *entrada = new QPushButton(u"Perfil"_s);
    entrada->setObjectName(u"entrada"_s);
    auto *cajon = new Cajon(pagina, Cajon::Lado::izquierdo, entrada);
    cajon->abrir();
    QCOMPARE(enfocado(), u"entrada"_s);
    PantallaConBotones *p = c.empujar(Marco::Control::atras);
    cajon->cerrar();
    QTRY_COMPARE(enfocado(), u"uno"_s);
    QTRY_VERIFY(!pagina->findChild<Cajon *>());
    QCOMPARE(enfocado(), u"uno"_s);
    c.e.navegador.atras();
    QTRY_COMPARE(c.e.navegador.paginas().size(), 1);
    QVERIFY(p);  // deleted later
    QCOMPARE(enfocado(), u"boton_menu"_s);
}

void PruebaPantalla::escape_vuelve_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<bool>("vuelve");
    QTest::newRow("Atrás") << int(Marco::Control::atras) << true;
    QTest::newRow("Cerrar") << int(Marco::Control::cerrar) << true;
    QTest::newRow("Menú") << int(Marco::Control::menu) << false;
    QTest::newRow("nada") << int(Marco::Control::ninguno) << false;
}

// Escape anywhere on a screen whose header has a back or close control does what the control
// does; elsewhere it does nothing.
void PruebaPantalla::escape_vuelve()
{
    QFETCH(int, control);
    QFETCH(bool, vuelve);
    ConPantallas c;
    QPointer<PantallaConBotones> p = c.empujar(static_cast<Marco::Control>(control));
    QTRY_COMPARE(enfocado(), u"uno"_s);
    for (const QString &nombre : {u"dos"_s, u"uno"_s}) {
        if (!p)
            break;
        p->findChild<QWidget *>(nombre)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(c.e.navegador.paginas().size(), vuelve ? 1 : 2);
        QCOMPARE(p.isNull() || !c.e.navegador.contiene(p), vuelve);
    }
}

// With a side panel open over the screen, Escape closes the panel only.
void PruebaPantalla::escape_con_panel_abierto()
{
    ConPantallas c;
    PantallaConBotones *p = c.empujar(Marco::Control::atras);
    QTRY_COMPARE(enfocado(), u"uno"_s);
    auto *entrada = new QPushButton(u"Perfil"_s);
    auto *cajon = new Cajon(p, Cajon::Lado::derecho, entrada);
    cajon->abrir();
    QCOMPARE(QApplication::focusWidget(), entrada);
    QTest::keyClick(entrada, Qt::Key_Escape);
    QVERIFY(!cajon->abierto());
    QCOMPARE(c.e.navegador.paginas().size(), 2);
    QTRY_VERIFY(!p->findChild<Cajon *>());
    QCOMPARE(c.e.navegador.paginas().size(), 2);
}

void PruebaPantalla::margenes_de_la_pantalla_data()
{
    QTest::addColumn<bool>("con_hoja");
    QTest::addColumn<bool>("al_dibujar");
    QTest::newRow("en el constructor") << true << false;
    QTest::newRow("al dibujar") << true << true;
    QTest::newRow("sin hoja") << false << false;
}

// The margins a screen gives a label hold through the navigator's style sheet and the polish at
// the first show. Qt's QFrame sets them anew from its frame at both, and drops them while the
// label is smaller than they are (a new widget is 100 x 30 until its layout sizes it).
void PruebaPantalla::margenes_de_la_pantalla()
{
    QFETCH(bool, con_hoja);
    QFETCH(bool, al_dibujar);
    EntornoPrueba e;
    e.registrar_pagina_vacia(u"/fondo"_s);
    QVERIFY(e.navegador.reemplazar(u"/fondo"_s));
    auto *p = new PantallaConMargenes(e.entorno, e.navegador.anfitrion(), con_hoja, al_dibujar);
    e.navegador.empujar_pagina(p);
    QVERIFY(p->texto);
    QTRY_VERIFY(p->texto->isVisible());
    emit p->estado().cambio();
    QCOMPARE(p->texto->contentsMargins(), QMargins(16, 16, 16, 16));
    // The layout gives them room too.
    QTRY_VERIFY(p->texto->height() >= 32 + p->texto->fontMetrics().height());
}

QTEST_MAIN(PruebaPantalla)
#include "prueba_pantalla.moc"
