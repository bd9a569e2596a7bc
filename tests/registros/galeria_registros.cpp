// Pictures of the calendar and the history of a day, to look at (<build>/galeria/*.png).
#include "entorno_prueba.h"
#include "galeria.h"
#include "registros/calendario.h"
#include "registros/historial.h"
#include "registros/mes_calendario.h"

#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment that the calendar below gets in place of the system clock, so the pictures show
// the same month and the same today on whatever day they are made.
const QDateTime ahora(QDate(2024, 3, 14), QTime(11, 5));
const QString ruta_registros = u"/tikoradesktop/php/registros.php"_s;

// Builds one entry as a JSON object by joining bytes. Nothing is escaped, so a quote or a
// backslash in an argument would change the object itself. The accented letters go out as raw
// bytes, which is why abrir_historial names a charset.
QByteArray registro(const QByteArray &registro, const QByteArray &hora, const QByteArray &colre,
                    const QByteArray &diferencia, const QByteArray &coldif,
                    const QByteArray &direccion = "Av. Juárez 100, Centro, Ciudad de México")
{
    return R"({"id":"1","nombre":"Ana López Ramírez","fecha":"07/03/2024","colre":")" + colre
           + R"(","registro":")" + registro + R"(","hora":")" + hora + R"(","coldif":")" + coldif
           + R"(","diferencia":")" + diferencia + R"(","sucursal":"Matriz Centro","direccion":")"
           + direccion + R"("})";
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller goes on
// to the next picture.
void guardar(EntornoPrueba &e, const QString &nombre)
{
    QTest::qWait(350);  // let the spinner settle
    QVERIFY(!guardar_galeria(e.ventana, nombre).isEmpty());
}

// Stores the user and installs the script before the page exists, so its request finds both ready.
// With responder false the service stays silent and the page is returned at once, without waiting.
Historial *abrir_historial(EntornoPrueba &e, const QByteArray &cuerpo, bool responder = true)
{
    e.guardar(Clave::usuario, u"101"_s);
    Guion guion = Guion::texto(cuerpo, "application/json; charset=utf-8");
    if (!responder)
        guion.modo = Guion::Modo::nunca;
    e.servidor.guion(ruta_registros, guion);
    auto *historial = new Historial(e.entorno, u"2024-03-07"_s, e.navegador.anfitrion());
    e.navegador.empujar_pagina(historial);
    // The result of the wait is dropped on purpose: after three seconds without an answer the page
    // is returned as it stands, and the picture shows it still loading.
    if (responder)
        (void)QTest::qWaitFor([historial] { return !historial->estado().cargando; }, 3000);
    return historial;
}

}  // namespace

class GaleriaRegistros : public QObject {
    Q_OBJECT

private slots:
    void calendario()
    {
        EntornoPrueba e;
        e.guardar(Clave::usuario, u"101"_s);
        // The service never answers, so the history opened by the tap further down is still
        // loading when its picture is taken.
        e.servidor.guion(ruta_registros, Guion{.modo = Guion::Modo::nunca});
        e.navegador.registrar(u"/calendario"_s, [](Entorno &entorno, QWidget *padre) {
            return new Calendario(entorno, padre, [] { return ahora; });
        });
        e.navegador.reemplazar(u"/calendario"_s);
        auto *calendario = qobject_cast<Calendario *>(e.navegador.actual());
        QVERIFY(calendario);
        guardar(e, u"calendario"_s);

        MesCalendario &mes = calendario->mes();
        // The box is asked of the month widget, not worked out here, so the tap follows the real
        // layout.
        QTest::mouseClick(&mes, Qt::LeftButton, {}, mes.caja_de(QDate(2024, 3, 5)).center());
        QVERIFY(qobject_cast<Historial *>(e.navegador.actual()));
        guardar(e, u"historial_cargando"_s);
        e.navegador.cerrar();
        // Runs the events left by the closing before the focus moves to the month and the last
        // picture is taken.
        QCoreApplication::processEvents();
        mes.setFocus();
        guardar(e, u"calendario_tras_toque"_s);
    }

    void dia_con_registros()
    {
        EntornoPrueba e;
        Historial *historial = abrir_historial(
            e, "[" + registro("Entrada", "09:04:13", "#1565c0", "+00:04", "#d32f2f") + ","
                   + registro("Salida", "18:00:41", "#6a1b9a", "00:00", "#2e7d32") + ","
                   + registro("Entrada", "19:30:02", "#1565c0", "-00:30", "#2e7d32",
                              "Calz. Vallejo 1250, Col. Industrial Vallejo, Azcapotzalco, "
                              "Ciudad de México, C.P. 02300, frente a la estación del metro, "
                              "entre las calles Norte 45 y Poniente 128, edificio B, segundo "
                              "piso, oficina 4, junto a la farmacia y a un lado del parque "
                              "de la colonia, acceso por la puerta de carga del estacionamiento "
                              "de proveedores")
                   + "]");
        guardar(e, u"historial_registros"_s);
        // The last entry, whose address is longer than its box.
        historial->findChild<QListView *>()->scrollToBottom();
        guardar(e, u"historial_registros_final"_s);
    }

    void dia_sin_registros()
    {
        EntornoPrueba e;
        // The body is the bare JSON word null, which the page takes as a day without entries; an
        // empty array would not bring up the same text.
        abrir_historial(e, "null");
        guardar(e, u"historial_sin_registros"_s);
    }

    void registro_no_disponible()
    {
        EntornoPrueba e;
        // The first entry is well formed. The second has a word where the others have a "#rrggbb"
        // colour, and the third has an empty colour for its difference, so the picture puts the
        // three cases side by side.
        abrir_historial(e, "[" + registro("Entrada", "09:04:13", "#1565c0", "+00:04", "#d32f2f")
                               + "," + registro("Salida", "18:00:41", "morado", "00:00", "#2e7d32")
                               + "," + registro("Entrada", "19:30:02", "#1565c0", "-00:30", "")
                               + "]");
        guardar(e, u"historial_no_disponible"_s);
    }
};

// QTEST_MAIN supplies main and the application object that widgets need. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(GaleriaRegistros)
#include "galeria_registros.moc"
