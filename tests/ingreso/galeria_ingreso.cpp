// Pictures of the sign-in screen and the branch selection, to look at (<build>/galeria/*.png).
#include "galeria.h"
#include "ingreso/home.h"
#include "ingreso/layout_sucursales.h"
#include "pagina_de_error.h"
#include "pantallas_prueba.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Puts the sign-in form and the branch list into chosen states and saves a picture of each. Every
// slot stores its values first, then calls abrir_home(), which waits up to 3 seconds for loading
// to end and returns the page even if it has not.
Home *abrir_home(PantallasPrueba &e)
{
    auto *home = e.abrir<Home>(u"/home"_s);
    if (home)
        (void)QTest::qWaitFor([home] { return !home->estado().cargando; }, 3000);
    return home;
}

// QVERIFY returns only from this helper, so after a failed save the calling slot goes on to its
// next picture.
void guardar(EntornoPrueba &e, const QString &nombre)
{
    QTest::qWait(350);  // let the overlay's zoom and the spinner settle
    QVERIFY(!guardar_galeria(e.ventana, nombre).isEmpty());
}

}  // namespace

class GaleriaIngreso : public QObject {
    Q_OBJECT

private slots:
    void formulario()
    {
        PantallasPrueba e;
        e.guardar(Clave::correo, u"ana.lopez@tikora.mx"_s);
        e.guardar(Clave::idempresa, u"DEMO"_s);
        e.credenciales.valor = u"clave"_s;
        QVERIFY(abrir_home(e));
        guardar(e, u"ingreso_formulario"_s);

        e.dialogos.mostrar_loading();
        guardar(e, u"ingreso_cargando"_s);
        // Closed before the message opens, so the next picture shows the message alone.
        e.dialogos.cerrar_loading();

        (void)e.dialogos.mensaje(pagina_de_error(30));
        guardar(e, u"ingreso_mensaje_error"_s);
    }

    void formulario_diseno_rojo()
    {
        PantallasPrueba e;
        // One colour carries a "#" and the other two don't, so both spellings are pictured.
        e.guardar(Clave::cfondo, u"#FF0000"_s);
        e.guardar(Clave::cboton, u"FFD600"_s);
        e.guardar(Clave::ctxtboton, u"000000"_s);
        QVERIFY(abrir_home(e));
        guardar(e, u"ingreso_formulario_rojo"_s);
    }

    void sucursales()
    {
        PantallasPrueba e;
        QVERIFY(abrir_home(e));
        // "---" also ends the text, so the split gives five entries: four branches and an empty
        // last one.
        e.navegador.empujar_dialogo(new Layout_Sucursales(
            e.entorno, e.navegador.anfitrion(),
            u"Matriz Guadalajara**1**11---Sucursal Centro**2**12---Bodega Norte**3**13---"
            "Oficina Zapopan**4**14---"_s.split(u"---"_s)));
        guardar(e, u"sucursales"_s);
    }
};

QTEST_MAIN(GaleriaIngreso)
#include "galeria_ingreso.moc"
