// Pictures of the menu panel and the profile screen, to look at (<build>/galeria/*.png).
#include "cuenta/perfil.h"
#include "galeria.h"
#include "pantallas_prueba.h"
#include "shell/imagenes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Waits before grabbing the window, so callers need no settling delay of their own. A failed
// QVERIFY returns from this helper only: the test is marked as failed, but the calling slot
// carries on with its next line.
void guardar(EntornoPrueba &e, const QString &nombre)
{
    QTest::qWait(400);  // let the drawer's slide and the spinner settle
    QVERIFY(!guardar_galeria(e.ventana, nombre).isEmpty());
}

// A path that cannot be opened gives empty bytes and no test failure at this point.
QByteArray recurso(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

}  // namespace

class GaleriaCuenta : public QObject {
    Q_OBJECT

private slots:
    void menu()
    {
        PantallasPrueba e;
        // The session and settings are stored before the page is opened, so they are already in
        // place when it is built.
        e.guardar_sesion(u"101"_s, u"1"_s, u"11"_s, u"Matriz Centro"_s);
        e.guardar(Clave::cfondo, u"0b4f6c"_s);
        e.guardar(Clave::imglogo, u"imagenes/logo.png"_s);
        QWidget *pagina = e.abrir(u"/completo"_s);
        QVERIFY(pagina);
        QTest::qWait(600);  // the location fix and the camera
        guardar(e, u"menu_cerrado"_s);
        // The same page is pictured on both sides of this click, so the two images differ by the
        // menu's state.
        QTest::mouseClick(pagina->findChild<QWidget *>(u"boton_menu"_s), Qt::LeftButton);
        guardar(e, u"menu_abierto"_s);
    }

    void perfil()
    {
        PantallasPrueba e;
        e.guardar(Clave::usuario, u"101"_s);
        e.guardar(Clave::cfondo, u"0b4f6c"_s);
        e.servidor.guion(u"/foto.png"_s,
                         Guion::texto(recurso(u":/assets/foto-perfil.png"_s), "image/png"));
        Guion tarde = Guion::texto(
            QJsonDocument(
                QJsonObject{{u"imagen"_s, e.servidor.url(u"/foto.png"_s).toString()},
                            {u"nombre"_s, u"Ana López Ramírez"_s},
                            {u"idtikora"_s, u"TK-1001"_s},
                            {u"puesto"_s, u"Gerente de tienda"_s},
                            {u"correo"_s, u"ana@tikora.demo"_s},
                            {u"telmovil"_s, u"33 1234 5678"_s},
                            {u"telfijo"_s, u""_s},
                            {u"pais"_s, u"México"_s},
                            {u"estado"_s, u"Jalisco"_s},
                            {u"ciudad"_s, u"Guadalajara"_s},
                            {u"direccion"_s, u"Av. Juárez 100, Col. Centro, C.P. 44100"_s}})
                .toJson(),
            "application/json; charset=utf-8");
        // Holds the data back long enough to picture the loading state, which is taken after about
        // 100 ms.
        tarde.retraso = std::chrono::milliseconds(600);
        e.servidor.guion(u"/pontix/php/datos_perfil.php"_s, tarde);
        e.registrar_pagina_vacia(u"/debajo"_s);
        e.abrir(u"/debajo"_s);
        auto *perfil = e.empujar<Perfil>(u"/perfil"_s);
        QVERIFY(perfil);
        QTest::qWait(100);
        // Calls guardar_galeria directly because guardar would add 400 ms, reaching about 500 of
        // the 600 ms delay.
        QVERIFY(!guardar_galeria(e.ventana, u"perfil_cargando"_s).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!perfil->estado().cargando, 5000);
        // The photo has its own URL and can arrive after the data, so the end of loading alone is
        // not enough.
        QTRY_VERIFY(!e.ventana.findChild<ImagenRed *>(u"foto"_s)->pixmap().isNull());
        guardar(e, u"perfil"_s);
    }
};

QTEST_MAIN(GaleriaCuenta)
#include "galeria_cuenta.moc"
