// Pictures of the promotions panel at the foot of a page and of the benefits screen, to look at
// (<build>/galeria/*.png).
#include "galeria.h"
#include "paneles/promos.h"
#include "pantallas_prueba.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Each slot builds a window, waits for it to settle and saves pictures; a slot fails only if a
// wait expires or guardar_galeria returns an empty result, since the look itself is judged by eye.
class GaleriaPromociones : public QObject {
    Q_OBJECT

private slots:
    void boton()
    {
        EntornoPrueba e;
        e.servidor.guion(u"/php/mostrar_promos.php"_s, Guion::texto("1"));
        auto *pagina = new QWidget(&e.ventana);
        auto *columna = new QVBoxLayout(pagina);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        auto *contenido = new QLabel(u"(contenido de la pantalla)"_s, pagina);
        contenido->setAlignment(Qt::AlignCenter);
        // Stretch 1 against the panel's 0 gives this label all the spare height, which pushes the
        // panel to the foot.
        columna->addWidget(contenido, 1);
        auto *promos = new Promos(e.entorno, pagina);
        columna->addWidget(promos);
        e.navegador.empujar_pagina(pagina);
        // The spy exists before iniciar(), so a change emitted during that call is counted too.
        QSignalSpy cambios(&promos->estado(), &PromosState::cambio);
        promos->iniciar();
        QTRY_COMPARE(cambios.count(), 1);
        QTest::qWait(100);
        QVERIFY(!guardar_galeria(e.ventana, u"promos"_s).isEmpty());
        // The keyboard reason lets the style draw its focus mark as it would after a Tab press.
        promos->findChild<QWidget *>(u"ver_promociones"_s)->setFocus(Qt::TabFocusReason);
        QVERIFY(!guardar_galeria(*promos, u"promos_foco"_s).isEmpty());
    }

    void beneficios()
    {
        PantallasPrueba e;
        // A company design that the bar ignores and the menu shows.
        e.guardar(Clave::cfondo, u"0b4f6c"_s);
        // With a page beneath, the benefits screen is pictured as a pushed one.
        e.registrar_pagina_vacia(u"/debajo"_s);
        e.abrir(u"/debajo"_s);
        e.empujar(u"/beneficios"_s);
        QTest::qWait(200);
        QVERIFY(!guardar_galeria(e.ventana, u"beneficios"_s).isEmpty());
        QTest::mouseClick(e.hijo<QToolButton>(u"boton_menu_derecho"_s), Qt::LeftButton);
        QTest::qWait(400);
        QVERIFY(!guardar_galeria(e.ventana, u"beneficios_menu"_s).isEmpty());
    }
};

QTEST_MAIN(GaleriaPromociones)
#include "galeria_promociones.moc"
