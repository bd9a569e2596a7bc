#include "banco.h"

#include "shell/controles.h"
#include "shell/diseno.h"
#include "shell/estilo.h"
#include "shell/marco.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QResource>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QByteArray png_de(QSize tamano, QColor color)
{
    QImage imagen(tamano, QImage::Format_ARGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// The pictures the program ships: their size in the package and, for those that also ship ready
// to draw, the box they are shown in (none for the others).
struct Recurso {
    const char *fila;
    QString nombre;
    QSize tamano;
    QSize caja;
};

const Recurso recursos[] = {
    {"logo", u"logo"_s, {480, 120}, {120, 40}},
    {"login", u"login"_s, {316, 237}, {316, QWIDGETSIZE_MAX}},
    {"login, high density", u"login@2x"_s, {632, 474}, {}},
    {"entrada", u"btnentrada"_s, {360, 120}, {237, 79}},
    {"salida", u"btnsalida"_s, {360, 120}, {238, 79}},
    {"entrada, high density", u"btnentrada@2x"_s, {720, 240}, {}},
    {"salida, high density", u"btnsalida@2x"_s, {720, 240}, {}},
    {"foto de perfil", u"foto-perfil"_s, {400, 400}, {}},
    {"foto de perfil, high density", u"foto-perfil@2x"_s, {800, 800}, {}},
};

// WCAG 2.1: the relative luminance of an sRGB colour, and the contrast ratio of two colours,
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter.
double luminancia(const QColor &c)
{
    const auto canal = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

double contraste(const QColor &a, const QColor &b)
{
    const double la = luminancia(a), lb = luminancia(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The pixels of one place that changed by 3:1 or more between two pictures of it.
int cambiados_a_3(const QImage &antes, const QImage &despues)
{
    int cambiados = 0;
    for (int y = 0; y < antes.height(); ++y) {
        for (int x = 0; x < antes.width(); ++x) {
            if (contraste(antes.pixelColor(x, y), despues.pixelColor(x, y)) >= 3.0)
                ++cambiados;
        }
    }
    return cambiados;
}

}  // namespace

class PruebaAspecto : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recursos_empaquetados_data();
    void recursos_empaquetados();
    void fuentes_data();
    void fuentes();
    void marco_con_el_diseno_data();
    void marco_con_el_diseno();
    void banda_titulo();
    void imagen_de_red();
    void empaquetada_al_tamano_mostrado_data();
    void empaquetada_al_tamano_mostrado();
    void listas_para_pintar_data();
    void listas_para_pintar();
    void campo_de_texto();
    void anillo_de_foco_data();
    void anillo_de_foco();
    void contrastes();
    void boton_icono_con_teclado_data();
    void boton_icono_con_teclado();
};

void PruebaAspecto::initTestCase()
{
    instalar_estilo();
}

void PruebaAspecto::recursos_empaquetados_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("tamano");

    for (const Recurso &recurso : recursos)
        QTest::newRow(recurso.fila)
            << QString(u":/assets/"_s + recurso.nombre + u".png"_s) << recurso.tamano;
}

void PruebaAspecto::recursos_empaquetados()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, tamano);
    const QImage imagen(ruta);
    QVERIFY2(!imagen.isNull(), qPrintable(ruta));
    QCOMPARE(imagen.size(), tamano);
    QVERIFY(imagen.hasAlphaChannel());
}

void PruebaAspecto::fuentes_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<bool>("media");

    QTest::newRow("regular") << u":/assets/fonts/Roboto-Regular.ttf"_s << false;
    QTest::newRow("media") << u":/assets/fonts/Roboto-Medium.ttf"_s << true;
}

// The face drawn is the packaged file's, whatever the platform's font database makes of its
// names (one lists the medium face under "Roboto", beside the regular one).
void PruebaAspecto::fuentes()
{
    QFETCH(QString, archivo);
    QFETCH(bool, media);
    QVERIFY(registrar_fuentes());
    const QFont fuente = media ? letra::media(40) : letra::regular(40);
    const QFontInfo info(fuente);
    QVERIFY2(info.family().startsWith(u"Roboto"_s), qPrintable(info.family()));
    QFile empaquetada(archivo);
    QVERIFY(empaquetada.open(QIODevice::ReadOnly));
    // The header table differs from face to face (its dates and checksum).
    const QByteArray cabecera = QRawFont(empaquetada.readAll(), 40).fontTable("head");
    QVERIFY(!cabecera.isEmpty());
    QCOMPARE(QRawFont::fromFont(fuente).fontTable("head"), cabecera);

    // The medium face is drawn heavier than the regular one: more ink for the same text (its
    // width is no sign: hinted advances make it narrower under some engines).
    const auto tinta = [](const QFont &letra) {
        QImage imagen(700, 80, QImage::Format_Grayscale8);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        pintor.setFont(letra);
        pintor.drawText(imagen.rect(), Qt::AlignCenter, u"Tikora Desktop"_s);
        pintor.end();
        qint64 total = 0;
        for (int y = 0; y < imagen.height(); ++y) {
            const uchar *linea = imagen.constScanLine(y);
            for (int x = 0; x < imagen.width(); ++x)
                total += 255 - linea[x];
        }
        return total;
    };
    const qint64 tinta_regular = tinta(letra::regular(40));
    QVERIFY(tinta_regular > 0);
    const double razon = double(tinta(fuente)) / double(tinta_regular);
    QVERIFY2(media ? razon > 1.08 : qFuzzyCompare(razon, 1.0), qPrintable(QString::number(razon)));
}

void PruebaAspecto::marco_con_el_diseno_data()
{
    QTest::addColumn<QString>("fondo");
    QTest::addColumn<QString>("iconos");
    QTest::addColumn<QColor>("fondo_visto");
    QTest::addColumn<QColor>("iconos_vistos");

    QTest::newRow("el propio") << u""_s << u""_s << QColor(0x03, 0x3f, 0x75) << QColor(Qt::white);
    QTest::newRow("rojo con iconos negros")
        << u"FF0000"_s << u"#000000"_s << QColor(Qt::red) << QColor(Qt::black);
    QTest::newRow("no hexadecimal: el propio")
        << u"rojo"_s << u"negro"_s << QColor(0x03, 0x3f, 0x75) << QColor(Qt::white);
}

void PruebaAspecto::marco_con_el_diseno()
{
    QFETCH(QString, fondo);
    QFETCH(QString, iconos);
    QFETCH(QColor, fondo_visto);
    QFETCH(QColor, iconos_vistos);

    Banco banco;
    QWidget pagina;
    pagina.resize(950, 200);
    auto *columna = new QVBoxLayout(&pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    auto *marco = new Marco(*banco.imagenes, Marco::Control::atras, &pagina);
    columna->addWidget(marco);
    columna->addStretch(1);
    Diseno diseno(*banco.preferencias);
    diseno.color_fondo = color_guardado(Clave::cfondo, fondo);
    diseno.color_iconos = color_guardado(Clave::ciconos, iconos);
    marco->aplicar(diseno);
    QSignalSpy pulsado(marco, &Marco::control_pulsado);
    pagina.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pagina));

    QCOMPARE(marco->height(), 56);
    const QImage imagen = pagina.grab().toImage();
    // Past the logo the bar is plain background.
    QCOMPARE(imagen.pixelColor(600, 28).rgb(), fondo_visto.rgb());

    auto *atras = marco->findChild<BotonIcono *>(u"boton_atras"_s);
    QVERIFY(atras);
    QCOMPARE(atras->color().rgb(), iconos_vistos.rgb());
    // The arrow's shaft is drawn in the icon colour.
    const QPoint centro = atras->mapTo(&pagina, atras->rect().center());
    bool hay_icono = false;
    for (int dx = -6; dx <= 6 && !hay_icono; ++dx)
        hay_icono = imagen.pixelColor(centro + QPoint(dx, 0)).rgb() == iconos_vistos.rgb();
    QVERIFY(hay_icono);
    QTest::mouseClick(atras, Qt::LeftButton);
    QCOMPARE(pulsado.size(), 1);

    // The packaged logo sits after the control, 120 wide.
    auto *logo = marco->findChild<ImagenRed *>(u"logo"_s);
    QCOMPARE(logo->direccion(), QUrl(u"qrc:/assets/logo.png"_s));
    QCOMPARE(logo->width(), 120);
    QVERIFY(!logo->pixmap().isNull());
    QVERIFY(logo->x() > atras->geometry().right());
}

void PruebaAspecto::banda_titulo()
{
    QWidget pagina;
    pagina.resize(950, 120);
    auto *columna = new QVBoxLayout(&pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    auto *banda = new BandaTitulo(u"<b>Calendario</b>"_s, &pagina);
    columna->addWidget(banda);
    columna->addStretch(1);
    pagina.setStyleSheet(hoja_estilo());  // as the navigator gives every screen
    pagina.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pagina));

    QCOMPARE(banda->width(), 950);
    QCOMPARE(banda->textFormat(), Qt::PlainText);
    const QImage imagen = pagina.grab().toImage();
    QCOMPARE(imagen.pixelColor(3, 3).rgb(), QColor(0xe6, 0xe6, 0xe6).rgb());
    QCOMPARE(imagen.pixelColor(940, banda->height() - 3).rgb(), QColor(0xe6, 0xe6, 0xe6).rgb());
    // The title is in dark blue, 18 px Roboto, centred.
    QCOMPARE(banda->palette().color(QPalette::WindowText).rgb(), QColor(0x02, 0x33, 0x5e).rgb());
    QCOMPARE(banda->font().pixelSize(), 18);
    QCOMPARE(QFontInfo(banda->font()).weight(), int(QFont::Normal));
    QVERIFY(banda->alignment() & Qt::AlignHCenter);
    QVERIFY(banda->height() >= QFontMetrics(banda->font()).height() + 20);
}

void PruebaAspecto::imagen_de_red()
{
    Banco banco;
    ServidorPrueba &servidor = banco.servidor;
    Guion foto = Guion::texto(png_de(QSize(200, 100), Qt::green), "image/png");
    servidor.guion(u"/logo.png"_s, foto);
    servidor.guion(u"/roto.png"_s, Guion::texto("no es una imagen", "image/png"));

    ImagenRed bien(*banco.imagenes, 120);
    ImagenRed mal(*banco.imagenes, 120);
    ImagenRed falta(*banco.imagenes, 120);
    for (ImagenRed *imagen : {&bien, &mal, &falta})
        imagen->limitar_alto(40);
    QSignalSpy listas(banco.imagenes.get(), &Imagenes::lista);
    bien.mostrar(servidor.url(u"/logo.png"_s));
    mal.mostrar(servidor.url(u"/roto.png"_s));
    falta.mostrar(servidor.url(u"/no-existe.png"_s));

    // Nothing drawn while loading; the space is kept.
    for (ImagenRed *imagen : {&bien, &mal, &falta}) {
        QVERIFY(imagen->pixmap().isNull());
        QCOMPARE(imagen->size(), QSize(120, 40));
    }
    QTRY_COMPARE(servidor.peticiones().size(), 3);
    QTRY_VERIFY(!bien.pixmap().isNull());
    QCOMPARE(bien.pixmap().deviceIndependentSize().toSize(), QSize(80, 40));
    QCOMPARE(listas.size(), 1);
    // Failures draw nothing and are not asked again on each redraw.
    QTRY_VERIFY(!banco.imagenes->cargando(servidor.url(u"/roto.png"_s)));
    QTRY_VERIFY(!banco.imagenes->cargando(servidor.url(u"/no-existe.png"_s)));
    QVERIFY(mal.pixmap().isNull());
    QVERIFY(falta.pixmap().isNull());
    QCOMPARE(mal.size(), QSize(120, 40));
    banco.imagenes->imagen(servidor.url(u"/roto.png"_s));
    banco.imagenes->imagen(servidor.url(u"/logo.png"_s));
    QCoreApplication::processEvents();
    QCOMPARE(servidor.peticiones().size(), 3);

    // An address that is not on the network is never read.
    QVERIFY(banco.imagenes->imagen(QUrl(u"file:///etc/hostname"_s)).isNull());

    // Emptied, the cache fetches again.
    banco.imagenes->vaciar();
    QVERIFY(banco.imagenes->imagen(servidor.url(u"/logo.png"_s)).isNull());
    QTRY_COMPARE(servidor.peticiones().size(), 4);
    QTRY_VERIFY(!banco.imagenes->imagen(servidor.url(u"/logo.png"_s)).isNull());
}

// A packaged picture is decoded straight at the size it is shown, times the device pixel ratio,
// so that it is sharp on a high-density screen without keeping the whole picture.
void PruebaAspecto::empaquetada_al_tamano_mostrado_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QSize>("caja");
    QTest::addColumn<qreal>("razon");
    QTest::addColumn<QSize>("pixeles");  // invalid: nothing drawn

    const QSize sin_alto(316, QWIDGETSIZE_MAX);
    QTest::newRow("login, by its width")
        << u"qrc:/assets/login.png"_s << sin_alto << 1.0 << QSize(316, 237);
    QTest::newRow("login, ratio 2")
        << u"qrc:/assets/login.png"_s << sin_alto << 2.0 << QSize(632, 474);
    QTest::newRow("login, ratio 1.25")
        << u"qrc:/assets/login.png"_s << sin_alto << 1.25 << QSize(395, 296);
    QTest::newRow("logo, by its height")
        << u"qrc:/assets/logo.png"_s << QSize(120, 40) << 1.0 << QSize(120, 30);
    QTest::newRow("logo, tall box, ratio 1.5")
        << u"qrc:/assets/logo.png"_s << QSize(100, 40) << 1.5 << QSize(150, 38);
    // Above 100 % the @2x file is taken, so the biggest boxes the screens show are never
    // scaled up (the clock-in buttons, the profile picture of the profile and the camera area).
    QTest::newRow("entrada, ratio 2")
        << u"qrc:/assets/btnentrada.png"_s << QSize(237, 79) << 2.0 << QSize(474, 158);
    QTest::newRow("salida, ratio 1.75")
        << u"qrc:/assets/btnsalida.png"_s << QSize(237, 79) << 1.75 << QSize(415, 138);
    QTest::newRow("foto de perfil, ratio 2")
        << u"qrc:/assets/foto-perfil.png"_s << QSize(316, 400) << 2.0 << QSize(632, 632);
    QTest::newRow("not packaged") << u"qrc:/assets/no-existe.png"_s << sin_alto << 1.0 << QSize();
}

void PruebaAspecto::empaquetada_al_tamano_mostrado()
{
    QFETCH(QString, direccion);
    QFETCH(QSize, caja);
    QFETCH(qreal, razon);
    QFETCH(QSize, pixeles);

    Banco banco;
    const QPixmap imagen = banco.imagenes->ajustada(QUrl(direccion), caja, razon);
    if (!pixeles.isValid()) {
        QVERIFY(imagen.isNull());
        return;
    }
    QCOMPARE(imagen.size(), pixeles);
    QCOMPARE(imagen.devicePixelRatio(), razon);
    // The same picture is not decoded again.
    QCOMPARE(banco.imagenes->ajustada(QUrl(direccion), caja, razon).cacheKey(), imagen.cacheKey());

    // What the label shows: the logical size, its height kept when it is limited.
    ImagenRed etiqueta(*banco.imagenes, caja.width());
    if (caja.height() != QWIDGETSIZE_MAX)
        etiqueta.limitar_alto(caja.height());
    etiqueta.mostrar(QUrl(direccion));
    const QSize logico = QSizeF(QSizeF(pixeles) / razon).toSize();
    QCOMPARE(etiqueta.height(), caja.height() != QWIDGETSIZE_MAX ? caja.height() : logico.height());
}

// The pictures of the first screens also ship ready to draw at the size they are shown: whole,
// uncompressed, the very pixels of their PNG decoded for that size (a picture drawn again and not
// written again would show here), and that is what is shown.
void PruebaAspecto::listas_para_pintar_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("caja");
    for (const Recurso &recurso : recursos) {
        if (recurso.caja.isValid())
            QTest::newRow(recurso.fila) << recurso.nombre << recurso.caja;
    }
}

void PruebaAspecto::listas_para_pintar()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, caja);
    const QResource lista(u":/assets/"_s + nombre + u".argb32"_s);
    QVERIFY(lista.isValid());
    QCOMPARE(lista.compressionAlgorithm(), QResource::NoCompression);
    QImageReader lector(u":/assets/"_s + nombre + u".png"_s);
    lector.setScaledSize(lector.size().scaled(caja, Qt::KeepAspectRatio));
    const QImage png = lector.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(lista.size(), 12 + qint64(png.width()) * png.height() * 4);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(lista.data()), 4), QByteArray("ARGB"));
    QImage pixeles(png.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < png.height(); ++y)
        std::memcpy(pixeles.scanLine(y), lista.data() + 12 + qsizetype(y) * png.width() * 4,
                    png.width() * 4);
    QCOMPARE(pixeles, png);

    Banco banco;
    const QPixmap mostrada =
        banco.imagenes->ajustada(QUrl(u"qrc:/assets/"_s + nombre + u".png"_s), caja, 1.0);
    QCOMPARE(mostrada.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), png);
}

// A text field is drawn by the style: white, rounded, a grey frame with room for it, 16 px, "•"
// for hidden text. A frameless editor (inside a spin box or a list) gets no frame and no room.
void PruebaAspecto::campo_de_texto()
{
    QLineEdit con_marco, sin_marco;
    sin_marco.setFrame(false);
    const int linea = QFontMetrics(con_marco.font()).height();
    QVERIFY(con_marco.sizeHint().height() >= linea + 2 * (9 + 1));  // padding and frame
    QVERIFY(sin_marco.sizeHint().height() < linea + 2 * (9 + 1));
    QCOMPARE(con_marco.font().pixelSize(), 16);
    QCOMPARE(con_marco.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);

    // The placeholder reaches WCAG 2.1 AA's 4.5:1 on the field's white.
    const QColor pista = con_marco.palette().color(QPalette::PlaceholderText);
    const QColor fondo = con_marco.palette().color(QPalette::Base);
    QCOMPARE(pista.alpha(), 255);
    QCOMPARE(fondo, QColor(Qt::white));
    const double razon = contraste(fondo, pista);
    QVERIFY2(razon >= 4.5, qPrintable(QString::number(razon)));

    con_marco.resize(200, con_marco.sizeHint().height());
    const QImage dibujo = con_marco.grab().toImage();
    QCOMPARE(dibujo.pixelColor(100, 0), QColor(0xbd, 0xbd, 0xbd));
    QCOMPARE(dibujo.pixelColor(100, 5), QColor(Qt::white));
    sin_marco.resize(200, sin_marco.sizeHint().height());
    QVERIFY(sin_marco.grab().toImage().pixelColor(100, 0) != QColor(0xbd, 0xbd, 0xbd));
}

// The focus shows as a ring whose pixels change by 3:1 or more (WCAG 2.1's non-text contrast
// between the control with and without focus), at least one pixel thick all round the control;
// over the company's colours whatever they are. Focus taken with a click shows no ring.
void PruebaAspecto::anillo_de_foco_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("pagina");
    QTest::addColumn<QColor>("propio");  // a filled button's colour, an icon's colour

    const struct {
        const char *nombre;
        QColor pagina, propio;
    } empresas[] = {
        {"azul de marca", QColor(0x02, 0x33, 0x5e), QColor(0x21, 0x96, 0xf3)},
        // The grey that stands out least from white and from dark alike.
        {"gris medio", QColor(0x76, 0x76, 0x76), QColor(0x76, 0x76, 0x76)},
        {"blanco", QColor(Qt::white), QColor(Qt::white)},
        {"negro", QColor(Qt::black), QColor(Qt::black)},
        {"amarillo y rojo", QColor(0xff, 0xeb, 0x3b), QColor(0xe5, 0x39, 0x35)},
    };
    for (const auto &e : empresas) {
        QTest::addRow("Ingresar, %s", e.nombre) << u"relleno"_s << e.pagina << e.propio;
        QTest::addRow("icono, %s", e.nombre) << u"icono"_s << e.pagina << e.propio;
        QTest::addRow("casilla, %s", e.nombre) << u"casilla"_s << e.pagina << QColor();
        QTest::addRow("casilla marcada, %s", e.nombre)
            << u"casilla marcada"_s << e.pagina << QColor();
    }
    QTest::newRow("botón de diálogo") << u"texto"_s << QColor(Qt::white) << QColor();
    QTest::newRow("tarjeta de sucursal") << u"opcion"_s << QColor(0xfa, 0xfa, 0xfa) << QColor();
}

void PruebaAspecto::anillo_de_foco()
{
    QFETCH(QString, control);
    QFETCH(QColor, pagina);
    QFETCH(QColor, propio);

    QWidget ventana;
    ventana.resize(400, 160);
    QPalette paleta = ventana.palette();
    paleta.setColor(QPalette::Window, pagina);
    ventana.setPalette(paleta);
    ventana.setAutoFillBackground(true);
    ventana.setStyleSheet(hoja_estilo()
                          + u"QWidget#pagina { background: %1; }"_s.arg(pagina.name()));
    ventana.setObjectName(u"pagina"_s);
    auto *otro = new QPushButton(u"Otro"_s, &ventana);
    otro->move(300, 110);
    QWidget *probado = nullptr;
    if (control == u"relleno") {
        auto *boton = new BotonRelleno(u"Ingresar"_s, &ventana);
        boton->poner_colores(propio, contraste(propio, Qt::white) > 3 ? Qt::white : Qt::black);
        probado = boton;
    } else if (control == u"icono") {
        auto *boton = new BotonIcono(BotonIcono::Icono::menu, &ventana);
        boton->poner_color(contraste(pagina, Qt::white) > 3 ? Qt::white : Qt::black);
        probado = boton;
    } else if (control.startsWith(u"casilla")) {
        auto *casilla =
            new QCheckBox(u"Recordar los datos del último usuario logueado"_s, &ventana);
        casilla->setChecked(control.endsWith(u"marcada"));
        probado = casilla;
    } else if (control == u"texto") {
        probado = new BotonTexto(u"Aceptar"_s, &ventana);
    } else {
        probado = new TarjetaOpcion(u"Sucursal Norte"_s, &ventana);
        probado->setFixedWidth(300);
    }
    probado->move(24, 24);
    probado->adjustSize();
    ventana.show();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    otro->setFocus(Qt::TabFocusReason);
    const QRect zona = probado->geometry();
    const QImage sin_foco = ventana.grab(zona).toImage();

    probado->setFocus(Qt::TabFocusReason);
    QVERIFY(probado->hasFocus());
    const QImage con_foco = ventana.grab(zona).toImage();
    const int cambiados = cambiados_a_3(sin_foco, con_foco);
    // A check box's ring is round its box, the style's indicator.
    const int lado_casilla = probado->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    const int perimetro = control == u"icono"              ? qFloor(M_PI * (zona.width() - 4))
                          : control.startsWith(u"casilla") ? 4 * lado_casilla
                                                           : 2 * (zona.width() + zona.height());
    QVERIFY2(cambiados >= perimetro,
             qPrintable(u"%1 pixels changed by 3:1, a ring round it is %2"_s.arg(cambiados).arg(
                 perimetro)));

    // The check box is the style's: its ring shows with any focus, as the platform's do.
    if (control.startsWith(u"casilla"))
        return;
    otro->setFocus(Qt::TabFocusReason);
    probado->setFocus(Qt::MouseFocusReason);
    QVERIFY(probado->hasFocus());
    QCOMPARE(cambiados_a_3(sin_foco, ventana.grab(zona).toImage()), 0);
}

// The program's own colours of the dialogs and rings, as painted; the figures are written out.
void PruebaAspecto::contrastes()
{
    QWidget tarjeta;
    tarjeta.setStyleSheet(hoja_estilo() + u"QWidget#fondo { background: white; }"_s);
    tarjeta.setObjectName(u"fondo"_s);
    tarjeta.resize(300, 100);
    auto *boton = new BotonTexto(u"Aceptar"_s, &tarjeta);
    boton->move(20, 20);
    boton->adjustSize();
    auto *otro = new BotonTexto(u"Cancelar"_s, &tarjeta);
    otro->move(150, 20);
    tarjeta.show();
    tarjeta.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tarjeta));
    otro->setFocus(Qt::TabFocusReason);
    const QColor texto = boton->palette().color(QPalette::ButtonText);
    // Inside the ring, before the text.
    const QPoint junto_al_texto = boton->pos() + QPoint(6, boton->height() / 2);
    const QColor fondo = tarjeta.grab().toImage().pixelColor(junto_al_texto);
    boton->setFocus(Qt::TabFocusReason);
    const QColor fondo_con_foco = tarjeta.grab().toImage().pixelColor(junto_al_texto);

    // The darkest tone that stands out least from both tones of the ring: contrast depends on
    // luminance only, so every luminance is tried.
    double peor_dos_tonos = 21;
    const double claro = luminancia(QColor::fromRgba(anillo_foco::claro));
    const double oscuro = luminancia(QColor::fromRgba(anillo_foco::oscuro));
    for (int i = 0; i <= 10000; ++i) {
        const double l = i / 10000.0;
        const double mejor = qMax((qMax(l, claro) + 0.05) / (qMin(l, claro) + 0.05),
                                  (qMax(l, oscuro) + 0.05) / (qMin(l, oscuro) + 0.05));
        peor_dos_tonos = qMin(peor_dos_tonos, mejor);
    }

    const struct {
        const char *que;
        double razon, minimo;
    } casos[] = {
        {"dialog button text on white", contraste(texto, fondo), 4.5},
        {"dialog button text on its focus tint", contraste(texto, fondo_con_foco), 4.5},
        {"blue ring on a white card", contraste(QColor::fromRgba(anillo_foco::azul), Qt::white), 3},
        {"blue ring on the page (#FAFAFA)",
         contraste(QColor::fromRgba(anillo_foco::azul), QColor(0xfa, 0xfa, 0xfa)), 3},
        {"two-tone ring on the colour it stands out least from", peor_dos_tonos, 3},
    };
    QCOMPARE(fondo, QColor(Qt::white));
    for (const auto &caso : casos) {
        qInfo("%s: %.2f:1", caso.que, caso.razon);
        QVERIFY2(caso.razon >= caso.minimo, caso.que);
    }
}

void PruebaAspecto::boton_icono_con_teclado_data()
{
    QTest::addColumn<int>("icono");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");

    const char *const iconos[] = {"Menú", "Atrás", "Cerrar"};
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("%s, Return", iconos[i]) << i << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s, Enter", iconos[i]) << i << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::addRow("%s, espacio", iconos[i]) << i << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
}

// The header's icon buttons are pressed with Return and Enter as with Space, once per key.
void PruebaAspecto::boton_icono_con_teclado()
{
    QFETCH(int, icono);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);

    QWidget ventana;
    auto *boton = new BotonIcono(static_cast<BotonIcono::Icono>(icono), &ventana);
    ventana.show();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    boton->setFocus(Qt::TabFocusReason);
    QSignalSpy pulsado(boton, &QAbstractButton::clicked);
    QTest::keyClick(boton, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(pulsado.size(), 1);
    // Ctrl+Return is some other command's key.
    if (tecla != Qt::Key_Space) {
        QTest::keyClick(boton, Qt::Key(tecla), Qt::ControlModifier);
        QCOMPARE(pulsado.size(), 1);
    }
}

QTEST_MAIN(PruebaAspecto)
#include "prueba_aspecto.moc"
