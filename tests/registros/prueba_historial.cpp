// The history screen against a scripted loopback service, driven and read as a person would.
#include "entorno_prueba.h"
#include "red/resultado.h"
#include "registros/historial.h"
#include "registros/lista_registros.h"
#include "salida_capturada.h"
#include "shell/estilo.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Makes Guion storable in a QVariant, which the "guion" column of falla_data() and the QFETCH in
// falla() depend on.
Q_DECLARE_METATYPE(Guion)

namespace {

const QString ruta_registros = u"/tikoradesktop/php/registros.php"_s;

// The arguments are pasted between the quotes without escaping. A caller can therefore put a raw
// line break into the JSON on purpose, as falla_data() does, but a quote or backslash meant as
// text must come already escaped.
QByteArray registro(const QByteArray &id, const QByteArray &nombre,
                    const QByteArray &colre = "#1565c0", const QByteArray &coldif = "#2e7d32")
{
    return R"({"id":")" + id + R"(","nombre":")" + nombre + R"(","fecha":"07/03/2024","colre":")"
           + colre + R"(","registro":"Entrada","hora":"09:01:13","coldif":")" + coldif
           + R"(","diferencia":"+00:01","sucursal":"Matriz Centro","direccion":"Av. Juárez 100"})";
}

// One test's world: the environment with its service and navigator, and the history page on top of
// an empty page. Building it pushes the page, so anything the page may need at once has to be in
// place earlier in the constructor.
struct Caso {
    EntornoPrueba e;
    // Becomes null when the navigator destroys the page; hijo() then gives null instead of
    // searching a dead widget.
    QPointer<Historial> historial;

    explicit Caso(Guion guion, bool con_usuario = true)
    {
        // The user is stored before the page is created. With con_usuario false the key is left
        // unset, which is the case sin_usuario_no_se_pide() tests.
        if (con_usuario)
            e.guardar(Clave::usuario, u"101"_s);
        // The script is handed over before the page exists, so the request finds its answer ready
        // however early it is sent.
        e.servidor.guion(ruta_registros, std::move(guion));
        // Something to come back to, as the calendar would be.
        e.registrar_pagina_vacia(u"/debajo"_s);
        e.navegador.reemplazar(u"/debajo"_s);
        historial = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
        e.navegador.empujar_pagina(historial);
    }

    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return historial ? historial->findChild<T *>(nombre) : nullptr;
    }
    // Busy takes both conditions: the waiting widget is seen and the body is not. isVisible() is
    // also false under a hidden parent, so this holds only while the page itself is on screen.
    // Both names must exist in the page, as hijo() gives null for an unknown one.
    bool ocupada() const
    {
        return hijo(u"espera"_s)->isVisible() && !hijo(u"cuerpo"_s)->isVisible();
    }
    bool peticion_enviada() const { return !e.servidor.peticiones().isEmpty(); }

    // What the list shows, entry by entry (the placeholder's text for one that cannot be drawn).
    QStringList entradas() const
    {
        QStringList textos;
        auto *lista = hijo<QListView>(u"lista_registros"_s);
        // A hidden list counts as showing nothing, even if its model holds rows.
        if (!lista->isVisible())
            return textos;
        // An entry's text begins with the name and a comma, so "Ana, ..." gives "Ana". The names
        // in the test data must hold no comma, and the placeholder is compared whole, so neither
        // may it.
        for (int i = 0; i < lista->model()->rowCount(); ++i)
            textos << lista->model()->index(i, 0).data().toString().section(u',', 0, 0);
        return textos;
    }
};

}  // namespace

class PruebaHistorial : public QObject {
    Q_OBJECT

private slots:
    void ocupada_mientras_espera();
    void formulario_enviado();
    void respuesta_data();
    void respuesta();
    void falla_data();
    void falla();
    void sin_usuario_no_se_pide();
    void respuesta_tras_cerrar();
    void colores_del_registro();
    void textos_del_servicio_sin_marcado();
    void direccion_larga_data();
    void direccion_larga();
    void campo_enorme_data();
    void campo_enorme();
};

void PruebaHistorial::ocupada_mientras_espera()
{
    Guion lento = Guion::texto("null", "application/json");
    // The delay keeps the answer back after the request has been recorded, leaving time to look at
    // the page while it is still waiting.
    lento.retraso = 400ms;
    Caso p(lento);
    QTRY_VERIFY(p.peticion_enviada());
    QVERIFY(p.ocupada());
    QVERIFY(p.hijo(u"indicador"_s)->isVisible());
    QVERIFY(!p.hijo(u"banda_titulo"_s)->isVisible());
    // The late "null" is a valid answer, a day without records, so it ends the wait.
    QTRY_VERIFY(!p.ocupada());
    // The back control returns to the page below.
    QTest::mouseClick(p.historial->findChild<QWidget *>(u"marco"_s)->findChild<QToolButton *>(),
                      Qt::LeftButton);
    QTRY_COMPARE(p.e.navegador.actual()->objectName(), u"/debajo"_s);
}

void PruebaHistorial::formulario_enviado()
{
    Caso p(Guion::texto("[]"));
    QTRY_VERIFY(p.peticion_enviada());
    const PeticionRecibida &peticion = p.e.servidor.peticiones().first();
    QCOMPARE(peticion.metodo, QByteArray("POST"));
    QCOMPARE(peticion.ruta, ruta_registros.toUtf8());
    QCOMPARE(peticion.cabecera("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The whole body is compared, so the order of the fields counts too. The user is the one Caso
    // stored and the date is the text given to the page's constructor, unchanged.
    QCOMPARE(peticion.cuerpo, QByteArray("usuario=101&fecha=2024-03-07"));
}

void PruebaHistorial::respuesta_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("texto_sin_registros");
    QTest::addColumn<QStringList>("entradas");

    const QString no_disponible = DelegadoRegistro::texto_no_disponible;
    // "null" and "[]" both leave entradas() empty; the column texto_sin_registros tells them
    // apart, as only "null" brings up the text for a day without records.
    QTest::newRow("null: el texto del día sin registros")
        << QByteArray("null") << true << QStringList{};
    QTest::newRow("lista vacía: solo la banda") << QByteArray("[]") << false << QStringList{};
    QTest::newRow("tres registros en su orden")
        << "[" + registro("3", "Carla") + "," + registro("1", "Ana") + "," + registro("2", "Bruno")
               + "]"
        << false << QStringList{u"Carla"_s, u"Ana"_s, u"Bruno"_s};
    // "#zz0000" is not a hexadecimal colour. That spoils one entry only: the placeholder takes its
    // place between Ana and Carla, so the order and the number of rows stay as sent.
    QTest::newRow("uno que no se puede dibujar entre dos buenos")
        << "[" + registro("1", "Ana") + "," + registro("2", "Bruno", "#zz0000") + ","
               + registro("3", "Carla") + "]"
        << false << QStringList{u"Ana"_s, no_disponible, u"Carla"_s};
    // The second object has its two colours, so the answer is accepted, but the texts to show are
    // missing and the entry becomes the placeholder.
    QTest::newRow("texto mostrado ausente")
        << "[" + registro("1", "Ana") + R"(,{"colre":"1","coldif":"2"}])" << false
        << QStringList{u"Ana"_s, no_disponible};
}

void PruebaHistorial::respuesta()
{
    QFETCH(QByteArray, cuerpo);
    Caso p(Guion::texto(cuerpo, "application/json"));
    QTRY_VERIFY(!p.ocupada());
    // The band shows the day exactly as the calendar passed it.
    QCOMPARE(p.hijo<QLabel>(u"banda_titulo"_s)->text(), u"2024-03-07"_s);
    QVERIFY(p.hijo(u"banda_titulo"_s)->isVisible());
    QTEST(p.hijo(u"sin_registros"_s)->isVisible(), "texto_sin_registros");
    // The label's text is checked in every row, also where the label is hidden.
    QCOMPARE(p.hijo<QLabel>(u"sin_registros"_s)->text(), u"No tienes ningún registro este día"_s);
    QTEST(p.entradas(), "entradas");
}

void PruebaHistorial::falla_data()
{
    QTest::addColumn<Guion>("guion");

    QTest::newRow("página HTML con estado 500") << Guion::texto(
        "<html><body><h1>Internal Server Error</h1></body></html>", "text/html", 500);
    // Only the exact text "null" means a day without records; with a line break after it the
    // answer is an error.
    QTest::newRow("null con salto de línea") << Guion::texto("null\n");
    QTest::newRow("objeto JSON") << Guion::texto(R"({"respuesta":"0"})");
    // JSON does not allow a raw line break inside a string, so the whole answer fails, not just
    // that record.
    QTest::newRow("salto de línea sin escapar en un texto")
        << Guion::texto("[" + registro("1", "Ana\nLópez") + "]", "application/json; charset=utf-8");
    QTest::newRow("id numérico") << Guion::texto(R"([{"id":7,"colre":"1","coldif":"2"}])");
    QTest::newRow("conexión cerrada sin respuesta") << Guion{.modo = Guion::Modo::cerrar};
    // The body is a good list, so it is the broken transfer that has to make this row fail.
    QTest::newRow("respuesta cortada")
        << Guion{.cuerpo = "[" + registro("1", "Ana") + "]", .modo = Guion::Modo::cortar};
}

void PruebaHistorial::falla()
{
    QFETCH(Guion, guion);
    // Declared before the page, so it captures from the page's construction until after its
    // destruction.
    SalidaCapturada salida;
    Caso p(guion);
    QTRY_VERIFY(p.peticion_enviada());
    // The page is busy before the answer too, so checking at once would prove nothing. The pause
    // gives a wrongly accepted answer time to change the screen.
    QTest::qWait(300);
    // No message: the busy indicator stays and the error reaches the console only.
    QVERIFY(p.ocupada());
    QVERIFY(p.e.texto_mensaje().isEmpty());
    // The capture may have no text to give; the console is then not checked and the test rests on
    // the screen alone.
    const auto texto = salida.texto();
    if (texto)
        QVERIFY2(!texto->trimmed().isEmpty(), "nothing written to the console");
}

void PruebaHistorial::sin_usuario_no_se_pide()
{
    SalidaCapturada salida;
    Caso p(Guion::texto("null"), false);
    // A request that must not happen cannot be waited for, so the test lets a fixed time pass. Had
    // one been sent, the scripted "null" would also have ended the busy state.
    QTest::qWait(300);
    QVERIFY(!p.peticion_enviada());
    QVERIFY(p.ocupada());
    if (const auto texto = salida.texto())
        QVERIFY(texto->contains(u"usuario"_s));
}

void PruebaHistorial::respuesta_tras_cerrar()
{
    Guion lento = Guion::texto("[" + registro("1", "Ana") + "]");
    // Long enough to close the page between the request and its answer; the 600 ms wait further
    // down outlasts it.
    lento.retraso = 300ms;
    SalidaCapturada salida;
    Caso p(lento);
    QTRY_VERIFY(p.peticion_enviada());
    // Follows the state apart from the page: closing the page must destroy the state as well, or
    // the late answer would still find a receiver.
    QPointer<HistorialState> estado = &p.historial->estado();
    p.e.navegador.cerrar();
    QTRY_VERIFY(!estado);
    QTest::qWait(600);  // the answer arrives and is dropped
    QCOMPARE(p.e.navegador.actual()->objectName(), u"/debajo"_s);
    // Dropping the answer must be silent: any warning printed for the closed page fails the test.
    if (const auto texto = salida.texto())
        QVERIFY2(texto->trimmed().isEmpty(), qPrintable(*texto));
}

void PruebaHistorial::colores_del_registro()
{
    // "#d32f2f" draws the Registro value in that opaque red; an empty colour text is transparent,
    // so the Diferencia value leaves its white cell untouched.
    Caso p(Guion::texto("[" + registro("1", "Ana", "#d32f2f", "") + "]"));
    QTRY_VERIFY(!p.ocupada());
    auto *lista = p.hijo<QListView>(u"lista_registros"_s);
    // The entry's rectangle is empty until the list has laid itself out, and the boxes computed
    // from it below would be empty too.
    QTRY_VERIFY(lista->visualRect(lista->model()->index(0, 0)).height() > 0);
    const QImage imagen = lista->viewport()->grab().toImage();
    // The image is in device pixels and the rectangles in logical ones. With a ratio of 2, the
    // point (10, 5) is read at pixel (20, 10).
    const qreal razon = imagen.devicePixelRatio();
    const QRect item = lista->visualRect(lista->model()->index(0, 0));

    // Gathers the distinct colours inside one value's box. The box is shrunk by 2 on each side to
    // keep its edges out, and alpha is forced to opaque so that the results compare equal to
    // qRgb() values.
    const auto colores = [&](int columna) {
        QSet<QRgb> vistos;
        const QRect caja = DelegadoRegistro::caja_valor(item, columna).adjusted(2, 2, -2, -2);
        for (int y = caja.top(); y <= caja.bottom(); ++y)
            for (int x = caja.left(); x <= caja.right(); ++x)
                vistos.insert(imagen.pixel(int(x * razon), int(y * razon)) | 0xff000000u);
        return vistos;
    };
    // Smoothed letter edges mix the text's colour with the background, so the box holds many
    // shades and the test only asks that the pure red is among them. The transparent text, by
    // contrast, must leave exactly one colour, white.
    QVERIFY(colores(0).contains(qRgb(0xd3, 0x2f, 0x2f)));
    QCOMPARE(colores(2), QSet<QRgb>{qRgb(255, 255, 255)});
    QVERIFY(colores(1).contains(qRgb(0, 0, 0)));
}

void PruebaHistorial::textos_del_servicio_sin_marcado()
{
    Caso p(Guion::texto("[" + registro("1", "<b>Ana</b> &amp; <img src=x>") + "]"));
    QTRY_VERIFY(!p.ocupada());
    auto *lista = p.hijo<QListView>(u"lista_registros"_s);
    const QModelIndex entrada = lista->model()->index(0, 0);
    QVERIFY(entrada.data().toString().startsWith(u"<b>Ana</b> &amp; <img src=x>, "_s));
    // The tool tip shows the same characters, not their markup.
    QTextDocument documento;
    // Reads the tool tip as rich text, the way it is displayed. Without escaping, "<b>" would
    // vanish and "&amp;" would turn into "&", and the comparison below would fail.
    documento.setHtml(entrada.data(Qt::ToolTipRole).toString());
    QVERIFY(documento.toPlainText().startsWith(u"<b>Ana</b> &amp; <img src=x>, "_s));
}

// An address is wrapped into the lines that fit its box; one that goes on is cut with "…" on
// the last of them, and no line is wider than the box.
void PruebaHistorial::direccion_larga_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<int>("lineas");
    QTest::addColumn<bool>("cortada");
    QTest::newRow("short") << u"Av. Juárez 100"_s << 1 << false;
    QTest::newRow("two lines") << u"Av. Juárez 100, Centro, 44100 Guadalajara, Jalisco"_s << 2
                               << false;
    QTest::newRow("long") << QString(u"Av. Juárez 100, Centro, "_s).repeated(8) << 2 << true;
    // There is no space to break at, so the word itself has to be split to fill both lines before
    // the cut.
    QTest::newRow("one long word") << QString(u"x"_s).repeated(400) << 2 << true;
    // A line break in the address counts as a space and does not start a new line: the text still
    // fits in one.
    QTest::newRow("line breaks") << u"Av. Juárez 100\nCentro"_s << 1 << false;
}

void PruebaHistorial::direccion_larga()
{
    QFETCH(QString, direccion);
    QFETCH(int, lineas);
    QFETCH(bool, cortada);
    const QFont fuente = letra::media(14);
    const int ancho = 300;
    // The 2 is the most lines allowed; fewer come back when the address is short.
    const QStringList dibujadas = DelegadoRegistro::lineas_direccion(fuente, ancho, 2, direccion);
    QCOMPARE(dibujadas.size(), lineas);
    QCOMPARE(dibujadas.last().endsWith(u"…"_s), cortada);
    const QFontMetrics medidas(fuente);
    for (const QString &l : dibujadas)
        QVERIFY2(medidas.horizontalAdvance(l) <= ancho, qPrintable(l));
    // Lines that were not cut, joined by single spaces, must give back the whole address, so no
    // word is lost or doubled at a break.
    if (!cortada)
        QCOMPARE(dibujadas.join(u' '), QString(direccion).replace(u'\n', u' '));
}

// A day of one record whose one field is 16 MiB without a space, just under the answer's cap, as
// a hostile peer sent it: the entry shows its start, cut, and neither the entry, its tool tip nor
// the record holds more than a person can see. Drawn whole, such a field held the window for
// seconds and took a gigabyte.
void PruebaHistorial::campo_enorme_data()
{
    QTest::addColumn<QByteArray>("clave");
    QTest::newRow("nombre") << QByteArray("nombre");
    QTest::newRow("dirección") << QByteArray("direccion");
    QTest::newRow("registro") << QByteArray("registro");
}

void PruebaHistorial::campo_enorme()
{
    QFETCH(QByteArray, clave);
    QByteArray cuerpo = "[" + registro("1", "Ana") + "]";
    const QByteArray viejo = '"' + clave + "\":\"";
    // Points just past the opening quote of the field's value; the replacement runs from there to
    // the next quote.
    const qsizetype desde = cuerpo.indexOf(viejo) + viejo.size();
    // Sized from the whole body, old value included, so the result stays under 16 MiB. For
    // "nombre" the 3 letters of "Ana" go out, and the final size is 16777216 - 64 - 3 = 16777149
    // bytes.
    const qsizetype largo = 16 * 1024 * 1024 - cuerpo.size() - 64;
    cuerpo.replace(desde, cuerpo.indexOf('"', desde) - desde, QByteArray(largo, 'x'));
    // Over the limit the answer could be refused for its size, and the test would no longer be
    // about a long field.
    QVERIFY(cuerpo.size() < topes::registros);

    Caso p(Guion::texto(cuerpo, "application/json; charset=utf-8"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.ocupada(), 20000);
    auto *lista = p.hijo<QListView>(u"lista_registros"_s);
    QVERIFY(lista->isVisible());
    QCOMPARE(lista->model()->rowCount(), 1);

    const Registros &registros = p.historial->estado().registros;
    QCOMPARE(registros.size(), 1);
    // Kept in a named variable because the loop takes pointers to its fields.
    const Registro r = registros.at(0);
    // The extra character is the "…" added after the cut.
    for (const auto *campo :
         {&r.nombre, &r.fecha, &r.registro, &r.hora, &r.diferencia, &r.sucursal, &r.direccion})
        QVERIFY(campo->value_or(QString()).size() <= largo_mostrado + 1);

    // Seven shown texts at most that long, and the labels between them.
    const qsizetype tope = 7 * (largo_mostrado + 1) + 200;
    const QModelIndex entrada = lista->model()->index(0, 0);
    const QString visible = entrada.data().toString();
    QVERIFY2(visible.size() < tope, qPrintable(QString::number(visible.size())));
    // The run of x directly followed by "…" shows that the entry displays the field's start and
    // its cut, instead of leaving the field out.
    QVERIFY(visible.contains(QString(64, u'x') + u'…'));
    // The tool tip gets 100 characters more than the entry, as room for its markup.
    QVERIFY(entrada.data(Qt::ToolTipRole).toString().size() < tope + 100);
    QVERIFY(entrada.data(Qt::AccessibleTextRole).toString().size() < tope);

    // The entry is drawn as usual, not as the placeholder.
    QVERIFY(dibujable(r));
    QTRY_VERIFY(lista->visualRect(entrada).height() > 0);
    QVERIFY(!lista->viewport()->grab().isNull());
}

// The page needs a full application with widgets, which this macro creates when Qt Widgets is in
// use.
QTEST_MAIN(PruebaHistorial)
#include "prueba_historial.moc"
