/*
 * Checks how the program's window is placed, readied, named and given its icon, and when a return
 * to the foreground is announced. The placement rules are tried first as plain functions on
 * made-up rectangles, then through real windows that a coroutine prepares. The foreground rule
 * gets lists of application states fed in by hand, and a spy counts the signals. The tests share
 * one application object, so an icon or name set on it by one is still there for the next, and
 * their order matters.
 */
#include "shell/ciclo_vida.h"
#include "shell/ventana.h"

#include <QApplication>
#include <QCoroTask>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry values by meta type, and addColumn does not compile for a type
// that is not declared as one.
Q_DECLARE_METATYPE(Qt::WindowStates)

class PruebaVentana : public QObject {
    Q_OBJECT
private slots:
    void posicion_data();
    void posicion();
    void area_del_puntero_data();
    void area_del_puntero();
    void preparar_data();
    void preparar();
    void preparar_en_la_pantalla_del_puntero();
    void reanudada_data();
    void reanudada();
    // Qt Test runs the slots in the order declared here. This one begins by requiring an
    // application without an icon, so it has to stay ahead of any test that sets one.
    void icono_tras_primer_cuadro();
    void identidad();
};

void PruebaVentana::posicion_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("marco");
    QTest::addColumn<QRect>("esperada");

    const QMargins sin_marco;
    // Half of the spare room goes on each side: (1920 - 950) / 2 = 485 and (1040 - 750) / 2 = 145.
    QTest::newRow("centrada") << QRect(0, 0, 1920, 1040) << sin_marco << QRect(485, 145, 950, 750);
    // The area's origin is added to the centring: 1920 + (1280 - 950) / 2 = 2085 and 40 + (984 -
    // 750) / 2 = 157.
    QTest::newRow("area desplazada (barra arriba)")
        << QRect(1920, 40, 1280, 984) << sin_marco << QRect(2085, 157, 950, 750);
    QTest::newRow("justa") << QRect(10, 20, 950, 750) << sin_marco << QRect(10, 20, 950, 750);
    // 1920 x 1080 at 150 % with a 72-pixel taskbar.
    QTest::newRow("150 %: baja, centrada")
        << QRect(0, 0, 1280, 672) << sin_marco << QRect(165, 0, 950, 672);
    QTest::newRow("estrecha y baja")
        << QRect(-900, 30, 900, 500) << sin_marco << QRect(-900, 30, 900, 500);
    // The frame fits too: the window's own area shrinks by it and the frame is centred.
    QTest::newRow("con marco, cabe")
        << QRect(0, 0, 1920, 1040) << QMargins(8, 31, 8, 8) << QRect(485, 156, 950, 750);
    // The height left for the window is 672 - 31 - 8 = 633, and it starts at y = 31 so that the
    // frame's top edge lies at 0. Across, the framed width is 966, so x = (1280 - 966) / 2 + 8 =
    // 165.
    QTest::newRow("con marco, baja")
        << QRect(0, 0, 1280, 672) << QMargins(8, 31, 8, 8) << QRect(165, 31, 950, 633);
    QTest::newRow("sin area: 950 x 750 en su origen")
        << QRect() << sin_marco << QRect(0, 0, 950, 750);
}

void PruebaVentana::posicion()
{
    QFETCH(QRect, area);
    QFETCH(QMargins, marco);
    QFETCH(QRect, esperada);
    const QRect geometria = geometria_ventana(area, marco);
    QCOMPARE(geometria, esperada);
    // The window and its frame together must stay inside the area. An empty rectangle contains
    // nothing, so the row without an area skips this.
    if (!area.isEmpty())
        QVERIFY(area.contains(geometria.marginsAdded(marco)));
}

void PruebaVentana::area_del_puntero_data()
{
    QTest::addColumn<QPoint>("puntero");
    QTest::addColumn<QRect>("esperada");

    QTest::newRow("en la primaria") << QPoint(100, 100) << QRect(0, 0, 1920, 1040);
    QTest::newRow("en la segunda") << QPoint(2500, 500) << QRect(1920, 30, 1280, 994);
    // This display reports an empty work area, so its full rectangle is expected instead.
    QTest::newRow("en la tercera, sin area de trabajo")
        << QPoint(-100, 10) << QRect(-1024, 0, 1024, 768);
    // The fallback is the first entry of the list, which stands for the primary display.
    QTest::newRow("fuera de todas: la primaria") << QPoint(5000, 5000) << QRect(0, 0, 1920, 1040);
}

void PruebaVentana::area_del_puntero()
{
    QFETCH(QPoint, puntero);
    QFETCH(QRect, esperada);
    const QList<Monitor> pantallas{
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
        {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)},
        {QRect(-1024, 0, 1024, 768), QRect()},
    };
    QCOMPARE(area_de_trabajo(puntero, pantallas), esperada);
}

void PruebaVentana::preparar_data()
{
    QTest::addColumn<Qt::WindowStates>("estado");
    QTest::addColumn<QSize>("tamano");

    QTest::newRow("normal y pequena") << Qt::WindowStates(Qt::WindowNoState) << QSize(400, 300);
    QTest::newRow("maximizada") << Qt::WindowStates(Qt::WindowMaximized) << QSize(1920, 1040);
    // The size is already the final one here, so this row is about the state alone.
    QTest::newRow("minimizada") << Qt::WindowStates(Qt::WindowMinimized) << QSize(950, 750);
    QTest::newRow("pantalla completa")
        << Qt::WindowStates(Qt::WindowFullScreen) << QSize(1920, 1080);
    // Both flags are set at once, so clearing just one of them would fail the check for no state.
    QTest::newRow("maximizada y minimizada")
        << (Qt::WindowMaximized | Qt::WindowMinimized) << QSize(1200, 900);
}

void PruebaVentana::preparar()
{
    QFETCH(Qt::WindowStates, estado);
    QFETCH(QSize, tamano);

    Ventana ventana;
    ventana.resize(tamano);
    ventana.setWindowState(estado);
    const QRect area(1920, 30, 1280, 994);
    // waitFor runs the event loop until the coroutine ends, so the checks below see the finished
    // window.
    QCoro::waitFor(preparar_ventana(ventana, area));

    QCOMPARE(ventana.windowState(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(ventana.isVisible());
    QCOMPARE(ventana.size(), QSize(950, 750));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(ventana.minimumSize(), QSize(950, 750));
    QCOMPARE(ventana.maximumSize(), QSize(950, 750));
    // The offsets are (1280 - 950) / 2 = 165 and (994 - 750) / 2 = 122, with no frame counted.
    QCOMPARE(ventana.geometry().topLeft(), QPoint(1920 + 165, 30 + 122));
    QVERIFY(ventana.testAttribute(Qt::WA_TranslucentBackground));
}

void PruebaVentana::preparar_en_la_pantalla_del_puntero()
{
    // The test's offscreen desktop has two displays side by side (pantallas.json).
    const auto pantallas = QGuiApplication::screens();
    if (pantallas.size() < 2)
        QSKIP("needs the two offscreen displays of pantallas.json");
    QScreen *segunda = pantallas.at(1);
    QCursor::setPos(segunda->geometry().center());
    if (QCursor::pos() != segunda->geometry().center())
        QSKIP("the platform cannot move the pointer");

    Ventana ventana;
    // Called without an area, so the display has to be found from the pointer set above.
    QCoro::waitFor(preparar_ventana(ventana));
    const QRect area = segunda->availableGeometry();
    QCOMPARE(ventana.geometry().topLeft(),
             area.topLeft() + QPoint((area.width() - 950) / 2, (area.height() - 750) / 2));

    // A point meant to lie outside both displays, for which the primary one is expected.
    QCursor::setPos(-50, -50);
    Ventana otra;
    QCoro::waitFor(preparar_ventana(otra));
    const QRect primaria = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(otra.geometry().topLeft(),
             primaria.topLeft()
                 + QPoint((primaria.width() - 950) / 2, (primaria.height() - 750) / 2));
}

void PruebaVentana::reanudada_data()
{
    QTest::addColumn<QList<Qt::ApplicationState>>("estados");
    QTest::addColumn<int>("avisos");

    using E = QList<Qt::ApplicationState>;
    // The first activation is the program's start, not a return, so no signal is due.
    QTest::newRow("primera activacion") << E{Qt::ApplicationActive} << 0;
    QTest::newRow("inactiva antes de la primera")
        << E{Qt::ApplicationInactive, Qt::ApplicationActive} << 0;
    QTest::newRow("vuelve de inactiva")
        << E{Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive} << 1;
    QTest::newRow("vuelve de oculta")
        << E{Qt::ApplicationActive, Qt::ApplicationHidden, Qt::ApplicationActive} << 1;
    QTest::newRow("activa repetida") << E{Qt::ApplicationActive, Qt::ApplicationActive} << 0;
    // Inactive followed by hidden is one absence: the first return comes at the fourth state and
    // the second at the sixth.
    QTest::newRow("dos vueltas") << E{Qt::ApplicationActive,    Qt::ApplicationInactive,
                                      Qt::ApplicationHidden,    Qt::ApplicationActive,
                                      Qt::ApplicationSuspended, Qt::ApplicationActive}
                                 << 2;
}

void PruebaVentana::reanudada()
{
    QFETCH(QList<Qt::ApplicationState>, estados);
    QFETCH(int, avisos);
    CicloVida ciclo;
    // The spy has to be connected before the states are fed in, or it would miss their signals.
    QSignalSpy espia(&ciclo, &CicloVida::reanudada);
    for (const auto estado : std::as_const(estados))
        ciclo.cambiar_estado(estado);
    QCOMPARE(espia.size(), avisos);
}

// The icon goes on once a window's first frame is out, not before: on that window (and to the
// window system) and on a window not shown.
void PruebaVentana::icono_tras_primer_cuadro()
{
    QVERIFY(QApplication::windowIcon().isNull());
    poner_icono_tras_primer_cuadro();
    QWidget otra;
    Ventana ventana;
    // A hidden widget does not paint, so even with an update requested and the events processed no
    // frame comes out.
    ventana.update();
    QCoreApplication::processEvents();
    QVERIFY(QApplication::windowIcon().isNull());  // nothing on screen yet

    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // The icon may arrive some turns of the event loop after the exposure, so this keeps trying
    // instead of checking once.
    QTRY_COMPARE(ventana.windowIcon().availableSizes().size(), 7);
    // The window never shown has no icon of its own; QWidget then answers with the application's.
    QCOMPARE(otra.windowIcon().availableSizes(), ventana.windowIcon().availableSizes());
    QCOMPARE(ventana.windowHandle()->icon().availableSizes(),
             ventana.windowIcon().availableSizes());
}

// The program's name and clock icon on every window, at each size a desktop asks for, and the
// version of project(VERSION), which a test has as the program does.
void PruebaVentana::identidad()
{
    // Read before poner_identidad(), so the version cannot depend on that call.
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(VERSION_ESPERADA));
    poner_identidad();
    QCOMPARE(QGuiApplication::applicationDisplayName(), u"Tikora Desktop"_s);
    Ventana ventana;
    QCOMPARE(ventana.windowTitle(), u"Tikora Desktop"_s);
    QWidget otra;  // any other window, such as a dialog of the system
    // The lists are compared in order, so the sizes must stand here as the icon reports them,
    // smallest first.
    const QList<QSize> tamanos{{16, 16}, {24, 24},   {32, 32},  {48, 48},
                               {64, 64}, {128, 128}, {256, 256}};
    // The cast gives both entries the same pointer type, which the braced list needs to be
    // deduced.
    for (const QWidget *w : {static_cast<QWidget *>(&ventana), &otra}) {
        QCOMPARE(w->windowIcon().availableSizes(), tamanos);
        for (const QSize &tamano : tamanos) {
            // Drawn at that size, not an empty picture: the tile reaches the top.
            const QImage dibujo = w->windowIcon().pixmap(tamano).toImage();
            // QIcon does not enlarge a picture, so a missing large size would come back smaller
            // and fail here.
            QCOMPARE(dibujo.size(), tamano);
            // The point is halfway across and an eighth down: (8, 2) at 16 pixels, (128, 32) at
            // 256. It must be fully opaque.
            QCOMPARE(qAlpha(dibujo.pixel(tamano.width() / 2, tamano.height() / 8)), 255);
        }
    }
}

QTEST_MAIN(PruebaVentana)
#include "prueba_ventana.moc"
