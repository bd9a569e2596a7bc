// The sign-in screen and the branch selection, driven as a person would, against a scripted
// loopback service.
#include "checadores_esperados.h"
#include "ingreso/home.h"
#include "ingreso/layout_sucursales.h"
#include "nucleo/tipo_checador.h"
#include "pantallas_prueba.h"
#include "salida_capturada.h"
#include "sesion_prueba.h"
#include "shell/controles.h"
#include "sin_nombre.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests script their sign-in answer under this path, so a request sent to another path would not
// get it.
const QString ruta_ingreso = u"/pontix/php/ingresar.php"_s;

// Builds a sign-in answer of eleven pieces joined by ##. Counting from 0, piece 0 is the success
// mark "1", piece 1 the user "u77", piece 2 the colour stored under cfondo, and pieces 6 and 7 the
// images. The arguments fill pieces 8 to 10: clock type, list flag, and either a branch id or the
// list itself. For example ("2", "0", "17") ends in ##2##0##17, which is type 2, no list, branch
// 17.
QByteArray respuesta_exito(const QByteArray &tipo, const QByteArray &lista,
                           const QByteArray &pieza10)
{
    return "1##u77##FF0000##00FF00##000000##FFFFFF##imagenes/login.png##imagenes/logo.png##" + tipo
           + "##" + lista + "##" + pieza10;
}

// The bench for the screen tests. The order of use matters: stored values and the scripted answer
// are set through e first, then abrir_home opens the form, which reads the stored values as it
// loads, and ingresar sends it.
struct Pantallas {
    PantallasPrueba e;

    // Each clock type's route gets an empty page, so a sign-in or forward that leads to a clock
    // screen has somewhere to land and pagina_actual can report it.
    Pantallas()
    {
        // The clock-in screens are not under test here: where the sign-in leads is what counts.
        for (const TipoChecador &tipo : tipos_checador)
            e.registrar_pagina_vacia(tipo.ruta.toString());
    }

    // Opens the form and waits up to 3 seconds for its loading to end, since the fields are filled
    // in that time. The result of the wait is dropped, so a Home that is still loading is returned
    // as it is; tests that need certainty check cargando again.
    Home *abrir_home()
    {
        auto *home = e.abrir<Home>(u"/home"_s);
        if (home)
            (void)QTest::qWaitFor([home] { return !home->estado().cargando; }, 3000);
        return home;
    }

    // The real screens answer with a bare name, such as "home" or "layout_sucursales", while the
    // empty pages answer with their route, such as "/sinfoto". The leading slash therefore tells
    // whether the sign-in has reached a clock screen, and elegir_sucursal branches on it.
    QString pagina_actual() const { return e.pagina_actual(); }

    // Finds a widget by object name. T defaults to QWidget, enough for focus, clicks and
    // visibility; name the type when the test needs more, such as text().
    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return e.hijo<T>(nombre);
    }

    // Replaces the whole content of a field. QVERIFY returns from this helper only: a field that
    // is not found marks the test as failed, but the caller goes on with its next statement.
    void escribir(const QString &campo, const QString &texto)
    {
        auto *edit = hijo<QLineEdit>(campo);
        QVERIFY(edit);
        // insert replaces the selection, so a prefilled value is overwritten instead of being
        // joined to the new text.
        edit->selectAll();
        edit->insert(texto);  // as typed: emits textEdited, and takes any character
    }

    // Fills the three fields and clicks the button, then returns without waiting for the answer.
    // What follows from the sign-in must therefore be checked first with a QTRY_ macro; plain
    // comparisons are sound only after that.
    void ingresar(const QString &correo, const QString &pass, const QString &idemp)
    {
        escribir(u"correo"_s, correo);
        escribir(u"pass"_s, pass);
        escribir(u"idemp"_s, idemp);
        auto *boton = hijo<QPushButton>(u"ingresar"_s);
        QVERIFY(boton);
        QTest::mouseClick(boton, Qt::LeftButton);
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test: it runs before its namesake and supplies the rows, and the test then runs once for each
// row. Rename the two together, or the test loses its data.
class PruebaIngreso : public QObject {
    Q_OBJECT

private slots:
    void respuesta_data();
    void respuesta();
    void ruta_de_tipo_data();
    void ruta_de_tipo();

    void reenvio_por_tipo_guardado_data();
    void reenvio_por_tipo_guardado();
    void formulario_prellenado_y_password_del_llavero();
    void legado_password_se_mueve_al_llavero();
    void foco_inicial_data();
    void foco_inicial();

    void campos_en_orden_y_codificados();
    void ingreso_sin_raton();
    void ingreso_fallido_data();
    void ingreso_fallido();
    void ingreso_con_una_sucursal_guarda_y_abre();
    void tipo_desconocido_guarda_y_se_queda_data();
    void tipo_desconocido_guarda_y_se_queda();
    void otro_usuario_no_hereda_la_sucursal_data();
    void otro_usuario_no_hereda_la_sucursal();
    void recordar_desmarcado_guarda_vacios();
    void ingreso_a_medias_deja_el_archivo_como_estaba_data();
    void ingreso_a_medias_deja_el_archivo_como_estaba();
    void respuesta_incompleta_no_guarda();

    void lista_de_sucursales_data();
    void lista_de_sucursales();
    void elegir_sucursal_data();
    void elegir_sucursal();
    void cerrar_la_lista_vuelve_al_formulario();
    void lista_para_un_lector_de_pantalla_data();
    void lista_para_un_lector_de_pantalla();
};

// Success and completeness are judged apart: success looks at the first piece alone, completeness
// at the number of pieces. The rows include each one without the other. The expected message is
// the first piece, even when that is the "1" of a success.
void PruebaIngreso::respuesta_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("exito");
    QTest::addColumn<bool>("completa");
    QTest::addColumn<bool>("con_lista");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("once piezas, una sucursal")
        << u"1##u##a##b##c##d##e##f##2##0##17"_s << true << true << false << u"1"_s;
    // Piece 9 is "1" here, against "0" in the row above, and that makes con_lista true; piece 10
    // then carries the branch entries in place of an id.
    QTest::newRow("lista") << u"1##u##a##b##c##d##e##f##1##1##A**2**17---"_s << true << true << true
                           << u"1"_s;
    QTest::newRow("piezas de más se ignoran")
        << u"1##u##a##b##c##d##e##f##2##0##17##extra"_s << true << true << false << u"1"_s;
    // One piece short: the leading "1" still counts as success, but the branch piece is absent, so
    // the answer is not complete.
    QTest::newRow("diez piezas") << u"1##u##a##b##c##d##e##f##2##0"_s << true << false << false
                                 << u"1"_s;
    // Eleven pieces, so it is complete, yet the leading space keeps the first piece from being
    // exactly "1".
    QTest::newRow("sin recortar: ' 1' no es éxito")
        << u" 1##u##a##b##c##d##e##f##2##0##17"_s << false << true << false << u" 1"_s;
    // Without a separator the whole text is the first piece and so becomes the message.
    QTest::newRow("mensaje sin ##")
        << u"Contraseña incorrecta"_s << false << false << false << u"Contraseña incorrecta"_s;
    QTest::newRow("mensaje con ##") << u"Error##detalle"_s << false << false << false << u"Error"_s;
    QTest::newRow("vacía") << u""_s << false << false << false << u""_s;
}

// QTEST compares against the column of that name in the current row, so only the input needs a
// QFETCH.
void PruebaIngreso::respuesta()
{
    QFETCH(QString, texto);
    const auto r = RespuestaIngreso::desde(texto);
    QTEST(r.exito(), "exito");
    QTEST(r.completa(), "completa");
    QTEST(r.con_lista(), "con_lista");
    QTEST(r.mensaje(), "mensaje");
}

// Known types take their route from checadores_esperados. The rows after them must give no route:
// a number outside the table, an empty type, and "1 ", which shows that the text is matched
// exactly and not trimmed.
void PruebaIngreso::ruta_de_tipo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("ruta");
    for (const auto &[tipo, ruta] : checadores_esperados)
        QTest::newRow(qPrintable(tipo)) << tipo << ruta;
    QTest::newRow("7") << u"7"_s << QString();
    QTest::newRow("vacío") << QString() << QString();
    QTest::newRow("con espacio") << u"1 "_s << QString();
}

void PruebaIngreso::ruta_de_tipo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, ruta);
    // The leading :: is needed because this slot has the same name as the free function and would
    // hide it. A type without a route gives an empty optional, which becomes the empty string the
    // rows expect.
    QCOMPARE(::ruta_de_tipo(tipo).value_or(QString()), ruta);
}

// Opening the form forwards to a clock screen only if a non-empty user and a known clock type are
// both stored. The last four rows break one condition each. "usuario vacío" is stored as empty,
// unlike "sin usuario", where the key is not written at all; both must stay on the form.
void PruebaIngreso::reenvio_por_tipo_guardado_data()
{
    QTest::addColumn<QString>("usuario");  // "-" = absent
    QTest::addColumn<QString>("tipo");     // "-" = absent
    QTest::addColumn<QString>("pagina");   // the page on top afterwards

    // The label joins the type and the route without its slash, so type 2 with /sinfoto is
    // reported as "2 sinfoto".
    for (const auto &[tipo, ruta] : checadores_esperados)
        QTest::newRow(qPrintable(tipo + u' ' + ruta.mid(1))) << u"u1"_s << tipo << ruta;
    QTest::newRow("usuario vacío") << u""_s << u"2"_s << u"home"_s;
    QTest::newRow("sin usuario") << u"-"_s << u"2"_s << u"home"_s;
    QTest::newRow("tipo fuera de tabla") << u"u1"_s << u"7"_s << u"home"_s;
    QTest::newRow("sin tipo") << u"u1"_s << u"-"_s << u"home"_s;
}

void PruebaIngreso::reenvio_por_tipo_guardado()
{
    QFETCH(QString, usuario);
    QFETCH(QString, tipo);
    QFETCH(QString, pagina);

    Pantallas p;
    if (usuario != u"-"_s)
        p.e.guardar(Clave::usuario, usuario);
    if (tipo != u"-"_s)
        p.e.guardar(Clave::tipo_checador, tipo);
    // Stored for every row, so that the rows that stay on the form can also show that it was
    // prefilled.
    p.e.guardar(Clave::correo, u"ana@example.com"_s);

    p.abrir_home();
    // The forward may finish after abrir_home returns, so the page is polled for instead of
    // compared once.
    QTRY_COMPARE(p.pagina_actual(), pagina);
    if (pagina == u"home"_s) {
        QCOMPARE(p.hijo<QLineEdit>(u"correo"_s)->text(), u"ana@example.com"_s);
        QVERIFY(p.hijo<QWidget>(u"formulario"_s)->isVisible());
    } else {
        // Nothing stays below: no way back to the sign-in screen.
        QTRY_COMPARE(p.e.navegador.paginas().size(), 1);
    }
}

// The mail and the company come from the stored settings, the password from the credential store.
// The password holds +, & and = to show that it reaches the field unchanged, without the encoding
// used when the form is sent.
void PruebaIngreso::formulario_prellenado_y_password_del_llavero()
{
    Pantallas p;
    p.e.guardar(Clave::correo, u"ana@example.com"_s);
    p.e.guardar(Clave::idempresa, u"DEMO"_s);
    p.e.credenciales.valor = u"s3cr3t+&="_s;
    Home *home = p.abrir_home();
    // The fields' symbols are pictures, not unnamed buttons.
    QCOMPARE(sin_nombre(home), QStringList());
    QCOMPARE(p.hijo<QLineEdit>(u"correo"_s)->text(), u"ana@example.com"_s);
    QCOMPARE(p.hijo<QLineEdit>(u"pass"_s)->text(), u"s3cr3t+&="_s);
    QCOMPARE(p.hijo<QLineEdit>(u"pass"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(p.hijo<QLineEdit>(u"idemp"_s)->text(), u"DEMO"_s);
    QVERIFY(p.hijo<QCheckBox>(u"recordar"_s)->isChecked());
}

// A password found in the settings file is moved just by opening the form, with no sign-in. The
// three checks go together: it must show in the field, be in the credential store, and be gone
// from the file, so that it is neither lost nor kept twice.
void PruebaIngreso::legado_password_se_mueve_al_llavero()
{
    Pantallas p;
    p.e.guardar_password_antigua(u"viejo"_s);
    p.abrir_home();
    QCOMPARE(p.hijo<QLineEdit>(u"pass"_s)->text(), u"viejo"_s);
    QCOMPARE(p.e.credenciales.valor, std::optional<QString>(u"viejo"_s));
    QVERIFY(!p.e.password_en_archivo());
}

// The focus goes to the first empty field in the order mail, password, company. With only the
// company stored that is still the mail; with mail and password stored it is the company. When
// nothing is empty, it falls back to the mail.
void PruebaIngreso::foco_inicial_data()
{
    QTest::addColumn<QStringList>("guardados");  // correo, password, idempresa ("" = none)
    QTest::addColumn<QString>("campo");

    QTest::newRow("nada guardado") << QStringList{u""_s, u""_s, u""_s} << u"correo"_s;
    QTest::newRow("correo y empresa") << QStringList{u"ana"_s, u""_s, u"DEMO"_s} << u"pass"_s;
    QTest::newRow("solo la empresa") << QStringList{u""_s, u""_s, u"DEMO"_s} << u"correo"_s;
    QTest::newRow("correo y contraseña") << QStringList{u"ana"_s, u"x"_s, u""_s} << u"idemp"_s;
    QTest::newRow("todo guardado") << QStringList{u"ana"_s, u"x"_s, u"DEMO"_s} << u"correo"_s;
}

// At start what a person types lands in the first empty field, without a click.
void PruebaIngreso::foco_inicial()
{
    QFETCH(QStringList, guardados);
    QFETCH(QString, campo);

    Pantallas p;
    // An empty entry is not written at all, so the form meets an absent value and not a stored
    // empty one.
    if (!guardados[0].isEmpty())
        p.e.guardar(Clave::correo, guardados[0]);
    if (!guardados[1].isEmpty())
        p.e.credenciales.valor = guardados[1];
    if (!guardados[2].isEmpty())
        p.e.guardar(Clave::idempresa, guardados[2]);
    p.abrir_home();
    p.e.ventana.activateWindow();
    // Qt gives keyboard focus to a widget only in the active window, so focusWidget means nothing
    // before this wait succeeds.
    QVERIFY(QTest::qWaitForWindowActive(&p.e.ventana));
    auto *destino = p.hijo<QLineEdit>(campo);
    // Kept because the target may be prefilled. With everything stored, the mail holds "ana" and
    // must end as "anaab1": the typed text is added at the end and does not replace a selection.
    const QString antes = destino->text();
    // The keys go to the window, not to the field, so the form's own focus decides where they
    // land. Sending them to the field would hide a wrong focus.
    for (const char letra : {'a', 'b', '1'})
        QTest::keyClick(p.e.ventana.windowHandle(), letra);
    QCOMPARE(QApplication::focusWidget(), destino);
    QCOMPARE(destino->text(), antes + u"ab1"_s);
}

// Fixes the exact bytes of the request. The text is encoded as UTF-8 and then percent-escaped: ñ
// becomes %C3%B1, + becomes %2B, @ becomes %40 and a space becomes %20, not +. An unescaped & or =
// in the password would split the field in two. The answer's text plays no part here.
void PruebaIngreso::campos_en_orden_y_codificados()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto("Usuario desconocido"));
    p.abrir_home();
    p.ingresar(u"año+1@x.mx"_s, u"a&b=c d"_s, u"7"_s);
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);
    const PeticionRecibida &peticion = p.e.servidor.peticiones().first();
    QCOMPARE(peticion.metodo, "POST");
    QCOMPARE(peticion.cabecera("Content-Type"), "application/x-www-form-urlencoded");
    QCOMPARE(peticion.cuerpo, "correo=a%C3%B1o%2B1%40x.mx&pass=a%26b%3Dc%20d&idemp=7");
}

// A person without a mouse signs in: typing moves on with Tab through the form in reading order,
// and Space on "Ingresar" sends it.
void PruebaIngreso::ingreso_sin_raton()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto("Usuario desconocido"));
    p.abrir_home();
    p.e.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.e.ventana));
    // Only the first focus is set by the test; from here on Tab must do the moving.
    p.hijo(u"correo"_s)->setFocus(Qt::TabFocusReason);
    QStringList orden;
    // One turn for each of the five stops. The two empty strings stand for the check box and the
    // button, where nothing is typed and only the name is recorded.
    for (const QString &texto : {u"ana"_s, u"clave"_s, u"DEMO"_s, QString(), QString()}) {
        QWidget *foco = QApplication::focusWidget();
        orden << foco->objectName();
        if (!texto.isEmpty())
            QTest::keyClicks(foco, texto);
        // No Tab after the fifth stop, so the focus is still on the button when Space is pressed
        // below.
        if (orden.size() < 5)
            QTest::keyClick(foco, Qt::Key_Tab);
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(orden,
             (QStringList{u"correo"_s, u"pass"_s, u"idemp"_s, u"recordar"_s, u"ingresar"_s}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);
    // The check box is a stop in the Tab order but not a field of the request: the body has three
    // fields only.
    QCOMPARE(p.e.servidor.peticiones().first().cuerpo, "correo=ana&pass=clave&idemp=DEMO");
    QTRY_COMPARE(p.e.texto_mensaje(), u"Usuario desconocido"_s);
}

// Each row is a way to fail and the text the person must then see. An estado of 0 means that no
// HTTP status is expected, which skips the console check.
void PruebaIngreso::ingreso_fallido_data()
{
    QTest::addColumn<int>("modo");  // Guion::Modo
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo_contenido");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("estado");  // the status is only written to the console

    // The byte F1 is ñ in Latin-1 and is not valid UTF-8 before an "a"; with no content type
    // given, it must still be shown as ñ. The literal is split in two because the "a" that follows
    // would otherwise be read as another digit of the hex escape. The text after ## is not shown.
    QTest::newRow("mensaje del servicio") << int(Guion::Modo::responder)
                                          << QByteArray("Contrase\xf1"
                                                        "a incorrecta##x")
                                          << QByteArray() << u"Contraseña incorrecta"_s << 200;
    // The body is shown even with status 500. It has no ##, so the whole page is the message, with
    // its tags as plain text.
    QTest::newRow("página de error")
        << int(Guion::Modo::responder) << QByteArray("<html><b>500</b> Internal Error</html>")
        << QByteArray("text/html; charset=UTF-8") << u"<html><b>500</b> Internal Error</html>"_s
        << 500;
    QTest::newRow("400 con mensaje") << int(Guion::Modo::responder) << QByteArray("Faltan datos##0")
                                     << QByteArray() << u"Faltan datos"_s << 400;
    QTest::newRow("sin respuesta")
        << int(Guion::Modo::nunca) << QByteArray() << QByteArray() << u"Connection Timeout"_s << 0;
    QTest::newRow("conexión cerrada") << int(Guion::Modo::cerrar) << QByteArray() << QByteArray()
                                      << u"Http Connection Error"_s << 0;
    // Never an empty dialog: an answer without a message says so.
    QTest::newRow("cuerpo vacío") << int(Guion::Modo::responder) << QByteArray() << QByteArray()
                                  << HomeState::texto_sin_respuesta << 200;
    // The first piece is a single space. It counts as no message, so the fixed text takes its
    // place and "detalle" is not used instead.
    QTest::newRow("mensaje vacío") << int(Guion::Modo::responder) << QByteArray(" ##detalle")
                                   << QByteArray() << HomeState::texto_sin_respuesta << 200;
}

void PruebaIngreso::ingreso_fallido()
{
    QFETCH(int, modo);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo_contenido);
    QFETCH(QString, mensaje);
    QFETCH(int, estado);

    Pantallas p;
    // Rows without a status pass 0, which is replaced by 200 to give the script a valid one; the
    // mode set next decides whether an answer is sent at all.
    Guion guion = Guion::texto(cuerpo, tipo_contenido, estado ? estado : 200);
    guion.modo = Guion::Modo(modo);
    p.e.servidor.guion(ruta_ingreso, guion);
    p.abrir_home();
    p.e.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.e.ventana));
    // Created before the sign-in so that it catches the status line printed when the answer
    // arrives.
    SalidaCapturada salida;
    p.ingresar(u"ana"_s, u"mal"_s, u"DEMO"_s);

    QTRY_COMPARE_WITH_TIMEOUT(p.e.texto_mensaje(), mensaje, 5000);
    if (estado) {
        const QString consola = salida.texto().value_or(QString());
        QVERIFY2(consola.contains(u"Response status: %1\n"_s.arg(estado)), qPrintable(consola));
    }
    QCOMPARE(p.e.dialogos.cargas_abiertas(), 0);
    QCOMPARE(p.pagina_actual(), u"home"_s);
    // A failed attempt empties all three fields, the password and the rest alike.
    for (const QString &campo : {u"correo"_s, u"pass"_s, u"idemp"_s})
        QVERIFY2(p.hijo<QLineEdit>(campo)->text().isEmpty(), qPrintable(campo));
    // A failure leaves no trace in the settings: neither the user nor the typed mail, and no
    // colour or clock type.
    for (const Clave clave : {Clave::usuario, Clave::correo, Clave::cfondo, Clave::tipo_checador})
        QCOMPARE(p.e.guardado(clave), std::nullopt);

    // The message keeps the keyboard while it is up; closed, the next attempt starts at the
    // first field.
    auto *aceptar = p.hijo<QPushButton>(u"boton_aceptar"_s);
    QTRY_COMPARE(QApplication::focusWidget(), aceptar);
    QTest::mouseClick(aceptar, Qt::LeftButton);
    QTRY_COMPARE(p.e.texto_mensaje(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), p.hijo<QLineEdit>(u"correo"_s));
    // Sent to the window, so the letter reaches the mail field only if the focus is really there.
    // The result is "b" alone because the field was emptied.
    QTest::keyClick(p.e.ventana.windowHandle(), 'b');
    QCOMPARE(p.hijo<QLineEdit>(u"correo"_s)->text(), u"b"_s);
}

// The direct path: list flag "0" makes piece 10 the branch id, so 17 is stored and type 2 opens
// /sinfoto at once. The password must end up in the credential store and not in the file.
void PruebaIngreso::ingreso_con_una_sucursal_guarda_y_abre()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso,
                       Guion::texto(respuesta_exito("2", "0", "17"), "text/html; charset=UTF-8"));
    p.abrir_home();
    p.ingresar(u"ana@example.com"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"/sinfoto"_s);
    // The clock screen takes the place of the form; a second page here would be a way back to the
    // sign-in.
    QCOMPARE(p.e.navegador.paginas().size(), 1);

    // The branch name is expected as a stored empty string, not as an absent key: an answer
    // without a list carries an id but no name.
    const Guardados esperado = ingreso_de_prueba()
                               + Guardados{
                                   {Clave::imglogin, u"imagenes/login.png"_s},
                                   {Clave::imglogo, u"imagenes/logo.png"_s},
                                   {Clave::tipo_checador, u"2"_s},
                                   {Clave::sucursal, u"17"_s},
                                   {Clave::nsucursal, u""_s},
                               };
    for (const auto &[clave, valor] : esperado)
        QCOMPARE(p.e.guardado(clave), std::optional<QString>(valor));
    QCOMPARE(p.e.credenciales.valor, std::optional<QString>(u"clave"_s));
    QVERIFY(!p.e.password_en_archivo());  // never in the file
}

// Both rows lack a screen: a number outside the table, and an empty type.
void PruebaIngreso::tipo_desconocido_guarda_y_se_queda_data()
{
    QTest::addColumn<QByteArray>("tipo");
    QTest::newRow("5") << QByteArray("5");
    QTest::newRow("vacío") << QByteArray();
}

// A clock type this program has no screen for: the sign-in and the branch are stored as sent,
// the fields emptied, and the form stays with a message; the next start forwards nowhere.
void PruebaIngreso::tipo_desconocido_guarda_y_se_queda()
{
    QFETCH(QByteArray, tipo);
    Pantallas p;
    p.e.guardar_sesion(u""_s, u"4"_s, u"14"_s, u"Bodega"_s);  // an earlier user, signed out
    p.e.servidor.guion(ruta_ingreso, Guion::texto(respuesta_exito(tipo, "0", "17")));
    p.abrir_home();
    p.ingresar(u"ana@example.com"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.e.texto_mensaje(), texto_tipo_no_admitido);
    QCOMPARE(p.pagina_actual(), u"home"_s);
    for (const QString &campo : {u"correo"_s, u"pass"_s, u"idemp"_s})
        QVERIFY2(p.hijo<QLineEdit>(campo)->text().isEmpty(), qPrintable(campo));
    // An empty type is expected as a stored empty value. The comparison below tells that apart
    // from an absent key, so the earlier user's type 4 must have been overwritten and not just
    // removed.
    const Guardados esperado = ingreso_de_prueba()
                               + Guardados{
                                   {Clave::tipo_checador, QString::fromLatin1(tipo)},
                                   {Clave::sucursal, u"17"_s},
                                   {Clave::nsucursal, u""_s},
                               };
    for (const auto &[clave, valor] : esperado)
        QCOMPARE(p.e.guardado(clave), std::optional<QString>(valor));

    QTest::mouseClick(p.hijo<QPushButton>(u"boton_aceptar"_s), Qt::LeftButton);
    // A second Home over the same settings acts as the next start. The user is now stored, so only
    // the type without a screen keeps it from forwarding.
    Home *siguiente = p.abrir_home();
    QVERIFY(siguiente && !siguiente->estado().cargando);
    QCOMPARE(p.pagina_actual(), u"home"_s);
}

// Both rows must leave nothing of the earlier branch: closing the list stores no branch, and
// picking one stores exactly that one, even though type 7 has no screen.
void PruebaIngreso::otro_usuario_no_hereda_la_sucursal_data()
{
    QTest::addColumn<int>("eleccion");          // the card picked; -1: the list is closed
    QTest::addColumn<QStringList>("sucursal");  // tipo_checador, sucursal, nsucursal; or none

    QTest::newRow("lista cerrada") << -1 << QStringList();
    // Card 0 is "Ninguna", so the service's entries start at card 1: Centro is 1 and Sur is 2. An
    // entry reads name, type, id, so Sur**7**19 is stored as type 7, branch 19.
    QTest::newRow("tipo 7") << 2 << QStringList{u"7"_s, u"19"_s, u"Sur"_s};
}

// On a shared computer user A (one branch, clock type 4) has signed out, leaving A's branch in the
// file. User B, who picks from a list, must never be forwarded with it.
void PruebaIngreso::otro_usuario_no_hereda_la_sucursal()
{
    QFETCH(int, eleccion);
    QFETCH(QStringList, sucursal);
    Pantallas p;
    // Type 4 does have a screen, so if this branch survived beside the new user, the next start
    // would forward to it.
    p.e.guardar_sesion(u""_s, u"4"_s, u"14"_s, u"Bodega"_s);
    p.e.servidor.guion(ruta_ingreso,
                       Guion::texto(respuesta_exito("1", "1", "Centro**2**17---Sur**7**19---")));
    p.abrir_home();
    p.ingresar(u"bruno"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"layout_sucursales"_s);
    // Stored as the list opens: B, and no branch.
    QCOMPARE(p.e.guardado(Clave::usuario), std::optional<QString>(u"u77"_s));
    // The keys must be absent, not empty. The answer's own type piece, "1", must not be stored
    // either while a list is still to be picked from.
    for (const Clave clave : {Clave::tipo_checador, Clave::sucursal, Clave::nsucursal})
        QCOMPARE(p.e.guardado(clave), std::nullopt);

    if (eleccion < 0) {
        auto *cerrar = p.e.navegador.actual()->findChild<QAbstractButton *>(u"boton_cerrar"_s);
        QVERIFY(cerrar);
        QTest::mouseClick(cerrar, Qt::LeftButton);
        QTRY_COMPARE(p.pagina_actual(), u"home"_s);
    } else {
        QWidget *tarjeta = nullptr;
        // The cards may come after the page itself, so the lookup is repeated until one is found.
        // The assignment sits inside the condition so that the pointer is kept for the click, and
        // the inner parentheses mark it as intended.
        QTRY_VERIFY((tarjeta = p.hijo<QWidget>(u"sucursal_%1"_s.arg(eleccion))));
        QTest::mouseClick(tarjeta, Qt::LeftButton, {}, tarjeta->rect().center());
        QTRY_COMPARE(p.e.texto_mensaje(), texto_tipo_no_admitido);
        QTest::mouseClick(p.hijo<QPushButton>(u"boton_aceptar"_s), Qt::LeftButton);
        QTRY_COMPARE(p.e.texto_mensaje(), QString());
    }
    // Same order as the sucursal column, since the loop pairs the two by index.
    const QList<Clave> claves{Clave::tipo_checador, Clave::sucursal, Clave::nsucursal};
    for (int i = 0; i < claves.size(); ++i)
        QCOMPARE(p.e.guardado(claves[i]),
                 sucursal.isEmpty() ? std::nullopt : std::optional<QString>(sucursal[i]));

    // The next start: B stays on the form.
    Home *siguiente = p.abrir_home();
    QVERIFY(siguiente && !siguiente->estado().cargando);
    QCOMPARE(p.pagina_actual(), u"home"_s);
}

// Covers both ways a sign-in can store its results: with the branch at once, or before the list
// opens. A null tipo means that the key must be absent at the end.
void PruebaIngreso::ingreso_a_medias_deja_el_archivo_como_estaba_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("tipo");
    QTest::newRow("una sucursal") << respuesta_exito("2", "0", "17") << u"/sinfoto"_s << u"2"_s;
    // The earlier user's branch goes with the same rewrite.
    QTest::newRow("lista") << respuesta_exito("1", "1", "Centro**2**17---")
                           << u"layout_sucursales"_s << QString();
}

// The sign-in waits for the credential store between its writes; a program stopped there (killed,
// or closed) must find the file of the user before, not a mix of two users.
void PruebaIngreso::ingreso_a_medias_deja_el_archivo_como_estaba()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, pagina);
    QFETCH(QString, tipo);
    Pantallas p;
    // No user among them: the one before has signed out. That lets the check for an absent user
    // show that nothing of the new sign-in has been written yet.
    const QList<std::pair<Clave, QString>> antes{
        {Clave::correo, u"diego@example.com"_s},
        {Clave::idempresa, u"DEMO"_s},
        {Clave::cfondo, u"0000FF"_s},
        {Clave::tipo_checador, u"4"_s},
        {Clave::sucursal, u"14"_s},
        {Clave::nsucursal, u"Bodega"_s},
    };
    for (const auto &[clave, valor] : antes)
        p.e.guardar(clave, valor);
    // The store never answers, which holds the sign-in at its password write long enough to look
    // at the file.
    p.e.credenciales.modo = CredencialesFalsas::Modo::nunca;
    p.e.servidor.guion(ruta_ingreso, Guion::texto(respuesta));
    p.abrir_home();
    p.ingresar(u"ana@example.com"_s, u"clave"_s, u"DEMO"_s);
    // One write started means that the sign-in has its answer and is now waiting for the store.
    // Comparing the file earlier would prove nothing, as it would be unchanged anyway.
    QTRY_COMPARE(p.e.credenciales.escrituras, 1);
    for (const auto &[clave, valor] : antes)
        QCOMPARE(p.e.guardado(clave), std::optional<QString>(valor));
    QCOMPARE(p.e.guardado(Clave::usuario), std::nullopt);

    // The store's time limit passes: the password is not remembered, the rest is stored.
    QTRY_COMPARE(p.pagina_actual(), pagina);
    QCOMPARE(p.e.guardado(Clave::usuario), std::optional<QString>(u"u77"_s));
    QCOMPARE(p.e.guardado(Clave::correo), std::optional<QString>(u"ana@example.com"_s));
    QCOMPARE(p.e.guardado(Clave::cfondo), std::optional<QString>(u"FF0000"_s));
    // isNull, not isEmpty: the null string of the list row stands for an absent key.
    QCOMPARE(p.e.guardado(Clave::tipo_checador),
             tipo.isNull() ? std::nullopt : std::optional<QString>(tipo));
}

// With the box unticked, mail, company and password are stored as empty strings, which also
// overwrites older ones. The user and the clock type are stored all the same, because the next
// start needs both to forward.
void PruebaIngreso::recordar_desmarcado_guarda_vacios()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto(respuesta_exito("4", "0", "17")));
    p.abrir_home();
    // A check box reacts only within its box and label, so a click at the centre of a wide one can
    // miss. The point (8, 8) aims near the left end, where the box is.
    QTest::mouseClick(p.hijo<QCheckBox>(u"recordar"_s), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(!p.hijo<QCheckBox>(u"recordar"_s)->isChecked());
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"/sinnada"_s);
    QCOMPARE(p.e.guardado(Clave::nsucursal), std::optional<QString>(u""_s));
    QCOMPARE(p.e.guardado(Clave::correo), std::optional<QString>(u""_s));
    QCOMPARE(p.e.guardado(Clave::idempresa), std::optional<QString>(u""_s));
    QCOMPARE(p.e.credenciales.valor, std::optional<QString>(u""_s));
    QCOMPARE(p.e.guardado(Clave::usuario), std::optional<QString>(u"u77"_s));
    QCOMPARE(p.e.guardado(Clave::tipo_checador), std::optional<QString>(u"4"_s));
}

// The first piece is "1", so this counts as a success, but with three pieces of eleven. The user
// and the colour are there to be read, and still neither may be stored.
void PruebaIngreso::respuesta_incompleta_no_guarda()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto("1##u77##FF0000"));
    p.abrir_home();
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.e.texto_mensaje(), HomeState::texto_incompleta);
    QCOMPARE(p.e.guardado(Clave::usuario), std::nullopt);
    QCOMPARE(p.e.guardado(Clave::cfondo), std::nullopt);
    QCOMPARE(p.pagina_actual(), u"home"_s);
}

// "Ninguna" is expected first in each row though the service does not send it. The rest fixes how
// the text is split: --- ends an entry and ** separates its parts.
void PruebaIngreso::lista_de_sucursales_data()
{
    QTest::addColumn<QByteArray>("lista");
    QTest::addColumn<QStringList>("nombres");

    QTest::newRow("dos sucursales") << QByteArray("Centro**2**17---Norte**4**18---")
                                    << QStringList{u"Ninguna"_s, u"Centro"_s, u"Norte"_s};
    QTest::newRow("vacía") << QByteArray() << QStringList{u"Ninguna"_s};
    QTest::newRow("sin --- final: la última se queda")
        << QByteArray("Centro**2**17---Norte**4**18")
        << QStringList{u"Ninguna"_s, u"Centro"_s, u"Norte"_s};
    // The line break after the last --- is not an entry and must not add a nameless card.
    QTest::newRow("--- final y un salto de línea")
        << QByteArray("Centro**2**17---\n") << QStringList{u"Ninguna"_s, u"Centro"_s};
    // Entries with parts left out still give a card by their name: the first has no type or id,
    // the second no id. The & must stay in the accessible name and not be taken as a shortcut
    // mark.
    QTest::newRow("entrada corta y texto con &")
        << QByteArray("Solo nombre---R&D**3---")
        << QStringList{u"Ninguna"_s, u"Solo nombre"_s, u"R&D"_s};
}

void PruebaIngreso::lista_de_sucursales()
{
    QFETCH(QByteArray, lista);
    QFETCH(QStringList, nombres);

    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto(respuesta_exito("1", "1", lista)));
    p.abrir_home();
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"layout_sucursales"_s);
    auto *lista_ = qobject_cast<Layout_Sucursales *>(p.e.navegador.actual());
    // The list is filled after the page opens, so its size is waited for before the cards are
    // looked up by index. The count includes "Ninguna".
    QTRY_COMPARE(lista_->estado().sucursales.size(), nombres.size());

    QStringList vistos;
    for (int i = 0; i < nombres.size(); ++i) {
        auto *tarjeta = p.hijo<QWidget>(u"sucursal_%1"_s.arg(i));
        QVERIFY(tarjeta);
        vistos << tarjeta->accessibleName();
    }
    QCOMPARE(vistos, nombres);
    QCOMPARE(sin_nombre(lista_), QStringList());
    // The sign-in results are stored before the list opens; no branch yet.
    QCOMPARE(p.e.guardado(Clave::usuario), std::optional<QString>(u"u77"_s));
    QCOMPARE(p.e.guardado(Clave::tipo_checador), std::nullopt);
}

// With "Ninguna" at 0, the entries sent below are Centro 1, Norte 2, Sur 3 and Solo 4.
void PruebaIngreso::elegir_sucursal_data()
{
    QTest::addColumn<int>("posicion");
    QTest::addColumn<QStringList>("guardado");  // tipo_checador, sucursal, nsucursal
    QTest::addColumn<QString>("pagina");

    // "Ninguna" is a real choice: it stores type 1 with an empty id and its own name, and opens
    // /completo.
    QTest::newRow("Ninguna") << 0 << QStringList{u"1"_s, u""_s, u"Ninguna"_s} << u"/completo"_s;
    QTest::newRow("Norte") << 2 << QStringList{u"4"_s, u"18"_s, u"Norte"_s} << u"/sinnada"_s;
    // A clock type with no screen in this program: stored, a message, the list stays.
    QTest::newRow("tipo 7") << 3 << QStringList{u"7"_s, u"19"_s, u"Sur"_s}
                            << u"layout_sucursales"_s;
    // The entry is a name without any **, so type and id are stored as empty strings, and an empty
    // type has no screen to open.
    QTest::newRow("sin tipo ni id")
        << 4 << QStringList{u""_s, u""_s, u"Solo"_s} << u"layout_sucursales"_s;
}

void PruebaIngreso::elegir_sucursal()
{
    QFETCH(int, posicion);
    QFETCH(QStringList, guardado);
    QFETCH(QString, pagina);

    Pantallas p;
    p.e.servidor.guion(ruta_ingreso,
                       Guion::texto(respuesta_exito(
                           "1", "1", "Centro**2**17---Norte**4**18---Sur**7**19---Solo---")));
    p.abrir_home();
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"layout_sucursales"_s);
    QWidget *tarjeta = nullptr;
    QTRY_VERIFY((tarjeta = p.hijo<QWidget>(u"sucursal_%1"_s.arg(posicion))));
    QTest::mouseClick(tarjeta, Qt::LeftButton, {}, tarjeta->rect().center());

    // Only the name is waited for; type and id are compared straight after, so the test expects
    // all three to be in place once the name is.
    QTRY_COMPARE(p.e.guardado(Clave::nsucursal), std::optional<QString>(guardado[2]));
    QCOMPARE(p.e.guardado(Clave::tipo_checador), std::optional<QString>(guardado[0]));
    QCOMPARE(p.e.guardado(Clave::sucursal), std::optional<QString>(guardado[1]));
    QTRY_COMPARE(p.pagina_actual(), pagina);
    // A route means that the choice opened a clock screen, and a single page shows that both the
    // list and the form are gone. The steps after this are for types without a screen.
    if (pagina.startsWith(u'/')) {
        QCOMPARE(p.e.navegador.paginas().size(), 1);
        return;
    }
    QTRY_COMPARE(p.e.texto_mensaje(), texto_tipo_no_admitido);
    QTest::mouseClick(p.hijo<QPushButton>(u"boton_aceptar"_s), Qt::LeftButton);
    QTRY_COMPARE(p.e.texto_mensaje(), QString());
    QCOMPARE(p.pagina_actual(), pagina);
}

// Closing the list goes back to an emptied form and stores no branch, so the sign-in has to be
// made again to see the list.
void PruebaIngreso::cerrar_la_lista_vuelve_al_formulario()
{
    Pantallas p;
    p.e.servidor.guion(ruta_ingreso, Guion::texto(respuesta_exito("1", "1", "Centro**2**17---")));
    p.abrir_home();
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"layout_sucursales"_s);
    auto *cerrar = p.e.navegador.actual()->findChild<QAbstractButton *>(u"boton_cerrar"_s);
    QVERIFY(cerrar);
    QTest::mouseClick(cerrar, Qt::LeftButton);
    QTRY_COMPARE(p.pagina_actual(), u"home"_s);
    QVERIFY(p.hijo<QLineEdit>(u"correo"_s)->text().isEmpty());
    QCOMPARE(p.e.guardado(Clave::sucursal), std::nullopt);
}

// Each row is a way to pick a card. Position 2 is Norte. The last row asks for position 0, so no
// Down key is pressed and the Up key alone is put to the test.
void PruebaIngreso::lista_para_un_lector_de_pantalla_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("posicion");

    QTest::newRow("acción del lector") << u"accion"_s << 2;
    QTest::newRow("Return") << u"return"_s << 2;
    QTest::newRow("Enter") << u"enter"_s << 2;
    QTest::newRow("espacio") << u"espacio"_s << 2;
    QTest::newRow("flechas y Return") << u"flechas"_s << 2;
    QTest::newRow("flecha arriba en la primera no sale") << u"flechas"_s << 0;
}

// A screen reader finds the branches as a list under the title shown, each an item named by the
// branch whose default action picks it, as a click or the keyboard do.
void PruebaIngreso::lista_para_un_lector_de_pantalla()
{
    QFETCH(QString, modo);
    QFETCH(int, posicion);

    Pantallas p;
    p.e.servidor.guion(
        ruta_ingreso,
        Guion::texto(respuesta_exito("1", "1", "Centro**2**17---Norte**4**18---Sur**3**19---")));
    p.abrir_home();
    p.ingresar(u"ana"_s, u"clave"_s, u"DEMO"_s);
    QTRY_COMPARE(p.pagina_actual(), u"layout_sucursales"_s);
    // Card 3 is the last of four, "Ninguna" and the three sent, so once it exists the children can
    // be counted.
    QTRY_VERIFY(p.hijo<QWidget>(u"sucursal_3"_s));
    auto *lista = p.e.navegador.actual()->findChild<ListaOpciones *>();
    QVERIFY(lista);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(lista);
    QCOMPARE(iface->role(), QAccessible::List);
    QCOMPARE(iface->text(QAccessible::Name), u"Selecciona una Sucursal"_s);
    QStringList nombres;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *item = iface->child(i);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QVERIFY(item->state().focusable);
        // The name alone: the card's text is not read a second time.
        QCOMPARE(item->childCount(), 0);
        QVERIFY(item->actionInterface());
        // Press must be the first action offered, since that is the item's default one.
        QCOMPARE(item->actionInterface()->actionNames().value(0),
                 QAccessibleActionInterface::pressAction());
        nombres << item->text(QAccessible::Name);
    }
    QCOMPARE(nombres, QStringList({u"Ninguna"_s, u"Centro"_s, u"Norte"_s, u"Sur"_s}));
    // Nothing else on the screen is taken for a window of its own.
    const auto todos = p.e.navegador.actual()->findChildren<QWidget *>();
    for (QWidget *w : todos)
        QVERIFY2(QAccessible::queryAccessibleInterface(w)->role() != QAccessible::Border,
                 qPrintable(w->objectName()));

    auto *tarjeta = p.hijo<QWidget>(u"sucursal_%1"_s.arg(posicion));
    if (modo == u"accion") {
        // Goes through the accessibility interface alone, with no focus or mouse, as a screen
        // reader would.
        iface->child(posicion)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    } else if (modo == u"flechas") {
        auto *primera = p.hijo<QWidget>(u"sucursal_0"_s);
        primera->setFocus(Qt::TabFocusReason);
        // Up on the first card must neither wrap round to the last nor leave the list.
        QTest::keyClick(primera, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), primera);
        // One Down for each step: from Ninguna, two presses pass Centro and reach Norte.
        for (int i = 0; i < posicion; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tarjeta);
        // The keyboard focus must also be reported to the screen reader, or it would not say which
        // branch is current.
        QVERIFY(iface->child(posicion)->state().focused);
        QTest::keyClick(tarjeta, Qt::Key_Return);
    } else {
        tarjeta->setFocus(Qt::TabFocusReason);
        // Return and Enter are separate keys in Qt, the second being the keypad's, so each needs
        // its own row.
        QTest::keyClick(tarjeta, modo == u"return"  ? Qt::Key_Return
                                 : modo == u"enter" ? Qt::Key_Enter
                                                    : Qt::Key_Space);
    }

    // Only positions 0 and 2 are covered here; a row with another position needs its expected
    // values and its page added.
    const QStringList guardado = posicion == 0 ? QStringList{u"1"_s, u""_s, u"Ninguna"_s}
                                               : QStringList{u"4"_s, u"18"_s, u"Norte"_s};
    QTRY_COMPARE(p.e.guardado(Clave::nsucursal), std::optional<QString>(guardado[2]));
    QCOMPARE(p.e.guardado(Clave::tipo_checador), std::optional<QString>(guardado[0]));
    QCOMPARE(p.e.guardado(Clave::sucursal), std::optional<QString>(guardado[1]));
    QTRY_COMPARE(p.pagina_actual(), posicion == 0 ? u"/completo"_s : u"/sinnada"_s);
}

// Supplies main with a QApplication, which widgets need. The moc file is included because a class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(PruebaIngreso)
#include "prueba_ingreso.moc"
