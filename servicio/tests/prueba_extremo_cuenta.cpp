// End to end with the real stand-in service: a demo user signs in through the sign-in screen,
// opens the profile and sees their name, and signs out through the menu.

#include "cuenta/perfil.h"
#include "ingreso/home.h"
#include "pagina_con_menu.h"
#include "pantallas_prueba.h"
#include "servicio_en_marcha.h"
#include "shell/imagenes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int espera_ms = ServicioEnMarcha::espera_ms;  // a deadline, not a measure of speed

Tiempos tiempos_extremo()
{
    Tiempos t = tiempos_de_prueba();
    t.limite_peticion = std::chrono::milliseconds(espera_ms);
    return t;
}

} // namespace

class PruebaExtremoCuenta : public QObject {
    Q_OBJECT

private slots:
    void ingreso_perfil_y_salida()
    {
        ServicioEnMarcha servicio;
        QVERIFY(servicio.iniciar());
        PantallasPrueba e(tiempos_extremo());
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        // The clock-in screens are a stand-in whose bar carries the menu button.
        for (const QString &ruta : {u"/completo"_s, u"/sinfoto"_s, u"/sinubicacion"_s, u"/sinnada"_s})
            e.navegador.registrar(ruta, [](Entorno &entorno, QWidget *padre) {
                return new PaginaConMenu(entorno, padre);
            });

        auto *home = e.abrir<Home>(u"/home"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->estado().cargando, espera_ms);
        const QList<std::pair<QString, QString>> campos{
            {u"correo"_s, u"ana@tikora.demo"_s}, {u"pass"_s, u"ana1234"_s}, {u"idemp"_s, u"1000"_s}};
        for (const auto &[campo, texto] : campos)
            QTest::keyClicks(e.hijo<QLineEdit>(campo), texto);
        QTest::mouseClick(e.hijo<QPushButton>(u"ingresar"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(e.pagina_actual(), u"pagina_con_menu"_s, espera_ms);
        auto *pagina = dynamic_cast<PaginaConMenu *>(e.navegador.actual());

        // The profile, as the service keeps it, with the photo from its address.
        auto *perfil = e.empujar<Perfil>(u"/perfil"_s);
        QVERIFY(perfil);
        QTRY_VERIFY_WITH_TIMEOUT(!perfil->estado().cargando, espera_ms);
        QCOMPARE(e.hijo<QLabel>(u"nombre"_s)->text(), u"Ana López Ramírez"_s);
        QCOMPARE(e.hijo<QLabel>(u"idtikora"_s)->text(), u"TK-1001"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!e.hijo<ImagenRed>(u"foto"_s)->pixmap().isNull(), espera_ms);
        QTest::mouseClick(e.hijo(u"boton_atras"_s), Qt::LeftButton);
        QTRY_COMPARE(e.navegador.actual(), pagina);

        // Sign-out through the menu: back to the sign-in form, which stays.
        QTest::mouseClick(pagina->marco->findChild<QToolButton *>(u"boton_menu"_s), Qt::LeftButton);
        QWidget *salir = nullptr;
        QTRY_VERIFY((salir = e.hijo(u"entrada_cerrar_sesion"_s)));
        QTest::mouseClick(salir, Qt::LeftButton);
        QTRY_COMPARE(e.pagina_actual(), u"home"_s);
        home = qobject_cast<Home *>(e.navegador.actual());
        QTRY_VERIFY_WITH_TIMEOUT(!home->estado().cargando, espera_ms);
        QTest::qWait(100);
        QCOMPARE(e.pagina_actual(), u"home"_s);
        QCOMPARE(e.navegador.paginas().size(), 1);
        QCOMPARE(e.guardado(u"usuario"_s), std::nullopt);
        QCOMPARE(e.guardado(u"tipo_checador"_s), std::optional<QString>(u"1"_s));
        QCOMPARE(e.hijo<QLineEdit>(u"correo"_s)->text(), u"ana@tikora.demo"_s);
    }
};

QTEST_MAIN(PruebaExtremoCuenta)
#include "prueba_extremo_cuenta.moc"
