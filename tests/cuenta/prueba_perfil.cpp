// The profile screen against a scripted loopback service.
#include "cuenta/perfil.h"
#include "pantallas_prueba.h"
#include "salida_capturada.h"
#include "shell/imagenes.h"
#include "sin_nombre.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Used twice over: the tests script their answers on this path, and foto() counts a request to any
// other path as a request for the picture.
const QString ruta_perfil = u"/pontix/php/datos_perfil.php"_s;
// The order matters: respuesta() reads the labels in this order after nombre and idtikora, so
// entry n here is position n + 2 in the expected values. Each name is also the tail of two object
// names, "valor_" and "fila_".
const QStringList filas{u"puesto"_s, u"correo"_s, u"telmovil"_s, u"telfijo"_s,
                        u"pais"_s,   u"estado"_s, u"ciudad"_s,   u"direccion"_s};

// An answer with every key the tests expect; only the picture's address varies. The address row
// carries markup on purpose, so that a label which interpreted it would be noticed.
QJsonObject completo(const QString &imagen)
{
    return {{u"imagen"_s, imagen},
            {u"nombre"_s, u"Ana López Ramírez"_s},
            {u"idtikora"_s, u"TK-1001"_s},
            {u"puesto"_s, u"Gerente de tienda"_s},
            {u"correo"_s, u"ana@tikora.demo"_s},
            {u"telmovil"_s, u"33 1234 5678"_s},
            {u"telfijo"_s, u"33 3614 0000"_s},
            {u"pais"_s, u"México"_s},
            {u"estado"_s, u"Jalisco"_s},
            {u"ciudad"_s, u"Guadalajara"_s},
            {u"direccion"_s, u"Av. Juárez 100, <b>Centro</b>"_s}};
}

// Compact keeps the whole body on one line, which respuesta() needs when it looks for the body
// followed by a newline in the console text.
QByteArray json(const QJsonObject &objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

// Gives empty bytes if the resource cannot be opened; the "http" row of foto() would then have no
// picture to draw and would fail.
QByteArray foto_png()
{
    QFile archivo(u":/assets/foto-perfil.png"_s);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Common ground for each test: the environment, a stored user and a scripted picture. The tests
// add the profile answer themselves and then call abrir().
struct ConPerfil {
    PantallasPrueba e;

    // A null string means that no user is stored at all. The default name holds a space and a plus
    // because both must be escaped in a form body.
    explicit ConPerfil(const QString &usuario = u"u 77+1"_s)
    {
        if (!usuario.isNull())
            e.guardar(Clave::usuario, usuario);
        e.servidor.guion(u"/foto.png"_s, Guion::texto(foto_png(), "image/png"));
    }

    // The screen can be destroyed while the fixture lives on, as when the back control is clicked,
    // so a test that outlives it must hold the pointer in a QPointer.
    Perfil *abrir() { return e.empujar<Perfil>(u"/perfil"_s); }

    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return e.hijo<T>(nombre);
    }

    QString texto(const QString &nombre) const
    {
        auto *etiqueta = hijo<QLabel>(nombre);
        return etiqueta ? etiqueta->text() : u"<none>"_s;
    }

    // Both halves count: the wait indicator is shown and the body hidden. Neither lookup is
    // checked for null, so the screen must be open and must have both widgets.
    bool ocupado() const
    {
        return hijo(u"espera"_s)->isVisible() && !hijo(u"cuerpo_perfil"_s)->isVisible();
    }
};

}  // namespace

// QTest runs the private slots as tests; a slot ending in _data fills the table first, and the
// test of the same name then runs once for each row.
class PruebaPerfil : public QObject {
    Q_OBJECT

private slots:
    void respuesta_data();
    void respuesta();
    void sin_usuario_no_pregunta();
    void sin_limite_de_tiempo();
    void conexion_cerrada_sigue_ocupado();
    void respuesta_tras_cerrar();
    void foto_data();
    void foto();
};

void PruebaPerfil::respuesta_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<bool>("mostrado");
    QTest::addColumn<QStringList>("valores");  // nombre, idtikora and the eight rows, when shown
    QTest::addColumn<QString>("consola");      // a console line that must be there
    QTest::addColumn<bool>("cuerpo_en_consola");

    // The picture's address points at port 1 and not at the scripted server, so a picture request
    // cannot disturb the tests that count the server's requests.
    const QJsonObject base = completo(u"http://127.0.0.1:1/foto.png"_s);
    const QStringList todos{u"Ana López Ramírez"_s,
                            u"TK-1001"_s,
                            u"Gerente de tienda"_s,
                            u"ana@tikora.demo"_s,
                            u"33 1234 5678"_s,
                            u"33 3614 0000"_s,
                            u"México"_s,
                            u"Jalisco"_s,
                            u"Guadalajara"_s,
                            u"Av. Juárez 100, <b>Centro</b>"_s};
    const QByteArray tipo_utf8 = "application/json; charset=utf-8";

    QTest::newRow("completa") << json(base) << tipo_utf8 << true << todos << QString() << true;

    QJsonObject sin_fijo = base;
    sin_fijo[u"telfijo"_s] = u""_s;
    QStringList con_fijo_vacio = todos;
    // Position 5 is telfijo: nombre and idtikora take 0 and 1, and telfijo is entry 3 of filas. A
    // null QString compares equal to an empty one. respuesta() also wants the row itself to stay
    // visible.
    con_fijo_vacio[5] = QString();
    QTest::newRow("telfijo vacío")
        << json(sin_fijo) << tipo_utf8 << true << con_fijo_vacio << QString() << true;

    // A key the screen does not know must not get the answer rejected.
    QJsonObject extra = base;
    extra[u"antiguedad"_s] = 7;
    QTest::newRow("clave de más") << json(extra) << tipo_utf8 << true << todos << QString() << true;

    // No charset named: Latin-1.
    QTest::newRow("latin-1 sin charset")
        << json(base)
               .replace("L\xc3\xb3pez", "L\xf3pez")
               .replace("M\xc3\xa9xico", "M\xe9xico")
               .replace("Ju\xc3\xa1rez", "Ju\xe1rez")
               .replace("Ram\xc3\xadrez", "Ram\xedrez")
        << QByteArray("text/html") << true << todos << QString() << true;

    // The key is present but null, which is reported as a wrong type; the next row removes the key
    // and expects a different message.
    QJsonObject pais_nulo = base;
    pais_nulo[u"pais"_s] = QJsonValue::Null;
    QTest::newRow("pais null") << json(pais_nulo) << tipo_utf8 << false << QStringList{}
                               << u"Profile: \"pais\" is not a string"_s << true;
    QJsonObject sin_direccion = base;
    sin_direccion.remove(u"direccion"_s);
    QTest::newRow("falta direccion") << json(sin_direccion) << tipo_utf8 << false << QStringList{}
                                     << u"Profile: the key \"direccion\" is missing"_s << true;
    QJsonObject numero = base;
    numero[u"idtikora"_s] = 1001;
    QTest::newRow("idtikora numérico") << json(numero) << tipo_utf8 << false << QStringList{}
                                       << u"Profile: \"idtikora\" is not a string"_s << true;
    // Valid JSON of the wrong shape: the answer is refused, yet its body still reaches the console
    // because it could be parsed.
    QTest::newRow("arreglo") << QByteArray("[{\"nombre\":\"Ana\"}]") << tipo_utf8 << false
                             << QStringList{} << u"Profile: the answer is not a JSON object"_s
                             << true;
    // The expected console line stops at the colon, so the test does not depend on the parser's
    // own wording. A body that does not parse must not appear as a line in the console.
    QTest::newRow("no es JSON") << QByteArray("<html>Fatal error: datos_perfil.php</html>")
                                << QByteArray("text/html") << false << QStringList{}
                                << u"Profile: the answer is not JSON: "_s << false;
}

void PruebaPerfil::respuesta()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QByteArray, tipo);
    QFETCH(bool, mostrado);
    QFETCH(QStringList, valores);
    QFETCH(QString, consola);
    QFETCH(bool, cuerpo_en_consola);

    ConPerfil p;
    // The answer is scripted and the capture started before the screen opens, since opening it is
    // what sends the request.
    p.e.servidor.guion(ruta_perfil, Guion::texto(cuerpo, tipo));
    SalidaCapturada salida;
    Perfil *perfil = p.abrir();
    QVERIFY(perfil);
    // Checked before the test waits for anything, so the screen has to be busy from the moment it
    // opens.
    QVERIFY(p.ocupado());
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);
    const PeticionRecibida &peticion = p.e.servidor.peticiones().first();
    QCOMPARE(peticion.metodo, "POST");
    QCOMPARE(peticion.cabecera("Content-Type"), "application/x-www-form-urlencoded");
    // The stored name is "u 77+1": the space becomes %20 and the plus %2B. A bare plus would be
    // read back as a space by a form decoder.
    QCOMPARE(peticion.cuerpo, "usuario=u%2077%2B1");

    if (mostrado) {
        QTRY_VERIFY(!perfil->estado().cargando);
        QVERIFY(!p.hijo(u"espera"_s)->isVisible());
        QVERIFY(p.hijo(u"cuerpo_perfil"_s)->isVisible());
        // Collected in the order of the valores column, so one comparison covers all ten texts and
        // shows the first that differs.
        QStringList vistos{p.texto(u"nombre"_s), p.texto(u"idtikora"_s)};
        for (const QString &fila : filas)
            vistos << p.texto(u"valor_"_s + fila);
        QCOMPARE(vistos, valores);
        QCOMPARE(p.texto(u"etiqueta_idtikora"_s), u"ID Tikora:"_s);
        // Plain text: the markup in the address is shown as it came.
        QCOMPARE(p.hijo<QLabel>(u"valor_direccion"_s)->textFormat(), Qt::PlainText);
        for (const QString &fila : filas)
            QVERIFY2(p.hijo(u"fila_"_s + fila)->isVisible(), qPrintable(fila));
        QCOMPARE(sin_nombre(perfil), QStringList());
        // Nothing of the page reacts to the mouse: no text selection, no focus by a click (the
        // texts are Tab stops for the keyboard and a screen reader only).
        for (QLabel *etiqueta : p.hijo(u"cuerpo_perfil"_s)->findChildren<QLabel *>()) {
            QVERIFY(!(etiqueta->textInteractionFlags() & Qt::TextSelectableByMouse));
            QVERIFY(!(etiqueta->focusPolicy() & Qt::ClickFocus));
        }
    } else {
        // Long enough for the answer to have been read; the screen stays busy for good.
        QTest::qWait(300);
        QVERIFY(perfil->estado().cargando);
        QVERIFY(p.ocupado());
    }
    // Without captured text there is nothing to check in the console, and the test ends with the
    // screen's checks alone.
    const auto texto = salida.texto();
    if (!texto)
        return;
    if (!consola.isEmpty())
        QVERIFY2(texto->contains(consola), qPrintable(*texto));
    // The body's text, unchanged, on a line of its own, once it was read as JSON.
    const QString linea =
        tipo.contains("utf-8") ? QString::fromUtf8(cuerpo) : QString::fromLatin1(cuerpo);
    // Works in both directions: the line must be there when cuerpo_en_consola is true and must be
    // absent when it is false. The body is decoded here by its declared charset, so the Latin-1
    // row is compared as readable text.
    QVERIFY2(texto->contains(linea + u"\n"_s) == cuerpo_en_consola, qPrintable(*texto));
}

void PruebaPerfil::sin_usuario_no_pregunta()
{
    ConPerfil p{QString()};
    SalidaCapturada salida;
    Perfil *perfil = p.abrir();
    // An absence cannot be polled for, so the test gives a request a fixed time to show up.
    QTest::qWait(200);
    QVERIFY(p.e.servidor.peticiones().isEmpty());
    QVERIFY(perfil->estado().cargando);
    QVERIFY(p.ocupado());
    if (const auto texto = salida.texto())
        QVERIFY2(texto->contains(u"Profile: no user is stored"_s), qPrintable(*texto));
    // The back control still leaves.
    p.e.registrar_pagina_vacia(u"/debajo"_s);
    QTest::mouseClick(p.hijo(u"boton_atras"_s), Qt::LeftButton);
}

void PruebaPerfil::sin_limite_de_tiempo()
{
    ConPerfil p;
    Guion tarde = Guion::texto(json(completo(u"http://127.0.0.1:1/foto.png"_s)),
                               "application/json; charset=utf-8");
    // The answer comes half a second after the general request limit, so a profile request bound
    // by that limit would be dropped and the name would never appear.
    tarde.retraso = p.e.tiempos.limite_peticion + 500ms;
    p.e.servidor.guion(ruta_perfil, tarde);
    Perfil *perfil = p.abrir();
    // The delay may use up much of the five seconds QTRY_VERIFY allows by default, hence the
    // longer timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!perfil->estado().cargando, 10000);
    QCOMPARE(p.texto(u"nombre"_s), u"Ana López Ramírez"_s);
}

void PruebaPerfil::conexion_cerrada_sigue_ocupado()
{
    ConPerfil p;
    Guion cerrar;
    cerrar.modo = Guion::Modo::cerrar;
    p.e.servidor.guion(ruta_perfil, cerrar);
    SalidaCapturada salida;
    Perfil *perfil = p.abrir();
    // Waits until the request has reached the server, so that the pause after it covers the
    // failure and not the connecting.
    QTRY_VERIFY(!p.e.servidor.peticiones().isEmpty());
    QTest::qWait(300);
    QVERIFY(perfil->estado().cargando);
    QVERIFY(p.ocupado());
    QCOMPARE(p.e.texto_mensaje(), QString());  // nothing shown to the user
    if (const auto texto = salida.texto())
        QVERIFY2(!texto->trimmed().isEmpty(), "the failure reaches the console");
}

void PruebaPerfil::respuesta_tras_cerrar()
{
    ConPerfil p;
    p.e.registrar_pagina_vacia(u"/debajo"_s);
    // Puts a page underneath the profile, so that the back control has somewhere to return to.
    p.e.navegador.reemplazar(u"/debajo"_s);
    Guion tarde = Guion::texto(json(completo(u"http://127.0.0.1:1/foto.png"_s)),
                               "application/json; charset=utf-8");
    // Long enough for the click on the back control to come first, and short enough for the 800 ms
    // wait further down to cover the arrival.
    tarde.retraso = 400ms;
    p.e.servidor.guion(ruta_perfil, tarde);

    // The QPointer turns null when the screen is deleted, which is how the test knows that it is
    // really gone.
    QPointer<Perfil> perfil = p.abrir();
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 1);
    QTest::mouseClick(p.hijo(u"boton_atras"_s), Qt::LeftButton);
    QTRY_VERIFY(perfil.isNull());
    SalidaCapturada salida;
    QTest::qWait(800);  // the answer arrives for a screen that is gone
    // An accepted answer has its body written to the console, so finding the TK-1001 of this body
    // would mean that the late answer was still processed.
    if (const auto texto = salida.texto())
        QVERIFY2(!texto->contains(u"TK-1001"_s), qPrintable(*texto));
    QCOMPARE(p.e.navegador.actual()->objectName(), u"/debajo"_s);

    // The next opening asks again.
    perfil = p.abrir();
    // The server's count is cumulative: one request from the closed screen and one from the new
    // one. The same delayed script answers both.
    QTRY_COMPARE(p.e.servidor.peticiones().size(), 2);
    QTRY_VERIFY(!perfil->estado().cargando);
}

// dibujada and pedida are separate because a picture can be requested and still not be drawn, as
// in the "no existe" row. The file and qrc addresses must lead to neither.
void PruebaPerfil::foto_data()
{
    QTest::addColumn<QString>("imagen");  // "{}" becomes the server's address
    QTest::addColumn<bool>("dibujada");
    QTest::addColumn<bool>("pedida");

    QTest::newRow("http") << u"{}/foto.png"_s << true << true;
    QTest::newRow("no existe") << u"{}/no-existe.png"_s << false << true;
    QTest::newRow("archivo local") << u"file:///etc/hostname"_s << false << false;
    QTest::newRow("recurso del programa") << u"qrc:/assets/logo.png"_s << false << false;
    QTest::newRow("vacía") << u""_s << false << false;
}

void PruebaPerfil::foto()
{
    QFETCH(QString, imagen);
    QFETCH(bool, dibujada);
    QFETCH(bool, pedida);

    ConPerfil p;
    // The address is known only once the fixture's server exists, so it is filled in here and not
    // in the table. Rows without "{}" pass unchanged.
    imagen.replace(u"{}"_s, p.e.servidor.url().toString());
    p.e.servidor.guion(ruta_perfil,
                       Guion::texto(json(completo(imagen)), "application/json; charset=utf-8"));
    Perfil *perfil = p.abrir();
    // Loading must end in each row, including those where no picture ever comes.
    QTRY_VERIFY(!perfil->estado().cargando);
    auto *foto = p.hijo<ImagenRed>(u"foto"_s);
    if (dibujada)
        QTRY_VERIFY(!foto->pixmap().isNull());
    // For the rows that expect no picture, this leaves time for an unwanted one to be requested
    // and drawn before the checks.
    QTest::qWait(200);
    QCOMPARE(!foto->pixmap().isNull(), dibujada);
    // Its place stays; the rest of the page is shown as usual.
    QCOMPARE(foto->height(), foto->width());
    QCOMPARE(p.texto(u"nombre"_s), u"Ana López Ramírez"_s);
    // True once any request went somewhere other than the profile path; in this test that can only
    // be the picture.
    bool vista = false;
    for (const PeticionRecibida &peticion : p.e.servidor.peticiones())
        vista = vista || peticion.ruta != ruta_perfil.toUtf8();
    QCOMPARE(vista, pedida);
}

// Supplies main(). The moc file is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(PruebaPerfil)
#include "prueba_perfil.moc"
