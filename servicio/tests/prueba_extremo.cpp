// End to end: the real stand-in service on a free port, and the client's sign-in screen signing a
// demo user in for real, through the branch selection where the service sends a list; then the
// profile and the sign-out through the menu.

#include "cuenta/perfil.h"
#include "ingreso/home.h"
#include "ingreso/layout_sucursales.h"
#include "pagina_con_menu.h"
#include "pantallas_prueba.h"
#include "servicio_en_marcha.h"
#include "shell/imagenes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Signs demo users in through the client's own widgets against a service started afresh for each
// run, then compares the page reached and the stored preferences with the expected ones. Extremo
// joins the two sides, and its iniciar() has to succeed before a test touches a page.
// ingreso_real() then follows one of three paths, chosen by its row: a refused password, a direct
// landing, or a click on a branch card before landing. perfil_y_salida() carries one sign-in
// further, to the profile and back out to the form.
constexpr int espera_ms = ServicioEnMarcha::espera_ms;  // a deadline, not a measure of speed

// The real service hashes passwords on purpose: a slow machine must not turn that into a time-out.
Tiempos tiempos_extremo()
{
    Tiempos t = tiempos_de_prueba();
    // Only the request limit is widened; the other times stay as tiempos_de_prueba() gives them.
    t.limite_peticion = std::chrono::milliseconds(espera_ms);
    return t;
}

// Members are destroyed in reverse order, so the client in e goes before the service it talks to.
// Keep servicio first.
struct Extremo {
    ServicioEnMarcha servicio;
    PantallasPrueba e{tiempos_extremo()};

    // Gives false when the service does not start or /home does not yield a Home, so callers stop
    // there instead of using a null page.
    bool iniciar()
    {
        if (!servicio.iniciar_estricto())  // the client must keep to its own forms
            return false;
        // The address is known only once the service runs on its port, and it must be in place
        // before /home opens below.
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        // Blank pages stand in for the clock-in screens. For them pagina_actual() gives the route
        // itself, slash included, which is why the rows expect "/completo" but "home" for the real
        // form.
        for (const QString &ruta : {QStringLiteral("/completo"), QStringLiteral("/sinfoto"),
                                    QStringLiteral("/sinubicacion"), QStringLiteral("/sinnada")})
            e.registrar_pagina_vacia(ruta);
        e.navegador.reemplazar(QStringLiteral("/home"));
        return qobject_cast<Home *>(e.navegador.actual()) != nullptr;
    }
};

}  // namespace

class PruebaExtremo : public QObject {
    Q_OBJECT
private slots:
    void ingreso_real_data();
    void ingreso_real();
    void perfil_y_salida();
};

void PruebaExtremo::ingreso_real_data()
{
    QTest::addColumn<QString>("correo");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<int>("eleccion");            // the branch card to click, -1 for none
    QTest::addColumn<QStringList>("sucursales");  // the cards the list shows
    QTest::addColumn<QString>("pagina");
    // Needs four entries in a row without a message, since the check indexes it by position. The
    // refused row leaves it empty because the test returns before reading it.
    QTest::addColumn<QStringList>("guardado");  // usuario, tipo_checador, sucursal, nsucursal
    // Text here means the sign-in must fail with it; empty means it must succeed.
    QTest::addColumn<QString>("mensaje");

    // No list is shown, so nsucursal is expected as stored empty text, which is not the same as an
    // absent key.
    QTest::newRow("una sucursal: checador completo")
        << "ana@tikora.demo"
        << "ana1234" << -1 << QStringList{} << "/completo" << QStringList{"101", "1", "11", ""}
        << "";
    // The correo field also takes an employee number, and the stored correo is then "1004", just
    // as typed.
    QTest::newRow("número de empleado: sin nada")
        << "1004"
        << "diego1234" << -1 << QStringList{} << "/sinnada" << QStringList{"104", "4", "14", ""}
        << "";
    // Cards count from 0 and "Ninguna" is card 0, so 3 picks "Sucursal Sur". The card number is
    // not the stored branch id, which is 13.
    QTest::newRow("lista de sucursales: se elige Sucursal Sur")
        << "elena@tikora.demo"
        << "elena1234" << 3
        << QStringList{"Ninguna", "Matriz Centro", "Sucursal Norte", "Sucursal Sur",
                       "Bodega Oriente"}
        << "/sinubicacion" << QStringList{"105", "3", "13", "Sucursal Sur"} << "";
    QTest::newRow("contraseña incorrecta") << "ana@tikora.demo"
                                           << "otra" << -1 << QStringList{} << "home"
                                           << QStringList{} << "La contraseña es incorrecta";
}

void PruebaExtremo::ingreso_real()
{
    QFETCH(QString, correo);
    QFETCH(QString, pass);
    QFETCH(int, eleccion);
    QFETCH(QStringList, sucursales);
    QFETCH(QString, pagina);
    QFETCH(QStringList, guardado);
    QFETCH(QString, mensaje);

    Extremo x;
    QVERIFY(x.iniciar());
    auto *home = qobject_cast<Home *>(x.e.navegador.actual());
    QTRY_VERIFY_WITH_TIMEOUT(!home->estado().cargando, espera_ms);
    // The first of each pair is the object name of an input. Every row signs in to company 1000.
    const QList<std::pair<QString, QString>> campos{
        {QStringLiteral("correo"), correo},
        {QStringLiteral("pass"), pass},
        {QStringLiteral("idemp"), QStringLiteral("1000")}};
    for (const auto &[campo, texto] : campos) {
        auto *edit = x.e.hijo<QLineEdit>(campo);
        QVERIFY2(edit, qPrintable(campo));
        QTest::keyClicks(edit, texto);
    }
    QTest::mouseClick(x.e.hijo<QPushButton>(QStringLiteral("ingresar")), Qt::LeftButton);

    // The message has to be awaited first: before the service answers, usuario is absent anyway
    // and the check on it would prove nothing.
    if (!mensaje.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(x.e.texto_mensaje(), mensaje, espera_ms);
        QCOMPARE(x.e.guardado(Clave::usuario), std::nullopt);
        return;
    }
    if (eleccion >= 0) {
        QTRY_COMPARE_WITH_TIMEOUT(x.e.pagina_actual(), QStringLiteral("layout_sucursales"),
                                  espera_ms);
        auto *lista = qobject_cast<Layout_Sucursales *>(x.e.navegador.actual());
        QVERIFY(lista);
        // The page can be on show before its list has arrived, so the cards are looked up only
        // after the count matches. "Ninguna" is part of that count, five here.
        QTRY_COMPARE_WITH_TIMEOUT(lista->estado().sucursales.size(), sucursales.size(), espera_ms);
        QStringList vistas;
        for (int i = 0; i < sucursales.size(); ++i) {
            auto *tarjeta = x.e.hijo<QWidget>(QStringLiteral("sucursal_%1").arg(i));
            QVERIFY(tarjeta);
            vistas << tarjeta->accessibleName();
        }
        // One comparison covers both the names and their order.
        QCOMPARE(vistas, sucursales);
        QWidget *tarjeta = x.e.hijo<QWidget>(QStringLiteral("sucursal_%1").arg(eleccion));
        QTest::mouseClick(tarjeta, Qt::LeftButton, {}, tarjeta->rect().center());
    }
    // Both successful paths meet here. The preferences are read only after the landing page is up.
    QTRY_COMPARE_WITH_TIMEOUT(x.e.pagina_actual(), pagina, espera_ms);

    // The preference store holds what the service's answer gave.
    const Clave claves[] = {Clave::usuario, Clave::tipo_checador, Clave::sucursal,
                            Clave::nsucursal};
    // The order of claves must match the guardado column: the list row gives 105, 3, 13 and
    // "Sucursal Sur".
    for (int i = 0; i < int(std::size(claves)); ++i)
        QCOMPARE(x.e.guardado(claves[i]), std::optional<QString>(guardado[i]));
    // The same for each user who gets in, as all belong to one company; only correo changes with
    // the row.
    const QList<std::pair<Clave, QString>> diseno{{Clave::cfondo, "0b4f6c"},
                                                  {Clave::cboton, "f2a900"},
                                                  {Clave::ctxtboton, "1b1b1b"},
                                                  {Clave::ciconos, "ffffff"},
                                                  {Clave::imglogin, "imagenes/login.png"},
                                                  {Clave::imglogo, "imagenes/logo.png"},
                                                  {Clave::correo, correo},
                                                  {Clave::idempresa, "1000"}};
    for (const auto &[clave, valor] : diseno)
        QCOMPARE(x.e.guardado(clave), std::optional<QString>(valor));
}

void PruebaExtremo::perfil_y_salida()
{
    Extremo x;
    QVERIFY(x.iniciar());
    // The clock-in screens are a stand-in whose bar carries the menu button.
    for (const QString &ruta : {QStringLiteral("/completo"), QStringLiteral("/sinfoto"),
                                QStringLiteral("/sinubicacion"), QStringLiteral("/sinnada")})
        x.e.navegador.registrar(ruta, [](Entorno &entorno, QWidget *padre) {
            // Takes the place of the blank page iniciar() registered for the route, so this has to
            // happen before the sign-in navigates there.
            return new PaginaConMenu(entorno, padre);
        });
    auto *home = qobject_cast<Home *>(x.e.navegador.actual());
    QTRY_VERIFY_WITH_TIMEOUT(!home->estado().cargando, espera_ms);
    const QList<std::pair<QString, QString>> campos{
        {QStringLiteral("correo"), QStringLiteral("ana@tikora.demo")},
        {QStringLiteral("pass"), QStringLiteral("ana1234")},
        {QStringLiteral("idemp"), QStringLiteral("1000")}};
    for (const auto &[campo, texto] : campos)
        QTest::keyClicks(x.e.hijo<QLineEdit>(campo), texto);
    QTest::mouseClick(x.e.hijo<QPushButton>(QStringLiteral("ingresar")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(x.e.pagina_actual(), QStringLiteral("pagina_con_menu"), espera_ms);
    // Kept to check by identity that going back uncovers this same page and not a new one.
    QWidget *pagina = x.e.navegador.actual();

    // The profile as the service keeps it, with the photo from its address.
    x.e.navegador.empujar(QStringLiteral("/perfil"));
    auto *perfil = qobject_cast<Perfil *>(x.e.navegador.actual());
    QVERIFY(perfil);
    QTRY_VERIFY_WITH_TIMEOUT(!perfil->estado().cargando, espera_ms);
    QCOMPARE(x.e.hijo<QLabel>(QStringLiteral("nombre"))->text(),
             QStringLiteral("Ana López Ramírez"));
    QCOMPARE(x.e.hijo<QLabel>(QStringLiteral("idtikora"))->text(), QStringLiteral("TK-1001"));
    // The picture gets a wait of its own, as the end of cargando does not promise that it is
    // already there.
    QTRY_VERIFY_WITH_TIMEOUT(!x.e.hijo<ImagenRed>(QStringLiteral("foto"))->pixmap().isNull(),
                             espera_ms);
    QTest::mouseClick(x.e.hijo(QStringLiteral("boton_atras")), Qt::LeftButton);
    QTRY_COMPARE(x.e.navegador.actual(), pagina);

    // The sign-out through the menu: back to the sign-in form, which stays.
    QTest::mouseClick(pagina->findChild<QToolButton *>(QStringLiteral("boton_menu")),
                      Qt::LeftButton);
    QWidget *salir = nullptr;
    // The assignment is intended: the lookup is repeated until the menu entry exists, and salir
    // keeps the result.
    QTRY_VERIFY((salir = x.e.hijo(QStringLiteral("entrada_cerrar_sesion"))));
    QTest::mouseClick(salir, Qt::LeftButton);
    QTRY_COMPARE(x.e.pagina_actual(), QStringLiteral("home"));
    // Fetched again, because the earlier pointer belongs to the form that the sign-in left behind.
    home = qobject_cast<Home *>(x.e.navegador.actual());
    QTRY_VERIFY_WITH_TIMEOUT(!home->estado().cargando, espera_ms);
    // Leaves time for a late navigation, such as a renewed sign-in from the remaining preferences,
    // which a check made at once would miss.
    QTest::qWait(100);
    QCOMPARE(x.e.pagina_actual(), QStringLiteral("home"));
    QCOMPARE(x.e.navegador.paginas().size(), 1);
    QCOMPARE(x.e.guardado(Clave::usuario), std::nullopt);
    // The sign-out removes usuario but keeps the clock type, and the new form opens with the
    // address filled in.
    QCOMPARE(x.e.guardado(Clave::tipo_checador), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(x.e.hijo<QLineEdit>(QStringLiteral("correo"))->text(),
             QStringLiteral("ana@tikora.demo"));
}

// The pages are widgets, so this main creates a full QApplication.
QTEST_MAIN(PruebaExtremo)
#include "prueba_extremo.moc"
