#include "entorno_prueba.h"
#include "shell/pantalla.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A state that says it changed while it is destroyed, as one that ends its work there would.
class EstadoQueAvisa : public Estado {
    Q_OBJECT
public:
    using Estado::Estado;
    ~EstadoQueAvisa() override { emit cambio(); }
};

// Counts its redraws into a counter that outlives it.
class PantallaQueCuenta : public Pantalla<EstadoQueAvisa> {
    Q_OBJECT
public:
    PantallaQueCuenta(Entorno &entorno, QWidget *parent, int &dibujos)
        : Pantalla(entorno, parent), dibujos_(dibujos)
    {
        setObjectName(u"cuenta"_s);
    }

protected:
    void redibujar() override { ++dibujos_; }

private:
    int &dibujos_;
};

}  // namespace

class PruebaPantalla : public QObject {
    Q_OBJECT
private slots:
    void cambio_al_morir_no_llega_a_la_pantalla_data();
    void cambio_al_morir_no_llega_a_la_pantalla();
};

void PruebaPantalla::cambio_al_morir_no_llega_a_la_pantalla_data()
{
    QTest::addColumn<bool>("por_el_navegador");
    QTest::newRow("borrada") << false;
    QTest::newRow("cerrada por el navegador") << true;
}

// Without the screen letting go of its state first, the state's last cambio() would call
// redibujar() on a page whose screen part is already destroyed (a pure virtual call).
void PruebaPantalla::cambio_al_morir_no_llega_a_la_pantalla()
{
    QFETCH(bool, por_el_navegador);
    EntornoPrueba e;
    e.registrar_pagina_vacia(u"/fondo"_s);  // the navigator never closes the last page
    QVERIFY(e.navegador.reemplazar(u"/fondo"_s));
    int dibujos = 0;
    QPointer<PantallaQueCuenta> p =
        new PantallaQueCuenta(e.entorno, e.navegador.anfitrion(), dibujos);
    e.navegador.empujar_pagina(p);
    QCOMPARE(dibujos, 1);  // drawn once when it is on the stack
    emit p->estado().cambio();
    QCOMPARE(dibujos, 2);

    if (por_el_navegador) {
        e.navegador.cerrar();
        QTRY_VERIFY(p.isNull());
    } else {
        delete p.data();
    }
    QCOMPARE(dibujos, 2);
}

QTEST_MAIN(PruebaPantalla)
#include "prueba_pantalla.moc"
