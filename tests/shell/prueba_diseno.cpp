#include "base/tiempos.h"
#include "credenciales_falsas.h"
#include "nucleo/preferencias.h"
#include "shell/diseno.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Guardados = QList<std::pair<QString, QString>>;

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
    void esperar_despues_de_cargar();
};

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
    QTest::newRow("ocho digitos, alfa primero")
        << u"80FF0000"_s << u"0xff80FF0000"_s << true << argb(0x80ff0000);
    QTest::newRow("tres digitos sin expandir")
        << u"FFF"_s << u"0xffFFF"_s << true << argb(0x000fffff);
    QTest::newRow("mas de 64 bits: los 32 mas bajos")
        << u"00112233445566778899AABBCCDDEEFF"_s << u"0xff00112233445566778899AABBCCDDEEFF"_s
        << true << argb(0xccddeeff);
    QTest::newRow("minusculas y mayusculas")
        << u"aBcDeF"_s << u"0xffaBcDeF"_s << true << argb(0xffabcdef);
    QTest::newRow("no hexadecimal") << u"azul"_s << u"0xffazul"_s << false << QColor();
    QTest::newRow("signo") << u"-12"_s << u"0xff-12"_s << false << QColor();
    QTest::newRow("espacio en medio") << u"03 3f75"_s << u"0xff03 3f75"_s << false << QColor();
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
        QCOMPARE(color_o_defecto(texto, Diseno::fondo_por_defecto).rgba(), color.rgba());
    } else {
        // Not hexadecimal: the field's default.
        QCOMPARE(color_o_defecto(texto, Diseno::fondo_por_defecto).rgba(), argb(0xff033f75).rgba());
        QCOMPARE(color_o_defecto(texto, Diseno::boton_por_defecto).rgba(), argb(0xff18c2b2).rgba());
    }
}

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
    QTest::addColumn<QStringList>(
        "textos");  // color_fondo, color_boton, color_txtboton, color_iconos, img_login, img_logo
    QTest::addColumn<QColor>("fondo");
    QTest::addColumn<QColor>("iconos");

    QTest::newRow("nada guardado")
        << Guardados{}
        << QStringList{u"0xff033f75"_s, u"0xff18c2b2"_s, u"0xffffffff"_s, u"0xffffffff"_s, {}, {}}
        << argb(0xff033f75) << argb(0xffffffff);
    QTest::newRow("vacios cuentan como ausentes")
        << Guardados{{u"cfondo"_s, {}},  {u"cboton"_s, {}},   {u"ctxtboton"_s, {}},
                     {u"ciconos"_s, {}}, {u"imglogin"_s, {}}, {u"imglogo"_s, {}}}
        << QStringList{u"0xff033f75"_s, u"0xff18c2b2"_s, u"0xffffffff"_s, u"0xffffffff"_s, {}, {}}
        << argb(0xff033f75) << argb(0xffffffff);
    QTest::newRow("la empresa lo da todo")
        << Guardados{{u"cfondo"_s, u"#FF0000"_s},
                     {u"cboton"_s, u"00ff00"_s},
                     {u"ctxtboton"_s, u"#000000"_s},
                     {u"ciconos"_s, u"80FFFF00"_s},
                     {u"imglogin"_s, u"http://e.test/login.png"_s},
                     {u"imglogo"_s, u"imagenes/logo.png"_s}}
        << QStringList{u"0xffFF0000"_s,
                       u"0xff00ff00"_s,
                       u"0xff000000"_s,
                       u"0xff80FFFF00"_s,
                       u"http://e.test/login.png"_s,
                       u"imagenes/logo.png"_s}
        << argb(0xffff0000) << argb(0x80ffff00);
    QTest::newRow("color que no es hexadecimal")
        << Guardados{{u"cfondo"_s, u"rojo"_s}, {u"ciconos"_s, u"FFF"_s}}
        << QStringList{u"0xffrojo"_s, u"0xff18c2b2"_s, u"0xffffffff"_s, u"0xffFFF"_s, {}, {}}
        << argb(0xff033f75) << argb(0x000fffff);
}

void PruebaDiseno::diseno_desde_preferencias()
{
    QFETCH(Guardados, guardados);
    QFETCH(QStringList, textos);
    QFETCH(QColor, fondo);
    QFETCH(QColor, iconos);

    QTemporaryDir carpeta;
    CredencialesFalsas credenciales;
    Tiempos tiempos;
    Preferencias preferencias(carpeta.filePath(u"tikora.ini"_s), credenciales, tiempos);
    for (const auto &[clave, valor] : guardados)
        QCoro::waitFor(preferencias.escribir(clave, valor));

    // Built in a screen's constructor, it is ready before the first redraw.
    Diseno diseno(preferencias);
    QVERIFY(diseno.listo());
    const QStringList campos{diseno.color_fondo,  diseno.color_boton, diseno.color_txtboton,
                             diseno.color_iconos, diseno.img_login,   diseno.img_logo};
    QCOMPARE(campos, textos);
    QCOMPARE(diseno.fondo().rgba(), fondo.rgba());
    QCOMPARE(diseno.iconos().rgba(), iconos.rgba());
}

void PruebaDiseno::esperar_despues_de_cargar()
{
    QTemporaryDir carpeta;
    CredencialesFalsas credenciales;
    Tiempos tiempos;
    Preferencias preferencias(carpeta.filePath(u"tikora.ini"_s), credenciales, tiempos);
    QCoro::waitFor(preferencias.escribir(u"cfondo"_s, u"123456"_s));
    Diseno diseno(preferencias);
    QVERIFY(diseno.listo());
    QCOMPARE(diseno.color_fondo, u"0xff123456"_s);

    // A second read after the store changed takes the new value.
    QCoro::waitFor(preferencias.escribir(u"cfondo"_s, u"654321"_s));
    QCoro::waitFor(diseno.ver_diseno());
    QCOMPARE(diseno.color_fondo, u"0xff654321"_s);
}

QTEST_GUILESS_MAIN(PruebaDiseno)
#include "prueba_diseno.moc"
