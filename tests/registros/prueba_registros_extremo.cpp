// End to end: the real stand-in service with its demo company, the calendar opened through the
// program's route table, and the history of a day tapped on it.
#include "pantallas_prueba.h"
#include "registros/calendario.h"
#include "registros/historial.h"
#include "registros/mes_calendario.h"
#include "servicio_en_marcha.h"

#include <QLabel>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int espera_ms = ServicioEnMarcha::espera_ms;  // a deadline, not a measure of speed

struct Extremo {
    ServicioEnMarcha servicio;
    PantallasPrueba e;
    Calendario *calendario = nullptr;

    bool iniciar()
    {
        if (!servicio.iniciar())
            return false;
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        e.guardar(Clave::usuario, u"101"_s);  // Ana López Ramírez, as her sign-in stores it
        calendario = e.empujar<Calendario>(u"/calendario"_s);
        QCoreApplication::processEvents();
        return calendario != nullptr;
    }

    // Taps a day, turning back a page first when it is not on the one shown.
    Historial *tocar(QDate dia)
    {
        MesCalendario &mes = calendario->mes();
        if (mes.caja_de(dia).isEmpty())
            dia < mes.mes() ? mes.anterior() : mes.siguiente();
        QTest::mouseClick(&mes, Qt::LeftButton, {}, mes.caja_de(dia).center());
        auto *historial = qobject_cast<Historial *>(e.navegador.actual());
        if (historial)
            (void)QTest::qWaitFor([historial] { return !historial->estado().cargando; }, espera_ms);
        return historial;
    }
};

}  // namespace

class PruebaRegistrosExtremo : public QObject {
    Q_OBJECT

private slots:
    void dia_con_registros();
    void dia_sin_registros();
};

void PruebaRegistrosExtremo::dia_con_registros()
{
    Extremo x;
    QVERIFY(x.iniciar());
    // The demo has two weeks of working days before the day its database was made (Sundays off).
    QDate dia = QDate::currentDate().addDays(-2);
    if (dia.dayOfWeek() == 7)
        dia = dia.addDays(-1);
    Historial *historial = x.tocar(dia);
    QVERIFY(historial);
    QCOMPARE(historial->estado().fecha, dia.toString(u"yyyy-MM-dd"));
    QVERIFY(!historial->estado().cargando);

    auto *lista = historial->findChild<QListView *>(u"lista_registros"_s);
    QVERIFY(lista->isVisible());
    QCOMPARE(lista->model()->rowCount(), 2);
    const QString entrada = lista->model()->index(0, 0).data().toString();
    const QString salida = lista->model()->index(1, 0).data().toString();
    QVERIFY2(entrada.startsWith(u"Ana López Ramírez, "_s + dia.toString(u"dd/MM/yyyy")),
             qPrintable(entrada));
    QVERIFY2(entrada.contains(u"Registro: Entrada"_s), qPrintable(entrada));
    QVERIFY2(salida.contains(u"Registro: Salida"_s), qPrintable(salida));
    QVERIFY(!historial->findChild<QLabel *>(u"sin_registros"_s)->isVisible());
}

void PruebaRegistrosExtremo::dia_sin_registros()
{
    Extremo x;
    QVERIFY(x.iniciar());
    Historial *historial = x.tocar(QDate::currentDate().addDays(3));
    QVERIFY(historial);
    QVERIFY(!historial->estado().cargando);
    QVERIFY(historial->findChild<QLabel *>(u"sin_registros"_s)->isVisible());
    QVERIFY(!historial->findChild<QListView *>(u"lista_registros"_s)->isVisible());
}

QTEST_MAIN(PruebaRegistrosExtremo)
#include "prueba_registros_extremo.moc"
