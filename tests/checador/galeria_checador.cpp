// Pictures of the four clock-in screens at each step of a registration (<build>/galeria/*.png).
#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "galeria.h"
#include "pantallas_prueba.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Generous: each picture is drawn at three scales, and a loaded machine is slow.
constexpr int espera_ms = 20000;

void guardar(PantallasPrueba &e, const QString &nombre)
{
    QTest::qWait(300);  // let the overlay's zoom, the spinner and the preview settle
    QVERIFY(!guardar_galeria(e.ventana, nombre).isEmpty());
}

// Presses a button of the current screen by object name. When it is missing, only this helper
// returns; the slot notices at its next wait.
void pulsar(PantallasPrueba &e, const QString &nombre)
{
    auto *boton = e.hijo<QAbstractButton>(nombre);
    QVERIFY(boton);
    QTest::mouseClick(boton, Qt::LeftButton);
}

}  // namespace

class GaleriaChecador : public QObject {
    Q_OBJECT

private slots:
    void pasos_data()
    {
        QTest::addColumn<QString>("tipo");
        // The row is named after the route without its slash, so "/completo" gives "completo"; the
        // same word begins the names of that row's pictures.
        for (const TipoChecador &tipo : tipos_checador)
            QTest::newRow(qPrintable(tipo.ruta.mid(1).toString())) << tipo.codigo.toString();
    }

    void pasos()
    {
        QFETCH(QString, tipo);
        // The pointer is dereferenced unchecked because the codes come from tipos_checador itself,
        // so the lookup finds its entry.
        const TipoChecador &clase = *tipo_checador(tipo);
        const QString nombre = clase.ruta.mid(1).toString();

        // Each picture is drawn three times while the late notice is on its way.
        Tiempos tiempos = tiempos_de_prueba();
        // The limit has to be set before the next line, where the environment takes the times in
        // its constructor.
        tiempos.limite_peticion = std::chrono::milliseconds(espera_ms);
        PantallasPrueba e(tiempos);
        e.guardar_sesion(u"u77"_s, tipo, u"17"_s, u"Matriz Centro"_s);
        e.servidor.guion(u"/tikoradesktop/php/subir_media.php"_s, Guion::texto("1"));
        // The notice comes late, so the final message is seen alone first.
        Guion aviso = Guion::texto(R"({"respuesta":"1","titulo":"¡Buen día!","coltit":"#ffffff",)"
                                   R"("fondotit":"#0b4f6c","mensaje":"<p>Gracias por registrar tu )"
                                   R"(<b>entrada</b>.</p>"})",
                                   "application/json; charset=utf-8");
        // guardar waits 300 ms before drawing, so a notice held back for 700 ms leaves about 400
        // ms to draw picture 5 without it.
        aviso.retraso = std::chrono::milliseconds(700);
        e.servidor.guion(u"/tikoradesktop/php/avisero.php"_s, aviso);
        e.servidor.guion(u"/php/mostrar_promos.php"_s, Guion::texto("1"));
        // Held where it can be, so the first pictures show the screen still loading.
        e.plataforma.ubicacion.retener_posicion.activa = true;
        e.plataforma.camaras.retener_inicio.activa = true;
        e.navegador.reemplazar(clase.ruta.toString());
        auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
        QVERIFY(estado);
        guardar(e, nombre + u"_1_cargando"_s);
        // Loading ends even though the position is still held back, which is what lets picture 2
        // show a screen that only waits for its location.
        QTRY_VERIFY_WITH_TIMEOUT(!estado->cargando, espera_ms);
        if (clase.ubicacion)
            guardar(e, nombre + u"_2_tomando_ubicacion"_s);
        e.plataforma.ubicacion.retener_posicion.soltar();
        // The hold is switched off before the release because the camera of a screen with location
        // starts once the position is in. Its start may still lie ahead here, and releasing alone
        // would leave that later start held.
        e.plataforma.camaras.retener_inicio.activa = false;
        e.plataforma.camaras.retener_inicio.soltar();
        QTRY_VERIFY_WITH_TIMEOUT(estado->botones_visibles(), espera_ms);
        // Only the screens that take a picture have a camera object; for the others camara() is
        // null and must not be followed.
        if (clase.foto)
            QTRY_VERIFY_WITH_TIMEOUT(estado->camara()->lista(), espera_ms);
        guardar(e, nombre + u"_3_listo"_s);

        pulsar(e, u"entrada"_s);
        QTRY_VERIFY_WITH_TIMEOUT(e.ventana.findChild<QWidget *>(u"dialogo_confirmar"_s), espera_ms);
        guardar(e, nombre + u"_4_confirmar"_s);
        // The button is looked up inside the confirm dialog because the final message has a button
        // with the same object name.
        auto *aceptar = e.ventana.findChild<QWidget *>(u"dialogo_confirmar"_s)
                            ->findChild<QAbstractButton *>(u"boton_aceptar"_s);
        QTest::mouseClick(aceptar, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!e.texto_mensaje().isEmpty(), espera_ms);
        guardar(e, nombre + u"_5_mensaje_final"_s);
        // The notice is a page of its own on the navigator, so its arrival shows as a change of
        // the current page.
        QTRY_COMPARE_WITH_TIMEOUT(e.pagina_actual(), u"avisero"_s, espera_ms);
        guardar(e, nombre + u"_6_aviso"_s);
    }

    void foto_tomada()
    {
        PantallasPrueba e;
        e.guardar(Clave::usuario, u"u77"_s);
        // An empty branch hides the branch band, so this picture shows the screen without it.
        e.guardar(Clave::sucursal, u""_s);
        e.navegador.reemplazar(u"/sinubicacion"_s);
        auto *estado = e.navegador.actual()->findChild<ChecadorState *>();
        QTRY_VERIFY_WITH_TIMEOUT(estado->camara()->lista(), espera_ms);
        e.plataforma.camaras.color = QColor(0xd8, 0x90, 0x60);
        pulsar(e, u"salida"_s);
        // The picture is taken before the confirm dialog opens, so the two waits follow the order
        // of the registration and a timeout tells which step failed.
        QTRY_VERIFY_WITH_TIMEOUT(estado->camara()->foto_tomada.has_value(), espera_ms);
        QTRY_VERIFY_WITH_TIMEOUT(e.ventana.findChild<QWidget *>(u"dialogo_confirmar"_s), espera_ms);
        guardar(e, u"sinubicacion_foto_tomada"_s);
    }
};

QTEST_MAIN(GaleriaChecador)
#include "galeria_checador.moc"
