// The promotions panel against a scripted loopback site, with the fake URL launcher.
#include "entorno_prueba.h"
#include "paneles/promos.h"
#include "salida_capturada.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The same path scripts the loopback server and is compared with the path of the request it
// records, so a panel that asks elsewhere fails the test.
const QString ruta_promos = u"/php/mostrar_promos.php"_s;

// A page of the window with the panel at its foot, as a clock-in screen places it.
struct Panel {
    // The page is created as a child of the window in e, and the panel as a child of the page.
    // promos therefore only watches the panel, and becomes null as soon as the panel is deleted.
    EntornoPrueba e;
    QPointer<Promos> promos;

    // The stretch above takes the spare height and pushes the panel to the foot of the page. With
    // no margins or spacing the panel can be exactly as wide as the window and take no height
    // while hidden, which respuesta() measures.
    Panel()
    {
        auto *pagina = new QWidget(&e.ventana);
        pagina->setObjectName(u"pagina"_s);
        auto *columna = new QVBoxLayout(pagina);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        columna->addStretch(1);
        promos = new Promos(e.entorno, pagina);
        columna->addWidget(promos);
        e.navegador.empujar_pagina(pagina);
    }

    // Both this and boton() go through promos without a null check, so neither may be called once
    // the panel has been deleted.
    PromosState &estado() { return promos->estado(); }
    QWidget *boton() const { return promos->findChild<QWidget *>(u"ver_promociones"_s); }
    // isVisible() is true only when the ancestors are shown too, so this asks for a button that is
    // really on the window and not just for the flag in the state.
    bool mostrado() const { return boton()->isVisible(); }

    // Runs one request to its end.
    void preguntar() { QCoro::waitFor(estado().mostrar_promo()); }
    // The first Active gives the Inactive something to leave, so the last call is a real return to
    // the foreground whatever state the previous steps left behind.
    void volver_al_frente()
    {
        e.ciclo_vida.cambiar_estado(Qt::ApplicationActive);
        e.ciclo_vida.cambiar_estado(Qt::ApplicationInactive);
        e.ciclo_vida.cambiar_estado(Qt::ApplicationActive);
    }
};

}  // namespace

// Each test builds its own Panel, with its own server scripts, launcher and state, so the tests
// can run alone or in any order.
class PruebaPromos : public QObject {
    Q_OBJECT

private slots:
    void respuesta_data();
    void respuesta();
    void falla_conserva_el_estado_data();
    void falla_conserva_el_estado();
    void pregunta_al_iniciar_y_al_volver_al_frente();
    void decide_la_ultima_respuesta_data();
    void decide_la_ultima_respuesta();
    void respuesta_tras_cerrar_el_panel();
    void abrirliga_data();
    void abrirliga();
    void dibujo();
};

// The button appears only for a decoded body that is exactly "1". The rows vary one thing at a
// time: content type, character set, HTTP status, and whitespace around the digit.
void PruebaPromos::respuesta_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo_contenido");
    QTest::addColumn<int>("estado");
    QTest::addColumn<bool>("mostrado");

    QTest::newRow("\"1\"") << QByteArray("1") << QByteArray() << 200 << true;
    QTest::newRow("\"1\" como JSON")
        << QByteArray("1") << QByteArray("application/json") << 200 << true;
    // Four bytes: the little-endian byte order mark FF FE, then 31 00 for "1". The literal is
    // split because "\xfe1" would be read as one hex escape, and the length is given because the
    // text holds a zero byte.
    QTest::newRow("\"1\" en UTF-16") << QByteArray("\xff\xfe"
                                                   "1\0",
                                                   4)
                                     << QByteArray("text/plain; charset=utf-16") << 200 << true;
    // Only the body counts: a 500 that carries "1" still shows the button.
    QTest::newRow("el estado no decide") << QByteArray("1") << QByteArray() << 500 << true;
    QTest::newRow("\"1\\n\" sin recortar") << QByteArray("1\n") << QByteArray() << 200 << false;
    QTest::newRow("\" 1\"") << QByteArray(" 1") << QByteArray() << 200 << false;
    QTest::newRow("\"0\"") << QByteArray("0") << QByteArray() << 200 << false;
    QTest::newRow("vacío") << QByteArray() << QByteArray() << 200 << false;
}

void PruebaPromos::respuesta()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo_contenido);
    QFETCH(int, estado);
    QFETCH(bool, mostrado);

    Panel p;
    p.e.servidor.guion(ruta_promos, Guion::texto(cuerpo, tipo_contenido, estado));
    // The spy has to exist before iniciar() so that no signal is missed. One cambio is expected in
    // every row, also in those that end with the button hidden, which makes it usable as the mark
    // that the answer was handled.
    QSignalSpy cambios(&p.estado(), &PromosState::cambio);
    p.promos->iniciar();
    QTRY_COMPARE(cambios.count(), 1);
    QCOMPARE(p.estado().mostrar_boton, mostrado);
    QCOMPARE(p.mostrado(), mostrado);

    const PeticionRecibida &peticion = p.e.servidor.peticiones().first();
    QCOMPARE(peticion.metodo, "GET");
    QCOMPARE(peticion.ruta, ruta_promos.toUtf8());

    // Shown: the whole width of the window; hidden: no room at all.
    QTRY_COMPARE(p.promos->height(), mostrado ? 48 : 0);
    QCOMPARE(p.promos->width(), p.e.ventana.width());
}

// Three kinds of failure, each after a "1" and after a "0", give six rows. Both starting states
// are needed: with one alone, a failure that forced the button to that same state would go
// unnoticed.
void PruebaPromos::falla_conserva_el_estado_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo_contenido");
    QTest::addColumn<QString>("consola");

    // The mode travels through the table as an int, and the test casts it back to Guion::Modo.
    const int responder = int(Guion::Modo::responder);
    for (const QByteArray &antes : {QByteArray("1"), QByteArray("0")}) {
        const QByteArray previo = antes == "1" ? "tras \"1\": " : "tras \"0\": ";
        QTest::newRow(QByteArray(previo + "conexión cerrada").constData())
            << antes << int(Guion::Modo::cerrar) << QByteArray() << QByteArray()
            << u"Http Connection Error"_s;
        QTest::newRow(QByteArray(previo + "sin respuesta a tiempo").constData())
            << antes << int(Guion::Modo::nunca) << QByteArray() << QByteArray()
            << u"Connection Timeout"_s;
        // The byte FF cannot occur in UTF-8, so decoding must fail. A lenient decoder would yield
        // a text other than "1" and hide the button, which the rows that start from "1" would
        // catch.
        QTest::newRow(QByteArray(previo + "bytes no válidos").constData())
            << antes << responder << QByteArray("0\xff") << QByteArray("text/plain; charset=utf-8")
            << u"Respuesta de promociones no válida en su juego de caracteres"_s;
    }
}

void PruebaPromos::falla_conserva_el_estado()
{
    QFETCH(QByteArray, antes);
    QFETCH(int, modo);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo_contenido);
    QFETCH(QString, consola);

    Panel p;
    p.e.servidor.guion(ruta_promos, Guion::texto(antes));
    // A complete, successful request sets the starting state. Only then is the script for the same
    // path replaced by the failing one.
    p.preguntar();
    const bool mostrado = antes == "1";
    QCOMPARE(p.mostrado(), mostrado);

    Guion falla = Guion::texto(cuerpo, tipo_contenido);
    falla.modo = Guion::Modo(modo);
    p.e.servidor.guion(ruta_promos, falla);
    // Capturing starts after the good request, so the text holds only what the failing one writes.
    SalidaCapturada salida;
    p.preguntar();
    // The capture may yield no text, and then only the console check is skipped. Splitting without
    // empty parts drops the piece after the final line break, so the comparison demands exactly
    // one line.
    if (const auto escrito = salida.texto())
        QCOMPARE(escrito->split(u'\n', Qt::SkipEmptyParts), QStringList{consola});
    QCOMPARE(p.estado().mostrar_boton, mostrado);
    QCOMPARE(p.mostrado(), mostrado);
    // Never a message.
    QCOMPARE(p.e.texto_mensaje(), QString());
}

void PruebaPromos::pregunta_al_iniciar_y_al_volver_al_frente()
{
    Panel p;
    p.e.servidor.guion(ruta_promos, Guion::texto("1"));

    // Before the full view is drawn the panel asks nothing, not even on a return to the foreground.
    p.volver_al_frente();
    // A request that must not happen cannot be waited for, so the test gives it 50 ms to show up
    // and then counts.
    QTest::qWait(50);
    QCOMPARE(p.e.servidor.peticiones().size(), 0);

    QSignalSpy cambios(&p.estado(), &PromosState::cambio);
    p.promos->iniciar();
    p.promos->iniciar();  // every redraw of the full view may call it
    QTRY_COMPARE(cambios.count(), 1);
    QVERIFY(p.mostrado());
    QCOMPARE(p.e.servidor.peticiones().size(), 1);

    // The site stops offering them while the window is away.
    p.e.servidor.guion(ruta_promos, Guion::texto("0"));
    // The totals go from one to two, for signals and requests alike. This also shows that the
    // repeated iniciar() did not leave the panel asking twice on each return.
    p.volver_al_frente();
    QTRY_COMPARE(cambios.count(), 2);
    QVERIFY(!p.mostrado());
    QCOMPARE(p.e.servidor.peticiones().size(), 2);
}

void PruebaPromos::decide_la_ultima_respuesta_data()
{
    QTest::addColumn<QByteArray>("lenta");   // the answer to the first request, which arrives last
    QTest::addColumn<QByteArray>("rapida");  // the answer to the second request
    QTest::newRow("la primera pedida llega al final con \"1\"")
        << QByteArray("1") << QByteArray("0");
    QTest::newRow("la primera pedida llega al final con \"0\"")
        << QByteArray("0") << QByteArray("1");
}

// Answers are applied in order of arrival, not of request. With lenta "1" and rapida "0", the
// button is hidden after the first cambio and shown after the second, when the delayed answer
// comes in.
void PruebaPromos::decide_la_ultima_respuesta()
{
    QFETCH(QByteArray, lenta);
    QFETCH(QByteArray, rapida);

    Panel p;
    Guion primera = Guion::texto(lenta);
    primera.retraso = 800ms;
    p.e.servidor.guion(ruta_promos, primera);
    QSignalSpy cambios(&p.estado(), &PromosState::cambio);
    auto a = p.estado().mostrar_promo();
    // The first request must have reached the server before the script is replaced, or it could be
    // given the quick answer as well.
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);

    p.e.servidor.guion(ruta_promos, Guion::texto(rapida));
    auto b = p.estado().mostrar_promo();
    // The first signal has to come from the quick answer, so it must arrive within the 800 ms by
    // which the other is held back.
    QTRY_COMPARE(cambios.count(), 1);
    QCOMPARE(p.mostrado(), rapida == "1");

    // Both tasks are run to their end before the final count, so neither is still pending when
    // Panel is destroyed.
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));
    QCOMPARE(cambios.count(), 2);
    QCOMPARE(p.mostrado(), lenta == "1");
}

// The panel is deleted while its request is under way. The pending task must still come to an end,
// since waitFor() returns only then, and it must do so without using the deleted state.
void PruebaPromos::respuesta_tras_cerrar_el_panel()
{
    Panel p;
    Guion lenta = Guion::texto("1");
    lenta.retraso = 500ms;
    p.e.servidor.guion(ruta_promos, lenta);
    auto tarea = p.estado().mostrar_promo();
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);
    delete p.promos;  // its clock-in screen closed
    QCoro::waitFor(std::move(tarea));
    // A return to the foreground no longer reaches it.
    p.volver_al_frente();
    QTest::qWait(50);
    QCOMPARE(p.e.servidor.peticiones().size(), 1);
}

// The two flags fail at different points. With puede false the address is asked about but never
// opened; with abre false it is handed over and the opening fails. Both end in the same console
// line.
void PruebaPromos::abrirliga_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("puede");  // the launcher takes the address
    QTest::addColumn<bool>("abre");   // and finds a browser for it
    QTest::newRow("clic") << u"clic"_s << true << true;
    QTest::newRow("Enter") << u"enter"_s << true << true;
    QTest::newRow("Espacio") << u"espacio"_s << true << true;
    QTest::newRow("dirección que no se puede abrir") << u"clic"_s << false << false;
    QTest::newRow("sin navegador") << u"clic"_s << true << false;
}

void PruebaPromos::abrirliga()
{
    QFETCH(QString, como);
    QFETCH(bool, puede);
    QFETCH(bool, abre);

    Panel p;
    p.e.plataforma.lanzador.puede = puede;
    p.e.plataforma.lanzador.abre = abre;
    p.e.servidor.guion(ruta_promos, Guion::texto("1"));
    p.preguntar();
    QWidget *boton = p.boton();
    QVERIFY(boton->isVisible());
    QCOMPARE(boton->accessibleName(), u"Ver Promociones"_s);

    const QUrl pagina = p.e.servidor.url(u"/descuentos_trabajadores.php"_s);
    SalidaCapturada salida;
    if (como == u"clic"_s) {
        QTest::mouseClick(boton, Qt::LeftButton);
    } else {
        boton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(boton, como == u"enter"_s ? Qt::Key_Return : Qt::Key_Space);
    }
    // Comparing the whole list also proves that one click or key press asks about the address
    // once.
    QTRY_COMPARE(p.e.plataforma.lanzador.consultadas, QList<QUrl>{pagina});
    // The short wait lets a launch that should not happen appear in abiertas before the list is
    // compared.
    QTest::qWait(20);
    QCOMPARE(p.e.plataforma.lanzador.abiertas, puede ? QList<QUrl>{pagina} : QList<QUrl>{});
    if (const auto escrito = salida.texto())
        QCOMPARE(*escrito, abre ? QString() : u"Could not launch "_s + pagina.toString() + u"\n"_s);
    QCOMPARE(p.e.texto_mensaje(), QString());
}

void PruebaPromos::dibujo()
{
    Panel p;
    p.e.servidor.guion(ruta_promos, Guion::texto("1"));
    p.preguntar();
    // The height settles after the answer, so the picture is taken only once the panel has its
    // full 48 pixels.
    QTRY_COMPARE(p.promos->height(), 48);
    const QImage imagen = p.promos->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The picture is in device pixels, so the area of the star grows with the square of this
    // ratio: the floor of 40 yellow pixels becomes 160 at a ratio of 2.
    const qreal razon = imagen.devicePixelRatio();
    // Flat orange to the square corners.
    const QColor naranja = QColor::fromRgba(BotonPromos::naranja);
    // Opposite corners are sampled because rounded corners would let another colour through there.
    QCOMPARE(imagen.pixelColor(0, 0), naranja);
    QCOMPARE(imagen.pixelColor(imagen.width() - 1, imagen.height() - 1), naranja);
    // A yellow star with its dark shadow, and white text.
    int amarillos = 0, sombra = 0, blancos = 0;
    for (int y = 0; y < imagen.height(); ++y) {
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            // Each comparison adds 0 or 1. Yellow and white must match exactly, which leaves out
            // smoothed edges, while the shadow is matched by a range of dark tones because it has
            // no single colour.
            amarillos += c == QColor(0xFF, 0xEB, 0x3B);
            sombra += c.red() < 0x90 && c.green() < 0x40 && c.blue() < 0x20;
            blancos += c == QColor(Qt::white);
        }
    }
    QVERIFY2(amarillos > 40 * razon * razon, qPrintable(QString::number(amarillos)));
    QVERIFY2(sombra > 5, qPrintable(QString::number(sombra)));
    QVERIFY2(blancos > 50, qPrintable(QString::number(blancos)));
}

QTEST_MAIN(PruebaPromos)
#include "prueba_promos.moc"
