// Every screen with the keyboard alone, as a screen-reader user meets it: where the focus is when
// the screen opens and when it is left, Escape, the Tab order, and no Tab stop without a name.
#include "checador/checador.h"
#include "ingreso/layout_sucursales.h"
#include "pantallas_prueba.h"
#include "registros/historial.h"
#include "sin_nombre.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QJsonObject perfil{{u"imagen"_s, u""_s},
                         {u"nombre"_s, u"Diego Herrera Soto"_s},
                         {u"idtikora"_s, u"TK-1004"_s},
                         {u"puesto"_s, u"Guardia nocturno"_s},
                         {u"correo"_s, u"diego@tikora.demo"_s},
                         {u"telmovil"_s, u"55 1234 5604"_s},
                         {u"telfijo"_s, u"55 5555 0104"_s},
                         {u"pais"_s, u"México"_s},
                         {u"estado"_s, u"Ciudad de México"_s},
                         {u"ciudad"_s, u"Iztapalapa"_s},
                         {u"direccion"_s, u"Calle Ermita 300"_s}};

QWidget *foco()
{
    return QApplication::focusWidget();
}

QString nombre_foco()
{
    return foco() ? foco()->objectName() : u"<ninguno>"_s;
}

QString nombre_accesible(QWidget *w)
{
    QAccessibleInterface *a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
}

// The Tab stops of the page a screen reader would meet without a name (sin_nombre covers the
// controls by role; this covers every stop, whatever its role).
QStringList paradas_sin_nombre(QWidget *pagina)
{
    QStringList faltan = sin_nombre(pagina);
    for (QWidget *w : pagina->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && nombre_accesible(w).trimmed().isEmpty())
            faltan << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    }
    faltan.removeDuplicates();
    return faltan;
}

// A signed-in user of clock type 4 (no photo, no location) or 1 (photo and location) at branch
// 17, the promotions on offer, the profile and a day without records answered.
struct Teclado : PantallasPrueba {
    // Without a tipo, nobody is signed in.
    explicit Teclado(const QString &tipo = u"4"_s)
    {
        if (!tipo.isEmpty())
            guardar_sesion(u"u77"_s, tipo, u"17"_s, u"Centro"_s);
        servidor.guion(u"/php/mostrar_promos.php"_s, Guion::texto("1"));
        servidor.guion(
            u"/pontix/php/datos_perfil.php"_s,
            Guion::texto(QJsonDocument(perfil).toJson(), "application/json; charset=utf-8"));
        servidor.guion(u"/tikoradesktop/php/registros.php"_s,
                       Guion::texto("[]", "application/json"));
        ventana.activateWindow();
        (void)QTest::qWaitForWindowActive(&ventana);
    }

    // The clock-in screen of the route, once its buttons and the promotions are on screen.
    bool abrir_checador(const QString &ruta)
    {
        navegador.reemplazar(ruta);
        return QTest::qWaitFor([this] {
            auto *promos = hijo<QWidget>(u"ver_promociones"_s);
            auto *entrada = hijo<QWidget>(u"entrada"_s);
            return promos && promos->isVisible() && entrada && entrada->isVisible();
        });
    }

    // Opens the menu from the focused menu button and presses the entry, by the keyboard.
    void por_el_menu(const QString &entrada)
    {
        QTest::keyClick(hijo(u"boton_menu"_s), Qt::Key_Space);
        QWidget *boton = hijo(entrada);
        QVERIFY(boton);
        boton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(boton, Qt::Key_Space);
    }
};

}  // namespace

class PruebaTeclado : public QObject {
    Q_OBJECT
private slots:
    void al_abrir_data();
    void al_abrir();
    void volver_data();
    void volver();
    void orden_checador_data();
    void orden_checador();
    void menu_retiene_tab();
    void filas_del_perfil();
};

void PruebaTeclado::al_abrir_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("correo");    // stored before the sign-in screen opens
    QTest::addColumn<QString>("esperado");  // the control with the focus
    QTest::addColumn<QString>("nombre");    // what a screen reader says of it
    QTest::newRow("ingreso vacío")
        << u"/home"_s << u""_s << u"correo"_s << u"Correo / No Empleado"_s;
    QTest::newRow("ingreso con correo")
        << u"/home"_s << u"ana@example.com"_s << u"pass"_s << u"Contraseña"_s;
    QTest::newRow("checador sin nada") << u"/sinnada"_s << u""_s << u"entrada"_s << u"Entrada"_s;
    QTest::newRow("checador completo") << u"/completo"_s << u""_s << u"entrada"_s << u"Entrada"_s;
}

// Each screen that starts the stack opens with the focus on its first meaningful control.
void PruebaTeclado::al_abrir()
{
    QFETCH(QString, ruta);
    QFETCH(QString, correo);
    QFETCH(QString, esperado);
    QFETCH(QString, nombre);
    Teclado t(ruta == u"/home"_s ? u""_s : ruta == u"/completo"_s ? u"1"_s : u"4"_s);
    if (!correo.isEmpty())
        t.guardar(Clave::correo, correo);
    t.navegador.reemplazar(ruta);
    QTRY_COMPARE(nombre_foco(), esperado);
    QCOMPARE(nombre_accesible(foco()), nombre);
    QCOMPARE(paradas_sin_nombre(t.navegador.actual()), QStringList());
}

void PruebaTeclado::volver_data()
{
    QTest::addColumn<QString>("como");      // how the screen is opened from the clock-in screen
    QTest::addColumn<QString>("pantalla");  // its objectName
    QTest::addColumn<QString>("esperado");  // the control with the focus once it is ready
    QTest::addColumn<QString>("abridor");   // the control that opened it, focused again after
    QTest::newRow("perfil") << u"entrada_perfil"_s << u"perfil"_s << u"nombre"_s << u"boton_menu"_s;
    QTest::newRow("calendario") << u"entrada_historia"_s << u"calendario"_s << u"mes"_s
                                << u"boton_menu"_s;
    QTest::newRow("historial") << u"historial"_s << u"historial"_s << u"boton_atras"_s
                               << u"salida"_s;
    // A day without records starts on the text that says so.
    QTest::newRow("historial sin registros")
        << u"historial_null"_s << u"historial"_s << u"sin_registros"_s << u"salida"_s;
    QTest::newRow("sucursales") << u"sucursales"_s << u"layout_sucursales"_s << u"sucursal_0"_s
                                << u"salida"_s;
    QTest::newRow("beneficios") << u"/beneficios"_s << u"beneficios"_s << u"boton_atras"_s
                                << u"entrada"_s;
}

// A screen opened over the clock-in screen starts on a named control of its own (where the
// expected one is "", any named control below its header); Escape goes back, and the control that
// opened it has the focus again.
void PruebaTeclado::volver()
{
    QFETCH(QString, como);
    QFETCH(QString, pantalla);
    QFETCH(QString, esperado);
    QFETCH(QString, abridor);
    Teclado t;
    QVERIFY(t.abrir_checador(u"/sinnada"_s));
    QCOMPARE(nombre_foco(), u"entrada"_s);
    if (como.startsWith(u"entrada_"_s)) {
        t.hijo(u"boton_menu"_s)->setFocus(Qt::TabFocusReason);
        t.por_el_menu(como);
    } else {
        t.hijo(abridor)->setFocus(Qt::TabFocusReason);
        if (como == u"historial_null"_s)
            t.servidor.guion(u"/tikoradesktop/php/registros.php"_s, Guion::texto("null"));
        if (como.startsWith(u"historial"_s))
            t.navegador.empujar_pagina(
                new Historial(t.entorno, u"2024-05-06"_s, t.navegador.anfitrion()));
        else if (como == u"sucursales"_s)
            t.navegador.empujar_dialogo(new Layout_Sucursales(
                t.entorno, t.navegador.anfitrion(), {u"Centro**4**17"_s, u"Norte**1**18"_s}));
        else
            t.navegador.empujar(como);
    }
    QTRY_COMPARE(t.pagina_actual(), pantalla);
    QWidget *pagina = t.navegador.actual();
    if (esperado.isEmpty())
        QTRY_VERIFY(foco() && foco() != pagina && pagina->isAncestorOf(foco()));
    else
        QTRY_COMPARE(nombre_foco(), esperado);
    QVERIFY2(!nombre_accesible(foco()).isEmpty(), qPrintable(nombre_foco()));
    QCOMPARE(paradas_sin_nombre(pagina), QStringList());

    QTest::keyClick(foco(), Qt::Key_Escape);
    QTRY_COMPARE(t.navegador.paginas().size(), 1);
    QTRY_COMPARE(nombre_foco(), abridor);
}

void PruebaTeclado::orden_checador_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QStringList>("orden");  // from "Entrada", Tab after Tab
    const QString menu = u"boton_menu"_s, entrada = u"entrada"_s, salida = u"salida"_s,
                  promos = u"ver_promociones"_s;
    QTest::newRow("sin cámara") << u"4"_s << u"/sinnada"_s
                                << QStringList{salida, promos, menu, entrada};
    QTest::newRow("con cámara") << u"1"_s << u"/completo"_s
                                << QStringList{salida, promos, menu, u"cambiar_camara"_s, entrada};
}

// The Tab order of a clock-in screen is its reading order: the header, the camera switch,
// "Entrada", "Salida", then the promotions at the foot; Shift+Tab walks it back.
void PruebaTeclado::orden_checador()
{
    QFETCH(QString, tipo);
    QFETCH(QString, ruta);
    QFETCH(QStringList, orden);
    Teclado t(tipo);
    QVERIFY(t.abrir_checador(ruta));
    if (tipo == u"1"_s)
        QTRY_VERIFY(t.hijo<QWidget>(u"cambiar_camara"_s)->isVisible());
    QTRY_COMPARE(nombre_foco(), u"entrada"_s);
    QStringList visto;
    for (qsizetype i = 0; i < orden.size(); ++i) {
        QTest::keyClick(foco(), Qt::Key_Tab);
        visto << nombre_foco();
    }
    QCOMPARE(visto, orden);
    QStringList atras;
    for (qsizetype i = 0; i < orden.size(); ++i) {
        QTest::keyClick(foco(), Qt::Key_Backtab);
        atras << nombre_foco();
    }
    QStringList esperado{orden.mid(0, orden.size() - 1)};
    std::reverse(esperado.begin(), esperado.end());
    esperado << u"entrada"_s;
    QCOMPARE(atras, esperado);
    QCOMPARE(paradas_sin_nombre(t.navegador.actual()), QStringList());
}

// The open menu keeps Tab among its entries; Escape closes it and gives the focus back to "Menú".
void PruebaTeclado::menu_retiene_tab()
{
    Teclado t;
    QVERIFY(t.abrir_checador(u"/sinnada"_s));
    QWidget *menu = t.hijo(u"boton_menu"_s);
    menu->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menu, Qt::Key_Space);
    QTRY_COMPARE(nombre_foco(), u"entrada_perfil"_s);
    const QStringList entradas{u"entrada_historia"_s, u"entrada_privacidad"_s,
                               u"entrada_cerrar_sesion"_s, u"entrada_perfil"_s};
    QStringList visto;
    for (int i = 0; i < entradas.size(); ++i) {
        QTest::keyClick(foco(), Qt::Key_Tab);
        visto << nombre_foco();
    }
    QCOMPARE(visto, entradas);
    QTest::keyClick(foco(), Qt::Key_Backtab);
    QCOMPARE(nombre_foco(), u"entrada_cerrar_sesion"_s);
    QTest::keyClick(foco(), Qt::Key_Escape);
    QTRY_COMPARE(nombre_foco(), u"boton_menu"_s);
    QTRY_VERIFY(!t.hijo(u"menu"_s));
    QCOMPARE(t.navegador.paginas().size(), 1);
}

// Each row of the profile says what it is before its value: the icons alone tell mobile from
// landline. Tab goes through them in reading order; the drawn texts are the values alone.
void PruebaTeclado::filas_del_perfil()
{
    Teclado t;
    QVERIFY(t.abrir_checador(u"/sinnada"_s));
    t.navegador.empujar(u"/perfil"_s);
    QTRY_COMPARE(nombre_foco(), u"nombre"_s);
    const QStringList esperado{u"Diego Herrera Soto"_s,
                               u"ID Tikora: TK-1004"_s,
                               u"Puesto: Guardia nocturno"_s,
                               u"Correo: diego@tikora.demo"_s,
                               u"Teléfono móvil: 55 1234 5604"_s,
                               u"Teléfono fijo: 55 5555 0104"_s,
                               u"País: México"_s,
                               u"Estado: Ciudad de México"_s,
                               u"Ciudad: Iztapalapa"_s,
                               u"Dirección: Calle Ermita 300"_s,
                               u"Atrás"_s};
    QStringList oido{nombre_accesible(foco())};
    for (qsizetype i = 1; i < esperado.size(); ++i) {
        QTest::keyClick(foco(), Qt::Key_Tab);
        oido << nombre_accesible(foco());
    }
    QCOMPARE(oido, esperado);
    QCOMPARE(t.hijo<QLabel>(u"valor_telmovil"_s)->text(), u"55 1234 5604"_s);
}

QTEST_MAIN(PruebaTeclado)
#include "prueba_teclado.moc"
