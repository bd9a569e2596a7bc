// Mouse events go through the window, which picks the widget under the pointer as a click would.
#define QTEST_QPA_MOUSE_HANDLING

#include "banco.h"
#include "pagina_de_error.h"

#include "shell/estilo.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A page that counts its deaths and may keep the back request for itself.
class PaginaPrueba : public Pagina {
public:
    // Builds a page without a parent and names it after its route, so nombres() can compare the
    // stack with plain route strings. With guarda_atras true, atras() claims the back request.
    explicit PaginaPrueba(const QString &nombre, bool guarda_atras = false)
        : guarda_atras_(guarda_atras)
    {
        setObjectName(nombre);
        boton = new QPushButton(u"Pulsar"_s, this);
        // A fixed place that tests can aim at: carga_se_cierra_al_soltar_sobre_el_fondo clicks at
        // its top left plus (5, 5), which is (405, 355), to prove that an overlay keeps the click
        // from reaching it.
        boton->setGeometry(400, 350, 150, 50);
        connect(boton, &QPushButton::clicked, this, [this] { ++pulsaciones; });
    }
    ~PaginaPrueba() override { ++muertes; }
    // The return value tells the navigator whether the page has dealt with the request. True
    // leaves the page on the stack, as the "/propia" rows of peticion_atras expect, and false lets
    // the navigator close it.
    bool atras() override
    {
        if (guarda_atras_)
            ++atras_propios;
        return guarda_atras_;
    }

    // Shared by every page of every test, so pages torn down with an earlier test's window count
    // too. A test that reads it must set it to zero first.
    static inline int muertes = 0;
    QPushButton *boton;
    int pulsaciones = 0;
    int atras_propios = 0;

private:
    bool guarda_atras_;
};

// Registers three plain routes and "/propia", the one whose page holds on to the back request. A
// route outside these four, such as "/nada", counts as unknown.
void registrar_pruebas(Navegador &navegador)
{
    // The factory captures ruta by value because it runs long after the loop, when the string that
    // the reference named is gone.
    for (const QString &ruta : {u"/a"_s, u"/b"_s, u"/c"_s})
        navegador.registrar(ruta, [ruta](Entorno &, QWidget *) { return new PaginaPrueba(ruta); });
    navegador.registrar(u"/propia"_s,
                        [](Entorno &, QWidget *) { return new PaginaPrueba(u"/propia"_s, true); });
}

// Lists the pages from the bottom of the stack to the top. Messages and loading overlays do not
// appear here, which is why tests can open one and still expect only the routes.
QStringList nombres(const Navegador &navegador)
{
    QStringList lista;
    const auto paginas = navegador.paginas();
    for (const QWidget *pagina : paginas)
        lista.append(pagina->objectName());
    return lista;
}

// Runs what deleteLater() left for later.
void borrar_pendientes()
{
    // The null receiver means all objects. The tests call this directly because a deferred
    // deletion otherwise waits for control to return to an event loop, and most test steps never
    // do that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A coroutine that runs up to the co_await and then returns to its caller with the dialog open.
// The text is taken by value so that the coroutine frame owns it while suspended; a reference
// could outlive the caller's string. The flag is set only after the dialog has ended.
QCoro::Task<> mensaje_en(Dialogos *dialogos, QString texto, bool *cerrado)
{
    co_await dialogos->mensaje(std::move(texto));
    *cerrado = true;
}

// Like mensaje_en, but keeps the answer. An empty optional means that the question is still open,
// which a plain bool could not tell apart from a refusal.
QCoro::Task<> confirmar_en(Dialogos *dialogos, QString texto, std::optional<bool> *respuesta)
{
    *respuesta = co_await dialogos->confirmar(std::move(texto));
}

// The window on screen with the test routes registered.
struct BancoCapas : Banco {
    // The base Banco is built before this body runs, so its navigator already exists when the
    // routes are added.
    BancoCapas() { registrar_pruebas(navegador); }
    // The start of most tests: the window shown and page /a alone on the stack.
    bool en_a() { return expuesta && navegador.reemplazar(u"/a"_s); }
    // A message awaited as a screen awaits it; mensaje_cerrado once it has ended.
    void mensaje(QString texto) { mensaje_en(&dialogos, std::move(texto), &mensaje_cerrado); }
    // Nothing here sets it back to false, so a test that opens a second message has to do it
    // before waiting again.
    bool mensaje_cerrado = false;
};

// Finds a descendant by object name and type, and passes over hidden ones. A closed layer may
// still be a child until its deferred deletion runs, and a plain findChild could return that one.
// Visibility is judged relative to raiz. The result is null when nothing matches.
template <typename T = QWidget>
T *buscar(QWidget &raiz, const QString &nombre)
{
    const auto todos = raiz.findChildren<T *>(nombre);
    for (T *w : todos) {
        if (w->isVisibleTo(&raiz))
            return w;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. Each test builds its own BancoCapas, so only
// PaginaPrueba::muertes carries over from one to the next.
class PruebaCapas : public QObject {
    Q_OBJECT
private slots:
    void navegacion_data();
    void navegacion();
    void ruta_desconocida_no_abre_nada();
    void peticion_atras_data();
    void peticion_atras();
    void carga_se_cierra_al_soltar_sobre_el_fondo();
    void cerrar_carga_sin_ninguna_no_hace_nada();
    void cargas_apiladas_se_cierran_de_la_mas_reciente();
    void mensaje_muestra_texto_plano_y_clic_al_lado_no_cierra();
    void mensaje_con_teclado();
    void mensaje_largo_sin_espacios_data();
    void mensaje_largo_sin_espacios();
    void dialogos_terminan_al_reemplazar_la_pila();
    void confirmar_data();
    void confirmar();
    void hoja_compartida_en_cada_capa_menos_la_que_no_la_usa();
    void dialogos_preparados_sin_mostrarse_ni_quedar();
    void dialogos_para_un_lector_de_pantalla_data();
    void dialogos_para_un_lector_de_pantalla();
};

void PruebaCapas::navegacion_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QStringList>("paginas");
    QTest::addColumn<int>("muertas");

    QTest::newRow("reemplazar") << QStringList{u"reemplazar /a"_s} << QStringList{u"/a"_s} << 0;
    QTest::newRow("empujar") << QStringList{u"reemplazar /a"_s, u"empujar /b"_s, u"empujar /c"_s}
                             << QStringList{u"/a"_s, u"/b"_s, u"/c"_s} << 0;
    QTest::newRow("reemplazar quita todo")
        << QStringList{u"reemplazar /a"_s, u"empujar /b"_s, u"dialogo /c"_s,
                       u"carga"_s,         u"mensaje"_s,    u"reemplazar /a"_s}
        << QStringList{u"/a"_s} << 3;
    QTest::newRow("cerrar la de arriba")
        << QStringList{u"reemplazar /a"_s, u"empujar /b"_s, u"cerrar"_s} << QStringList{u"/a"_s}
        << 1;
    QTest::newRow("cerrar un dialogo de pagina")
        << QStringList{u"reemplazar /a"_s, u"dialogo /b"_s, u"cerrar"_s} << QStringList{u"/a"_s}
        << 1;
    // Closing twice with one page on the stack must leave it there, so the expected deaths are 0.
    QTest::newRow("la de abajo no se cierra")
        << QStringList{u"reemplazar /a"_s, u"cerrar"_s, u"cerrar"_s} << QStringList{u"/a"_s} << 0;
    QTest::newRow("pagina con datos") << QStringList{u"reemplazar /a"_s, u"pagina datos"_s}
                                      << QStringList{u"/a"_s, u"datos"_s} << 0;
}

// Plays the row's steps against a fresh window, then checks the deaths, the stack order, the
// geometry and visibility of the layers, and their reaction to a resize.
void PruebaCapas::navegacion()
{
    QFETCH(QStringList, pasos);
    QFETCH(QStringList, paginas);
    QFETCH(int, muertas);

    BancoCapas banco;
    QVERIFY(banco.expuesta);
    int cambios = 0;
    connect(&banco.navegador, &Navegador::cambio, this, [&cambios] { ++cambios; });
    for (const QString &paso : std::as_const(pasos)) {
        // The first word is the order and the rest its argument: "empujar /b" gives "empujar" and
        // "/b", while "cerrar" gives an empty argument.
        const QString orden = paso.section(u' ', 0, 0);
        const QString argumento = paso.section(u' ', 1);
        if (orden == u"reemplazar")
            QVERIFY(banco.navegador.reemplazar(argumento));
        else if (orden == u"empujar")
            QVERIFY(banco.navegador.empujar(argumento));
        else if (orden == u"dialogo")
            banco.navegador.empujar_dialogo(new PaginaPrueba(argumento));
        else if (orden == u"pagina")
            banco.navegador.empujar_pagina(new PaginaPrueba(argumento));
        else if (orden == u"cerrar")
            banco.navegador.cerrar();
        else if (orden == u"carga")
            banco.dialogos.mostrar_loading();
        else if (orden == u"mensaje")
            banco.mensaje(u"hola"_s);
        else
            QFAIL(qPrintable(u"paso desconocido "_s + paso));
    }

    // Zeroed after the steps and just before the deletions are run, so only deferred deaths are
    // counted. A layer deleted on the spot during a step would be lost from the count, and rows
    // that expect deaths would fail.
    PaginaPrueba::muertes = 0;
    borrar_pendientes();
    QCOMPARE(PaginaPrueba::muertes, muertas);
    QCOMPARE(nombres(banco.navegador), paginas);
    QVERIFY(cambios >= pasos.size() - pasos.count(u"cerrar"_s));

    // Every layer fills the window; only the top page is drawn.
    const auto hijos = banco.ventana.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Works only while the window has no direct child widgets apart from the layers. It also shows
    // that the removed overlay and message are really gone and not just hidden.
    QCOMPARE(hijos.size(), paginas.size());
    const QList<QWidget *> pila = banco.navegador.paginas();
    for (QWidget *pagina : pila) {
        QCOMPARE(pagina->geometry(), banco.ventana.rect());
        QCOMPARE(pagina->isVisibleTo(&banco.ventana), pagina == pila.last());
    }
    QCOMPARE(banco.navegador.actual(), pila.last());
    QCOMPARE(banco.dialogos.cargas_abiertas(), 0);

    // Layers follow the window's size.
    banco.ventana.resize(640, 480);
    // Checked with no event processing in between, so the new size must reach the top layer during
    // resize() itself.
    QCOMPARE(pila.last()->size(), QSize(640, 480));
}

// A failed navigation must leave the stack alone. For reemplazar() this means that the route is
// looked up before the old pages are removed.
void PruebaCapas::ruta_desconocida_no_abre_nada()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    QVERIFY(!banco.navegador.reemplazar(u"/nada"_s));
    QVERIFY(!banco.navegador.empujar(u"/nada"_s));
    QCOMPARE(nombres(banco.navegador), QStringList{u"/a"_s});
    QVERIFY(banco.navegador.tiene(u"/b"_s));
    QVERIFY(!banco.navegador.tiene(u"/nada"_s));
}

// Crosses two gestures with four situations and adds one case with a lone page, nine rows in all.
// The column encima holds a route to push, the word "mensaje" or "carga", or nothing.
void PruebaCapas::peticion_atras_data()
{
    QTest::addColumn<QString>("encima");
    QTest::addColumn<QString>("gesto");
    QTest::addColumn<QStringList>("quedan");

    for (const QString &gesto : {u"alt+izquierda"_s, u"boton atras"_s}) {
        QTest::newRow(qPrintable(u"cierra la de arriba, "_s + gesto))
            << u"/b"_s << gesto << QStringList{u"/a"_s};
        QTest::newRow(qPrintable(u"la pagina lo atiende, "_s + gesto))
            << u"/propia"_s << gesto << QStringList{u"/a"_s, u"/propia"_s};
        QTest::newRow(qPrintable(u"un mensaje encima lo impide, "_s + gesto))
            << u"mensaje"_s << gesto << QStringList{u"/a"_s, u"/b"_s};
        QTest::newRow(qPrintable(u"una carga encima lo impide, "_s + gesto))
            << u"carga"_s << gesto << QStringList{u"/a"_s, u"/b"_s};
    }
    QTest::newRow("la unica pagina se queda")
        << QString() << u"alt+izquierda"_s << QStringList{u"/a"_s};
}

void PruebaCapas::peticion_atras()
{
    QFETCH(QString, encima);
    QFETCH(QString, gesto);
    QFETCH(QStringList, quedan);

    BancoCapas banco;
    QVERIFY(banco.en_a());
    // A second page goes under the message or overlay so that a back request leaking through would
    // show. With /a alone nothing could be closed, and the row would pass whatever happened.
    if (encima == u"mensaje" || encima == u"carga")
        banco.navegador.empujar(u"/b"_s);
    if (encima == u"mensaje")
        banco.mensaje(u"hola"_s);
    else if (encima == u"carga")
        banco.dialogos.mostrar_loading();
    else if (!encima.isEmpty())
        banco.navegador.empujar(encima);

    // The gesture goes to the widget under focus or pointer and reaches the window unless taken.
    QWidget *arriba = banco.ventana.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last();
    if (gesto == u"alt+izquierda") {
        QTest::keyClick(arriba, Qt::Key_Left, Qt::AltModifier);
    } else {
        // Both halves of the click are sent, and the page must still see one request, as the check
        // on atras_propios below demands.
        QTest::mousePress(arriba, Qt::BackButton, {}, QPoint(10, 10));
        QTest::mouseRelease(arriba, Qt::BackButton, {}, QPoint(10, 10));
    }
    borrar_pendientes();
    QCOMPARE(nombres(banco.navegador), quedan);
    if (auto *propia = dynamic_cast<PaginaPrueba *>(banco.navegador.actual());
        propia && encima == u"/propia")
        QCOMPARE(propia->atras_propios, 1);
    // Says something only in the "mensaje" rows, where the message must survive the gesture. In
    // the others no message was opened.
    QVERIFY(!banco.mensaje_cerrado);
}

void PruebaCapas::carga_se_cierra_al_soltar_sobre_el_fondo()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    // The cast holds because every route registered for these tests builds a PaginaPrueba.
    auto *pagina = static_cast<PaginaPrueba *>(banco.navegador.actual());
    banco.dialogos.mostrar_loading();
    QCOMPARE(banco.dialogos.cargas_abiertas(), 1);

    QWidget *carga = buscar(banco.ventana, u"carga"_s);
    QVERIFY(carga);
    QCOMPARE(carga->geometry(), banco.ventana.rect());
    // A click on the white disc in the middle leaves it open.
    QTest::mouseClick(&banco.ventana, Qt::LeftButton, {}, banco.ventana.rect().center());
    QCOMPARE(banco.dialogos.cargas_abiertas(), 1);
    // A press alone leaves it open; the click lands on the backdrop, not on the button below it
    // (away from the disc, which lies over the button's middle).
    const QPoint sobre_boton = pagina->boton->geometry().topLeft() + QPoint(5, 5);
    // childAt() returns the deepest widget at the point. Getting the overlay itself proves both
    // that it covers the button and that the disc does not reach this far.
    QCOMPARE(banco.ventana.childAt(sobre_boton), carga);
    QTest::mousePress(&banco.ventana, Qt::LeftButton, {}, sobre_boton);
    QCOMPARE(banco.dialogos.cargas_abiertas(), 1);
    QTest::mouseRelease(&banco.ventana, Qt::LeftButton, {}, sobre_boton);
    QCOMPARE(banco.dialogos.cargas_abiertas(), 0);
    // The overlay goes away on release, so this guards against the button underneath receiving the
    // end of the same click.
    QCOMPARE(pagina->pulsaciones, 0);
    borrar_pendientes();
    QVERIFY(!buscar(banco.ventana, u"carga"_s));

    // The screen's own closing later finds none and changes nothing.
    banco.dialogos.cerrar_loading();
    QCOMPARE(nombres(banco.navegador), QStringList{u"/a"_s});
}

// A message is left open on purpose: if cerrar_loading() took away the top layer without checking
// what it is, the message would vanish here.
void PruebaCapas::cerrar_carga_sin_ninguna_no_hace_nada()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    banco.mensaje(u"sigue"_s);
    banco.dialogos.cerrar_loading();
    banco.dialogos.cerrar_loading();
    borrar_pendientes();
    QCOMPARE(banco.dialogos.cargas_abiertas(), 0);
    QVERIFY(buscar(banco.ventana, u"dialogo_mensaje"_s));
    QCOMPARE(nombres(banco.navegador), QStringList{u"/a"_s});
    QVERIFY(!banco.mensaje_cerrado);
}

void PruebaCapas::cargas_apiladas_se_cierran_de_la_mas_reciente()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    banco.dialogos.mostrar_loading();
    // Qt keeps sibling widgets in stacking order with the topmost last, so the last direct child
    // is the layer just opened. Both overlays share one name, so a search by name could not tell
    // them apart.
    QWidget *primera = banco.ventana.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last();
    banco.dialogos.mostrar_loading();
    QWidget *segunda = banco.ventana.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last();
    QVERIFY(primera != segunda);
    QCOMPARE(banco.dialogos.cargas_abiertas(), 2);

    // Escape on the top one is the keyboard's click beside it.
    QTest::keyClick(segunda, Qt::Key_Escape);
    QCOMPARE(banco.dialogos.cargas_abiertas(), 1);
    // Closing must hide the overlay at once. Its object is still there to be asked because the
    // deferred deletion has not been run yet.
    QVERIFY(segunda->isHidden());
    QVERIFY(!primera->isHidden());

    // A page pushed meanwhile goes on top; the overlay under it closes all the same.
    banco.navegador.empujar(u"/b"_s);
    banco.dialogos.cerrar_loading();
    QCOMPARE(banco.dialogos.cargas_abiertas(), 0);
    QCOMPARE(nombres(banco.navegador), (QStringList{u"/a"_s, u"/b"_s}));
    banco.dialogos.cerrar_loading();
    QCOMPARE(nombres(banco.navegador), (QStringList{u"/a"_s, u"/b"_s}));
}

void PruebaCapas::mensaje_muestra_texto_plano_y_clic_al_lado_no_cierra()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    // The page has to be long enough to overflow the dialog, since the check on the scroll bar
    // below depends on it.
    const QString pagina_error = pagina_de_error(80);
    banco.mensaje(pagina_error);

    QWidget *dialogo = buscar(banco.ventana, u"dialogo_mensaje"_s);
    QVERIFY(dialogo);
    QCOMPARE(buscar<QLabel>(*dialogo, u"titulo_dialogo"_s)->text(), u"Tikora Desktop"_s);
    auto *texto = buscar<QTextEdit>(*dialogo, u"texto_mensaje"_s);
    QVERIFY(texto);
    // Equality with the source shows that the markup is displayed as written. Had it been read as
    // HTML, the tags would be missing from the plain text.
    QCOMPARE(texto->toPlainText(), pagina_error);
    QVERIFY(texto->isReadOnly());
    auto *aceptar = buscar<QPushButton>(*dialogo, u"boton_aceptar"_s);
    QCOMPARE(aceptar->text(), u"Aceptar"_s);

    // The long text scrolls inside the card, which stays within the window.
    QTRY_VERIFY(texto->verticalScrollBar()->maximum() > 0);
    // The text area's rectangle is translated into the dialog's coordinates first, because its own
    // position is relative to its direct parent.
    const QRect zona_texto(texto->mapTo(dialogo, QPoint(0, 0)), texto->size());
    QVERIFY(dialogo->rect().contains(zona_texto));

    // A click beside the dialog does nothing.
    QCOMPARE(banco.ventana.childAt(5, 5), dialogo);
    QTest::mouseClick(&banco.ventana, Qt::LeftButton, {}, QPoint(5, 5));
    // Gives a wrongly accepted click the chance to resume the waiting coroutine before the flag is
    // read.
    QCoreApplication::processEvents();
    QVERIFY(!banco.mensaje_cerrado);
    QVERIFY(banco.navegador.contiene(dialogo));

    QTest::mouseClick(aceptar, Qt::LeftButton);
    QTRY_VERIFY(banco.mensaje_cerrado);
    QVERIFY(!banco.navegador.contiene(dialogo));
    QCOMPARE(nombres(banco.navegador), QStringList{u"/a"_s});
}

void PruebaCapas::mensaje_con_teclado()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    banco.mensaje(u"Listo"_s);
    QWidget *dialogo = buscar(banco.ventana, u"dialogo_mensaje"_s);
    // The focus is inside the dialog, on its button.
    QCOMPARE(banco.ventana.focusWidget(), buscar(*dialogo, u"boton_aceptar"_s));
    // Enter from the text area is Aceptar too, and so is Escape: the message has no other answer.
    QWidget *texto = buscar(*dialogo, u"texto_mensaje"_s);
    QTest::keyClick(texto, Qt::Key_Return);
    QTRY_VERIFY(banco.mensaje_cerrado);

    // Cleared before the second message opens. Otherwise the last QTRY_VERIFY would pass at once
    // on the value left by the first.
    banco.mensaje_cerrado = false;
    banco.mensaje(u"Otra vez"_s);
    // Looked up again because the second message is a new layer, and the old pointer belongs to
    // the one already closed.
    dialogo = buscar(banco.ventana, u"dialogo_mensaje"_s);
    QTest::keyClick(buscar(*dialogo, u"texto_mensaje"_s), Qt::Key_Escape);
    QTRY_VERIFY(banco.mensaje_cerrado);
}

// Pairs the text given with the text expected on screen. The limit is 64 * 1024 = 65536 UTF-16
// units: a run of exactly that length stays whole, while 65539 units are cut to 65536 followed by
// an ellipsis, 65537 in all.
void PruebaCapas::mensaje_largo_sin_espacios_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("visto");  // without the invisible break opportunities

    const QString palabras = u"Internacionalización https://ejemplo.mx/a/b/c?d=1 "_s.repeated(3);
    QTest::newRow("palabras largas intactas") << palabras << palabras;
    const QString corrida(64 * 1024, u'x');
    QTest::newRow("64 KiB sin espacios") << corrida << corrida;
    QTest::newRow("más que el tope: cortado")
        << QString(corrida + u"yyy"_s) << QString(corrida + u'…');
    const QString emoji = u"😀"_s.repeated(40);  // surrogate pairs are never split
    QTest::newRow("pares sustitutos") << emoji << emoji;
}

// A long run without a space is laid out wrapped at the edge, without a horizontal scroll, and
// a text longer than any message is cut.
void PruebaCapas::mensaje_largo_sin_espacios()
{
    QFETCH(QString, texto);
    QFETCH(QString, visto);
    BancoCapas banco;
    QVERIFY(banco.en_a());
    banco.mensaje(texto);
    QWidget *dialogo = buscar(banco.ventana, u"dialogo_mensaje"_s);
    QVERIFY(dialogo);
    auto *editor = buscar<QTextEdit>(*dialogo, u"texto_mensaje"_s);
    QVERIFY(editor);
    QString mostrado = editor->toPlainText();
    // Ordinary words and addresses must not receive zero-width spaces, since those would travel
    // along when a person copies the text. Only the row with words contains a space.
    if (texto.contains(u' '))
        QVERIFY(!mostrado.contains(QChar(0x200B)));
    // The zero-width spaces added as break points are taken out before comparing, so what remains
    // must be the original text. A surrogate pair split by one would already have been laid out
    // broken.
    QCOMPARE(mostrado.remove(QChar(0x200B)), visto);
    // The ideal width is that of the widest laid-out line, so this fails if any run was left
    // unwrapped.
    QVERIFY(editor->document()->idealWidth() <= editor->viewport()->width());
    QCOMPARE(editor->horizontalScrollBar()->maximum(), 0);
    // Applies to the two 64 KiB rows alone. A height above 1000 shows that the run was really
    // wrapped into many lines and not clipped.
    if (texto.size() > 1000)
        QVERIFY(editor->document()->documentLayout()->documentSize().height() > 1000);
}

// Stacks a message, a question and an overlay, then replaces the stack beneath them. The waiting
// coroutines must resume and not stay suspended for ever, and a question removed without an answer
// counts as a refusal.
void PruebaCapas::dialogos_terminan_al_reemplazar_la_pila()
{
    BancoCapas banco;
    QVERIFY(banco.en_a());
    std::optional<bool> respuesta;
    banco.mensaje(u"uno"_s);
    confirmar_en(&banco.dialogos, u"dos"_s, &respuesta);
    banco.dialogos.mostrar_loading();

    banco.navegador.reemplazar(u"/b"_s);
    borrar_pendientes();
    QTRY_VERIFY(banco.mensaje_cerrado);
    QTRY_VERIFY(respuesta.has_value());
    QCOMPARE(*respuesta, false);
    QCOMPARE(banco.dialogos.cargas_abiertas(), 0);
    QCOMPARE(nombres(banco.navegador), QStringList{u"/b"_s});
}

// An action is either one of the keyboard words that confirmar() recognises or the object name of
// a button to click. The last row matters most: Enter accepts in general, but on the focused
// Cancelar it must refuse.
void PruebaCapas::confirmar_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("esperada");

    QTest::newRow("Aceptar") << u"boton_aceptar"_s << true;
    QTest::newRow("Cancelar") << u"boton_cancelar"_s << false;
    QTest::newRow("Enter") << u"enter"_s << true;
    QTest::newRow("Escape") << u"escape"_s << false;
    QTest::newRow("Enter sobre Cancelar") << u"enter en cancelar"_s << false;
}

void PruebaCapas::confirmar()
{
    QFETCH(QString, accion);
    QFETCH(bool, esperada);

    BancoCapas banco;
    QVERIFY(banco.en_a());
    std::optional<bool> respuesta;
    confirmar_en(&banco.dialogos, u"Realmente quieres registrar tu Entrada"_s, &respuesta);
    QWidget *dialogo = buscar(banco.ventana, u"dialogo_confirmar"_s);
    QVERIFY(dialogo);
    QCOMPARE(buscar<QLabel>(*dialogo, u"texto_confirmar"_s)->text(),
             u"Realmente quieres registrar tu Entrada"_s);
    auto *aceptar = buscar<QPushButton>(*dialogo, u"boton_aceptar"_s);
    auto *cancelar = buscar<QPushButton>(*dialogo, u"boton_cancelar"_s);
    QCOMPARE(aceptar->text(), u"Aceptar"_s);
    QCOMPARE(cancelar->text(), u"Cancelar"_s);
    // Both positions are mapped to the dialog so they can be compared even if the buttons have
    // different parents. Aceptar has to be on the left.
    QVERIFY(aceptar->mapTo(dialogo, QPoint()).x() < cancelar->mapTo(dialogo, QPoint()).x());

    QTest::mouseClick(&banco.ventana, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    // Tests for the absence of an answer, not for a false one: a click beside the dialog must
    // leave the question open.
    QVERIFY(!respuesta);

    // The key goes to the dialog itself in the first two cases and to the button in the third,
    // which separates the dialog's default handling from the button's own.
    if (accion == u"enter")
        QTest::keyClick(dialogo, Qt::Key_Return);
    else if (accion == u"escape")
        QTest::keyClick(dialogo, Qt::Key_Escape);
    else if (accion == u"enter en cancelar")
        QTest::keyClick(cancelar, Qt::Key_Return);
    else
        QTest::mouseClick(buscar<QPushButton>(*dialogo, accion), Qt::LeftButton);
    QTRY_VERIFY(respuesta.has_value());
    QCOMPARE(*respuesta, esperada);
    QVERIFY(!banco.navegador.contiene(dialogo));
}

// Generates main() with a QApplication, which widgets need. It requires only the class
// declaration, so test bodies may follow it.
QTEST_MAIN(PruebaCapas)
// Every screen and dialog gets the shared style sheet; a page drawn by the style alone (the
// sign-in form) stays without one, its own sheet untouched.
void PruebaCapas::hoja_compartida_en_cada_capa_menos_la_que_no_la_usa()
{
    // The smallest page that refuses the shared sheet, by answering false from con_hoja().
    class SinHoja : public Pagina {
    public:
        bool con_hoja() const override { return false; }
    };
    BancoCapas banco;
    QVERIFY(banco.en_a());
    auto *dialogo = new QLabel(u"diálogo"_s);
    dialogo->setStyleSheet(u"QLabel { color: red; }"_s);
    banco.navegador.empujar_dialogo(dialogo);
    auto *sin_hoja = new SinHoja;
    banco.navegador.empujar_pagina(sin_hoja);
    banco.dialogos.mostrar_loading();

    QCOMPARE(banco.ventana.findChild<QWidget *>(u"/a"_s)->styleSheet(), hoja_estilo());
    // The shared sheet goes first and the dialog's own after it. Between rules of equal weight the
    // later one wins, so the dialog can override the shared style.
    QCOMPARE(dialogo->styleSheet(), hoja_estilo() + u"QLabel { color: red; }"_s);
    QVERIFY(sin_hoja->styleSheet().isEmpty());
    const auto cargas = banco.ventana.findChildren<QWidget *>(u"carga"_s);
    QCOMPARE(cargas.size(), 1);
    QCOMPARE(cargas.first()->styleSheet(), hoja_estilo());
}

// Records what is added to the host, snapshots its children, and checks that preparing the dialogs
// waits for a paint, runs once and leaves focus, stack and children as they were.
void PruebaCapas::dialogos_preparados_sin_mostrarse_ni_quedar()
{
    // The layers the warm-up builds in the host, by name.
    class Nacidas : public QObject {
    public:
        QStringList nombres;

    protected:
        bool eventFilter(QObject *, QEvent *evento) override
        {
            // The name is read at the moment the child is added, so a layer must have its object
            // name before it gets its parent. Otherwise an empty string would be recorded and the
            // comparison with capas would fail.
            if (evento->type() == QEvent::ChildAdded)
                nombres << static_cast<QChildEvent *>(evento)->child()->objectName();
            // Returning false lets the event continue to the host, so watching does not change its
            // behaviour.
            return false;
        }
    };
    BancoCapas banco;
    QVERIFY(banco.en_a());
    QWidget *anfitrion = banco.navegador.anfitrion();
    auto *pagina = static_cast<PaginaPrueba *>(banco.navegador.actual());
    pagina->boton->setFocus();
    QTest::qWait(100);  // the frame that draws the focus
    // Taken before the filter is installed and before anything is prepared. The later comparison
    // covers all child objects and their order, not only widgets.
    const QObjectList hijos = anfitrion->children();
    Nacidas nacidas;
    anfitrion->installEventFilter(&nacidas);
    // Preparing must not emit the navigator's change signal, because listeners would react to
    // layers that nobody opened.
    QSignalSpy cambios(&banco.navegador, &Navegador::cambio);

    // Nothing before the widget is painted; then each layer once, never shown, none left.
    banco.dialogos.preparar(*pagina->boton, {u"¿Seguro?"_s}, {u"Listo"_s});
    // A wait without a paint request: the list must still be empty, which shows that preparar()
    // has only armed the work.
    QTest::qWait(300);
    QVERIFY(nacidas.nombres.isEmpty());
    // Requests the repaint that the preparation is waiting for.
    pagina->boton->update();
    const QStringList capas{u"carga"_s, u"dialogo_confirmar"_s, u"dialogo_mensaje"_s};
    QTRY_COMPARE(nacidas.nombres, capas);
    QCOMPARE(anfitrion->children(), hijos);
    QCOMPARE(banco.ventana.focusWidget(), pagina->boton);
    QCOMPARE(cambios.count(), 0);
    QCOMPARE(nombres(banco.navegador), QStringList{u"/a"_s});

    // Once per pixel ratio: asked again, it builds nothing.
    banco.dialogos.preparar(*pagina->boton, {u"¿Seguro?"_s}, {u"Listo"_s});
    pagina->boton->update();
    // An absence cannot be waited for with QTRY, so a fixed time is allowed in which a second
    // round would have appeared.
    QTest::qWait(300);
    QCOMPARE(nacidas.nombres, capas);

    // The dialogs a person opens afterwards are as ever.
    banco.mensaje(u"Listo"_s);
    QWidget *dialogo = buscar(banco.ventana, u"dialogo_mensaje"_s);
    QVERIFY(dialogo && banco.navegador.contiene(dialogo));
    QCOMPARE(banco.ventana.focusWidget(), buscar(*dialogo, u"boton_aceptar"_s));
    QTest::keyClick(dialogo, Qt::Key_Return);
    QTRY_VERIFY(banco.mensaje_cerrado);
}

#include "prueba_capas.moc"

// The long row has 6 characters of "<html>" and 700 of "x", 706 in all. Its description keeps the
// first 600, which are the tag and 594 "x", and ends with an ellipsis.
void PruebaCapas::dialogos_para_un_lector_de_pantalla_data()
{
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("descripcion");

    const QString corta = u"Realmente quieres registrar tu Entrada"_s;
    QTest::newRow("confirmar") << true << corta << corta;
    QTest::newRow("mensaje") << false << u"Tu Entrada se registró correctamente"_s
                             << u"Tu Entrada se registró correctamente"_s;
    QTest::newRow("mensaje de una palabra") << false << u"Error"_s << u"Error"_s;
    // A server's error page is read out up to a length a person listens to.
    const QString larga = u"<html>"_s + QString(700, u'x');
    QTest::newRow("mensaje largo") << false << larga << larga.left(600) + QChar(0x2026);
}

// A screen reader finds a modal dialog (the confirm) or alert (the message) named by the title,
// whose description is its text, around the focused button; nothing between them is a window of
// its own (a "frame", inside which Orca reads no focus).
void PruebaCapas::dialogos_para_un_lector_de_pantalla()
{
    QFETCH(bool, pregunta);
    QFETCH(QString, texto);
    QFETCH(QString, descripcion);

    BancoCapas banco;
    QVERIFY(banco.en_a());
    // Focus starts on the page's button, so finding it on "Aceptar" later proves that the dialog
    // took it over.
    banco.navegador.actual()->findChild<QPushButton *>()->setFocus();
    std::optional<bool> respuesta;
    if (pregunta)
        confirmar_en(&banco.dialogos, texto, &respuesta);
    else
        banco.mensaje(texto);
    QWidget *dialogo =
        buscar(banco.ventana, pregunta ? u"dialogo_confirmar"_s : u"dialogo_mensaje"_s);
    QVERIFY(dialogo);
    // Qt owns and caches the interface, so the test must not delete it.
    QAccessibleInterface *capa = QAccessible::queryAccessibleInterface(dialogo);
    QCOMPARE(capa->role(), pregunta ? QAccessible::Dialog : QAccessible::AlertMessage);
    QCOMPARE(capa->text(QAccessible::Name), u"Tikora Desktop"_s);
    QCOMPARE(capa->text(QAccessible::Description), descripcion);
    QVERIFY(capa->state().modal);

    // The focus is on "Aceptar" inside it.
    QWidget *foco = QApplication::focusWidget();
    QCOMPARE(foco->objectName(), u"boton_aceptar"_s);
    QAccessibleInterface *boton = QAccessible::queryAccessibleInterface(foco);
    QCOMPARE(boton->role(), QAccessible::Button);
    QVERIFY(boton->state().focused);
    bool dentro = false;
    // Climbs from the button towards the root and stops at the dialog. Each ancestor on the way is
    // checked for the roles that would cut the button off from its dialog, and the class name is
    // printed to identify the culprit.
    for (QAccessibleInterface *arriba = boton->parent(); arriba; arriba = arriba->parent()) {
        if (arriba->object() == dialogo) {
            dentro = true;
            break;
        }
        QVERIFY2(arriba->role() != QAccessible::Border && arriba->role() != QAccessible::Window,
                 qPrintable(arriba->object()->metaObject()->className()));
    }
    QVERIFY(dentro);

    // What it holds: the title, the text and its buttons by name; nothing focusable unnamed.
    QStringList nombres, botones;
    QString contenido;
    // A std::function, because the lambda has to call itself by name. It walks depth first, so
    // names and buttons are collected in the order of the accessible children.
    std::function<void(QAccessibleInterface *)> recorrer = [&](QAccessibleInterface *i) {
        for (int n = 0; n < i->childCount(); ++n) {
            QAccessibleInterface *hijo = i->child(n);
            // Skips the whole subtree of an invisible child, as a reader would not reach what is
            // inside it.
            if (hijo->state().invisible)
                continue;
            if (hijo->role() == QAccessible::Button)
                botones << hijo->text(QAccessible::Name);
            else if (hijo->role() == QAccessible::StaticText)
                nombres << hijo->text(QAccessible::Name);
            else if (hijo->textInterface())
                contenido = hijo->textInterface()->text(0, hijo->textInterface()->characterCount());
            if (hijo->state().focusable)
                QVERIFY(!hijo->text(QAccessible::Name).isEmpty());
            recorrer(hijo);
        }
    };
    recorrer(capa);
    QCOMPARE(botones,
             pregunta ? QStringList({u"Aceptar"_s, u"Cancelar"_s}) : QStringList({u"Aceptar"_s}));
    // The question's text is a label, so it is listed after the title. The message's text sits in
    // a text area, reached through its text interface and therefore held in contenido.
    if (pregunta) {
        QCOMPARE(nombres, QStringList({u"Tikora Desktop"_s, texto}));
    } else {
        QCOMPARE(nombres, QStringList({u"Tikora Desktop"_s}));
        // Long runs are shown with invisible break opportunities.
        QCOMPARE(contenido.remove(QChar(0x200B)), texto);
    }

    // Answers from the focused button and waits for the coroutine to finish, so it writes its
    // result while the variables it points to still exist.
    QTest::keyClick(foco, Qt::Key_Return);
    if (pregunta)
        QTRY_VERIFY(respuesta.has_value());
    else
        QTRY_VERIFY(banco.mensaje_cerrado);
}
