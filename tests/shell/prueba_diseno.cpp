/*
 * Checks how stored preferences become the colours and images of a design. A stored colour loses
 * its hash signs, gains the prefix 0xff and is read as a hexadecimal number of which the low 32
 * bits count; if that fails, the key's own default is used. The first tests try the colour and
 * image rules on single values, the next ones write to a real preferences file in a temporary
 * folder and build a Diseno from it, and the last one checks that the default colours pass the
 * same rule.
 */
#include "base/tiempos.h"
#include "credenciales_falsas.h"
#include "nucleo/preferencias.h"
#include "shell/diseno.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Guardados = QList<std::pair<Clave, QString>>;

// Takes 0xAARRGGBB. fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb
// would ignore.
QColor argb(quint32 valor)
{
    return QColor::fromRgba(valor);
}

}  // namespace

class PruebaDiseno : public QObject {
    Q_OBJECT
private slots:
    void regla_de_color_data();
    void regla_de_color();
    void regla_de_imagen_data();
    void regla_de_imagen();
    void diseno_desde_preferencias_data();
    void diseno_desde_preferencias();
    void leer_de_nuevo();
    void defectos_de_la_tabla();
};

// texto is the stored value after the prefix is added, and color what the low 32 bits of that text
// give. The column valido is false where the text is not hexadecimal.
void PruebaDiseno::regla_de_color_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QColor>("color");

    QTest::newRow("seis digitos") << u"033f75"_s << u"0xff033f75"_s << true << argb(0xff033f75);
    QTest::newRow("con almohadilla") << u"#FF0000"_s << u"0xffFF0000"_s << true << argb(0xffff0000);
    QTest::newRow("almohadillas repartidas")
        << u"#FF#00##00"_s << u"0xffFF0000"_s << true << argb(0xffff0000);
    // The prefix adds a fifth byte, 0xff80FF0000, which falls outside the low 32 bits. What
    // remains is 80FF0000, so the stored alpha 80 is kept.
    QTest::newRow("ocho digitos, alfa primero")
        << u"80FF0000"_s << u"0xff80FF0000"_s << true << argb(0x80ff0000);
    // Short forms are not doubled as in CSS: 0xffFFF is the number 0x000fffff, whose alpha is 0,
    // so the colour is fully transparent.
    QTest::newRow("tres digitos sin expandir")
        << u"FFF"_s << u"0xffFFF"_s << true << argb(0x000fffff);
    // The text is too long for a 64-bit number but is still accepted; its last eight digits,
    // CCDDEEFF, are the colour.
    QTest::newRow("mas de 64 bits: los 32 mas bajos")
        << u"00112233445566778899AABBCCDDEEFF"_s << u"0xff00112233445566778899AABBCCDDEEFF"_s
        << true << argb(0xccddeeff);
    QTest::newRow("minusculas y mayusculas")
        << u"aBcDeF"_s << u"0xffaBcDeF"_s << true << argb(0xffabcdef);
    QTest::newRow("no hexadecimal") << u"azul"_s << u"0xffazul"_s << false << QColor();
    QTest::newRow("signo") << u"-12"_s << u"0xff-12"_s << false << QColor();
    QTest::newRow("espacio en medio") << u"03 3f75"_s << u"0xff03 3f75"_s << false << QColor();
    // Nothing is left after the hash, so the prefix alone is read: 0x000000ff, a valid and
    // transparent colour, not the default.
    QTest::newRow("solo almohadilla") << u"#"_s << u"0xff"_s << true << argb(0x000000ff);
}

void PruebaDiseno::regla_de_color()
{
    QFETCH(QString, guardado);
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QFETCH(QColor, color);

    QCOMPARE(texto_de_color(guardado), texto);
    const auto leido = color_de_texto(texto);
    QCOMPARE(leido.has_value(), valido);
    if (valido) {
        QCOMPARE(leido->rgba(), color.rgba());
        // The same value through the whole path, from stored text to colour, must agree with the
        // two steps taken apart.
        QCOMPARE(color_guardado(Clave::cfondo, guardado).rgba(), color.rgba());
    } else {
        // Not hexadecimal: the field's default.
        QCOMPARE(color_guardado(Clave::cfondo, guardado).rgba(), argb(0xff033f75).rgba());
        // A second key shows that the fallback belongs to each key and is not one colour for all.
        QCOMPARE(color_guardado(Clave::cboton, guardado).rgba(), argb(0xff18c2b2).rgba());
    }
}

// Each value goes through both rules. An empty value gives each its own bundled image, and each
// knows only its own placeholder: the logo's, given to the login rule, stays an ordinary relative
// URL.
void PruebaDiseno::regla_de_imagen_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QUrl>("logo");
    QTest::addColumn<QUrl>("login");

    const QUrl logo(u"qrc:/assets/logo.png"_s);
    const QUrl login(u"qrc:/assets/login.png"_s);
    QTest::newRow("vacio") << QString() << logo << login;
    QTest::newRow("marcador del logo")
        << u"imagenes/logo.png"_s << logo << QUrl(u"imagenes/logo.png"_s);
    QTest::newRow("marcador del login")
        << u"imagenes/login.png"_s << QUrl(u"imagenes/login.png"_s) << login;
    QTest::newRow("direccion de red")
        << u"http://ejemplo.test/img/logo.png"_s << QUrl(u"http://ejemplo.test/img/logo.png"_s)
        << QUrl(u"http://ejemplo.test/img/logo.png"_s);
    QTest::newRow("otra ruta relativa")
        << u"imagenes/otro.png"_s << QUrl(u"imagenes/otro.png"_s) << QUrl(u"imagenes/otro.png"_s);
}

void PruebaDiseno::regla_de_imagen()
{
    QFETCH(QString, valor);
    QFETCH(QUrl, logo);
    QFETCH(QUrl, login);
    QCOMPARE(imagen_logo(valor), logo);
    QCOMPARE(imagen_login(valor), login);
}

void PruebaDiseno::diseno_desde_preferencias_data()
{
    QTest::addColumn<Guardados>("guardados");
    QTest::addColumn<QList<QColor>>("colores");  // fondo, boton, txtboton, iconos
    QTest::addColumn<QStringList>("imagenes");   // img_login, img_logo

    // The defaults, in the column's order: background, button, button text and icons.
    const QList<QColor> propios{argb(0xff033f75), argb(0xff18c2b2), argb(0xffffffff),
                                argb(0xffffffff)};
    QTest::newRow("nada guardado") << Guardados{} << propios << QStringList{{}, {}};
    QTest::newRow("vacios cuentan como ausentes")
        << Guardados{{Clave::cfondo, {}},  {Clave::cboton, {}},   {Clave::ctxtboton, {}},
                     {Clave::ciconos, {}}, {Clave::imglogin, {}}, {Clave::imglogo, {}}}
        << propios << QStringList{{}, {}};
    // The images stay as the stored text, even the logo placeholder; turning them into a URL is
    // left to the image rules tested above.
    QTest::newRow("la empresa lo da todo")
        << Guardados{{Clave::cfondo, u"#FF0000"_s},
                     {Clave::cboton, u"00ff00"_s},
                     {Clave::ctxtboton, u"#000000"_s},
                     {Clave::ciconos, u"80FFFF00"_s},
                     {Clave::imglogin, u"http://e.test/login.png"_s},
                     {Clave::imglogo, u"imagenes/logo.png"_s}}
        << QList<QColor>{argb(0xffff0000), argb(0xff00ff00), argb(0xff000000), argb(0x80ffff00)}
        << QStringList{u"http://e.test/login.png"_s, u"imagenes/logo.png"_s};
    // Each field falls back alone: "rojo" gives the default background, while "FFF" is hexadecimal
    // and gives 0x000fffff.
    QTest::newRow("color que no es hexadecimal")
        << Guardados{{Clave::cfondo, u"rojo"_s}, {Clave::ciconos, u"FFF"_s}}
        << QList<QColor>{argb(0xff033f75), argb(0xff18c2b2), argb(0xffffffff), argb(0x000fffff)}
        << QStringList{{}, {}};
}

void PruebaDiseno::diseno_desde_preferencias()
{
    QFETCH(Guardados, guardados);
    QFETCH(QList<QColor>, colores);
    QFETCH(QStringList, imagenes);

    QTemporaryDir carpeta;
    CredencialesFalsas credenciales;
    Tiempos tiempos;
    // Declared after the objects it is given, so it is destroyed before them. The temporary folder
    // gives each row an empty store.
    Preferencias preferencias(carpeta.filePath(u"tikora.ini"_s), credenciales, tiempos);
    for (const auto &[clave, valor] : guardados)
        preferencias.escribir(clave, valor);

    // Built in a screen's constructor, it holds the final values before the first redraw.
    const Diseno diseno(preferencias);
    // Compared as packed 32-bit values, alpha included, because QColor's own equality also looks
    // at how the colour was specified.
    const QList<QRgb> leidos{diseno.color_fondo.rgba(), diseno.color_boton.rgba(),
                             diseno.color_txtboton.rgba(), diseno.color_iconos.rgba()};
    QList<QRgb> esperados;
    for (const QColor &color : colores)
        esperados << color.rgba();
    QCOMPARE(leidos, esperados);
    QCOMPARE((QStringList{diseno.img_login, diseno.img_logo}), imagenes);
}

void PruebaDiseno::leer_de_nuevo()
{
    QTemporaryDir carpeta;
    CredencialesFalsas credenciales;
    Tiempos tiempos;
    Preferencias preferencias(carpeta.filePath(u"tikora.ini"_s), credenciales, tiempos);
    preferencias.escribir(Clave::cfondo, u"123456"_s);
    Diseno diseno(preferencias);
    QCOMPARE(diseno.color_fondo.rgba(), argb(0xff123456).rgba());

    // A second read after the store changed takes the new value.
    preferencias.escribir(Clave::cfondo, u"654321"_s);
    // Reads the store again into the same object.
    diseno.ver_diseno();
    QCOMPARE(diseno.color_fondo.rgba(), argb(0xff654321).rgba());
}

// A colour key's default is what a bad stored text falls back to: it must itself be a colour.
void PruebaDiseno::defectos_de_la_tabla()
{
    int colores = 0;
    for (const DefinicionClave &d : tabla_claves) {
        if (d.tipo != TipoValor::color)
            continue;
        // Counted so that the loop cannot pass without having met a colour. A new colour key in
        // the table means raising the expected 4.
        ++colores;
        QVERIFY2(color_de_texto(texto_de_color(d.defecto)), qPrintable(nombre(d.clave)));
    }
    QCOMPARE(colores, 4);
    QCOMPARE(color_por_defecto(Clave::cfondo).rgba(), argb(0xff033f75).rgba());
}

// No window is needed: QColor and QUrl work without a GUI application.
QTEST_GUILESS_MAIN(PruebaDiseno)
#include "prueba_diseno.moc"
