// The four clock-in screens, driven as a person would, against a scripted loopback service and
// the platform fakes: a registration from the press to the final message, the request on the
// wire, and the failures each screen shows.
#include "base/tarea.h"
#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "checador/envio.h"
#include "checador/ubicacion_checador.h"
#include "checadores_esperados.h"
#include "pantallas_prueba.h"
#include "salida_capturada.h"
#include "shell/ventana.h"
#include "sin_nombre.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

// Runs each screen inside Banco, which signs a user in, scripts an accepted upload and a notice
// answer of "0", and offers the actions of a person. A test that needs another upload answer sets
// it before opening the screen; abrir_listo, pulsar and responder then follow in that order, as
// the confirm dialog appears only after a press. What was sent is read back from the server's
// record with registros and campos_de. The first two tests call texto_coordenada and texto_subida
// directly. Registering Guion as a metatype lets whole scripts be columns of test data.
Q_DECLARE_METATYPE(Guion)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString ruta_registro = u"/tikoradesktop/php/subir_media.php"_s;
const QString ruta_aviso = u"/tikoradesktop/php/avisero.php"_s;

// A signed-in user of the given clock type, at branch 17 "Centro".
struct Banco : PantallasPrueba {
    // The defaults are the good path: "1" accepts the registration, and "0" keeps the notice
    // window shut, so the final message stays on top where the tests look for it.
    explicit Banco(const QString &tipo)
    {
        guardar_sesion(u"u77"_s, tipo, u"17"_s, u"Centro"_s);
        servidor.guion(ruta_registro, Guion::texto("1"));
        servidor.guion(ruta_aviso, Guion::texto(R"({"respuesta":"0"})", "application/json"));
    }

    // Opens the screen and waits until a registration can start (fix in, camera running).
    ChecadorState *abrir_listo(const QString &ruta)
    {
        navegador.reemplazar(ruta);
        auto *estado = navegador.actual()->findChild<ChecadorState *>();
        if (!estado)
            return nullptr;
        // Ready means that loading has ended, the buttons show and, on a screen with a camera, the
        // camera runs. After 3 seconds without that the result is null, as when the page has no
        // ChecadorState, so callers check it before going on.
        const bool listo = QTest::qWaitFor(
            [estado] {
                return !estado->cargando && estado->botones_visibles()
                       && (!estado->camara() || estado->camara()->lista());
            },
            3000);
        return listo ? estado : nullptr;
    }

    void pulsar(const QString &boton)
    {
        auto *b = hijo<QAbstractButton>(boton);
        // A QVERIFY that fails here leaves this helper alone: the test is marked as failed, but
        // its caller carries on with the next step.
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QWidget *dialogo(const QString &nombre) const
    {
        // A closed dialog may still be a child of the window for a while, so a match counts only
        // if the navigator still holds it. Searching from the end prefers the child added last.
        const auto abiertos = ventana.findChildren<QWidget *>(nombre);
        for (auto it = abiertos.crbegin(); it != abiertos.crend(); ++it) {
            if (navegador.contiene(*it))
                return *it;
        }
        return nullptr;
    }

    // Answers the confirm dialog once it shows.
    bool responder(bool aceptar)
    {
        // The dialog opens some time after the press, on a photo screen after the picture is
        // taken, so it is waited for. False means that none came within 3 seconds.
        if (!QTest::qWaitFor([this] { return dialogo(u"dialogo_confirmar"_s) != nullptr; }, 3000))
            return false;
        auto *boton =
            dialogo(u"dialogo_confirmar"_s)
                ->findChild<QAbstractButton *>(aceptar ? u"boton_aceptar"_s : u"boton_cancelar"_s);
        QTest::mouseClick(boton, Qt::LeftButton);
        return true;
    }

    // The server also records other requests, such as the notice check, so counting registrations
    // means filtering by path. The list holds copies, in order of arrival.
    QList<PeticionRecibida> registros() const
    {
        QList<PeticionRecibida> lista;
        for (const PeticionRecibida &p : servidor.peticiones()) {
            if (p.ruta == ruta_registro.toUtf8())
                lista.append(p);
        }
        return lista;
    }
};

// The fields of a registration as the server received them, in order.
QList<std::pair<QByteArray, QByteArray>> campos_de(const PeticionRecibida &peticion)
{
    QList<std::pair<QByteArray, QByteArray>> campos;
    if (peticion.cabecera("Content-Type").startsWith("multipart/form-data")) {
        for (const ParteRecibida &parte : peticion.partes()) {
            const QByteArray disposicion = parte.cabecera("Content-Disposition");
            // Six is the length of name=" itself. In form-data; name="value1" the match is at 11,
            // so the name starts at 17 and runs to the next quote, at 23. For the file part the
            // first match is the field's name, because filename comes later in the header.
            const int i = disposicion.indexOf("name=\"") + 6;
            campos.append({disposicion.mid(i, disposicion.indexOf('"', i) - i), parte.cuerpo});
        }
    } else {
        for (const QByteArray &par : peticion.cuerpo.split('&')) {
            const auto nombre_valor = par.split('=');
            // value(1) gives an empty array when a pair has no "=", so a malformed pair shows up
            // as an empty value in the comparison instead of reading past the end.
            campos.append(
                {nombre_valor.value(0), QByteArray::fromPercentEncoding(nombre_valor.value(1))});
        }
    }
    return campos;
}

}  // namespace

class PruebaChecador : public QObject {
    Q_OBJECT

private slots:
    void coordenadas_data();
    void coordenadas();
    void respuesta_de_la_subida_data();
    void respuesta_de_la_subida();

    void registro_completo_data();
    void registro_completo();
    void cancelar_no_envia_data();
    void cancelar_no_envia();
    void fallos_del_envio_data();
    void fallos_del_envio();
    void segunda_pulsacion_no_envia();
    void registro_sin_raton_data();
    void registro_sin_raton();
    void sin_reenvio_si_el_servicio_cierra();

    void banda_de_sucursal_data();
    void banda_de_sucursal();
    void ubicacion_apagada_abre_ajustes_y_espera();
    void ubicacion_lenta_se_espera();
    void camara_sin_iniciar_solo_consola();
    void fallos_de_camara_data();
    void fallos_de_camara();
    void cambiar_camara_da_la_vuelta();
    void arranques_no_se_solapan();
    void fotos_sin_enviar_se_borran();
    void ninguna_foto_queda_data();
    void ninguna_foto_queda();
    void atras_cierra_el_programa();
    void ventana_que_no_cabe_data();
    void ventana_que_no_cabe();
};

void PruebaChecador::coordenadas_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("decimal") << 20.6767 << u"20.6767"_s;
    QTest::newRow("negativo") << -103.3475 << u"-103.3475"_s;
    QTest::newRow("entero con un cero") << 19.0 << u"19.0"_s;
    QTest::newRow("cero") << 0.0 << u"0.0"_s;
    QTest::newRow("pequeño, sin exponente") << 0.00001 << u"0.00001"_s;
    // 0.1 + 0.2 is not the double nearest to 0.3, and it takes seventeen digits to tell the two
    // apart. A fixed, shorter precision would print 0.3 and lose the value.
    QTest::newRow("diecisiete cifras") << 0.1 + 0.2 << u"0.30000000000000004"_s;
}

void PruebaChecador::coordenadas()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(texto_coordenada(valor), texto);
    // The text must read back as exactly the same double, so the conversion loses nothing. It also
    // guards the table: a mistyped expectation fails here.
    QCOMPARE(texto.toDouble(), valor);
}

void PruebaChecador::respuesta_de_la_subida_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("texto");
    QTest::newRow("1 texto") << 200 << u"text/html"_s << QByteArray("1") << true << u"1"_s;
    QTest::newRow("1 con salto") << 200 << u""_s << QByteArray("1\n") << true << u"1\n"_s;
    // The declared charset is ignored: the two bytes C3 B3 are read as UTF-8 "ó", though the
    // header says Latin-1.
    QTest::newRow("UTF-8 aunque diga Latin-1")
        << 200 << u"text/plain; charset=iso-8859-1"_s << QByteArray("Sesi\xc3\xb3n") << true
        << u"Sesión"_s;
    QTest::newRow("JSON número") << 200 << u"application/json"_s << QByteArray("1") << true
                                 << u"1"_s;
    // For a JSON number the blanks around it go but its spelling stays: " 1.0\n" gives "1.0", not
    // "1". Whoever compares the answer with "1" would therefore not see a match here.
    QTest::newRow("JSON número escrito de otro modo")
        << 200 << u"application/json"_s << QByteArray(" 1.0\n") << true << u"1.0"_s;
    QTest::newRow("JSON texto") << 200 << u"application/json; charset=utf-8"_s
                                << QByteArray("\"1\"") << true << u"1"_s;
    // An object comes back as compact JSON, so the blanks inside the original text are not kept.
    QTest::newRow("JSON objeto") << 200 << u"application/json"_s << QByteArray("{ \"a\": 1 }")
                                 << true << u"{\"a\":1}"_s;
    QTest::newRow("no es UTF-8") << 200 << u"text/plain"_s << QByteArray("Sesi\xf3n") << false
                                 << u"La respuesta no es texto válido en su juego de caracteres."_s;
    // An empty text on a failing row means that the error's wording is left unchecked;
    // respuesta_de_la_subida() then asks only that the reading fails.
    QTest::newRow("JSON roto") << 200 << u"application/json"_s << QByteArray("{") << false
                               << QString();
    QTest::newRow("500") << 500 << u"text/plain"_s << QByteArray("falla") << false << u"HTTP 500"_s;
    // A redirect counts as a failure even though its body is "1", so the body alone never confirms
    // a registration here.
    QTest::newRow("302") << 302 << u"text/plain"_s << QByteArray("1") << false << u"HTTP 302"_s;
}

void PruebaChecador::respuesta_de_la_subida()
{
    QFETCH(int, estado);
    QFETCH(QString, tipo);
    QFETCH(QByteArray, cuerpo);
    QFETCH(bool, ok);
    QFETCH(QString, texto);
    Respuesta respuesta;
    respuesta.estado = estado;
    respuesta.tipo_contenido = tipo;
    respuesta.cuerpo = cuerpo;
    const Intento<QString> leido = texto_subida(respuesta);
    QCOMPARE(leido.ok(), ok);
    if (ok)
        QCOMPARE(*leido, texto);
    else if (!texto.isEmpty())
        QCOMPARE(leido.error(), texto);
}

void PruebaChecador::registro_completo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("boton");
    // Entrada and Salida take turns, so each press is seen on two of the screens.
    bool entrada = true;
    for (const auto &[tipo, ruta] : checadores_esperados) {
        const QString boton = entrada ? u"entrada"_s : u"salida"_s;
        QTest::newRow(qPrintable(ruta.mid(1) + u", "_s + boton)) << tipo << ruta << boton;
        entrada = !entrada;
    }
}

void PruebaChecador::registro_completo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, ruta);
    QFETCH(QString, boton);
    const TipoChecador &clase = *tipo_checador(tipo);
    const bool entrada = boton == u"entrada"_s;

    Banco c(tipo);
    // Starts before the screen opens so that nothing printed on the way is missed; the console is
    // read once, near the end.
    SalidaCapturada salida;
    ChecadorState *estado = c.abrir_listo(ruta);
    QVERIFY(estado);
    QCOMPARE(sin_nombre(c.navegador.actual()), QStringList());
    QVERIFY(c.hijo<QWidget>(u"banda_sucursal"_s)->isVisible());
    c.pulsar(boton);
    QVERIFY(c.responder(true));
    const QString exito = entrada ? u"Tu Entrada se registró correctamente"_s
                                  : u"Tu Salida se registró correctamente"_s;
    QTRY_COMPARE(c.texto_mensaje(), exito);
    QVERIFY(!estado->registrando());

    // One request, its seven fields in order; the picture last where one is taken.
    QCOMPARE(c.registros().size(), 1);
    const PeticionRecibida peticion = c.registros().first();
    QCOMPARE(peticion.metodo, QByteArray("POST"));
    // Screens that do not use the location still send both fields, with empty values. The number
    // of fields and their order are the same on all variants.
    const QByteArray lat = clase.ubicacion ? "20.6767" : "";
    const QByteArray lon = clase.ubicacion ? "-103.3475" : "";
    QList<std::pair<QByteArray, QByteArray>> esperados{
        {"value1", "u77"},        {"value2", lat},
        {"value3", lon},          {"value4", entrada ? "1" : "2"},
        {"value5", ""},           {"value6", "17"},
        {"value7", tipo.toUtf8()}};
    auto campos = campos_de(peticion);
    if (clase.foto) {
        QVERIFY(peticion.cabecera("Content-Type").startsWith("multipart/form-data; boundary="));
        // Seven fields and the file make eight parts. The file is checked by itself and then taken
        // off, so that what remains can be compared with the same list as a plain form.
        QCOMPARE(campos.size(), 8);
        const ParteRecibida archivo = peticion.partes().last();
        QCOMPARE(archivo.cabecera("Content-Disposition"),
                 QByteArray(R"(form-data; name="file"; filename="foto_1.jpg")"));
        QCOMPARE(archivo.cabecera("Content-Type"), QByteArray("application/octet-stream"));
        QVERIFY(archivo.cuerpo.startsWith("\xff\xd8"));  // the JPEG as written
        campos.removeLast();
    } else {
        QCOMPARE(peticion.cabecera("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
    }
    QCOMPARE(campos, esperados);
    QVERIFY(peticion.cabecera("Cookie").isEmpty());

    // Sent pictures are deleted and the camera comes back for the next one.
    if (clase.foto) {
        // Deleting the picture and restarting the camera go on after the message is shown, hence
        // the retries. In the end exactly one camera is open: the one used for the picture must
        // not stay open beside the new one.
        QTRY_VERIFY(!QFileInfo::exists(c.plataforma.camaras.fotos.value(0)));
        QTRY_VERIFY(estado->camara()->lista());
        QVERIFY(!estado->camara()->foto_tomada);
        QCOMPARE(c.plataforma.camaras.abiertas_ahora(), 1);
    }
    // The notice check follows an accepted registration.
    QTRY_VERIFY(
        std::any_of(c.servidor.peticiones().cbegin(), c.servidor.peticiones().cend(),
                    [](const PeticionRecibida &p) { return p.ruta == ruta_aviso.toUtf8(); }));

    const QString consola = salida.texto().value_or(QString());
    if (clase.foto) {
        // The line "Respuesta:1" belongs to clock type "1" alone. The other photo screen must not
        // print it, so this compares two booleans instead of just looking for the text.
        QCOMPARE(consola.contains(u"Respuesta:1\n"_s), tipo == u"1"_s);
        QVERIFY(consola.contains(u"\nfoto_1.jpg\n"_s));
    } else {
        QVERIFY(consola.contains(u"Response status: 200\nResponse body: 1\n"_s));
    }

    // "Aceptar" closes the final message and leaves the screen ready for the next press.
    QWidget *mensaje = c.dialogo(u"dialogo_mensaje"_s);
    QVERIFY(mensaje);
    QTest::mouseClick(mensaje->findChild<QAbstractButton *>(u"boton_aceptar"_s), Qt::LeftButton);
    QTRY_VERIFY(!c.dialogo(u"dialogo_mensaje"_s));
    // Gives late events a moment to run, so that an overlay or a registration that came back after
    // the message closed would be noticed.
    QTest::qWait(50);
    QCOMPARE(c.dialogos.cargas_abiertas(), 0);
    QVERIFY(!estado->registrando());
}

void PruebaChecador::cancelar_no_envia_data()
{
    // Reuses the table of the full registration, so cancelling is tried on the same screens with
    // the same buttons. A column added there must also suit cancelar_no_envia().
    registro_completo_data();
}

void PruebaChecador::cancelar_no_envia()
{
    QFETCH(QString, tipo);
    QFETCH(QString, ruta);
    QFETCH(QString, boton);
    Banco c(tipo);
    ChecadorState *estado = c.abrir_listo(ruta);
    QVERIFY(estado);
    c.pulsar(boton);
    QVERIFY(c.responder(false));
    QTRY_VERIFY(!estado->registrando());
    // That nothing was sent can only be judged after some time has passed; checked at once, a
    // request still on its way would be missed.
    QTest::qWait(50);
    QVERIFY(c.registros().isEmpty());
    QCOMPARE(c.dialogos.cargas_abiertas(), 0);
    if (estado->camara()) {
        // The live preview is back; the picture stays on disk until the screen ends.
        QVERIFY(!estado->camara()->foto_tomada);
        QVERIFY(QFileInfo::exists(c.plataforma.camaras.fotos.value(0)));
    }
}

void PruebaChecador::fallos_del_envio_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<Guion>("guion");
    QTest::addColumn<QString>("mensaje");  // "*": the failure's own description
    QTest::addColumn<QString>("linea");    // a console line that must be there

    Guion cierra;
    cierra.modo = Guion::Modo::cerrar;
    Guion nunca;
    nunca.modo = Guion::Modo::nunca;
    QTest::newRow("sinfoto, conexión cerrada")
        << u"2"_s << cierra << u"Http Connection Error"_s << u"Http Connection Error"_s;
    // The same broken connection reads differently on two screens: "/sinfoto" shows the fixed text
    // while this one shows the failure's own description. The console line is the same for both.
    QTest::newRow("sinnada, conexión cerrada")
        << u"4"_s << cierra << u"*"_s << u"Http Connection Error"_s;
    QTest::newRow("sinfoto, sin respuesta")
        << u"2"_s << nunca << u"Connection Timeout"_s << u"Connection Timeout"_s;
    QTest::newRow("sinnada, sin respuesta")
        << u"4"_s << nunca << u"Connection Timeout"_s << u"Connection Timeout"_s;
    // An answer other than "1" is the service speaking to the user, so it is shown word for word.
    // The request itself went well, hence the ordinary "Response body" line.
    QTest::newRow("sinnada, mensaje del servicio")
        << u"4"_s << Guion::texto("Ya registraste tu entrada") << u"Ya registraste tu entrada"_s
        << u"Response body: Ya registraste tu entrada"_s;
    QTest::newRow("sinfoto, 500 muestra el cuerpo")
        << u"2"_s << Guion::texto("falla interna", "text/plain", 500) << u"falla interna"_s
        << u"Response status: 500"_s;
    // Differs from the row before: with status 500 "/sinfoto" shows the body, while this screen
    // treats the upload as failed and shows a description that is not one of the fixed texts.
    QTest::newRow("completo, 500 es un fallo")
        << u"1"_s << Guion::texto("falla interna", "text/plain", 500) << u"*"_s
        << u"Internal Server Error"_s;
    QTest::newRow("completo, conexión cerrada") << u"1"_s << cierra << u"*"_s << QString();
    // Bytes that are not UTF-8 in an answer that says it is: a malformed answer.
    const Guion ilegible = Guion::texto("Sesi\xf3n", "text/plain; charset=utf-8");
    QTest::newRow("sinfoto, respuesta ilegible")
        << u"2"_s << ilegible << u"Http Connection Error"_s << u"Http Connection Error"_s;
    QTest::newRow("sinnada, respuesta ilegible")
        << u"4"_s << ilegible << u"La respuesta no es texto válido en su juego de caracteres."_s
        << u"Response status: 200"_s;
    QTest::newRow("sinubicacion, respuesta ilegible")
        << u"3"_s << ilegible << u"La respuesta no es texto válido en su juego de caracteres."_s
        << QString();
    QTest::newRow("sinubicacion, respuesta 0")
        << u"3"_s << Guion::texto("0") << u"0"_s << QString();
    // An answer without text confirms nothing, and says so.
    QTest::newRow("sinnada, respuesta vacía")
        << u"4"_s << Guion::texto("") << ChecadorState::texto_sin_confirmar
        << u"Response status: 200"_s;
    QTest::newRow("sinfoto, solo espacios")
        << u"2"_s << Guion::texto(" \r\n") << ChecadorState::texto_sin_confirmar << QString();
    QTest::newRow("completo, respuesta vacía")
        << u"1"_s << Guion::texto("") << ChecadorState::texto_sin_confirmar << QString();
    // An answer longer than any message is given up as a broken connection.
    const Guion enorme = Guion::texto(QByteArray(200 * 1024, 'x'));
    QTest::newRow("sinnada, respuesta enorme")
        << u"4"_s << enorme << u"Connection closed"_s << u"Respuesta demasiado grande"_s;
    QTest::newRow("sinfoto, respuesta enorme")
        << u"2"_s << enorme << u"Http Connection Error"_s << u"Respuesta demasiado grande"_s;
}

void PruebaChecador::fallos_del_envio()
{
    QFETCH(QString, tipo);
    QFETCH(Guion, guion);
    QFETCH(QString, mensaje);
    QFETCH(QString, linea);
    const TipoChecador &clase = *tipo_checador(tipo);
    Banco c(tipo);
    c.servidor.guion(ruta_registro, guion);
    SalidaCapturada salida;
    ChecadorState *estado = c.abrir_listo(clase.ruta.toString());
    QVERIFY(estado);
    c.pulsar(u"entrada"_s);
    QVERIFY(c.responder(true));
    // Allows more than the usual retry time because the rows without an answer have to sit through
    // the request's own timeout first.
    QTRY_VERIFY_WITH_TIMEOUT(!c.texto_mensaje().isEmpty(), 5000);
    // A "*" row leaves the exact words open, as they come from the network layer, and only rules
    // out the two fixed texts.
    if (mensaje == u"*"_s) {
        QVERIFY(c.texto_mensaje() != u"Http Connection Error"_s);
        QVERIFY(c.texto_mensaje() != u"Connection Timeout"_s);
    } else {
        QCOMPARE(c.texto_mensaje(), mensaje);
    }
    QCOMPARE(c.dialogos.cargas_abiertas(), 0);
    QVERIFY(!estado->registrando());
    QCOMPARE(c.registros().size(), 1);  // never sent twice
    // No notice check without an accepted registration.
    QVERIFY(std::none_of(c.servidor.peticiones().cbegin(), c.servidor.peticiones().cend(),
                         [](const PeticionRecibida &p) { return p.ruta == ruta_aviso.toUtf8(); }));
    // Of the photo screens this picks the rows in which the upload itself failed: the 500 and the
    // closed connection of "/completo". An answer that arrived and was merely refused, such as
    // "0", is not covered by these checks.
    if (clase.foto && mensaje == u"*"_s) {
        // A failed upload keeps the picture on show and on disk.
        QVERIFY(estado->camara()->foto_tomada);
        QVERIFY(QFileInfo::exists(*estado->camara()->foto_tomada));
    }
    if (!linea.isEmpty())
        QVERIFY2(salida.texto().value_or(QString()).contains(linea), qPrintable(linea));
}

void PruebaChecador::registro_sin_raton_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("tecla");
    QTest::newRow("sinnada, Enter") << u"4"_s << int(Qt::Key_Return);
    QTest::newRow("completo, Espacio") << u"1"_s << int(Qt::Key_Space);
}

// A person without a mouse registers: Tab to "Salida", a key presses it, the keyboard confirms
// and closes the final message.
void PruebaChecador::registro_sin_raton()
{
    QFETCH(QString, tipo);
    QFETCH(int, tecla);
    Banco c(tipo);
    ChecadorState *estado = c.abrir_listo(tipo_checador(tipo)->ruta.toString());
    QVERIFY(estado);
    c.ventana.activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, so without this wait
    // focusWidget() could be null all through the test.
    QVERIFY(QTest::qWaitForWindowActive(&c.ventana));

    // Presses Tab until "salida" has the focus, ten times at most. The bound turns an unreachable
    // button into a failed comparison below instead of an endless loop. While nothing has the
    // focus, the key goes to the window itself.
    for (int i = 0; i < 10
                    && !(QApplication::focusWidget()
                         && QApplication::focusWidget()->objectName() == u"salida"_s);
         ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &c.ventana,
                        Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"salida"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
    QTRY_VERIFY(c.dialogo(u"dialogo_confirmar"_s));
    // The dialog must put the focus on its accept button by itself, since the next key is sent to
    // whatever has the focus.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), u"boton_aceptar"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
    QTRY_COMPARE_WITH_TIMEOUT(c.texto_mensaje(), u"Tu Salida se registró correctamente"_s, 5000);
    QCOMPARE(c.registros().size(), 1);
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(c.texto_mensaje(), QString());
}

void PruebaChecador::segunda_pulsacion_no_envia()
{
    Banco c(u"4"_s);
    Guion lento = Guion::texto("1");
    // Holds the answer back so that the presses below fall inside a registration that is still
    // running.
    lento.retraso = 400ms;
    c.servidor.guion(ruta_registro, lento);
    ChecadorState *estado = c.abrir_listo(u"/sinnada"_s);
    QVERIFY(estado);
    c.pulsar(u"entrada"_s);
    QVERIFY(c.responder(true));
    QTRY_COMPARE(c.dialogos.cargas_abiertas(), 1);
    c.dialogos.cerrar_loading();  // a click beside the overlay
    // The first press finds the overlay closed and must bring it back; the second finds it open
    // and must not stack another on top. A count of 1 afterwards rules out both mistakes.
    c.pulsar(u"salida"_s);
    c.pulsar(u"salida"_s);
    // The overlay is back (once), and nothing else: no dialog, no second request.
    QCOMPARE(c.dialogos.cargas_abiertas(), 1);
    QVERIFY(!c.dialogo(u"dialogo_confirmar"_s));
    // The message still speaks of the Entrada: the two presses on "salida" did not change the
    // registration under way.
    QTRY_COMPARE(c.texto_mensaje(), u"Tu Entrada se registró correctamente"_s);
    QCOMPARE(c.registros().size(), 1);
    QTRY_COMPARE(c.dialogos.cargas_abiertas(), 0);
}

void PruebaChecador::sin_reenvio_si_el_servicio_cierra()
{
    // The service reads the whole registration and closes without answering: Qt's HTTP stack
    // would send it again by itself.
    for (const QString &tipo : {u"4"_s, u"1"_s}) {
        Banco c(tipo);
        Guion cierra;
        cierra.modo = Guion::Modo::cerrar;
        c.servidor.guion(ruta_registro, cierra);
        QVERIFY(c.abrir_listo(tipo_checador(tipo)->ruta.toString()));
        c.pulsar(u"entrada"_s);
        QVERIFY(c.responder(true));
        QTRY_VERIFY(!c.texto_mensaje().isEmpty());
        // Leaves time for a second request to arrive. Counted right after the message, a resend
        // that was still on its way would go unseen.
        QTest::qWait(200);
        QCOMPARE(c.registros().size(), 1);
    }
}

void PruebaChecador::banda_de_sucursal_data()
{
    QTest::addColumn<QString>("sucursal");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("visible");
    // It is the branch's id that decides: without one the band stays hidden although a name is
    // stored. The next row is the reverse, an id with an empty name, and there the band shows.
    QTest::newRow("sin sucursal") << u""_s << u"Ninguna"_s << false;
    QTest::newRow("una sucursal sin nombre") << u"17"_s << u""_s << true;
    QTest::newRow("texto del servicio como texto") << u"17"_s << u"<b>Norte</b>"_s << true;
}

void PruebaChecador::banda_de_sucursal()
{
    QFETCH(QString, sucursal);
    QFETCH(QString, nombre);
    QFETCH(bool, visible);
    Banco c(u"4"_s);
    // Overwrites what Banco's constructor stored. It has to happen before the screen opens, as the
    // band is checked straight after that without any further trigger.
    c.guardar(Clave::sucursal, sucursal);
    c.guardar(Clave::nsucursal, nombre);
    QVERIFY(c.abrir_listo(u"/sinnada"_s));
    auto *banda = c.hijo<QLabel>(u"banda_sucursal"_s);
    QCOMPARE(banda->isVisible(), visible);
    if (visible) {
        QCOMPARE(banda->text(), nombre);
        QCOMPARE(banda->textFormat(), Qt::PlainText);
    }
}

void PruebaChecador::ubicacion_apagada_abre_ajustes_y_espera()
{
    for (const QString &tipo : {u"2"_s, u"1"_s}) {
        Banco c(tipo);
        c.plataforma.ubicacion.activo = false;
        SalidaCapturada salida;
        c.navegador.reemplazar(tipo_checador(tipo)->ruta.toString());
        auto *estado = c.navegador.actual()->findChild<ChecadorState *>();
        QTRY_VERIFY(!estado->cargando);
        // Turned off, the location ends the loading but not the wait: the settings page opens
        // once, the notice about taking the location stays and the buttons remain hidden.
        QTRY_COMPARE(c.plataforma.lanzador.ajustes, QStringList{u"ms-settings:privacy-location"_s});
        QVERIFY(c.hijo<QWidget>(u"tomando_ubicacion"_s)->isVisible());
        QVERIFY(!c.hijo<QWidget>(u"botones"_s)->isVisible());
        if (estado->camara())  // the camera still starts after the check
            QTRY_VERIFY(estado->camara()->lista());

        // Switched on in the settings; back in the program, the check runs again.
        c.plataforma.ubicacion.activo = true;
        c.ciclo_vida.cambiar_estado(Qt::ApplicationActive);
        // Leaving the active state is what makes the next change a return to the program. With the
        // active state set twice in a row there might be no change to react to.
        c.ciclo_vida.cambiar_estado(Qt::ApplicationInactive);
        c.ciclo_vida.cambiar_estado(Qt::ApplicationActive);
        QTRY_VERIFY(c.hijo<QWidget>(u"botones"_s)->isVisible());
        QCOMPARE(*estado->ubicacion()->latitud, 20.6767);
        const QString consola = salida.texto().value_or(QString());
        QVERIFY(consola.contains(u"El servicio de ubicación está desactivado.\n"_s));
        QVERIFY(consola.contains(u"20.6767\n-103.3475\n"_s));
    }
}

// The fix has no time limit: requests that the platform ends without one are made again, quietly,
// and the camera of a photo variant starts once the fix is in.
void PruebaChecador::ubicacion_lenta_se_espera()
{
    for (const QString &tipo : {u"2"_s, u"1"_s}) {
        Banco c(tipo);
        // The first two position requests end without a fix and the third brings one, so the count
        // of requests is 2 + 1 = 3. The screen becomes ready without a press or a message in
        // between.
        c.plataforma.ubicacion.agotar_posiciones = 2;
        SalidaCapturada salida;
        ChecadorState *estado = c.abrir_listo(tipo_checador(tipo)->ruta.toString());
        QVERIFY2(estado, qPrintable(tipo));
        QCOMPARE(c.plataforma.ubicacion.pedidos_posicion, 3);
        QCOMPARE(*estado->ubicacion()->latitud, 20.6767);
        QVERIFY(!salida.texto().value_or(QString()).contains(u"a tiempo"_s));
    }
}

void PruebaChecador::camara_sin_iniciar_solo_consola()
{
    Banco c(u"3"_s);
    // Holds the camera in the middle of its start, so the buttons are already visible while the
    // camera is not yet usable.
    c.plataforma.camaras.retener_inicio.activa = true;
    SalidaCapturada salida;
    c.navegador.reemplazar(u"/sinubicacion"_s);
    auto *estado = c.navegador.actual()->findChild<ChecadorState *>();
    QTRY_VERIFY(!estado->cargando);
    QTRY_COMPARE(c.plataforma.camaras.retener_inicio.retenidas(), 1);
    c.pulsar(u"entrada"_s);
    QVERIFY(!estado->registrando());
    QCOMPARE(c.dialogos.cargas_abiertas(), 0);
    QVERIFY(!c.dialogo(u"dialogo_confirmar"_s));
    // The press still leaves its mark: the name is stored before the camera is looked at, so it
    // reads "Entrada" although no registration began and no dialog opened.
    QCOMPARE(estado->nombre_registro, std::optional<QString>(u"Entrada"_s));
    QVERIFY(
        salida.texto().value_or(QString()).contains(u"Error: La cámara no está inicializada.\n"_s));
    // Lets the held start finish, so that no task is left waiting on the gate when the test's
    // objects go away.
    c.plataforma.camaras.retener_inicio.soltar();
}

void PruebaChecador::fallos_de_camara_data()
{
    QTest::addColumn<QString>("que");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin cámaras") << u"ninguna"_s << u"No se encontraron cámaras disponibles."_s;
    QTest::newRow("no inicia") << u"inicio"_s << u"Error al inicializar la cámara: ocupada"_s;
    QTest::newRow("no toma la foto") << u"foto"_s << u"Error al tomar la foto: disco lleno"_s;
    // Whatever a step of the registration throws ends it like any failure.
    QTest::newRow("la toma lanza") << u"excepcion"_s << u"cámara rota"_s;
}

void PruebaChecador::fallos_de_camara()
{
    QFETCH(QString, que);
    QFETCH(QString, mensaje);
    Banco c(u"1"_s);
    // The fault is planted before the screen opens because two of the four rows fail while the
    // camera is starting, with no press at all.
    if (que == u"ninguna"_s)
        c.plataforma.camaras.camaras.clear();
    else if (que == u"inicio"_s)
        c.plataforma.camaras.fallo_inicio = u"ocupada"_s;
    else if (que == u"foto"_s)
        c.plataforma.camaras.fallo_foto = u"disco lleno"_s;
    else
        c.plataforma.camaras.excepcion_foto = u"cámara rota"_s;
    SalidaCapturada salida;
    c.navegador.reemplazar(u"/completo"_s);
    ChecadorState *estado = nullptr;
    // The other two rows need a working camera and a press before they fail. estado stays null for
    // the start-up failures, and the checks at the end use that to skip what concerns a
    // registration.
    if (que == u"foto"_s || que == u"excepcion"_s) {
        estado = c.navegador.actual()->findChild<ChecadorState *>();
        QTRY_VERIFY(estado->botones_visibles() && estado->camara()->lista());
        c.pulsar(u"salida"_s);
    }
    QTRY_COMPARE(c.texto_mensaje(), mensaje);
    QCOMPARE(c.dialogos.cargas_abiertas(), 0);
    QVERIFY(c.registros().isEmpty());
    if (estado) {
        // A failed capture is only shown; whatever else fails is written to the console too. The
        // registration ends: the next press is free.
        QCOMPARE(salida.texto().value_or(QString()).contains(mensaje), que == u"excepcion"_s);
        QVERIFY(!estado->registrando());
    }
}

void PruebaChecador::cambiar_camara_da_la_vuelta()
{
    Banco c(u"3"_s);
    ChecadorState *estado = c.abrir_listo(u"/sinubicacion"_s);
    QVERIFY(estado);
    CamaraChecador &camara = *estado->camara();
    QCOMPARE(camara.indice_camara, 0);
    QCOMPARE(camara.icono_camara, Simbolo::camara_trasera);
    const QList<QByteArray> esperadas{"frontal", "trasera", "frontal"};
    for (const QByteArray &id : esperadas) {
        c.pulsar(u"cambiar_camara"_s);
        // Being ready is not enough by itself, since the previous camera may still report it just
        // after the press. The id must match too before the icon and the count are read.
        QTRY_VERIFY(camara.lista() && camara.camara->descripcion().id == id);
        QCOMPARE(camara.icono_camara,
                 id == "frontal" ? Simbolo::camara_frontal : Simbolo::camara_trasera);
        QCOMPARE(c.plataforma.camaras.abiertas_ahora(), 1);
    }
    // Each switch closed its camera in the ordinary way; a start that had to force the earlier one
    // shut would be counted here.
    QCOMPARE(c.plataforma.camaras.cierres_forzados, 0);
}

void PruebaChecador::arranques_no_se_solapan()
{
    // The switch pressed twice while the first camera is still starting: each start-up waits for
    // the one before, and only one camera is ever open.
    Banco c(u"3"_s);
    c.plataforma.camaras.retener_inicio.activa = true;
    c.navegador.reemplazar(u"/sinubicacion"_s);
    auto *estado = c.navegador.actual()->findChild<ChecadorState *>();
    QTRY_COMPARE(c.plataforma.camaras.retener_inicio.retenidas(), 1);
    // Neither switch is awaited: both queue up behind the start that is held. Awaiting one here
    // would block, because the gate is opened further down.
    sin_esperar(estado->camara()->cambiar());
    sin_esperar(estado->camara()->cambiar());
    // Three starts are due, the first and one for each switch. Each round frees the one that is
    // held and then waits for the next to reach the gate; after the third round, i == 2, no
    // further start is expected.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(30);
        QVERIFY(c.plataforma.camaras.abiertas_ahora() <= 1);
        c.plataforma.camaras.retener_inicio.soltar();
        QTRY_VERIFY(c.plataforma.camaras.retener_inicio.retenidas() == 1 || i == 2);
    }
    QTRY_VERIFY(estado->camara()->lista());
    QCOMPARE(c.plataforma.camaras.abiertas.size(), 3);
    QCOMPARE(c.plataforma.camaras.abiertas_ahora(), 1);
    QCOMPARE(c.plataforma.camaras.cierres_forzados, 0);
    // With two cameras the index goes 0, 1, 0: the second switch wraps round to the first camera.
    QCOMPARE(estado->camara()->indice_camara, 0);  // there and back again
}

void PruebaChecador::fotos_sin_enviar_se_borran()
{
    Banco c(u"3"_s);
    const QString vieja = c.plataforma.camaras.carpeta() + u"/foto_99.jpg"_s;
    // An empty file is enough to stand for a picture from an earlier run, since the clean-up is
    // expected to go by the folder and not by the content.
    QFile(vieja).open(QIODevice::WriteOnly);
    ChecadorState *estado = c.abrir_listo(u"/sinubicacion"_s);
    QVERIFY(estado);
    QVERIFY(!QFileInfo::exists(vieja));  // left by an earlier run
    c.pulsar(u"entrada"_s);
    QVERIFY(c.responder(false));
    const QString foto = c.plataforma.camaras.fotos.value(0);
    // Cancelling does not delete the picture yet. It goes when the screen is replaced, which is
    // also when the camera must be closed.
    QVERIFY(QFileInfo::exists(foto));
    c.registrar_pagina_vacia(u"/otra"_s);
    c.navegador.reemplazar(u"/otra"_s);
    QTRY_VERIFY(!QFileInfo::exists(foto));
    QTRY_COMPARE(c.plataforma.camaras.abiertas_ahora(), 0);
}

void PruebaChecador::ninguna_foto_queda_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<Guion>("guion");
    QTest::addColumn<bool>("exito");
    Guion cierra;
    cierra.modo = Guion::Modo::cerrar;
    Guion nunca;
    nunca.modo = Guion::Modo::nunca;
    for (const auto &[tipo, ruta] : checadores_esperados) {
        // Screens without a picture have nothing to leave behind. The rest get three rows each:
        // sent, connection closed, and left while the answer is awaited.
        if (!tipo_checador(tipo)->foto)
            continue;
        const QString pantalla = ruta.mid(1) + u", "_s;
        QTest::newRow(qPrintable(pantalla + u"enviada"_s)) << tipo << Guion::texto("1") << true;
        QTest::newRow(qPrintable(pantalla + u"conexión cerrada"_s)) << tipo << cierra << false;
        // The screen closes while the answer is awaited.
        QTest::newRow(qPrintable(pantalla + u"cerrada durante el envío"_s))
            << tipo << nunca << false;
    }
}

// Whatever the upload's outcome, no picture is left in the program's picture folder once the
// screen ends, and a sent one goes at once (the upload must not hold the file: Windows refuses to
// delete an open one).
void PruebaChecador::ninguna_foto_queda()
{
    QFETCH(QString, tipo);
    QFETCH(Guion, guion);
    QFETCH(bool, exito);
    Banco c(tipo);
    c.servidor.guion(ruta_registro, guion);
    const QDir carpeta(c.plataforma.camaras.carpeta());
    // Reads the folder afresh at each call, hidden files included, so the checks see what is
    // really on disk and not what the camera fake remembers.
    const auto fotos = [&carpeta] { return carpeta.entryList(QDir::Files | QDir::Hidden); };
    ChecadorState *estado = c.abrir_listo(tipo_checador(tipo)->ruta.toString());
    QVERIFY(estado);
    c.pulsar(u"entrada"_s);
    QVERIFY(c.responder(true));
    // In this case no message is waited for: once the server has the whole request the test goes
    // on to leave the screen, which is the moment under test.
    if (guion.modo == Guion::Modo::nunca) {
        QTRY_COMPARE(c.registros().size(), 1);  // the whole picture was received
        QCOMPARE(fotos().size(), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!c.texto_mensaje().isEmpty(), 5000);
        const QString exito_texto = u"Tu Entrada se registró correctamente"_s;
        if (exito) {
            QCOMPARE(c.texto_mensaje(), exito_texto);
            QTRY_COMPARE(fotos(), QStringList());
            // The notice check that follows ends before the screen does.
            QTRY_VERIFY(std::any_of(
                c.servidor.peticiones().cbegin(), c.servidor.peticiones().cend(),
                [](const PeticionRecibida &p) { return p.ruta == ruta_aviso.toUtf8(); }));
            // The request has been seen, but its answer may still be on the way. The short wait
            // lets the check finish while the screen it belongs to still exists.
            QTest::qWait(50);
        } else {
            QVERIFY(c.texto_mensaje() != exito_texto);
            QCOMPARE(fotos().size(), 1);  // kept on show until the screen ends
        }
        // Closed as a person would, so that the message's wait ends before the screen does.
        QWidget *mensaje = c.dialogo(u"dialogo_mensaje"_s);
        QVERIFY(mensaje);
        QTest::mouseClick(mensaje->findChild<QAbstractButton *>(u"boton_aceptar"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!c.dialogo(u"dialogo_mensaje"_s));
    }
    c.registrar_pagina_vacia(u"/otra"_s);
    c.navegador.reemplazar(u"/otra"_s);
    // This is the common end of the three cases: after the screen is replaced the folder is empty,
    // even when the upload was still open at that moment.
    QTRY_COMPARE(fotos(), QStringList());
}

void PruebaChecador::atras_cierra_el_programa()
{
    Banco c(u"4"_s);
    QVERIFY(c.abrir_listo(u"/sinnada"_s));
    QVERIFY(c.ventana.isVisible());
    // The clock-in page is the bottom of the stack, so going back has no page to return to and the
    // window closes instead.
    c.navegador.atras();
    QVERIFY(!c.ventana.isVisible());
}

void PruebaChecador::ventana_que_no_cabe_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("tamano");
    // 1920 x 1080 and 1366 x 768 at 150 %, less a 72-pixel taskbar; the offscreen frame is 2
    // pixels wide.
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1280, 672) << QSize(950, 668);
    QTest::newRow("1366 x 768") << QRect(0, 0, 910, 440) << QSize(906, 436);
}

// The window fits the work area, centred; the promotions panel stays in sight at its foot and a
// person reaches "Entrada" and "Salida" with Tab, the page scrolling to them.
void PruebaChecador::ventana_que_no_cabe()
{
    QFETCH(QRect, area);
    QFETCH(QSize, tamano);
    Banco c(u"1"_s);
    // Set before the window is prepared, so that the promotions panel has its answer by the time
    // it asks.
    c.servidor.guion(u"/php/mostrar_promos.php"_s, Guion::texto("1"));
    QCoro::waitFor(preparar_ventana(c.ventana, area));
    QCOMPARE(c.ventana.size(), tamano);
    QVERIFY(area.contains(c.ventana.frameGeometry()));
    QCOMPARE(c.ventana.frameGeometry().center(), area.center());
    QVERIFY(c.abrir_listo(u"/completo"_s));
    c.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c.ventana));

    // Being inside the window is not enough: a widget scrolled out of the page can lie within the
    // window's rectangle and still be cut off. The visible region must cover the widget's whole
    // rectangle as well.
    const auto a_la_vista = [&c](const QWidget *w) {
        const QRect en_ventana(w->mapTo(&c.ventana, QPoint()), w->size());
        return w->isVisible() && c.ventana.rect().contains(en_ventana)
               && w->visibleRegion().boundingRect() == w->rect();
    };
    auto *promos = c.hijo<QWidget>(u"ver_promociones"_s);
    QVERIFY(promos);
    QTRY_VERIFY(a_la_vista(promos));
    // The second round goes on from "entrada", where the first left the focus, so "salida" has to
    // be reachable by further presses of Tab.
    for (const QString &nombre : {u"entrada"_s, u"salida"_s}) {
        for (int i = 0; i < 10
                        && !(QApplication::focusWidget()
                             && QApplication::focusWidget()->objectName() == nombre);
             ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &c.ventana,
                            Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), nombre);
        // Retries because the page may still be scrolling when the button already has the focus.
        QTRY_VERIFY(a_la_vista(QApplication::focusWidget()));
    }
}

// The tests need a QApplication, which this macro sets up along with main(). The moc output is
// included because PruebaChecador is declared in this source file and not in a header.
QTEST_MAIN(PruebaChecador)
#include "prueba_checador.moc"
