// The menu panel, opened from the bar of a stand-in clock-in screen, driven as a person would.
#include "casos.h"
#include "checadores_esperados.h"
#include "ingreso/home.h"
#include "nucleo/claves.h"
#include "pagina_con_menu.h"
#include "paneles/menu.h"
#include "pantallas_prueba.h"
#include "salida_capturada.h"
#include "sesion_prueba.h"
#include "shell/imagenes.h"
#include "sin_nombre.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

struct ConMenu {
    PantallasPrueba e;
    PaginaConMenu *pagina = nullptr;

    // What a signed-in user has stored; "/sinnada" is the stand-in clock-in screen.
    ConMenu()
    {
        for (const auto &[clave, valor] : guardado_inicial())
            e.guardar(clave, valor);
        e.credenciales.valor = u"clave"_s;
        e.navegador.registrar(u"/sinnada"_s, [](Entorno &entorno, QWidget *padre) {
            return new PaginaConMenu(entorno, padre);
        });
        e.registrar_pagina_vacia(u"/calendario"_s);
        e.navegador.reemplazar(u"/sinnada"_s);
        pagina = qobject_cast<PaginaConMenu *>(e.navegador.actual());
        // The keyboard focus needs an active window.
        e.ventana.activateWindow();
        (void)QTest::qWaitForWindowActive(&e.ventana);
    }

    static Guardados guardado_inicial()
    {
        return ingreso_de_prueba()
               + Guardados{{Clave::imglogin, u""_s},
                           {Clave::imglogo, u"imagenes/logo.png"_s},
                           {Clave::tipo_checador, u"4"_s},
                           {Clave::sucursal, u"17"_s},
                           {Clave::nsucursal, u"Centro"_s}};
    }

    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return e.hijo<T>(nombre);
    }

    Cajon *cajon() const { return pagina ? cajon_abierto(*pagina) : nullptr; }

    // An entry of the open menu.
    QWidget *entrada(const QString &nombre) const
    {
        return cajon() ? cajon()->findChild<QWidget *>(nombre) : nullptr;
    }

    bool abrir() { return abrir_menu(*pagina); }

    QString arriba() const { return e.pagina_actual(); }
};

// The presses, double clicks and wheel turns that reach the widget it filters.
class RatonVisto : public QObject {
public:
    QList<QEvent::Type> vistos;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        const auto tipo = evento->type();
        if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick
            || tipo == QEvent::Wheel)
            vistos.append(tipo);
        return false;
    }
};

// The colour the header is drawn in, from a picture of it.
QColor color_cabecera(QWidget *cabecera)
{
    return cabecera->grab().toImage().pixelColor(4, 4);
}

}  // namespace

class PruebaMenu : public QObject {
    Q_OBJECT

private slots:
    void entradas_data();
    void entradas();
    void volver_del_perfil_con_el_panel_cerrado();
    void historia_dos_veces_da_dos_calendarios();
    void cerrar_sin_hacer_nada_data();
    void cerrar_sin_hacer_nada();
    void el_raton_no_pasa_a_la_pagina();
    void teclado();
    void cabecera_data();
    void cabecera();
    void cabecera_lee_el_diseno_al_abrir();
    void desde_cada_lado_data();
    void desde_cada_lado();
    void en_los_cuatro_checadores_data();
    void en_los_cuatro_checadores();
};

void PruebaMenu::entradas_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("navegador_disponible");
    QTest::addColumn<QString>("arriba");        // the page on top afterwards
    QTest::addColumn<int>("paginas");           // pages on the stack afterwards
    QTest::addColumn<QStringList>("abiertas");  // addresses handed to the browser
    QTest::addColumn<QString>("consola");       // a console line, "" for none looked for

    const QString privacidad = u"/privacidad.php"_s;
    QTest::newRow("Perfil") << u"entrada_perfil"_s << true << u"perfil"_s << 2 << QStringList{}
                            << QString();
    QTest::newRow("Historia") << u"entrada_historia"_s << true << u"/calendario"_s << 2
                              << QStringList{} << QString();
    QTest::newRow("Política de Privacidad")
        << u"entrada_privacidad"_s << true << u"pagina_con_menu"_s << 1 << QStringList{privacidad}
        << QString();
    QTest::newRow("Política de Privacidad sin navegador")
        << u"entrada_privacidad"_s << false << u"pagina_con_menu"_s << 1 << QStringList{}
        << u"Could not launch %1"_s + privacidad;
    QTest::newRow("Cerrar Sesión")
        << u"entrada_cerrar_sesion"_s << true << u"home"_s << 1 << QStringList{} << QString();
}

void PruebaMenu::entradas()
{
    QFETCH(QString, entrada);
    QFETCH(bool, navegador_disponible);
    QFETCH(QString, arriba);
    QFETCH(int, paginas);
    QFETCH(QStringList, abiertas);
    QFETCH(QString, consola);

    ConMenu m;
    // "/perfil" is the real profile: it asks the service, which answers nothing here.
    m.e.plataforma.lanzador.puede = navegador_disponible;
    QVERIFY(m.abrir());
    QPointer<Cajon> cajon = m.cajon();
    QCOMPARE(sin_nombre(cajon), QStringList());

    SalidaCapturada salida;
    QTest::mouseClick(m.entrada(entrada), Qt::LeftButton);
    QTRY_COMPARE(m.arriba(), arriba);
    QCOMPARE(m.e.navegador.paginas().size(), paginas);
    // Every entry closes the panel first.
    QVERIFY(!cajon || !cajon->abierto());
    QTRY_VERIFY(cajon.isNull());

    QStringList esperadas;
    for (const QString &ruta : abiertas)
        esperadas << m.e.configuracion.sitio(ruta).toString();
    QStringList vistas;
    for (const QUrl &url : std::as_const(m.e.plataforma.lanzador.abiertas))
        vistas << url.toString();
    QCOMPARE(vistas, esperadas);
    if (!consola.isEmpty()) {
        const QString linea = consola.arg(m.e.configuracion.site_base.toString());
        if (const auto texto = salida.texto())
            QVERIFY2(texto->contains(linea + u"\n"_s), qPrintable(*texto));
    }

    // Only the sign-out touches the store, and only "usuario".
    for (const auto &[clave, valor] : ConMenu::guardado_inicial()) {
        const bool quitada = entrada == u"entrada_cerrar_sesion"_s && clave == Clave::usuario;
        QCOMPARE(m.e.guardado(clave), quitada ? std::nullopt : std::optional<QString>(valor));
    }
    QCOMPARE(m.e.credenciales.valor, std::optional<QString>(u"clave"_s));
    if (arriba == u"home"_s) {
        // The sign-in form stays, filled in, in the company's colours: no forward.
        auto *home = qobject_cast<Home *>(m.e.navegador.actual());
        QTRY_VERIFY(!home->estado().cargando);
        QTest::qWait(50);
        QCOMPARE(m.arriba(), u"home"_s);
        QCOMPARE(m.hijo<QLineEdit>(u"correo"_s)->text(), u"ana@example.com"_s);
        QCOMPARE(m.hijo<QLineEdit>(u"pass"_s)->text(), u"clave"_s);
        QCOMPARE(home->estado().diseno.color_fondo, QColor(0xff, 0, 0));
        // No way back to the clock-in screen.
        m.e.navegador.atras();
        QCOMPARE(m.arriba(), u"home"_s);
    }
}

void PruebaMenu::volver_del_perfil_con_el_panel_cerrado()
{
    ConMenu m;
    QPointer<PaginaConMenu> pagina = m.pagina;
    QVERIFY(m.abrir());
    QTest::mouseClick(m.entrada(u"entrada_perfil"_s), Qt::LeftButton);
    QTRY_COMPARE(m.arriba(), u"perfil"_s);
    m.e.navegador.atras();
    QTRY_COMPARE(m.arriba(), u"pagina_con_menu"_s);
    QCOMPARE(m.e.navegador.actual(), pagina.data());  // the same screen, not a new one
    QTRY_VERIFY(m.pagina->findChild<Cajon *>() == nullptr);
    QVERIFY(pagina->isVisible());
    // And it opens again.
    QVERIFY(m.abrir());
}

void PruebaMenu::historia_dos_veces_da_dos_calendarios()
{
    ConMenu m;
    QList<QPointer<QWidget>> calendarios;
    for (int vez = 0; vez < 2; ++vez) {
        QVERIFY(m.abrir());
        QTest::mouseClick(m.entrada(u"entrada_historia"_s), Qt::LeftButton);
        QTRY_COMPARE(m.arriba(), u"/calendario"_s);
        calendarios << m.e.navegador.actual();
        m.e.navegador.atras();
        QTRY_COMPARE(m.arriba(), u"pagina_con_menu"_s);
    }
    QVERIFY(calendarios[0] != calendarios[1] || calendarios[0].isNull());
    QTRY_VERIFY(calendarios[0].isNull() && calendarios[1].isNull());
}

void PruebaMenu::cerrar_sin_hacer_nada_data()
{
    // A click beside the panel, Escape, Alt+Left and the mouse's back button.
    casos("como", {"clic", "escape", "atras", "raton_atras"});
}

void PruebaMenu::cerrar_sin_hacer_nada()
{
    QFETCH(QString, como);
    ConMenu m;
    QVERIFY(m.abrir());
    Cajon *cajon = m.cajon();
    QPointer<Cajon> vigilado = cajon;
    const QPoint al_lado(Cajon::ancho_panel + 100, 300);
    if (como == u"clic"_s)
        QTest::mouseClick(cajon, Qt::LeftButton, {}, al_lado);
    else if (como == u"escape"_s)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (como == u"atras"_s)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    else
        QTest::mouseClick(cajon, Qt::BackButton, {}, QPoint(50, 300));
    QTRY_VERIFY(vigilado.isNull());
    QCOMPARE(m.arriba(), u"pagina_con_menu"_s);
    QCOMPARE(m.e.navegador.paginas().size(), 1);
    QVERIFY(m.e.plataforma.lanzador.abiertas.isEmpty());
    QCOMPARE(m.e.guardado(Clave::usuario), std::optional<QString>(u"u77"_s));
}

// Presses, double clicks and wheel turns on the open drawer, on its panel or beside it, never
// reach the page below.
void PruebaMenu::el_raton_no_pasa_a_la_pagina()
{
    ConMenu m;
    QVERIFY(m.abrir());
    RatonVisto debajo;
    m.pagina->installEventFilter(&debajo);
    Cajon *cajon = m.cajon();
    const QPoint en_el_panel(50, 600);
    QTest::mousePress(cajon, Qt::LeftButton, {}, en_el_panel);
    QTest::mouseRelease(cajon, Qt::LeftButton, {}, en_el_panel);
    QTest::mouseDClick(cajon, Qt::LeftButton, {}, en_el_panel);
    for (const QPoint punto : {en_el_panel, QPoint(Cajon::ancho_panel + 100, 300)}) {
        QWidget *bajo = cajon->childAt(punto) ? cajon->childAt(punto) : cajon;
        QWheelEvent giro(bajo->mapFrom(cajon, QPointF(punto)), cajon->mapToGlobal(QPointF(punto)),
                         {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bajo, &giro);
    }
    QVERIFY(cajon->abierto());
    QCOMPARE(debajo.vistos, QList<QEvent::Type>());
}

void PruebaMenu::teclado()
{
    ConMenu m;
    auto *boton = m.pagina->marco->findChild<QToolButton *>(u"boton_menu"_s);
    boton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(boton, Qt::Key_Space);
    QTRY_VERIFY(m.cajon() && m.cajon()->abierto());

    // The focus is inside, on the first entry, and Tab goes round the four.
    QStringList orden;
    for (int i = 0; i < 5; ++i) {
        orden << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(orden,
             (QStringList{u"entrada_perfil"_s, u"entrada_historia"_s, u"entrada_privacidad"_s,
                          u"entrada_cerrar_sesion"_s, u"entrada_perfil"_s}));

    // Escape closes it and the focus goes back to the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(m.pagina->findChild<Cajon *>() == nullptr);
    QCOMPARE(QApplication::focusWidget(), boton);

    // Enter on an entry acts.
    QTest::keyClick(boton, Qt::Key_Space);
    QTRY_VERIFY(m.cajon() && m.cajon()->abierto());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m.arriba(), u"/calendario"_s);
}

void PruebaMenu::cabecera_data()
{
    QTest::addColumn<QString>("imglogo");  // "-" = absent
    QTest::addColumn<QString>("cfondo");
    QTest::addColumn<bool>("de_la_red");
    QTest::addColumn<QColor>("color");

    QTest::newRow("sin logo guardado") << u"-"_s << u"-"_s << false << QColor(0x03, 0x3f, 0x75);
    QTest::newRow("logo vacío") << u""_s << u"#00FF00"_s << false << QColor(0, 0xff, 0);
    QTest::newRow("marcador del logo")
        << u"imagenes/logo.png"_s << u"FF0000"_s << false << QColor(0xff, 0, 0);
    QTest::newRow("logo de la red")
        << u"/logo-empresa.png"_s << u"123456"_s << true << QColor(0x12, 0x34, 0x56);
}

void PruebaMenu::cabecera()
{
    QFETCH(QString, imglogo);
    QFETCH(QString, cfondo);
    QFETCH(bool, de_la_red);
    QFETCH(QColor, color);

    EntornoPrueba e;
    QFile logo(u":/assets/logo.png"_s);
    QVERIFY(logo.open(QIODevice::ReadOnly));
    e.servidor.guion(u"/logo-empresa.png"_s, Guion::texto(logo.readAll(), "image/png"));
    const QString direccion = de_la_red ? e.servidor.url(imglogo).toString() : imglogo;
    if (imglogo != u"-"_s)
        e.guardar(Clave::imglogo, direccion);
    if (cfondo != u"-"_s)
        e.guardar(Clave::cfondo, cfondo);
    auto *pagina = new PaginaConMenu(e.entorno);
    e.navegador.empujar_pagina(pagina);

    Menu::abrir(e.entorno, pagina, pagina->diseno);
    auto *logo_menu = e.ventana.findChild<ImagenRed *>(u"logo_menu"_s);
    QVERIFY(logo_menu);
    QCOMPARE(logo_menu->direccion(), de_la_red ? QUrl(direccion) : QUrl(u"qrc:/assets/logo.png"_s));
    // The picture arrives (from the package at once, from the network after the fetch).
    QTRY_VERIFY(!logo_menu->pixmap().isNull());
    QCOMPARE(color_cabecera(e.ventana.findChild<QWidget *>(u"cabecera_menu"_s)), color);
}

void PruebaMenu::cabecera_lee_el_diseno_al_abrir()
{
    ConMenu m;
    QVERIFY(m.abrir());
    QCOMPARE(color_cabecera(m.hijo(u"cabecera_menu"_s)), QColor(0xff, 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(m.pagina->findChild<Cajon *>() == nullptr);

    // The menu keeps the screen's design, not a copy: what it holds at the next opening is drawn.
    m.pagina->diseno.color_fondo = QColor(0, 0xff, 0);
    QVERIFY(m.abrir());
    QCOMPARE(color_cabecera(m.cajon()->findChild<QWidget *>(u"cabecera_menu"_s)),
             QColor(0, 0xff, 0));
}

void PruebaMenu::desde_cada_lado_data()
{
    QTest::addColumn<bool>("derecho");
    QTest::newRow("izquierdo") << false;
    QTest::newRow("derecho") << true;
}

void PruebaMenu::desde_cada_lado()
{
    QFETCH(bool, derecho);
    ConMenu m;
    const auto lado = derecho ? Cajon::Lado::derecho : Cajon::Lado::izquierdo;
    Menu *menu = Menu::abrir(m.e.entorno, m.pagina, m.pagina->diseno, lado);
    // A second call gives the menu already open.
    QCOMPARE(Menu::abrir(m.e.entorno, m.pagina, m.pagina->diseno, lado), menu);
    Cajon *cajon = m.cajon();
    const int ancho = m.pagina->width();
    // Outside the page at first, then against its edge.
    QVERIFY(derecho ? cajon->panel()->x() >= ancho - 1 : cajon->panel()->geometry().right() <= 0);
    QTRY_COMPARE(cajon->panel()->x(), derecho ? ancho - Cajon::ancho_panel : 0);
    QCOMPARE(cajon->panel()->width(), Cajon::ancho_panel);
    QCOMPARE(cajon->panel()->height(), m.pagina->height());
}

void PruebaMenu::en_los_cuatro_checadores_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("tipo");
    for (const auto &[tipo, ruta] : checadores_esperados)
        QTest::newRow(qPrintable(ruta)) << ruta << tipo;
}

// The real clock-in screens: their bar's menu button opens the menu from the left, in the
// company's colour; "Perfil" goes on top and coming back finds the screen with the panel closed.
void PruebaMenu::en_los_cuatro_checadores()
{
    QFETCH(QString, ruta);
    QFETCH(QString, tipo);
    PantallasPrueba e;
    for (const auto &[clave, valor] : ConMenu::guardado_inicial())
        e.guardar(clave, valor);
    e.guardar(Clave::tipo_checador, tipo);
    QWidget *pagina = e.abrir(ruta);
    QVERIFY(pagina);
    auto *boton = pagina->findChild<QToolButton *>(u"boton_menu"_s);
    QVERIFY(boton);
    QTRY_VERIFY(boton->isVisible());
    QTest::mouseClick(boton, Qt::LeftButton);
    Cajon *cajon = pagina->findChild<Cajon *>();
    QVERIFY(cajon);
    QCOMPARE(cajon->lado(), Cajon::Lado::izquierdo);
    QTRY_COMPARE(cajon->panel()->x(), 0);
    QCOMPARE(cajon->geometry(), pagina->rect());
    QCOMPARE(color_cabecera(cajon->findChild<QWidget *>(u"cabecera_menu"_s)), QColor(0xff, 0, 0));

    QPointer<Cajon> vigilado = cajon;
    QTest::mouseClick(cajon->findChild<QWidget *>(u"entrada_perfil"_s), Qt::LeftButton);
    QTRY_COMPARE(e.pagina_actual(), u"perfil"_s);
    e.navegador.atras();
    QTRY_COMPARE(e.navegador.actual(), pagina);
    QTRY_VERIFY(vigilado.isNull());
}

QTEST_MAIN(PruebaMenu)
#include "prueba_menu.moc"
