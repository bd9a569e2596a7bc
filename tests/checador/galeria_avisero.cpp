// Pictures of the notice window, to look at (<build>/galeria/*.png).
#include "base/tarea.h"
#include "checador/avisero.h"
#include "entorno_prueba.h"
#include "galeria.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY leaves only this helper: the slot that called it goes on with its next picture,
// though the test already counts as failed.
void guardar(EntornoPrueba &e, const QString &nombre)
{
    QTest::qWait(350);  // let the design, the overlay's zoom and the focus settle
    QVERIFY(!guardar_galeria(e.ventana, nombre).isEmpty());
}

// The text mixes what a notice may carry: heading, coloured span, list, link, a picture packaged
// with the program and one named by a file: address, which the window does not read from disk.
const QString cuerpo_aviso =
    u"<h2>Inventario de fin de mes</h2>"
    "<p>El <b>viernes 31</b> la sucursal cierra a las <span style='color:#c00003'>18:00</span> "
    "para "
    "el inventario. Presenta tu registro de <i>Salida</i> antes de retirarte.</p>"
    "<ul><li>Trae tu gafete.</li><li>Revisa tu horario en el portal.</li></ul>"
    "<p>Dudas: <a href='https://example.com/rh'>Recursos Humanos</a>.</p>"
    "<p><img src='qrc:/assets/btnentrada.png' width='120'> <img src='file:///etc/hostname'></p>"_s;

}  // namespace

class GaleriaAvisero : public QObject {
    Q_OBJECT

private slots:
    void aviso_sobre_el_mensaje_final()
    {
        EntornoPrueba e;
        e.registrar_pagina_vacia(u"/completo"_s);
        e.navegador.reemplazar(u"/completo"_s);
        // The message is not waited for, since nothing in this slot closes it; it has to stay open
        // under the notice for the second picture.
        sin_esperar(e.dialogos.mensaje(u"Tu Entrada se registró correctamente"_s));
        guardar(e, u"avisero_mensaje_final"_s);
        e.navegador.empujar_dialogo(
            new Avisero(e.entorno, &e.ventana,
                        {u"Aviso importante"_s, u"#FFFFFF"_s, u"c00003"_s, cuerpo_aviso}));
        guardar(e, u"avisero"_s);
    }

    void aviso_largo_con_el_diseno_de_la_empresa()
    {
        EntornoPrueba e;
        // One colour is stored with "#" and the other without, as both spellings are accepted.
        e.guardar(Clave::cfondo, u"#2E7D32"_s);
        e.guardar(Clave::ciconos, u"FFEB3B"_s);
        QString largo;
        // The paragraphs are numbered 1 to 30, so the picture tells how far down the text is in
        // sight.
        for (int i = 1; i <= 30; ++i)
            largo +=
                u"<p>%1. Recuerda registrar tu Entrada y tu Salida todos los días.</p>"_s.arg(i);
        e.navegador.empujar_dialogo(
            new Avisero(e.entorno, &e.ventana,
                        {u"Un título largo que no cabe en una sola línea del ancho de la ventana, "
                         "y por eso continúa en la siguiente"_s,
                         u"000000"_s, u"#FFEB3B"_s, largo}));
        guardar(e, u"avisero_largo"_s);
    }

    // A notice with an empty body still gets its title, logo and "Cerrar".
    void aviso_vacio()
    {
        EntornoPrueba e;
        e.navegador.empujar_dialogo(
            new Avisero(e.entorno, &e.ventana, {u"Sin texto"_s, u"FFFFFF"_s, u"033f75"_s, u""_s}));
        guardar(e, u"avisero_vacio"_s);
    }
};

QTEST_MAIN(GaleriaAvisero)
#include "galeria_avisero.moc"
