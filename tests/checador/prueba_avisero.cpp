// The notice check and the notice window, against a scripted loopback service.
#include "base/tarea.h"
#include "casos.h"
#include "checador/avisero.h"
#include "entorno_prueba.h"
#include "salida_capturada.h"
#include "shell/controles.h"
#include "shell/imagenes.h"
#include "shell/marco.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace {

// Exercises the notice check in two ways. Chequeo scripts the service's answer at ruta_aviso, runs
// avisero() and then looks at the request, the console, the texts handed to mensaje_final and the
// page on top of the navigator. The later tests on company design, local files, links and nested
// tables skip the service: they build an Avisero from four strings and push it as a dialog. The
// script has to be set before the check starts. Widgets are looked up by object name, so renaming
// one in the window breaks these tests.
const QString ruta_aviso = u"/tikoradesktop/php/avisero.php"_s;
// One colour has the "#" and the other has not, so tests using this answer pass through both
// spellings. The body is bold "Hola": reading it back as plain "Hola" shows that the window took
// the markup as HTML.
const QByteArray aviso_completo =
    R"({"respuesta":"1","titulo":"Aviso","coltit":"#FFFFFF","fondotit":"033f75","mensaje":"<b>Hola</b>"})";

// A clock-in screen at the bottom of the stack, and what its mensaje_final was asked to show.
struct Chequeo {
    EntornoPrueba e;
    // A QPointer turns null when its object is deleted. A test can therefore delete the screen
    // while a check is running, and the destructor's delete then meets null and does nothing.
    QPointer<QObject> pantalla = new QObject;
    QStringList mensajes;

    // Puts one empty page at the bottom of the stack. Tests count from there: one page means no
    // notice window, two mean the window is open above it.
    Chequeo()
    {
        e.registrar_pagina_vacia(u"/completo"_s);
        e.navegador.reemplazar(u"/completo"_s);
    }
    ~Chequeo() { delete pantalla; }

    // Hands back the task without waiting for it, so that a test can act while the request is
    // under way. The callback keeps a pointer to this Chequeo, which must therefore outlive the
    // task.
    QCoro::Task<> iniciar(const QString &usuario = u"u77"_s, const QString &es = u"1"_s)
    {
        return avisero(e.entorno, pantalla.data(), usuario, es,
                       [this](QString texto) { mensajes << texto; });
    }
    // Blocks until the check has ended while the event loop goes on running. The loopback server
    // needs that loop to answer, and callers can look at the outcome as soon as this returns.
    void correr(const QString &usuario = u"u77"_s, const QString &es = u"1"_s)
    {
        QCoro::waitFor(iniciar(usuario, es));
    }
    // Gives null when the page on top is something other than a notice window; the tests read that
    // null as "no window was opened".
    Avisero *ventana() const { return qobject_cast<Avisero *>(e.navegador.actual()); }
    // Also gives null when no window is open, so a result that is dereferenced needs a check of
    // ventana() first.
    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return ventana() ? ventana()->findChild<T *>(nombre) : nullptr;
    }
};

}  // namespace

class PruebaAvisero : public QObject {
    Q_OBJECT

private slots:
    void peticion();
    void respuestas_data();
    void respuestas();
    void colores_data();
    void colores();
    void ventana_sobre_el_mensaje_final_data();
    void ventana_sobre_el_mensaje_final();
    void teclado_dentro_de_la_ventana();
    void respuesta_tras_cerrar_la_pantalla_data();
    void respuesta_tras_cerrar_la_pantalla();
    void diseno_de_la_empresa_data();
    void diseno_de_la_empresa();
    void cuerpo_no_lee_archivos();
    void enlaces_sin_accion();
    void tablas_anidadas_data();
    void tablas_anidadas();
};

void PruebaAvisero::peticion()
{
    Chequeo c;
    c.e.servidor.guion(ruta_aviso, Guion::texto(R"({"respuesta":"0"})"));
    // The user name holds characters that mean something in a form body. "+" must travel as %2B
    // and "&" as %26, or the server would read a space and a new field; the space becomes %20, and
    // "ñ" its two UTF-8 bytes, %C3%B1.
    c.correr(u"ana+1 ñ&x"_s, u"2"_s);
    QCOMPARE(c.e.servidor.peticiones().size(), 1);
    const PeticionRecibida &p = c.e.servidor.peticiones().first();
    QCOMPARE(p.metodo, "POST");
    QCOMPARE(p.ruta, ruta_aviso.toUtf8());
    QCOMPARE(p.cabecera("Content-Type"), "application/x-www-form-urlencoded");
    QCOMPARE(p.cuerpo, "usuario=ana%2B1%20%C3%B1%26x&es=2");
}

// Each row pairs an answer with three outcomes: console lines, message and window. The value of
// "respuesta" is printed before the other fields are judged, so an incomplete notice leaves two
// lines, "1" and the error. JSON that is no object leaves just the error, and an answer that is
// not JSON leaves no trace at all.
void PruebaAvisero::respuestas_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo_contenido");
    QTest::addColumn<int>("estado");
    QTest::addColumn<int>("modo");  // Guion::Modo
    QTest::addColumn<QStringList>("consola");
    QTest::addColumn<QString>("mensaje");  // "" none, "*" the transport's own text
    QTest::addColumn<QString>("titulo");   // the window's title; "" = no window

    const int responder = int(Guion::Modo::responder);
    const QString incompleto = LecturaAviso::texto_incompleto;
    const QString no_objeto = LecturaAviso::texto_no_objeto;
    const QStringList nada;

    QTest::newRow("\"1\" abre la ventana")
        << aviso_completo << QByteArray("application/json") << 200 << responder
        << QStringList{u"1"_s} << QString() << u"Aviso"_s;
    QTest::newRow("el estado no decide") << aviso_completo << QByteArray() << 500 << responder
                                         << QStringList{u"1"_s} << QString() << u"Aviso"_s;
    // The literal is cut in three because escapes are not processed inside a raw string. The byte
    // F1 is "ñ" in Latin-1 and is not valid UTF-8 here, so the title reads "Año" only if an answer
    // without a charset is decoded as Latin-1.
    QTest::newRow("Latin-1 sin charset")
        << QByteArray(R"({"respuesta":"1","titulo":"A)"
                      "\xf1"
                      R"(o","coltit":"000000","fondotit":"FFFFFF","mensaje":""})")
        << QByteArray("text/html") << 200 << responder << QStringList{u"1"_s} << QString()
        << u"Año"_s;
    // The number 1 prints the same console line as the text "1" but opens nothing: the type of the
    // value counts, not just how it looks when printed.
    QTest::newRow("número 1") << QByteArray(
        R"({"respuesta":1,"titulo":"T","coltit":"000000","fondotit":"FFFFFF","mensaje":""})")
                              << QByteArray() << 200 << responder << QStringList{u"1"_s}
                              << QString() << QString();
    QTest::newRow("\"0\"") << QByteArray(R"({"respuesta":"0"})") << QByteArray() << 200 << responder
                           << QStringList{u"0"_s} << QString() << QString();
    QTest::newRow("\"1 \" sin recortar")
        << QByteArray(R"({"respuesta":"1 "})") << QByteArray() << 200 << responder
        << QStringList{u"1 "_s} << QString() << QString();
    // A missing "respuesta" and an explicit null, in the next row, are told apart nowhere: both
    // print "null" and end the check quietly.
    QTest::newRow("sin respuesta") << QByteArray(R"({"titulo":"T"})") << QByteArray() << 200
                                   << responder << QStringList{u"null"_s} << QString() << QString();
    QTest::newRow("respuesta null")
        << QByteArray(R"({"respuesta":null})") << QByteArray() << 200 << responder
        << QStringList{u"null"_s} << QString() << QString();
    QTest::newRow("falta mensaje")
        << QByteArray(R"({"respuesta":"1","titulo":"T","coltit":"000000","fondotit":"FFFFFF"})")
        << QByteArray() << 200 << responder << QStringList{u"1"_s, u"Http Connection Error"_s}
        << incompleto << QString();
    QTest::newRow("título que no es texto")
        << QByteArray(
               R"({"respuesta":"1","titulo":5,"coltit":"000000","fondotit":"FFFFFF","mensaje":""})")
        << QByteArray() << 200 << responder << QStringList{u"1"_s, u"Http Connection Error"_s}
        << incompleto << QString();
    QTest::newRow("color que no es hexadecimal")
        << QByteArray(
               R"({"respuesta":"1","titulo":"T","coltit":"rojo","fondotit":"FFFFFF","mensaje":""})")
        << QByteArray() << 200 << responder << QStringList{u"1"_s, u"Http Connection Error"_s}
        << incompleto << QString();
    QTest::newRow("arreglo") << QByteArray(R"([{"respuesta":"1"}])") << QByteArray() << 200
                             << responder << QStringList{u"Http Connection Error"_s} << no_objeto
                             << QString();
    QTest::newRow("texto JSON suelto")
        << QByteArray(R"("1")") << QByteArray() << 200 << responder
        << QStringList{u"Http Connection Error"_s} << no_objeto << QString();
    QTest::newRow("número JSON suelto")
        << QByteArray("1") << QByteArray() << 200 << responder
        << QStringList{u"Http Connection Error"_s} << no_objeto << QString();
    // A body that cannot be parsed is no failure to the user: no message is shown, and the loading
    // overlay that respuestas() opened stays open.
    QTest::newRow("no es JSON") << QByteArray("<html>Error 500</html>") << QByteArray("text/html")
                                << 500 << responder << nada << QString() << QString();
    QTest::newRow("vacío") << QByteArray() << QByteArray() << 200 << responder << nada << QString()
                           << QString();
    QTest::newRow("bytes no válidos en UTF-8")
        << QByteArray("{\"respuesta\":\"\xff\"}") << QByteArray("application/json; charset=utf-8")
        << 200 << responder << nada << QString() << QString();
    // Whole JSON, then bytes that are no UTF-8: the answer as a whole is not JSON text.
    for (const QByteArray &cola : {QByteArray("\xff"), QByteArray("\xc3"),
                                   QByteArray("\xed\xa0\x80"), QByteArray(" \xc0\xaf\r\n")}) {
        // Four tails with two content types give eight rows. The tails break UTF-8 in different
        // ways: a byte it does not use, a lead byte without its continuation, an encoded surrogate
        // and an overlong form between blanks. The tail's hex and the type go into the row name,
        // which keeps the names distinct.
        for (const QByteArray &tipo : {QByteArray("application/json; charset=UTF-8"),
                                       QByteArray("text/html;charset=utf-8")}) {
            QTest::addRow("UTF-8 no válido tras el JSON: %s, %s", cola.toHex().constData(),
                          tipo.constData())
                << aviso_completo + cola << tipo << 200 << responder << nada << QString()
                << QString();
        }
    }
    QTest::newRow("sin respuesta a tiempo")
        << QByteArray() << QByteArray() << 200 << int(Guion::Modo::nunca)
        << QStringList{u"Connection Timeout"_s} << u"Connection Timeout"_s << QString();
    // The "*" stands for a text that comes from the network layer, so respuestas() checks that
    // there is one and that it differs from the fixed console line, not its exact words.
    QTest::newRow("conexión cerrada")
        << QByteArray() << QByteArray() << 200 << int(Guion::Modo::cerrar)
        << QStringList{u"Http Connection Error"_s} << u"*"_s << QString();
}

void PruebaAvisero::respuestas()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo_contenido);
    QFETCH(int, estado);
    QFETCH(int, modo);
    QFETCH(QStringList, consola);
    QFETCH(QString, mensaje);
    QFETCH(QString, titulo);

    Chequeo c;
    Guion guion = Guion::texto(cuerpo, tipo_contenido, estado);
    guion.modo = Guion::Modo(modo);
    c.e.servidor.guion(ruta_aviso, guion);
    // The overlay of whatever runs on the screen: a failure of the check closes it.
    c.e.dialogos.mostrar_loading();
    {
        // The capture covers the check alone and ends with this block, so output from the later
        // assertions cannot mix with the lines compared.
        SalidaCapturada salida;
        c.correr();
        // When the capture yields no text object, the console comparison is skipped and the rest
        // of the row still counts. Empty parts are dropped because the newline after the last line
        // would otherwise add an empty entry.
        if (const auto escrito = salida.texto())
            QCOMPARE(escrito->split(u'\n', Qt::SkipEmptyParts), consola);
    }

    if (mensaje == u"*"_s) {
        QCOMPARE(c.mensajes.size(), 1);
        QVERIFY(!c.mensajes.first().isEmpty());
        QVERIFY(c.mensajes.first() != u"Http Connection Error"_s);
    } else {
        QCOMPARE(c.mensajes, mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    }
    // One overlay was opened before the check. A failure that reports a message must have closed
    // it, leaving 0; in the other cases, the window included, it belongs to someone else and the
    // count stays at 1.
    QCOMPARE(c.e.dialogos.cargas_abiertas(), c.mensajes.isEmpty() ? 1 : 0);

    QCOMPARE(c.ventana() != nullptr, !titulo.isEmpty());
    if (!titulo.isEmpty()) {
        QCOMPARE(c.hijo<QLabel>(u"titulo_aviso"_s)->text(), titulo);
        // Above the clock-in screen, as a full-screen dialog page.
        QCOMPARE(c.e.navegador.paginas().size(), 2);
    }
}

void PruebaAvisero::colores_data()
{
    QTest::addColumn<QString>("coltit");
    QTest::addColumn<QString>("fondotit");
    QTest::addColumn<QColor>("letras");
    QTest::addColumn<QColor>("fondo");

    QTest::newRow("con #") << u"#FFFF00"_s << u"#C00003"_s << QColor(0xff, 0xff, 0)
                           << QColor(0xc0, 0, 3);
    QTest::newRow("sin #") << u"FFFF00"_s << u"c00003"_s << QColor(0xff, 0xff, 0)
                           << QColor(0xc0, 0, 3);
    // QColor's constructor takes the alpha last, while the notice writes it first: "80FFFF00" is
    // expected as red 0xff, green 0xff, blue 0, alpha 0x80. With six digits the colour is opaque.
    QTest::newRow("ocho cifras: la primera pareja es el alfa")
        << u"80FFFF00"_s << u"FFC00003"_s << QColor(0xff, 0xff, 0, 0x80) << QColor(0xc0, 0, 3);
}

void PruebaAvisero::colores()
{
    QFETCH(QString, coltit);
    QFETCH(QString, fondotit);
    QFETCH(QColor, letras);
    QFETCH(QColor, fondo);

    Chequeo c;
    const QJsonObject objeto{{u"respuesta"_s, u"1"_s},
                             {u"titulo"_s, u"<b>T</b>"_s},
                             {u"coltit"_s, coltit},
                             {u"fondotit"_s, fondotit},
                             {u"mensaje"_s, u""_s}};
    // The answer is built as a QJsonObject rather than pasted into a string, so the markup in the
    // title and the row's colours are escaped correctly whatever they hold.
    c.e.servidor.guion(ruta_aviso, Guion::texto(QJsonDocument(objeto).toJson()));
    c.correr();
    auto *titulo = c.hijo<QLabel>(u"titulo_aviso"_s);
    QVERIFY(titulo);
    QCOMPARE(titulo->palette().color(QPalette::WindowText), letras);
    QCOMPARE(titulo->palette().color(QPalette::Window), fondo);
    // The title is plain text: the service's markup is shown as written.
    QCOMPARE(titulo->textFormat(), Qt::PlainText);
    QCOMPARE(titulo->text(), u"<b>T</b>"_s);
}

void PruebaAvisero::ventana_sobre_el_mensaje_final_data()
{
    // "Cerrar", the header's close control, Escape on the window and on its text, Enter and
    // Space on "Cerrar".
    casos("como", {"cerrar_aviso", "boton_cerrar", "escape", "escape_texto", "enter", "espacio"});
}

void PruebaAvisero::ventana_sobre_el_mensaje_final()
{
    QFETCH(QString, como);

    Chequeo c;
    c.e.servidor.guion(ruta_aviso, Guion::texto(aviso_completo));
    const QString exito = u"Tu Entrada se registró correctamente"_s;
    // The task of the message lasts until someone closes the dialog, so awaiting it here would
    // block the test. It is started first because the notice has to open above it.
    sin_esperar(c.e.dialogos.mensaje(exito));
    c.correr();
    QVERIFY(c.ventana());
    QCOMPARE(c.hijo<QTextBrowser>(u"mensaje_aviso"_s)->toPlainText(), u"Hola"_s);
    // It opens with the focus on its text, where a reader starts.
    QTRY_COMPARE(QApplication::focusWidget(), c.hijo(u"mensaje_aviso"_s));

    // "escape", "enter" and "espacio" act on the close button, so the focus is moved there.
    // "escape_texto" is left out on purpose: it sends Escape while the focus is still on the body.
    // The two mouse cases use the row's name as the object name to click.
    if (como == u"escape"_s || como == u"enter"_s || como == u"espacio"_s)
        c.hijo(u"cerrar_aviso"_s)->setFocus(Qt::TabFocusReason);
    if (como.startsWith(u"escape"_s))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (como == u"enter"_s)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (como == u"espacio"_s)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    else
        QTest::mouseClick(c.hijo(como), Qt::LeftButton);

    // The success message is still there, and below it the clock-in screen.
    QTRY_VERIFY(!c.ventana());
    QCOMPARE(c.e.texto_mensaje(), exito);
    // The message dialog is not counted among these pages: with it still open, the list is back to
    // the clock-in page alone, where it held two while the window was up.
    QCOMPARE(c.e.navegador.paginas().size(), 1);
    QCOMPARE(c.e.navegador.actual()->objectName(), u"/completo"_s);
}

void PruebaAvisero::teclado_dentro_de_la_ventana()
{
    Chequeo c;
    c.e.servidor.guion(ruta_aviso, Guion::texto(aviso_completo));
    sin_esperar(c.e.dialogos.mensaje(u"Tu Salida se registró correctamente"_s));
    c.correr();
    QVERIFY(c.ventana());
    QTRY_COMPARE(QApplication::focusWidget(), c.hijo(u"mensaje_aviso"_s));

    // Tab goes round the window's own controls; the message dialog under it never gets the focus.
    const QStringList esperado{u"cerrar_aviso"_s, u"boton_cerrar"_s, u"mensaje_aviso"_s,
                               u"cerrar_aviso"_s};
    QStringList visto;
    for (int i = 0; i < esperado.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visto << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visto, esperado);
    // Qt delivers Shift+Tab as Key_Backtab. From the close button it must step back to the body,
    // so the ring closes in both directions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"mensaje_aviso"_s);

    for (const QString &nombre : {u"boton_cerrar"_s, u"cerrar_aviso"_s}) {
        QWidget *w = c.hijo(nombre);
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(nombre));
    }
    // The body has no name of its own: a screen reader reads it by its text, told what it is.
    QAccessibleInterface *cuerpo =
        QAccessible::queryAccessibleInterface(c.hijo(u"mensaje_aviso"_s));
    QVERIFY(cuerpo);
    QCOMPARE(cuerpo->text(QAccessible::Name), QString());
    QCOMPARE(cuerpo->text(QAccessible::Description), u"Mensaje del aviso"_s);
    QVERIFY(cuerpo->textInterface());
    QCOMPARE(cuerpo->textInterface()->text(0, cuerpo->textInterface()->characterCount()),
             u"Hola"_s);
}

void PruebaAvisero::respuesta_tras_cerrar_la_pantalla_data()
{
    QTest::addColumn<int>("modo");
    QTest::newRow("aviso") << int(Guion::Modo::responder);
    QTest::newRow("tiempo agotado") << int(Guion::Modo::nunca);
    QTest::newRow("conexión cerrada") << int(Guion::Modo::cerrar);
}

void PruebaAvisero::respuesta_tras_cerrar_la_pantalla()
{
    QFETCH(int, modo);

    Chequeo c;
    Guion guion = Guion::texto(aviso_completo);
    guion.modo = Guion::Modo(modo);
    // Leaves time between the arrival of the request and the answer, so that the screen is already
    // gone when the answer comes in.
    guion.retraso = std::chrono::milliseconds(600);
    c.e.servidor.guion(ruta_aviso, guion);
    c.e.dialogos.mostrar_loading();
    SalidaCapturada salida;
    auto tarea = c.iniciar();
    // The screen may be deleted only after the request has reached the server. Deleted earlier,
    // the row would not cover an answer that arrives for a closed screen.
    QTRY_COMPARE(c.e.servidor.peticiones().size(), 1);
    delete c.pantalla;  // the user signed out meanwhile
    QCoro::waitFor(std::move(tarea));

    if (const auto escrito = salida.texto())
        QCOMPARE(*escrito, QString());
    QVERIFY(c.mensajes.isEmpty());
    QVERIFY(!c.ventana());
    // With the screen gone the check must leave everything as it was, the overlay included: by
    // then it may belong to whatever screen came next. That holds for a timeout and a broken
    // connection as well as for a notice.
    QCOMPARE(c.e.dialogos.cargas_abiertas(), 1);
}

void PruebaAvisero::diseno_de_la_empresa_data()
{
    QTest::addColumn<QString>("cfondo");  // "-" = not stored
    QTest::addColumn<QString>("ciconos");
    QTest::addColumn<QString>("imglogo");  // "servidor" = a picture of the test server
    QTest::addColumn<QColor>("fondo");
    QTest::addColumn<QColor>("iconos");

    QTest::newRow("nada guardado")
        << u"-"_s << u"-"_s << u"-"_s << QColor(0x03, 0x3f, 0x75) << QColor(Qt::white);
    // A stored logo with this relative path counts as no logo: the window shows the bundled
    // picture, just as it does when nothing is stored.
    QTest::newRow("el logo de marcador") << u"-"_s << u"-"_s << u"imagenes/logo.png"_s
                                         << QColor(0x03, 0x3f, 0x75) << QColor(Qt::white);
    QTest::newRow("el diseño de la empresa")
        << u"#C00003"_s << u"000000"_s << u"servidor"_s << QColor(0xc0, 0, 3) << QColor(Qt::black);
}

void PruebaAvisero::diseno_de_la_empresa()
{
    QFETCH(QString, cfondo);
    QFETCH(QString, ciconos);
    QFETCH(QString, imglogo);
    QFETCH(QColor, fondo);
    QFETCH(QColor, iconos);

    EntornoPrueba e;
    const QString logo_servidor = e.servidor.url(u"/imagenes/logo-empresa.png"_s).toString();
    if (imglogo == u"servidor"_s)
        imglogo = logo_servidor;
    const std::pair<Clave, QString> guardados[] = {
        {Clave::cfondo, cfondo}, {Clave::ciconos, ciconos}, {Clave::imglogo, imglogo}};
    for (const auto &[clave, valor] : guardados) {
        // "-" leaves the key unset, which is not the same as storing an empty value: these rows
        // are about the window's defaults.
        if (valor != u"-"_s)
            e.guardar(clave, valor);
    }

    auto *avisero = new Avisero(e.entorno, &e.ventana, {u"T"_s, u"000000"_s, u"FFFFFF"_s, u""_s});
    e.navegador.empujar_dialogo(avisero);
    QCOMPARE(avisero->findChild<BotonIcono *>(u"boton_cerrar"_s)->color(), iconos);
    const QUrl logo =
        imglogo == logo_servidor ? QUrl(logo_servidor) : QUrl(u"qrc:/assets/logo.png"_s);
    QCOMPARE(avisero->findChild<ImagenRed *>(u"logo"_s)->direccion(), logo);
    auto *marco = avisero->findChild<Marco *>();
    QTRY_VERIFY(marco->isVisible());
    // Samples one pixel near the top edge of the header frame, 400 across and 5 down. The wait for
    // visibility comes first because the colour is read from what the frame really paints.
    QCOMPARE(marco->grab().toImage().pixelColor(400, 5), fondo);
}

void PruebaAvisero::cuerpo_no_lee_archivos()
{
    EntornoPrueba e;
    // A red picture and a style sheet on disk, named every way a notice could name them.
    const QString png = e.carpeta.filePath(u"rojo.png"_s);
    QImage rojo(60, 60, QImage::Format_RGB32);
    // The picture and the style sheet's background are the same pure red, so a single count of red
    // pixels at the end covers both ways a file could have been read.
    rojo.fill(Qt::red);
    QVERIFY(rojo.save(png));
    const QString css = e.carpeta.filePath(u"hoja.css"_s);
    QFile hoja(css);
    QVERIFY(hoja.open(QIODevice::WriteOnly));
    hoja.write("body { background-color: #ff0000; }");
    hoja.close();
    const QUrl archivo = QUrl::fromLocalFile(png);
    // The placeholders are, in order, the style sheet's file URL, the picture's file URL, its bare
    // path and an address on the test server. The last image has a relative name, which could
    // resolve only through the current directory.
    const QString html =
        u"<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body><p>Uno</p>"
        "<img src=\"%2\"><img src=\"%3\"><img src=\"%4\"><img src=\"rojo.png\">"
        "</body></html>"_s.arg(QUrl::fromLocalFile(css).toString(), archivo.toString(), png,
                               e.servidor.url(u"/rojo.png"_s).toString());
    const QString previo = QDir::currentPath();
    // Makes the folder with the red picture the current directory, so that the relative name
    // points at a real file. The old directory is put back once the body has been drawn.
    QDir::setCurrent(e.carpeta.path());
    auto *avisero = new Avisero(e.entorno, &e.ventana, {u"T"_s, u"000000"_s, u"FFFFFF"_s, html});
    e.navegador.empujar_dialogo(avisero);
    auto *cuerpo = avisero->findChild<QTextBrowser *>(u"mensaje_aviso"_s);
    QVERIFY(cuerpo);
    // Laid out at the window's width, at the height of its whole text.
    QTRY_VERIFY(cuerpo->width() > 800);
    // The grab takes in the widget at its present height. Waiting until that equals the document's
    // height, rounded up, makes sure no image lies outside the pixels that are counted.
    QTRY_COMPARE(cuerpo->height(), qCeil(cuerpo->document()->size().height()));
    const QImage dibujo = cuerpo->grab().toImage();
    QDir::setCurrent(previo);

    int rojos = 0;
    for (int y = 0; y < dibujo.height(); ++y) {
        for (int x = 0; x < dibujo.width(); ++x)
            rojos += dibujo.pixelColor(x, y) == QColor(Qt::red);
    }
    QCOMPARE(rojos, 0);
    QVERIFY(e.servidor.peticiones().isEmpty());
    // Asking the document directly shows what stands in for the blocked file: a picture of 1 x 1
    // instead of the 60 x 60 on disk.
    const QVariant leido = cuerpo->document()->resource(QTextDocument::ImageResource, archivo);
    QCOMPARE(leido.value<QImage>().size(), QSize(1, 1));

    // The program's own pictures are there.
    const QVariant empaquetado =
        cuerpo->document()->resource(QTextDocument::ImageResource, QUrl(u"qrc:/assets/logo.png"_s));
    QVERIFY(empaquetado.value<QImage>().width() > 1);
}

void PruebaAvisero::enlaces_sin_accion()
{
    EntornoPrueba e;
    auto *avisero =
        new Avisero(e.entorno, &e.ventana,
                    {u"T"_s, u"000000"_s, u"FFFFFF"_s,
                     u"<p><a href=\"https://example.com/x\">AAAAAAAAAAAAAAAAAAAAAAAA</a></p>"_s});
    e.navegador.empujar_dialogo(avisero);
    auto *cuerpo = avisero->findChild<QTextBrowser *>(u"mensaje_aviso"_s);
    QSignalSpy pulsados(cuerpo, &QTextBrowser::anchorClicked);
    // The paragraph is one long link, so a point near the top left falls on its text. The position
    // is then moved to the centre of the text cursor there, which puts the click on a letter.
    const QPoint enlace = cuerpo->cursorRect(cuerpo->cursorForPosition(QPoint(30, 10))).center();
    QTest::mouseClick(cuerpo->viewport(), Qt::LeftButton, {}, enlace);
    cuerpo->setFocus();
    // Tries the keyboard too, in case a link could be focused and followed with Return. Neither
    // way may emit anchorClicked, change the browser's source, reach the launcher or replace the
    // window.
    QTest::keyClick(cuerpo, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(cuerpo, Qt::Key_Return);
    QCOMPARE(pulsados.count(), 0);
    QVERIFY(cuerpo->source().isEmpty());
    QVERIFY(e.plataforma.lanzador.abiertas.isEmpty());
    QCOMPARE(e.navegador.actual(), avisero);
}

namespace {

// Counts how deep frames lie below the given one. In Qt a table is a frame, so a body without
// tables gives 0, one table gives 1, and a table in a cell of another gives 1 + 1 = 2; among
// siblings the deepest wins.
int profundidad(const QTextFrame *marco)
{
    int mayor = 0;
    for (const QTextFrame *hijo : marco->childFrames())
        mayor = qMax(mayor, 1 + profundidad(hijo));
    return mayor;
}

// Opens all the tables before the text and closes them after it, so anidadas(2) is "Hola" inside a
// table inside a table.
QString anidadas(int niveles)
{
    return u"<table><tr><td>"_s.repeated(niveles) + u"Hola"_s
           + u"</td></tr></table>"_s.repeated(niveles);
}

}  // namespace

void PruebaAvisero::tablas_anidadas_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("niveles");  // of the body shown; 0: shown as plain text

    QTest::newRow("una tabla") << anidadas(1) << 1;
    // The limit lies between this row and the next: four levels are kept as tables, while five
    // turn the whole body into text and leave depth 0, not 4.
    QTest::newRow("cuatro niveles") << anidadas(4) << 4;
    QTest::newRow("cinco niveles: texto") << anidadas(5) << 0;
    QTest::newRow("veinte niveles: texto") << anidadas(20) << 0;
    // Found by the fuzzer: stray cells open a table inside the last one; 17 levels took 6 s.
    QTest::newRow("celdas sueltas: texto") << QString(u"<td>Hola</tr>"_s.repeated(17)) << 0;
}

// Tables nested so deep that laying them out would hold the window for seconds are shown as
// their text; a notice of ordinary tables keeps them.
void PruebaAvisero::tablas_anidadas()
{
    QFETCH(QString, html);
    QFETCH(int, niveles);
    EntornoPrueba e;
    auto *avisero = new Avisero(e.entorno, &e.ventana, {u"T"_s, u"000000"_s, u"FFFFFF"_s, html});
    e.navegador.empujar_dialogo(avisero);
    auto *cuerpo = avisero->findChild<QTextBrowser *>(u"mensaje_aviso"_s);
    QVERIFY(cuerpo);
    QCOMPARE(profundidad(cuerpo->document()->rootFrame()), niveles);
    // Checked at both sides of the limit: giving up the tables must not lose the words of the
    // notice.
    QVERIFY(cuerpo->toPlainText().contains(u"Hola"_s));
}

// Makes a main() with a QApplication, which the widgets need, and runs the private slots. The
// class with Q_OBJECT is defined in this source file, so the moc output has to be included below
// it.
QTEST_MAIN(PruebaAvisero)
#include "prueba_avisero.moc"
