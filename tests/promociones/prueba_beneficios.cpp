// The benefits screen: its fixed bar, and the menu panel from the right in the company's design.
#include "app/rutas.h"
#include "paneles/menu.h"
#include "pantallas_prueba.h"
#include "promociones/beneficios.h"
#include "shell/controles.h"
#include "shell/imagenes.h"
#include "shell/marco.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// grab() paints the widget with its children off screen, so the colour does not depend on what
// covers the window. The point is taken in image pixels, which equal widget coordinates at a
// device pixel ratio of 1.
QColor color_en(QWidget *widget, QPoint punto)
{
    return widget->grab().toImage().pixelColor(punto);
}

// Stores the company design in its constructor, before any screen exists, so that a screen opened
// later through abrir() already finds it.
struct ConBeneficios {
    PantallasPrueba e;

    // A company design that differs from the program's: green, with its logo on the network.
    ConBeneficios()
    {
        QFile logo(u":/assets/logo.png"_s);
        if (logo.open(QIODevice::ReadOnly))
            e.servidor.guion(u"/logo-empresa.png"_s, Guion::texto(logo.readAll(), "image/png"));
        e.guardar(Clave::cfondo, u"00FF00"_s);
        e.guardar(Clave::ciconos, u"000000"_s);
        e.guardar(Clave::imglogo, e.servidor.url(u"/logo-empresa.png"_s).toString());
        e.registrar_pagina_vacia(u"/debajo"_s);
    }

    // With encima false the benefits screen is the first page; with true it is pushed over the
    // empty "/debajo". Callers that need the screen check the pointer.
    Beneficios *abrir(bool encima)
    {
        if (!encima)
            return e.abrir<Beneficios>(u"/beneficios"_s);
        e.abrir(u"/debajo"_s);
        return e.empujar<Beneficios>(u"/beneficios"_s);
    }

    // Searches the whole window by object name and type, so it also finds parts of the drawer. The
    // result is null when nothing matches yet.
    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return e.ventana.findChild<T *>(nombre);
    }
};

}  // namespace

// Each test builds its own ConBeneficios, so no page, drawer or stored key passes from one to the
// next.
class PruebaBeneficios : public QObject {
    Q_OBJECT

private slots:
    void barra_fija_y_menu_en_el_diseno_de_la_empresa()
    {
        ConBeneficios b;
        Beneficios *beneficios = b.abrir(false);
        QVERIFY(beneficios);
        QTest::qWait(50);

        auto *marco = b.hijo<Marco>(u"marco"_s);
        // Blue 033f75 here, while the stored company colour is 00ff00: a bar that took the
        // company's design would show green and fail.
        QCOMPARE(color_en(marco, QPoint(marco->width() / 2, 4)), QColor(0x03, 0x3f, 0x75));
        QCOMPARE(b.hijo<ImagenRed>(u"logo"_s)->direccion(), QUrl(u"qrc:/assets/logo.png"_s));
        QCOMPARE(b.hijo<QLabel>(u"banda_titulo"_s)->text(), u"Beneficios"_s);
        auto *boton_menu = b.hijo<QToolButton>(u"boton_menu_derecho"_s);
        QVERIFY(boton_menu);
        // The bar's icons keep the program's white too.
        QCOMPARE(qobject_cast<BotonIcono *>(boton_menu)->color(), QColor(Qt::white));
        QVERIFY(boton_menu->geometry().left() > marco->width() / 2);

        QTest::mouseClick(boton_menu, Qt::LeftButton);
        Cajon *cajon = beneficios->findChild<Cajon *>();
        QVERIFY(cajon);
        QCOMPARE(cajon->lado(), Cajon::Lado::derecho);
        // The panel slides in, so its position is retried until its right edge meets the screen's.
        // Its left edge then stands one panel width before that edge.
        QTRY_COMPARE(cajon->panel()->x(), beneficios->width() - Cajon::ancho_panel);
        auto *cabecera = b.hijo(u"cabecera_menu"_s);
        QCOMPARE(color_en(cabecera, QPoint(4, 4)), QColor(0, 0xff, 0));
        auto *logo_menu = b.hijo<ImagenRed>(u"logo_menu"_s);
        QCOMPARE(logo_menu->direccion(), b.e.servidor.url(u"/logo-empresa.png"_s));
        // The picture comes from the test server after the address is set, so it needs the event
        // loop to run before it can be there.
        QTRY_VERIFY(!logo_menu->pixmap().isNull());
    }

    void control_atras_solo_sobre_otra_pantalla_data()
    {
        QTest::addColumn<bool>("encima");
        QTest::newRow("primera pantalla") << false;
        QTest::newRow("sobre otra") << true;
    }

    void control_atras_solo_sobre_otra_pantalla()
    {
        QFETCH(bool, encima);
        ConBeneficios b;
        QVERIFY(b.abrir(encima));
        auto *atras = b.hijo<QToolButton>(u"boton_atras"_s);
        // The button has to exist in both rows, as it is used without a null check; only its
        // visibility follows encima.
        QTRY_COMPARE(atras->isVisible(), encima);
        if (encima) {
            QTest::mouseClick(atras, Qt::LeftButton);
            QTRY_COMPARE(b.e.navegador.actual()->objectName(), u"/debajo"_s);
        }
    }

    void ruta_al_mostrarse_data();
    void ruta_al_mostrarse();

    void entrada_del_menu_desde_la_derecha()
    {
        ConBeneficios b;
        // The menu entry clicked below leads to this route, so a page must be registered for it.
        b.e.registrar_pagina_vacia(u"/calendario"_s);
        Beneficios *beneficios = b.abrir(false);
        QTest::mouseClick(b.hijo<QToolButton>(u"boton_menu_derecho"_s), Qt::LeftButton);
        QWidget *historia = nullptr;
        // The inner parentheses hold an assignment: each retry searches again and keeps the
        // pointer for the click that follows.
        QTRY_VERIFY((historia = b.hijo(u"entrada_historia"_s)));
        QTest::mouseClick(historia, Qt::LeftButton);
        QTRY_COMPARE(b.e.navegador.actual()->objectName(), u"/calendario"_s);
        b.e.navegador.atras();
        // Going back must return to the same screen object, not a new one. The drawer may take
        // further turns of the event loop to go, hence the retry on the next check.
        QCOMPARE(b.e.navegador.actual(), beneficios);
        QTRY_COMPARE(beneficios->findChild<Cajon *>(), nullptr);
    }
};

// The real sign-in screen is named "home", while a page made by registrar_pagina_vacia carries its
// route as its name, slash included.
void PruebaBeneficios::ruta_al_mostrarse_data()
{
    QTest::addColumn<QString>("usuario");  // "" = nobody signed in
    QTest::addColumn<QString>("debajo");   // the first screen, under the benefits
    QTest::newRow("sin sesión: sobre el formulario") << QString() << u"home"_s;
    QTest::newRow("con sesión: sobre el checador") << u"u77"_s << u"/sinnada"_s;
}

// What `tikora --ruta /beneficios` does: once the window shows, after the sign-in screen has
// forwarded a signed-in user, the route goes on top.
void PruebaBeneficios::ruta_al_mostrarse()
{
    QFETCH(QString, usuario);
    QFETCH(QString, debajo);
    ConBeneficios b;
    if (!usuario.isEmpty()) {
        b.e.guardar(Clave::usuario, usuario);
        b.e.guardar(Clave::tipo_checador, u"4"_s);
        // The remembered password is read from a credential store that answers late, so the
        // forward comes after the window shows.
        b.e.guardar(Clave::correo, u"ana@example.com"_s);
        b.e.credenciales.modo = CredencialesFalsas::Modo::nunca;
    }
    b.e.registrar_pagina_vacia(u"/sinnada"_s);
    // Hidden before the route is handed over, so the show() further down is what triggers the
    // opening.
    b.e.ventana.hide();
    abrir_al_mostrarse(b.e.ventana, b.e.navegador, u"/beneficios"_s);
    b.e.abrir(u"/home"_s);
    QTest::qWait(50);
    QCOMPARE(b.e.pagina_actual() == u"beneficios"_s, false);  // not before the window shows
    b.e.ventana.show();
    QTRY_COMPARE(b.e.pagina_actual(), u"beneficios"_s);
    // Two pages exactly: the first screen and the benefits on top. In the signed-in row "/sinnada"
    // has taken the place of the sign-in screen instead of adding a third page.
    const auto paginas = b.e.navegador.paginas();
    QCOMPARE(paginas.size(), 2);
    QCOMPARE(paginas.first()->objectName(), debajo);
    QVERIFY(b.hijo<QToolButton>(u"boton_atras"_s)->isVisible());
    QTest::qWait(100);
    QCOMPARE(b.e.navegador.paginas().size(), 2);  // opened once
}

QTEST_MAIN(PruebaBeneficios)
#include "prueba_beneficios.moc"
