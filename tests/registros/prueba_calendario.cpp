// The calendar: the tap rules, the page's range and paging, the day text, the page kept while
// the history of a day is open, and what a screen reader is given: the page as a table of days
// named in Spanish, the focus event for the keyboard's day, and the contrast of the faint texts and
// focus marks.
#include "pantallas_prueba.h"
#include "registros/calendario.h"
#include "registros/historial.h"
#include "registros/mes_calendario.h"
#include "sin_nombre.h"

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QApplication>
#include <QLabel>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// What the program tells a screen reader, as it was at the time. Qt calls an update handler only
// while a platform's accessibility is active, which the offscreen platform never is (that takes
// Qt's private QPlatformAccessibility::setActive); a bridge plugin hears every event on any
// platform. The test installs both, so it hears the events wherever it runs.
struct Aviso {
    // Plain copies, not pointers to the interface: turning the page does away with the old cells'
    // interfaces, and a test reads this list long after. objeto is kept to be compared with a
    // widget's address.
    QAccessible::Event tipo;
    QObject *objeto;
    int hijo;
    QAccessible::Role rol;
    QString nombre;
    QAccessible::State estado;
};

// One list shared by the handler, the bridge and the tests. It is built on first use, so an event
// can be recorded however early it comes.
QList<Aviso> &avisos()
{
    static QList<Aviso> lista;
    return lista;
}

// The single sink of both listeners. Each event must land here once: foco_por_tecla and
// foco_al_entrar compare exact lists, so one recorded twice would fail them.
void anotar(QAccessibleEvent *evento)
{
    // May be null, for an object with no accessible interface; the entry is then kept with NoRole,
    // an empty name and a blank state instead of being dropped. Role, name and state are read now,
    // because they can change before the test looks.
    QAccessibleInterface *iface = evento->accessibleInterface();
    avisos().append({evento->type(), evento->object(), evento->child(),
                     iface ? iface->role() : QAccessible::NoRole,
                     iface ? iface->text(QAccessible::Name) : QString(),
                     iface ? iface->state() : QAccessible::State()});
}

// Passes each event on to anotar(). The root object is ignored, as the tests ask QAccessible for
// the interfaces they need.
class PuentePrueba : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface *) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent *evento) override { anotar(evento); }
};

class PluginPuentePrueba : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "puente_prueba.json")
public:
    // The key is ignored, since there is a single kind of bridge to give.
    QAccessibleBridge *create(const QString &) override
    {
        // Held here: Qt deletes its bridges only where the platform cleans its accessibility up
        // (offscreen does not), and a bridge nothing points to is a leak to LeakSanitizer.
        static QAccessibleBridge *puente = nullptr;
        puente = new PuentePrueba;
        return puente;
    }
};

// The names of the focus events heard since the list was last cleared.
QStringList focos()
{
    QStringList nombres;
    // as_const matters on a shared Qt list: a range-for over a non-const one may detach it,
    // copying every entry.
    for (const Aviso &a : std::as_const(avisos()))
        if (a.tipo == QAccessible::Focus)
            nombres << a.nombre;
    return nombres;
}

// Puts three state flags into words, so that a row of celdas_data can hold the expected state as
// text. The order is fixed: a cell both focused and selected gives "enfocado, seleccionado", and
// one with none of the three gives "".
QString estado(const QAccessible::State &s)
{
    QStringList partes;
    if (s.focused)
        partes << u"enfocado"_s;
    if (s.selected)
        partes << u"seleccionado"_s;
    if (s.disabled)
        partes << u"no disponible"_s;
    return partes.join(u", ");
}

// WCAG 2.1: relative luminance and contrast ratio.
double luminancia(const QColor &c)
{
    // Turns an 8-bit sRGB channel into linear light: a straight line near black, a power curve
    // above. For 0x75, 117 / 255 is 0.459, which comes out as about 0.178.
    const auto canal = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1, black 0, and a grey the linear value of its one
    // channel: #757575 gives about 0.178.
    return 0.2126 * canal(c.red()) + 0.7152 * canal(c.green()) + 0.0722 * canal(c.blue());
}

double razon_de_contraste(const QColor &a, const QColor &b)
{
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1, for equal colours, to 21, for black on white. For #757575 on white it is 1.05 /
    // 0.228, about 4.61.
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast with white among the pixels of zona that differ between two pictures:
// what a focus mark adds, as a person sees it.
double contraste_de_lo_cambiado(const QImage &antes, const QImage &despues, QRect zona)
{
    // zona is in widget coordinates and the pictures are in device pixels: with a ratio of 2, a
    // left edge at 10 is pixel 20. The ratio of antes serves for both, so the two must be pictures
    // of the same widget at the same size.
    const qreal r = antes.devicePixelRatio();
    const QRect pixeles(QPoint(int(zona.left() * r), int(zona.top() * r)),
                        QSize(int(zona.width() * r), int(zona.height() * r)));
    // 1 is the contrast of white with itself. If no pixel changed this is what comes back, and a
    // missing focus mark fails the limit of 3.
    double maximo = 1;
    for (int y = pixeles.top(); y <= pixeles.bottom(); ++y)
        for (int x = pixeles.left(); x <= pixeles.right(); ++x)
            if (antes.pixel(x, y) != despues.pixel(x, y))
                maximo =
                    std::max(maximo, razon_de_contraste(QColor(despues.pixel(x, y)), Qt::white));
    return maximo;
}

// Today is Sunday 10 March 2024 for these tests. March 2024 starts on a Friday: its page begins
// with 25 February and ends with 6 April.
const QDateTime ahora(QDate(2024, 3, 10), QTime(10, 30));

// A calendar on a scripted server and a fixed clock, already on top of the navigator. Each test or
// data row builds its own, so the page shown, the selected day and the navigation start afresh
// every time.
struct Caso {
    EntornoPrueba e;
    Calendario *calendario = nullptr;

    // The user, the server's answer and the route are all in place before the calendar is asked
    // for, because reemplazar() is what brings it up.
    Caso()
    {
        e.guardar(Clave::usuario, u"101"_s);
        e.servidor.guion(u"/tikoradesktop/php/registros.php"_s, Guion::texto("null"));
        // The factory hands the calendar a clock stuck at ahora. That settles which day is today
        // and, a year on, the last day that can be opened: 10 March 2025.
        e.navegador.registrar(u"/calendario"_s, [](Entorno &entorno, QWidget *padre) {
            return new Calendario(entorno, padre, [] { return ahora; });
        });
        e.navegador.reemplazar(u"/calendario"_s);
        // Null if some other page came out on top. mes() dereferences this pointer unchecked, so
        // the cast has to have worked before any other helper is used.
        calendario = qobject_cast<Calendario *>(e.navegador.actual());
        // Lets the queued events run, layout among them, before a test asks where a day is drawn.
        QCoreApplication::processEvents();
    }

    MesCalendario &mes() { return calendario->mes(); }
    // The interface belongs to Qt's cache, so callers must not delete it.
    QAccessibleInterface *tabla() { return QAccessible::queryAccessibleInterface(&mes()); }

    // The keyboard on the day grid, as after a Tab into it.
    void enfocar(QWidget *w = nullptr)
    {
        // A widget in an inactive window does not really hold the focus: setFocus() would just be
        // remembered, and hasFocus() would stay false.
        e.ventana.activateWindow();
        // A failing QVERIFY here returns from this helper alone. The test is marked as failed, but
        // its body carries on after the call; the same holds for tocar() and volver().
        QVERIFY(QTest::qWaitForWindowActive(&e.ventana));
        (w ? w : &mes())->setFocus(Qt::TabFocusReason);
        QVERIFY((w ? w : &mes())->hasFocus());
        // Lets out whatever the focus change left queued, so that a test clearing avisos() after
        // this call does not hear it later.
        QCoreApplication::processEvents();
    }

    // The cell of a day of the page shown.
    QAccessibleInterface *celda(QDate dia)
    {
        // Cells run row by row from the first one, seven to a week. 13 March 2024 is 17 days after
        // 25 February: row 17 / 7 = 2, column 17 % 7 = 3, the Wednesday of the third week. The day
        // must be on the page shown, or the place falls outside the table.
        const int i = int(mes().primera_celda().daysTo(dia));
        return tabla()->tableInterface()->cellAt(i / 7, i % 7);
    }

    void tocar(QDate dia)
    {
        // An empty box means the day is not on this page; it fails here by name, where a click at
        // a meaningless point would be harder to trace.
        const QRect caja = mes().caja_de(dia);
        QVERIFY2(!caja.isEmpty(), qPrintable(dia.toString()));
        QTest::mouseClick(&mes(), Qt::LeftButton, {}, caja.center());
    }

    // The day of the history on top, or "" when the calendar is on top.
    QString historia() const
    {
        // Any page other than a history also gives "", so a test that expects a history must
        // compare the date itself.
        auto *h = qobject_cast<Historial *>(e.navegador.actual());
        return h ? h->estado().fecha : QString();
    }

    void volver()
    {
        // Must be called with a history on top. It goes back as a person would, through the tool
        // button found inside "marco".
        auto *h = qobject_cast<Historial *>(e.navegador.actual());
        QVERIFY(h);
        QTest::mouseClick(h->findChild<QWidget *>(u"marco"_s)->findChild<QToolButton *>(),
                          Qt::LeftButton);
        // Compares addresses: the very Calendario made by the constructor must come back, not a
        // new one. This is what lets tests go on using mes() after a history has been opened. It
        // waits, since going back need not be done when the click returns.
        QTRY_COMPARE(e.navegador.actual(), calendario);
    }
};

// Puts a day's look into one line of text, so that a data row can state it whole and a failed
// comparison shows which part differs. The disc's colour is given just when there is a disc.
QString aspecto(const MesCalendario &mes, QDate dia)
{
    const auto a = mes.aspecto(dia);
    const QString clase = a.clase == MesCalendario::Clase::fuera    ? u"tenue"_s
                          : a.clase == MesCalendario::Clase::vecino ? u"gris"_s
                                                                    : u"del mes"_s;
    const QString disco = a.disco ? u"disco %1"_s.arg(a.color_disco.name()) : u"sin disco"_s;
    return u"%1, %2, número %3"_s.arg(clase, disco, a.color_numeral.name());
}

// The selected day, whether or not it is today.
const QString azul_blanco = u"del mes, disco #033f75, número #ffffff"_s;
// Today once another day has been selected: it keeps a disc, but a white one with a black numeral.
const QString blanco_negro = u"del mes, disco #ffffff, número #000000"_s;

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table. Tests that need the fixed date build a Caso; por_la_ruta uses the real
// clock, and the two locale tests on a bare MesCalendario set its range themselves.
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

    // Runs once, before the tests, so the handler is in place for all of them.
    void initTestCase() { QAccessible::installUpdateHandler(&anotar); }
    // Runs before every test and every data row. seleccion_accesible reads the whole list without
    // clearing it first, so it depends on this.
    void init() { avisos().clear(); }
    void tabla_accesible();
    void celdas_data();
    void celdas();
    void nombres_en_espanol_data();
    void nombres_en_espanol();
    void foco_por_tecla_data();
    void foco_por_tecla();
    void foco_al_entrar();
    void seleccion_accesible();
    void contraste_data();
    void contraste();
    void anillo_de_foco_data();
    void anillo_de_foco();
};

void PruebaCalendario::por_la_ruta()
{
    // Through the program's own route table, on the real clock.
    PantallasPrueba e;
    auto *calendario = e.empujar<Calendario>(u"/calendario"_s);
    QVERIFY(calendario);
    // The page has no height until its layout has run, and the sizes checked below need it.
    QTRY_VERIFY(calendario->mes().height() > 0);
    MesCalendario &mes = calendario->mes();
    const QDate hoy = QDate::currentDate();
    QCOMPARE(mes.mes(), QDate(hoy.year(), hoy.month(), 1));
    QCOMPARE(aspecto(mes, hoy), azul_blanco);
    QCOMPARE(calendario->findChild<QLabel *>(u"banda_titulo"_s)->text(), u"Calendario"_s);
    QCOMPARE(sin_nombre(calendario), QStringList());

    // Height: the window's less 200; width: the middle eight tenths.
    QCOMPARE(mes.height(), e.ventana.height() - 200);
    // Two pixels of slack for the rounding of tenths to whole pixels; the height above is an exact
    // subtraction and gets none.
    QVERIFY(qAbs(mes.width() - e.ventana.width() * 8 / 10) <= 2);
    QVERIFY(qAbs(mes.mapTo(&e.ventana, QPoint()).x() - e.ventana.width() / 10) <= 2);

    // What a person sees: a dark blue disc around today's numeral.
    const QRect caja = mes.caja_de(hoy);
    const QImage imagen = mes.grab().toImage();
    // The picture is in device pixels and borde in widget coordinates, hence the factor.
    const qreal r = imagen.devicePixelRatio();
    const QPoint borde = caja.center() + QPoint(0, -15);  // inside the disc, above the numeral
    QCOMPARE(QColor(imagen.pixel(int(borde.x() * r), int(borde.y() * r))).name(), u"#033f75"_s);
}

// The range runs from 1 January 2018 to a year after the fixed today, both ends included, and the
// rows stand on either side of each end. hoy_despues is empty where today's look is not checked,
// as on pages that do not show it.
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
    // A neighbouring month's day opens its history, but the page does not turn to it and it gets
    // no disc. That the selection moved all the same is seen on today, which goes from the blue
    // disc to the white one.
    QTest::newRow("día gris del mes siguiente")
        << marzo << QDate(2024, 4, 1) << u"2024-04-01"_s << u"gris, sin disco, número #757575"_s
        << blanco_negro;
    QTest::newRow("día gris del mes anterior")
        << marzo << QDate(2024, 2, 29) << u"2024-02-29"_s << u"gris, sin disco, número #757575"_s
        << blanco_negro;
    QTest::newRow("día futuro: un año después")
        << QDate(2025, 3, 1) << QDate(2025, 3, 10) << u"2025-03-10"_s << azul_blanco << QString();
    // The day after the last one allowed. The tap opens no history, so the test stays on the
    // calendar and checks that the day still looks faint.
    QTest::newRow("fuera: un año y un día") << QDate(2025, 3, 1) << QDate(2025, 3, 11) << QString()
                                            << u"tenue, sin disco, número #dbdbdb"_s << QString();
    QTest::newRow("fuera: antes de 2018") << QDate(2018, 1, 1) << QDate(2017, 12, 31) << QString()
                                          << u"tenue, sin disco, número #dbdbdb"_s << QString();
    QTest::newRow("primer día del rango")
        << QDate(2018, 1, 1) << QDate(2018, 1, 1) << u"2018-01-01"_s << azul_blanco << QString();
}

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
    // Kept from before the tap, to show that neither the tap nor the trip to the history turned
    // the page.
    const QString titulo = p.mes().titulo();
    p.tocar(dia);
    QCOMPARE(p.historia(), historia);
    // With no history opened the calendar is still on top, and volver() would fail for want of
    // one.
    if (!historia.isEmpty())
        p.volver();
    // Back on the calendar: the same page, the tapped day selected.
    QCOMPARE(p.mes().titulo(), titulo);
    // QTEST compares with the named column of the current row.
    QTEST(aspecto(p.mes(), dia), "dia_despues");
    QFETCH(QString, hoy_despues);
    if (!hoy_despues.isEmpty())
        QCOMPARE(aspecto(p.mes(), QDate(2024, 3, 10)), hoy_despues);
}

void PruebaCalendario::flechas_en_los_extremos_data()
{
    QTest::addColumn<QDate>("pagina");
    QTest::addColumn<QString>("flecha");
    QTest::addColumn<QString>("titulo");

    // At either end of the range the expected title is the one already shown: the click must
    // change nothing.
    QTest::newRow("enero de 2018 no tiene anterior")
        << QDate(2018, 1, 1) << u"mes_anterior"_s << u"Jan 2018"_s;
    QTest::newRow("un año después no tiene siguiente")
        << QDate(2025, 3, 1) << u"mes_siguiente"_s << u"Mar 2025"_s;
    QTest::newRow("anterior") << QDate(2024, 3, 1) << u"mes_anterior"_s << u"Feb 2024"_s;
    QTest::newRow("siguiente") << QDate(2025, 2, 1) << u"mes_siguiente"_s << u"Mar 2025"_s;
    QTest::newRow("siguiente cambia de año")
        << QDate(2024, 12, 1) << u"mes_siguiente"_s << u"Jan 2025"_s;
}

void PruebaCalendario::flechas_en_los_extremos()
{
    QFETCH(QDate, pagina);
    QFETCH(QString, flecha);
    Caso p;
    p.mes().mostrar_mes(pagina);
    // The arrows are found by object name, which is what the flecha column holds.
    auto *boton = p.mes().findChild<QToolButton *>(flecha);
    QVERIFY(boton);
    QVERIFY(!boton->accessibleName().isEmpty());
    QTest::mouseClick(boton, Qt::LeftButton);
    QTEST(p.mes().titulo(), "titulo");
    // Neither can a page be asked for beyond the range.
    p.mes().mostrar_mes(QDate(2017, 6, 1));
    // A month outside the range is brought to the nearest end instead of being ignored: the page
    // was elsewhere before the call, as in the rows around March 2024, and it must now be January
    // 2018.
    QCOMPARE(p.mes().titulo(), u"Jan 2018"_s);
    p.mes().mostrar_mes(QDate(2025, 4, 1));
    QCOMPARE(p.mes().titulo(), u"Mar 2025"_s);
}

void PruebaCalendario::arrastre_data()
{
    // Three outcomes are told apart: a long sideways drag turns the page, a tremble of a few
    // pixels still counts as a tap, and anything between, or mostly vertical, does neither. The
    // drag of 40 pixels is that middle case: too far for a tap, too short for a page.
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
    // A drag comes as several moves, not one jump. For a movement of -200 these fall at -50, -100,
    // -150 and -200. Multiplying before dividing lets the last step land exactly on the point of
    // release.
    for (int paso = 1; paso <= 4; ++paso)
        QTest::mouseMove(&p.mes(), inicio + movimiento * paso / 4);
    QTest::mouseRelease(&p.mes(), Qt::LeftButton, {}, inicio + movimiento);
    // The title can be read even when a history is on top, because the calendar stays alive
    // beneath it.
    QTEST(p.mes().titulo(), "titulo");
    QTEST(p.historia(), "historia");
}

void PruebaCalendario::pulsacion_larga_no_hace_nada()
{
    Caso p;
    const QPoint punto = p.mes().caja_de(QDate(2024, 3, 13)).center();
    QTest::mousePress(&p.mes(), Qt::LeftButton, {}, punto);
    // Held a little longer than the system's press-and-hold time, then released on the same spot:
    // it must be neither a tap nor a long-press action.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(&p.mes(), Qt::LeftButton, {}, punto);
    QCOMPARE(p.historia(), QString());
    // Today is still the selected day, so the press did not move the selection either.
    QCOMPARE(aspecto(p.mes(), QDate(2024, 3, 10)), azul_blanco);
}

void PruebaCalendario::teclado_data()
{
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("historia");

    // Each row starts with the keyboard on 10 March 2024, and Return, Enter and Space all open the
    // day reached. Down moves seven days: four of them go from 10 March to the 38th day counted
    // from 1 March, which is 7 April, and the page follows.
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

void PruebaCalendario::teclado()
{
    QFETCH(QList<int>, teclas);
    Caso p;
    // No active window is needed here: keyClick() sends each key straight to the widget it is
    // given.
    p.mes().setFocus();
    for (const int tecla : teclas)
        QTest::keyClick(&p.mes(), Qt::Key(tecla));
    // Checked before going back, since historia() is "" again once the calendar is on top.
    QTEST(p.historia(), "historia");
    if (!p.historia().isEmpty())
        p.volver();
    QTEST(p.mes().titulo(), "titulo");
}

void PruebaCalendario::orden_del_tabulador()
{
    Caso p;
    p.e.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.e.ventana));
    auto *atras = p.calendario->findChild<QWidget *>(u"marco"_s)->findChild<QToolButton *>();
    // The tool button in the frame is the starting point; the three stops that follow must be the
    // two arrows and then the grid, which is a single stop however many days it shows.
    atras->setFocus(Qt::TabFocusReason);
    QStringList orden;
    for (int i = 0; i < 3; ++i) {
        // Each Tab goes to whichever widget holds the focus by then, as it would from a real
        // keyboard.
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

void PruebaCalendario::texto_dia()
{
    QFETCH(QDate, dia);
    // ASCII digits whatever the system's language.
    const QLocale antes;
    // This locale writes numbers with Arabic-Indic digits, so a date text built through the
    // default locale would come out different from the expected one.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // The :: picks the free function; without it the name would mean this test's own slot.
    const QString texto = ::texto_dia(dia);
    // Put back before the comparison: a failing QTEST returns at once, and the tests that follow
    // would run with the Arabic default.
    QLocale::setDefault(antes);
    QTEST(texto, "texto");
}

void PruebaCalendario::nombres_en_ingles()
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    MesCalendario mes;
    // There is no Calendario here to set the range, so it is given by hand, wide enough for all of
    // 2024.
    mes.poner_rango(QDate(2018, 1, 1), QDate(2025, 3, 10));
    QStringList titulos;
    for (int m = 1; m <= 12; ++m) {
        mes.mostrar_mes(QDate(2024, m, 1));
        titulos << mes.titulo();
    }
    // Restored before the comparison for the same reason as in texto_dia: a failure returns from
    // the test.
    QLocale::setDefault(antes);
    QCOMPARE(titulos.join(u' '), u"Jan 2024 Feb 2024 Mar 2024 Apr 2024 May 2024 Jun 2024 Jul 2024 "
                                 "Aug 2024 Sep 2024 Oct 2024 Nov 2024 Dec 2024"_s);
}

void PruebaCalendario::tabla_accesible()
{
    Caso p;
    // focusChild() and the focused cell below need the keyboard to be on the grid.
    p.enfocar();
    QAccessibleInterface *tabla = p.tabla();
    QVERIFY(tabla);
    QCOMPARE(tabla->role(), QAccessible::Table);
    QCOMPARE(tabla->text(QAccessible::Name), u"Días del mes"_s);
    QVERIFY(tabla->text(QAccessible::Description).contains(u"Inicio y Fin"_s));
    QAccessibleTableInterface *t = tabla->tableInterface();
    QVERIFY(t);
    // March 2024: from Sunday 25 February to Saturday 6 April.
    QCOMPARE(t->rowCount(), 6);
    // March takes six rows: five days of February lead it, and 5 + 31 = 36 days do not fit in five
    // weeks of seven.
    QCOMPARE(t->columnCount(), 7);
    QVERIFY(t->caption());
    QCOMPARE(t->caption()->role(), QAccessible::StaticText);
    // The caption is what is read aloud, in Spanish and in full, while titulo() gives the short
    // English text seen on the page.
    QCOMPARE(t->caption()->text(QAccessible::Name), u"marzo de 2024"_s);

    QStringList encabezados;
    for (int c = 0; c < 7; ++c) {
        // Asked through a cell of the first week, the way a reader finds the heading of the day it
        // is on.
        const auto cabezas = t->cellAt(0, c)->tableCellInterface()->columnHeaderCells();
        QCOMPARE(cabezas.size(), 1);
        QCOMPARE(cabezas.first()->role(), QAccessible::ColumnHeader);
        encabezados << cabezas.first()->text(QAccessible::Name);
    }
    QCOMPARE(encabezados.join(u", "),
             u"domingo, lunes, martes, miércoles, jueves, viernes, sábado"_s);

    // Every child named, with the table as parent, found again by its index and by its place;
    // each cell where the table says it is.
    QMap<QAccessible::Role, int> roles;
    // Goes both ways for every child, by index and by the point at its centre. Both searches must
    // give back the same interface pointer, so a child made anew at each call would fail.
    for (int i = 0; i < tabla->childCount(); ++i) {
        QAccessibleInterface *hijo = tabla->child(i);
        QVERIFY2(hijo, qPrintable(QString::number(i)));
        const QString nombre = hijo->text(QAccessible::Name);
        QVERIFY2(!nombre.isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(hijo->parent(), tabla);
        QCOMPARE(tabla->indexOfChild(hijo), i);
        const QRect caja = hijo->rect();
        QVERIFY2(!caja.isEmpty() && tabla->rect().contains(caja), qPrintable(nombre));
        QCOMPARE(tabla->childAt(caja.center().x(), caja.center().y()), hijo);
        // Children that are not cells of the table may give null here, and then have no row or
        // column to check.
        if (QAccessibleTableCellInterface *c = hijo->tableCellInterface())
            QCOMPARE(t->cellAt(c->rowIndex(), c->columnIndex()), hijo);
        ++roles[hijo->role()];
    }
    // 52 children in all: 7 headings, 6 x 7 cells, the caption and the two arrows.
    QCOMPARE(roles, (QMap<QAccessible::Role, int>{{QAccessible::ColumnHeader, 7},
                                                  {QAccessible::Cell, 42},
                                                  {QAccessible::StaticText, 1},
                                                  {QAccessible::Button, 2}}));
    QCOMPARE(tabla->focusChild()->text(QAccessible::Name), u"domingo, 10 de marzo de 2024"_s);
    QCOMPARE(t->selectedCellCount(), 1);
    QCOMPARE(t->selectedCells().first(), tabla->focusChild());

    // A new page: new cells and title, and none of the old ones is valid any more.
    QAccessibleInterface *antes = p.celda(QDate(2024, 3, 13));
    // The id is taken while the cell still exists. Once the page turns, the pointer must not be
    // touched, but the id can still be looked up, and finding nothing shows that the cell was
    // withdrawn.
    const QAccessible::Id id = QAccessible::uniqueId(antes);
    QTest::keyClick(&p.mes(), Qt::Key_PageDown);
    QCOMPARE(t->caption()->text(QAccessible::Name), u"abril de 2024"_s);
    // April 2024 starts on a Monday: one day of March and 30 of its own make 31, which fit in five
    // rows.
    QCOMPARE(t->rowCount(), 5);
    QVERIFY(!QAccessible::accessibleInterface(id));
}

void PruebaCalendario::celdas_data()
{
    QTest::addColumn<QDate>("pagina");
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("estado");

    const QDate marzo(2024, 3, 1);
    QTest::newRow("hoy: el día del teclado y el elegido")
        << marzo << QDate(2024, 3, 10) << u"domingo, 10 de marzo de 2024"_s << u"hoy"_s
        << u"enfocado, seleccionado"_s;
    QTest::newRow("otro día del mes")
        << marzo << QDate(2024, 3, 13) << u"miércoles, 13 de marzo de 2024"_s << QString()
        << QString();
    QTest::newRow("del mes anterior")
        << marzo << QDate(2024, 2, 25) << u"domingo, 25 de febrero de 2024"_s << QString()
        << QString();
    QTest::newRow("del mes siguiente")
        << marzo << QDate(2024, 4, 6) << u"sábado, 6 de abril de 2024"_s << QString() << QString();
    const QDate ultimo(2025, 3, 1);
    // Showing another month takes the keyboard's day along, here to 10 March 2025, but not the
    // selection, which stays on 10 March 2024. The cell is therefore focused and not selected. It
    // is not "hoy" either: the year differs.
    QTest::newRow("el último día del rango, con el teclado")
        << ultimo << QDate(2025, 3, 10) << u"lunes, 10 de marzo de 2025"_s << QString()
        << u"enfocado"_s;
    QTest::newRow("fuera: un año y un día")
        << ultimo << QDate(2025, 3, 11) << u"martes, 11 de marzo de 2025"_s << QString()
        << u"no disponible"_s;
    // 1 January 2018 is a Monday, so its page begins with this one day before the range.
    QTest::newRow("fuera: antes de 2018")
        << QDate(2018, 1, 1) << QDate(2017, 12, 31) << u"domingo, 31 de diciembre de 2017"_s
        << QString() << u"no disponible"_s;
}

void PruebaCalendario::celdas()
{
    QFETCH(QDate, pagina);
    QFETCH(QDate, dia);
    Caso p;
    p.enfocar();
    p.mes().mostrar_mes(pagina);
    // Fetched after the page is shown, because a page turn makes the earlier cells invalid.
    QAccessibleInterface *celda = p.celda(dia);
    QVERIFY(celda);
    QCOMPARE(celda->role(), QAccessible::Cell);
    QTEST(celda->text(QAccessible::Name), "nombre");
    QTEST(celda->text(QAccessible::Description), "descripcion");
    QTEST(estado(celda->state()), "estado");
    // A reader's focus can go to exactly the days that can be opened.
    QCOMPARE(celda->state().focusable, !celda->state().disabled);
    // A day in the range can be pressed: its history opens.
    const bool disponible = !celda->state().disabled;
    QCOMPARE(
        celda->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
        disponible);
    // Done for the disabled days too: the action is not offered there, and asking for it anyway
    // must open nothing.
    celda->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(p.historia(), disponible ? ::texto_dia(dia) : QString());
}

void PruebaCalendario::nombres_en_espanol_data()
{
    QTest::addColumn<QLocale>("sistema");
    QTest::newRow("sistema en inglés") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("sistema en árabe") << QLocale(QLocale::Arabic, QLocale::Egypt);
}

void PruebaCalendario::nombres_en_espanol()
{
    QFETCH(QLocale, sistema);
    const QLocale antes;
    // Set before the widget is made, so that neither its making nor its reading of names sees a
    // Spanish default.
    QLocale::setDefault(sistema);
    MesCalendario mes;
    // A fixed clock, so that the result does not depend on the day the test is run.
    mes.poner_reloj([] { return QDate(2026, 12, 1); });
    mes.poner_rango(QDate(2018, 1, 1), QDate(2027, 12, 1));
    mes.mostrar_mes(QDate(2026, 12, 1));
    // The widget is never shown or laid out by a parent, so it gets its size here.
    mes.resize(560, 480);
    QAccessibleInterface *tabla = QAccessible::queryAccessibleInterface(&mes);
    QAccessibleTableInterface *t = tabla->tableInterface();
    const QString titulo = t->caption()->text(QAccessible::Name);
    // December 2026 starts on a Tuesday: the 31st is the Thursday of the fifth week.
    const QString dia = t->cellAt(4, 4)->text(QAccessible::Name);
    // Columns count from Sunday as 0, which makes 3 Wednesday.
    const QString cabeza = t->columnDescription(3);
    // All the texts have been read by now; the comparisons come after the default is back, as any
    // of them may return.
    QLocale::setDefault(antes);
    QCOMPARE(titulo, u"diciembre de 2026"_s);
    QCOMPARE(dia, u"jueves, 31 de diciembre de 2026"_s);
    QCOMPARE(cabeza, u"miércoles"_s);
    // What is seen stays English.
    QCOMPARE(mes.titulo(), u"Dec 2026"_s);
}

void PruebaCalendario::foco_por_tecla_data()
{
    // An invalid date leaves the calendar on March 2024 with the keyboard on the 10th.
    QTest::addColumn<QDate>("pagina");  // shown before the keys, when valid
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QStringList>("focos");  // the focus events the keys give, in order
    QTest::addColumn<QString>("titulo");     // the table's caption afterwards

    const QString marzo = u"marzo de 2024"_s;
    QTest::newRow("izquierda: el día antes")
        << QDate() << QList<int>{Qt::Key_Left} << QStringList{u"sábado, 9 de marzo de 2024"_s}
        << marzo;
    QTest::newRow("derecha: el día después")
        << QDate() << QList<int>{Qt::Key_Right} << QStringList{u"lunes, 11 de marzo de 2024"_s}
        << marzo;
    QTest::newRow("arriba: la semana antes")
        << QDate() << QList<int>{Qt::Key_Up} << QStringList{u"domingo, 3 de marzo de 2024"_s}
        << marzo;
    QTest::newRow("abajo hasta el mes siguiente")
        << QDate() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
        << QStringList{u"domingo, 17 de marzo de 2024"_s, u"domingo, 24 de marzo de 2024"_s,
                       u"domingo, 31 de marzo de 2024"_s, u"domingo, 7 de abril de 2024"_s}
        << u"abril de 2024"_s;
    QTest::newRow("Av Pág: el mismo día del mes siguiente")
        << QDate() << QList<int>{Qt::Key_PageDown}
        << QStringList{u"miércoles, 10 de abril de 2024"_s} << u"abril de 2024"_s;
    QTest::newRow("Re Pág: el mismo día del mes anterior")
        << QDate() << QList<int>{Qt::Key_PageUp} << QStringList{u"sábado, 10 de febrero de 2024"_s}
        << u"febrero de 2024"_s;
    // Home and End go by the month, not by the week: from the 10th to the 1st, then to the 31st.
    QTest::newRow("Inicio y Fin: el primer y el último día del mes")
        << QDate() << QList<int>{Qt::Key_Home, Qt::Key_End}
        << QStringList{u"viernes, 1 de marzo de 2024"_s, u"domingo, 31 de marzo de 2024"_s}
        << marzo;
    QTest::newRow("Inicio y a la izquierda: el mes anterior")
        << QDate() << QList<int>{Qt::Key_Home, Qt::Key_Left}
        << QStringList{u"viernes, 1 de marzo de 2024"_s, u"jueves, 29 de febrero de 2024"_s}
        << u"febrero de 2024"_s;
    // Three keys but two events. End stops on 10 March 2025, the last day of the range, and not on
    // the 31st; Right has nowhere to go from there, and a key that moves nothing must not raise a
    // focus event.
    QTest::newRow("Fin en el último mes: el último día del rango")
        << QDate(2025, 3, 1) << QList<int>{Qt::Key_Home, Qt::Key_End, Qt::Key_Right}
        << QStringList{u"sábado, 1 de marzo de 2025"_s, u"lunes, 10 de marzo de 2025"_s}
        << u"marzo de 2025"_s;
    QTest::newRow("Av Pág en el último mes: nada")
        << QDate(2025, 3, 1) << QList<int>{Qt::Key_PageDown} << QStringList() << u"marzo de 2025"_s;
    // Page Up and Up both run into the start of the range and stay silent. Home alone moves, from
    // the 10th to the 1st.
    QTest::newRow("Re Pág y arriba en enero de 2018: nada")
        << QDate(2018, 1, 1) << QList<int>{Qt::Key_PageUp, Qt::Key_Home, Qt::Key_Up}
        << QStringList{u"lunes, 1 de enero de 2018"_s} << u"enero de 2018"_s;
}

void PruebaCalendario::foco_por_tecla()
{
    QFETCH(QDate, pagina);
    QFETCH(QList<int>, teclas);
    Caso p;
    p.enfocar();
    if (pagina.isValid())
        p.mes().mostrar_mes(pagina);
    // Drops the events of entering the grid and of changing the page, so that those of the keys
    // are all that is left.
    avisos().clear();
    for (const int tecla : teclas)
        QTest::keyClick(&p.mes(), Qt::Key(tecla));
    QTEST(focos(), "focos");
    // Each names the focused cell of the page, as it was then.
    for (const Aviso &a : std::as_const(avisos())) {
        if (a.tipo != QAccessible::Focus)
            continue;
        // The event carries the grid's own widget, while the role recorded for it is that of a
        // cell: it points at a child of the grid, not at the grid as a whole.
        QCOMPARE(a.objeto, &p.mes());
        QCOMPARE(a.rol, QAccessible::Cell);
        QVERIFY(a.estado.focused && a.estado.focusable);
    }
    QAccessibleInterface *tabla = p.tabla();
    QTEST(tabla->tableInterface()->caption()->text(QAccessible::Name), "titulo");
    // Some rows expect no events, and last() must not be called on an empty list. In the others
    // the table must agree with the last event heard about which day has the keyboard.
    if (!focos().isEmpty())
        QCOMPARE(tabla->focusChild()->text(QAccessible::Name), focos().last());
}

void PruebaCalendario::foco_al_entrar()
{
    Caso p;
    auto *siguiente = p.mes().findChild<QToolButton *>(u"mes_siguiente"_s);
    // The next-month arrow is the stop just before the grid, so a single Tab goes in.
    p.enfocar(siguiente);
    // A page turned while the keyboard is elsewhere moves no screen reader's focus.
    p.mes().mostrar_mes(QDate(2024, 5, 1));
    // Back to March, with the keyboard's day still the 10th, as the expected name below requires.
    p.mes().mostrar_mes(QDate(2024, 3, 1));
    avisos().clear();
    QTest::keyClick(siguiente, Qt::Key_Tab);
    QVERIFY(p.mes().hasFocus());
    // Qt tells of the page itself; the keyboard's day follows.
    QTRY_COMPARE(focos(), (QStringList{u"Días del mes"_s, u"domingo, 10 de marzo de 2024"_s}));
    // One more turn of the event loop, so that a repeated event still in the queue would be
    // counted by the size check.
    QCoreApplication::processEvents();
    QCOMPARE(focos().size(), 2);
}

void PruebaCalendario::seleccion_accesible()
{
    Caso p;
    p.tocar(QDate(2024, 3, 3));
    p.volver();
    QStringList cambios;
    // Covers everything since init(): building the calendar, the tap and the way back. Exactly two
    // changes are allowed, the old day removed first and the new one added after; building the
    // page or returning to it must announce none.
    for (const Aviso &a : std::as_const(avisos()))
        if (a.tipo == QAccessible::SelectionAdd || a.tipo == QAccessible::SelectionRemove)
            cambios << (a.tipo == QAccessible::SelectionAdd ? u"+ "_s : u"- "_s) + a.nombre;
    QCOMPARE(cambios, (QStringList{u"- domingo, 10 de marzo de 2024"_s,
                                   u"+ domingo, 3 de marzo de 2024"_s}));
    QVERIFY(p.celda(QDate(2024, 3, 3))->state().selected);
    QVERIFY(!p.celda(QDate(2024, 3, 10))->state().selected);
    // Being today and being selected are separate: the 10th loses the selection and is still
    // described as "hoy".
    QCOMPARE(p.celda(QDate(2024, 3, 10))->text(QAccessible::Description), u"hoy"_s);
}

void PruebaCalendario::contraste_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("minimo");  // WCAG 2.1 AA: 4.5 for text, 3 for a focus mark
    QTest::addColumn<double>("cifra");   // the ratio on white, to two decimals

    // Built here just to read the colour the page really gives to a neighbouring day.
    Caso p;
    QTest::newRow("días de los meses vecinos")
        << p.mes().aspecto(QDate(2024, 2, 25)).color_numeral << 4.5 << 4.61;
    // This colour is written out here, while the other two rows take theirs from the calendar's
    // own code.
    QTest::newRow("nombres de los días") << QColor(0x61, 0x61, 0x61) << 4.5 << 6.19;
    QTest::newRow("anillo de foco") << MesCalendario::color_anillo << 3.0 << 5.75;
}

void PruebaCalendario::contraste()
{
    QFETCH(QColor, color);
    QFETCH(double, minimo);
    QFETCH(double, cifra);
    const double razon = razon_de_contraste(color, Qt::white);
    QVERIFY2(razon >= minimo, qPrintable(u"%1: %2:1"_s.arg(color.name()).arg(razon)));
    // Rounded to two decimals, so that the exact shade is fixed and not merely its minimum: 4.608
    // becomes 461 / 100 = 4.61. Changing a colour means changing its cifra as well.
    QCOMPARE(std::round(razon * 100) / 100, cifra);
    // The neighbouring months still read as other months: lighter than the month's black.
    QVERIFY(luminancia(color) > luminancia(Qt::black));
}

void PruebaCalendario::anillo_de_foco_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("el día del teclado") << u"mes"_s;
    QTest::newRow("flecha del mes siguiente") << u"mes_siguiente"_s;
}

void PruebaCalendario::anillo_de_foco()
{
    QFETCH(QString, control);
    Caso p;
    auto *siguiente = p.mes().findChild<QToolButton *>(u"mes_siguiente"_s);
    // The cast gives both branches a common type; a MesCalendario pointer and a QToolButton
    // pointer have none of their own.
    QWidget *con_anillo = control == u"mes"_s ? static_cast<QWidget *>(&p.mes()) : siguiente;
    QWidget *otro = con_anillo == siguiente ? static_cast<QWidget *>(&p.mes()) : siguiente;
    // Limits the comparison to where the mark is expected, within the picture of the whole grid.
    // Moving the focus also changes the other control, and its mark must not count for this one.
    const QRect zona =
        con_anillo == siguiente ? siguiente->geometry() : p.mes().caja_de(p.mes().foco());
    // The other control takes the focus first, so that both pictures are of an active window and
    // differ by where the keyboard is.
    p.enfocar(otro);
    const QImage sin = p.mes().grab().toImage();
    p.enfocar(con_anillo);
    const QImage con = p.mes().grab().toImage();
    const double razon = contraste_de_lo_cambiado(sin, con, zona);
    QVERIFY2(razon >= 3, qPrintable(u"%1:1"_s.arg(razon)));
}

// Links the bridge plugin into the test program itself, with no plugin file to find at run time.
// Without it Qt would not know of PluginPuentePrueba, and the offscreen platform would record no
// events.
Q_IMPORT_PLUGIN(PluginPuentePrueba)
QTEST_MAIN(PruebaCalendario)
#include "prueba_calendario.moc"
