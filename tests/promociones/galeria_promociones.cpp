// Pictures of the benefits screen, to look at (<build>/galeria/*.png).
#include "pantallas_prueba.h"
#include "galeria.h"

#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class GaleriaPromociones : public QObject {
    Q_OBJECT

private slots:
    void beneficios()
    {
        PantallasPrueba e;
        // A company design that the bar ignores and the menu shows.
        e.guardar(u"cfondo"_s, u"0b4f6c"_s);
        e.registrar_pagina_vacia(u"/debajo"_s);
        e.navegador.reemplazar(u"/debajo"_s);
        e.navegador.empujar(u"/beneficios"_s);
        QTest::qWait(200);
        QVERIFY(!guardar_galeria(e.ventana, u"beneficios"_s).isEmpty());
        QTest::mouseClick(e.ventana.findChild<QToolButton *>(u"boton_menu_derecho"_s), Qt::LeftButton);
        QTest::qWait(400);
        QVERIFY(!guardar_galeria(e.ventana, u"beneficios_menu"_s).isEmpty());
    }
};

QTEST_MAIN(GaleriaPromociones)
#include "galeria_promociones.moc"
