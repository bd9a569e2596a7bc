// The calendar: the tap rules, the page's range and paging, the day text, and the page kept while
// the history of a day is open.
#include "pantallas_prueba.h"
#include "registros/calendario.h"
#include "registros/historial.h"
#include "registros/mes_calendario.h"
#include "sin_nombre.h"

#include <QApplication>
#include <QLabel>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Today is Sunday 10 March 2024 for these tests. March 2024 starts on a Friday: its page begins
// with 25 February and ends with 6 April.
const QDateTime ahora(QDate(2024, 3, 10), QTime(10, 30));

// One calendar page on top of the navigator, with its service, set up afresh for each test row so
// that no selection or page carries over. The pointer is the page made by the route; volver
// compares against it to prove that the same object comes back.
struct Caso {
    EntornoPrueba e;
    Calendario *calendario = nullptr;

    // The user, the answer and the route must be in place before reemplazar, which builds the page
    // through the route. If the page is not a Calendario the pointer stays null. The events are
    // run at the end so that the layout is done before a test asks for the box of a day.
    Caso()
    {
        e.guardar(Clave::usuario, u"101"_s);
        e.servidor.guion(u"/tikoradesktop/php/registros.php"_s, Guion::texto("null"));
        e.navegador.registrar(u"/calendario"_s, [](Entorno &entorno, QWidget *padre) {
            // The third argument is the clock. Fixing it puts today at 10 March 2024, and with it
            // the end of the range at 10 March 2025.
            return new Calendario(entorno, padre, [] { return ahora; });
        });
        e.navegador.reemplazar(u"/calendario"_s);
        calendario = qobject_cast<Calendario *>(e.navegador.actual());
        QCoreApplication::processEvents();
    }

    MesCalendario &mes() { return calendario->mes(); }

    // Clicks the middle of the day's cell. An empty box means that the day is not on the page
    // shown, which fails the test but returns only from this helper, so callers still check what
    // happened.
    void tocar(QDate dia)
    {
        const QRect caja = mes().caja_de(dia);
        QVERIFY2(!caja.isEmpty(), qPrintable(dia.toString()));
        QTest::mouseClick(&mes(), Qt::LeftButton, {}, caja.center());
    }

    // The day of the history on top, or "" when the calendar is on top.
    QString historia() const
    {
        auto *h = qobject_cast<Historial *>(e.navegador.actual());
        // The day is read from the page's state, not from its title, so this works while the
        // history is still loading and the title is hidden.
        return h ? h->estado().fecha : QString();
    }

    // Leaves the history by its own back button, the tool button inside "marco", and not through
    // the navigator. The wait allows for a closing that takes some turns of the event loop.
    void volver()
    {
        auto *h = qobject_cast<Historial *>(e.navegador.actual());
        QVERIFY(h);
        QTest::mouseClick(h->findChild<QWidget *>(u"marco"_s)->findChild<QToolButton *>(),
                          Qt::LeftButton);
        QTRY_COMPARE(e.navegador.actual(), calendario);
    }
};

// Puts the look of a day into one text, so that one comparison covers class, disc and numeral, and
// a failure prints all three. A day out of range gives "tenue, sin disco, número #dbdbdb".
// Whatever is neither fuera nor vecino reads as "del mes".
QString aspecto(const MesCalendario &mes, QDate dia)
{
    const auto a = mes.aspecto(dia);
    const QString clase = a.clase == MesCalendario::Clase::fuera    ? u"tenue"_s
                          : a.clase == MesCalendario::Clase::vecino ? u"gris"_s
                                                                    : u"del mes"_s;
    const QString disco = a.disco ? u"disco %1"_s.arg(a.color_disco.name()) : u"sin disco"_s;
    return u"%1, %2, número %3"_s.arg(clase, disco, a.color_numeral.name());
}

// The look of the selected day; today has it at the start because it is selected until another day
// is tapped.
const QString azul_blanco = u"del mes, disco #033f75, número #ffffff"_s;
// The look of today once the selection has moved to another day.
const QString blanco_negro = u"del mes, disco #ffffff, número #000000"_s;

}  // namespace

// Each slot with a _data partner runs once per row of that partner. Those that need a page build
// their own Caso; por_la_ruta uses the program's routes, and nombres_en_ingles a bare month
// widget.
class PruebaCalendario : public QObject {
    Q_OBJECT

private slots:
    void por_la_ruta();
    void toque_data();
    void toque();
    void flechas_en_los_extremos_data();
    void flechas_en_los_extremos();
    void arrastre_data();
    void arrastre();
    void pulsacion_larga_no_hace_nada();
    void teclado_data();
    void teclado();
    void orden_del_tabulador();
    void texto_dia_data();
    void texto_dia();
    void nombres_en_ingles();
};

void PruebaCalendario::por_la_ruta()
{
    // Through the program's own route table, on the real clock.
    PantallasPrueba e;
    auto *calendario = e.empujar<Calendario>(u"/calendario"_s);
    QVERIFY(calendario);
    // The size and place checks below mean nothing until the layout has given the month a height.
    QTRY_VERIFY(calendario->mes().height() > 0);
    MesCalendario &mes = calendario->mes();
    const QDate hoy = QDate::currentDate();
    QCOMPARE(mes.mes(), QDate(hoy.year(), hoy.month(), 1));
    QCOMPARE(aspecto(mes, hoy), azul_blanco);
    QCOMPARE(calendario->findChild<QLabel *>(u"banda_titulo"_s)->text(), u"Calendario"_s);
    QCOMPARE(sin_nombre(calendario), QStringList());

    // Height: the window's less 200; width: the middle eight tenths.
    QCOMPARE(mes.height(), e.ventana.height() - 200);
    // Two pixels of slack take up rounding: for a window 411 wide, 411 * 8 / 10 is 328 in whole
    // numbers, while the exact share is 328.8.
    QVERIFY(qAbs(mes.width() - e.ventana.width() * 8 / 10) <= 2);
    QVERIFY(qAbs(mes.mapTo(&e.ventana, QPoint()).x() - e.ventana.width() / 10) <= 2);

    // What a person sees: a dark blue disc around today's numeral.
    const QRect caja = mes.caja_de(hoy);
    const QImage imagen = mes.grab().toImage();
    // The picture is in device pixels and the boxes are in logical ones. At a ratio of 2, the
    // point (100, 50) is read at pixel (200, 100).
    const qreal r = imagen.devicePixelRatio();
    const QPoint borde = caja.center() + QPoint(0, -15);  // inside the disc, above the numeral
    QCOMPARE(QColor(imagen.pixel(int(borde.x() * r), int(borde.y() * r))).name(), u"#033f75"_s);
}

// The range runs from 1 January 2018 to 10 March 2025, a year after today, and the rows sit on
// both sides of each end. An empty hoy_despues skips the check of today, whose cell is not on the
// pages of 2018 and 2025.
void PruebaCalendario::toque_data()
{
    QTest::addColumn<QDate>("pagina");  // the month shown before the tap
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QString>("historia");     // the day the history opens with, "" for none
    QTest::addColumn<QString>("dia_despues");  // the tapped day's look back on the calendar
    QTest::addColumn<QString>("hoy_despues");  // today's look

    const QDate marzo(2024, 3, 1);
    QTest::newRow("hoy") << marzo << QDate(2024, 3, 10) << u"2024-03-10"_s << azul_blanco
                         << azul_blanco;
    QTest::newRow("otro día del mes")
        << marzo << QDate(2024, 3, 3) << u"2024-03-03"_s << azul_blanco << blanco_negro;
    // 1 April is on the page of March, which ends on 6 April. Its tap opens the history and takes
    // the selection from today, but the day stays grey without a disc and the page does not turn
    // to April.
    QTest::newRow("día gris del mes siguiente")
        << marzo << QDate(2024, 4, 1) << u"2024-04-01"_s << u"gris, sin disco, número #9e9e9e"_s
        << blanco_negro;
    QTest::newRow("día gris del mes anterior")
        << marzo << QDate(2024, 2, 29) << u"2024-02-29"_s << u"gris, sin disco, número #9e9e9e"_s
        << blanco_negro;
    QTest::newRow("día futuro: un año después")
        << QDate(2025, 3, 1) << QDate(2025, 3, 10) << u"2025-03-10"_s << azul_blanco << QString();
    // One day past the end of the range: 11 March 2025 is on the same page as the last valid day,
    // but its tap opens nothing.
    QTest::newRow("fuera: un año y un día") << QDate(2025, 3, 1) << QDate(2025, 3, 11) << QString()
                                            << u"tenue, sin disco, número #dbdbdb"_s << QString();
    // Weeks start on Sunday and 1 January 2018 was a Monday, so 31 December 2017 fills the first
    // cell of the earliest page and can be tapped there.
    QTest::newRow("fuera: antes de 2018") << QDate(2018, 1, 1) << QDate(2017, 12, 31) << QString()
                                          << u"tenue, sin disco, número #dbdbdb"_s << QString();
    QTest::newRow("primer día del rango")
        << QDate(2018, 1, 1) << QDate(2018, 1, 1) << u"2018-01-01"_s << azul_blanco << QString();
}

// Checks the untouched calendar first, then turns to the row's page, taps, and returns if a
// history opened. The start has to be checked before the tap, since the tap moves the selection.
void PruebaCalendario::toque()
{
    QFETCH(QDate, pagina);
    QFETCH(QDate, dia);
    QFETCH(QString, historia);

    Caso p;
    QVERIFY(p.calendario);
    QCOMPARE(p.mes().mes(), QDate(2024, 3, 1));
    QCOMPARE(aspecto(p.mes(), QDate(2024, 3, 10)), azul_blanco);
    // Weekdays and weekends of the month alike: black numerals, no disc.
    for (int dia_del_mes : {6, 9})
        QCOMPARE(aspecto(p.mes(), QDate(2024, 3, dia_del_mes)),
                 u"del mes, sin disco, número #000000"_s);
    p.mes().mostrar_mes(pagina);
    // Kept before the tap, to prove afterwards that neither the tap nor the way back turned the
    // page.
    const QString titulo = p.mes().titulo();
    p.tocar(dia);
    QCOMPARE(p.historia(), historia);
    if (!historia.isEmpty())
        p.volver();
    // Back on the calendar: the same page, the tapped day selected.
    QCOMPARE(p.mes().titulo(), titulo);
    QTEST(aspecto(p.mes(), dia), "dia_despues");
    QFETCH(QString, hoy_despues);
    if (!hoy_despues.isEmpty())
        QCOMPARE(aspecto(p.mes(), QDate(2024, 3, 10)), hoy_despues);
}

// The first two rows press an arrow at an end of the range and expect the title to stay. The
// others cross one month, including December to January, and reach March 2025, the last page
// allowed.
void PruebaCalendario::flechas_en_los_extremos_data()
{
    QTest::addColumn<QDate>("pagina");
    QTest::addColumn<QString>("flecha");
    QTest::addColumn<QString>("titulo");

    QTest::newRow("enero de 2018 no tiene anterior")
        << QDate(2018, 1, 1) << u"mes_anterior"_s << u"Jan 2018"_s;
    QTest::newRow("un año después no tiene siguiente")
        << QDate(2025, 3, 1) << u"mes_siguiente"_s << u"Mar 2025"_s;
    QTest::newRow("anterior") << QDate(2024, 3, 1) << u"mes_anterior"_s << u"Feb 2024"_s;
    QTest::newRow("siguiente") << QDate(2025, 2, 1) << u"mes_siguiente"_s << u"Mar 2025"_s;
    QTest::newRow("siguiente cambia de año")
        << QDate(2024, 12, 1) << u"mes_siguiente"_s << u"Jan 2025"_s;
}

// After the arrow, mostrar_mes is asked for months outside the range. It goes to the nearest end
// instead of ignoring the request: June 2017 gives January 2018, and April 2025 gives March 2025.
void PruebaCalendario::flechas_en_los_extremos()
{
    QFETCH(QDate, pagina);
    QFETCH(QString, flecha);
    Caso p;
    p.mes().mostrar_mes(pagina);
    auto *boton = p.mes().findChild<QToolButton *>(flecha);
    QVERIFY(boton);
    QVERIFY(!boton->accessibleName().isEmpty());
    QTest::mouseClick(boton, Qt::LeftButton);
    QTEST(p.mes().titulo(), "titulo");
    // Neither can a page be asked for beyond the range.
    p.mes().mostrar_mes(QDate(2017, 6, 1));
    QCOMPARE(p.mes().titulo(), u"Jan 2018"_s);
    p.mes().mostrar_mes(QDate(2025, 4, 1));
    QCOMPARE(p.mes().titulo(), u"Mar 2025"_s);
}

// Each movement starts on 13 March. 200 pixels sideways turn the page, while 40 are too few to
// turn it and too many for a tap. Only the shake of (3, 2) still counts as a tap and opens the
// 13th.
void PruebaCalendario::arrastre_data()
{
    QTest::addColumn<QPoint>("movimiento");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("historia");

    QTest::newRow("a la izquierda: el mes siguiente")
        << QPoint(-200, 10) << u"Apr 2024"_s << QString();
    QTest::newRow("a la derecha: el mes anterior")
        << QPoint(200, -10) << u"Feb 2024"_s << QString();
    QTest::newRow("corto: no cambia de página") << QPoint(-40, 0) << u"Mar 2024"_s << QString();
    QTest::newRow("vertical: ni página ni toque") << QPoint(0, 150) << u"Mar 2024"_s << QString();
    QTest::newRow("temblor: es un toque") << QPoint(3, 2) << u"Mar 2024"_s << u"2024-03-13"_s;
}

void PruebaCalendario::arrastre()
{
    QFETCH(QPoint, movimiento);
    Caso p;
    const QPoint inicio = p.mes().caja_de(QDate(2024, 3, 13)).center();
    QTest::mousePress(&p.mes(), Qt::LeftButton, {}, inicio);
    // The pointer moves in four parts, as in a real drag: for -200 the offsets are -50, -100, -150
    // and -200. The last part ends on the release point, so the release itself adds no movement.
    for (int paso = 1; paso <= 4; ++paso)
        QTest::mouseMove(&p.mes(), inicio + movimiento * paso / 4);
    QTest::mouseRelease(&p.mes(), Qt::LeftButton, {}, inicio + movimiento);
    QTEST(p.mes().titulo(), "titulo");
    QTEST(p.historia(), "historia");
}

void PruebaCalendario::pulsacion_larga_no_hace_nada()
{
    Caso p;
    const QPoint punto = p.mes().caja_de(QDate(2024, 3, 13)).center();
    QTest::mousePress(&p.mes(), Qt::LeftButton, {}, punto);
    // Waits 100 ms beyond the platform's press-and-hold time, so that the release ends a long
    // press and not a tap. Neither the history nor the selection may change.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(&p.mes(), Qt::LeftButton, {}, punto);
    QCOMPARE(p.historia(), QString());
    QCOMPARE(aspecto(p.mes(), QDate(2024, 3, 10)), azul_blanco);
}

// The keys start from today, the 10th. Down adds a week, so four of them go 17, 24, 31 and then 7
// April, which turns the page. Page Down keeps the day of the month: 10 March becomes 10 April.
void PruebaCalendario::teclado_data()
{
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("historia");

    QTest::newRow("izquierda y Enter")
        << QList<int>{Qt::Key_Left, Qt::Key_Return} << u"Mar 2024"_s << u"2024-03-09"_s;
    QTest::newRow("abajo y Espacio")
        << QList<int>{Qt::Key_Down, Qt::Key_Space} << u"Mar 2024"_s << u"2024-03-17"_s;
    QTest::newRow("abajo cuatro veces sale del mes: la página sigue")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}
        << u"Apr 2024"_s << u"2024-04-07"_s;
    QTest::newRow("Av Pág y Re Pág")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp} << u"Apr 2024"_s
        << QString();
    QTest::newRow("Av Pág y Enter: el mismo día del mes siguiente")
        << QList<int>{Qt::Key_PageDown, Qt::Key_Return} << u"Apr 2024"_s << u"2024-04-10"_s;
}

// The history is read first, while it is on top. The title is checked only after going back, so it
// also proves that the page reached with the keys was kept.
void PruebaCalendario::teclado()
{
    QFETCH(QList<int>, teclas);
    Caso p;
    p.mes().setFocus();
    for (const int tecla : teclas)
        QTest::keyClick(&p.mes(), Qt::Key(tecla));
    QTEST(p.historia(), "historia");
    if (!p.historia().isEmpty())
        p.volver();
    QTEST(p.mes().titulo(), "titulo");
}

void PruebaCalendario::orden_del_tabulador()
{
    Caso p;
    p.e.ventana.activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the loop below would have
    // nothing to send its keys to.
    QVERIFY(QTest::qWaitForWindowActive(&p.e.ventana));
    auto *atras = p.calendario->findChild<QWidget *>(u"marco"_s)->findChild<QToolButton *>();
    atras->setFocus(Qt::TabFocusReason);
    QStringList orden;
    for (int i = 0; i < 3; ++i) {
        // Each Tab goes to the widget that has the focus at that moment, so the loop follows the
        // real chain, starting from the back button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        orden << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(orden, (QStringList{u"mes_anterior"_s, u"mes_siguiente"_s, u"mes"_s}));
    QVERIFY(!QApplication::focusWidget()->accessibleName().isEmpty());
}

void PruebaCalendario::texto_dia_data()
{
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QString>("texto");
    QTest::newRow("mes y día de una cifra") << QDate(2024, 3, 7) << u"2024-03-07"_s;
    QTest::newRow("primer día del rango") << QDate(2018, 1, 1) << u"2018-01-01"_s;
    QTest::newRow("fin de año") << QDate(2025, 12, 31) << u"2025-12-31"_s;
}

// The default locale is put back before QTEST, because a failed check returns at once and would
// leave Arabic set for the tests that follow.
void PruebaCalendario::texto_dia()
{
    QFETCH(QDate, dia);
    // ASCII digits whatever the system's language.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // The leading :: is needed: within this class the plain name finds the test slot, not the
    // function under test.
    const QString texto = ::texto_dia(dia);
    QLocale::setDefault(antes);
    QTEST(texto, "texto");
}

void PruebaCalendario::nombres_en_ingles()
{
    // The titles are collected under a Spanish locale, to show that the names of the months do not
    // follow it. As above, the old locale returns before the comparison.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    MesCalendario mes;
    // The range must cover the whole of 2024; a month outside it would be replaced by the nearest
    // allowed one and its title would repeat.
    mes.poner_rango(QDate(2018, 1, 1), QDate(2025, 3, 10));
    QStringList titulos;
    for (int m = 1; m <= 12; ++m) {
        mes.mostrar_mes(QDate(2024, m, 1));
        titulos << mes.titulo();
    }
    QLocale::setDefault(antes);
    QCOMPARE(titulos.join(u' '), u"Jan 2024 Feb 2024 Mar 2024 Apr 2024 May 2024 Jun 2024 Jul 2024 "
                                 "Aug 2024 Sep 2024 Oct 2024 Nov 2024 Dec 2024"_s);
}

QTEST_MAIN(PruebaCalendario)
#include "prueba_calendario.moc"
