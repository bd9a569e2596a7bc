/*
 * Draws the shell's framed page and its dialogs in a window and saves each as a picture, failing
 * when the window isn't exposed or nothing is saved; the look itself is not judged. Each row makes
 * its own Banco, builds a PaginaMuestra from a Diseno, pushes it to the navigator, waits for
 * exposure and calls guardar_galeria. marcos changes two colours of the Diseno, while dialogos
 * leaves it as the preferences give it and opens something over the page. The style is installed
 * once, before the first row builds a widget.
 */
#include "banco.h"
#include "casos.h"
#include "galeria.h"
#include "pagina_de_error.h"

#include "shell/controles.h"
#include "shell/diseno.h"
#include "shell/estilo.h"
#include "shell/marco.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoroTask>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A framed page as the screens build it: header, title band, a card of content.
class PaginaMuestra : public Pagina {
public:
    // diseno is used here and just for the Marco, so its colours must be final before the page is
    // made. The other widgets aren't given it.
    PaginaMuestra(Imagenes &imagenes, const Diseno &diseno)
    {
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        auto *marco = new Marco(imagenes, Marco::Control::menu, this);
        marco->aplicar(diseno);
        columna->addWidget(marco);
        columna->addWidget(new BandaTitulo(u"¿Quieres registrar?"_s, this));

        auto *cuerpo = new QVBoxLayout;
        cuerpo->setContentsMargins(24, 24, 24, 24);
        cuerpo->setSpacing(16);
        auto *tarjeta = new Tarjeta(this);
        auto *interior = new QVBoxLayout(tarjeta);
        interior->setContentsMargins(20, 16, 20, 16);
        auto *sucursal = new QLabel(u"Sucursal Centro"_s, tarjeta);
        sucursal->setProperty("clase", u"titulo_dialogo"_s);
        interior->addWidget(sucursal);
        auto *detalle = new QLabel(u"Usuario 1042 · Fotografía y ubicación"_s, tarjeta);
        detalle->setProperty("clase", u"secundario"_s);
        interior->addWidget(detalle);
        auto *campo = new QLineEdit(tarjeta);
        campo->setPlaceholderText(u"Correo o número de empleado"_s);
        interior->addWidget(campo);
        auto *casilla = new QCheckBox(u"Recordar datos"_s, tarjeta);
        casilla->setChecked(true);
        interior->addWidget(casilla);
        auto *progreso = new QProgressBar(tarjeta);
        progreso->setRange(0, 100);
        progreso->setValue(40);
        interior->addWidget(progreso);
        auto *botones = new QHBoxLayout;
        botones->addWidget(new Indicador(tarjeta));
        botones->addStretch(1);
        auto *ingresar = new BotonRelleno(u"Ingresar"_s, tarjeta);
        // These are the default colours, not those of diseno, so the button doesn't follow the red
        // row of marcos.
        ingresar->poner_colores(color_por_defecto(Clave::cboton),
                                color_por_defecto(Clave::ctxtboton));
        botones->addWidget(ingresar);
        botones->addWidget(new BotonTexto(u"Cancelar"_s, tarjeta));
        interior->addLayout(botones);
        cuerpo->addWidget(tarjeta);

        auto *imagenes_fila = new QHBoxLayout;
        for (const QString &archivo : {u":/assets/btnentrada.png"_s, u":/assets/btnsalida.png"_s}) {
            auto *boton = new QLabel(this);
            boton->setPixmap(QPixmap(archivo).scaledToWidth(260, Qt::SmoothTransformation));
            imagenes_fila->addWidget(boton);
        }
        cuerpo->addLayout(imagenes_fila);
        // This stretch takes the spare height under the pictures. The factor 1 given to the body
        // below leaves the header and title band at the top.
        cuerpo->addStretch(1);
        columna->addLayout(cuerpo, 1);
    }
};

// A QCoro task starts when called and hands control back at its first suspension, so the caller
// can go on while the dialog is open. texto is taken by value because the coroutine can outlive
// the caller's argument; dialogos is a bare pointer and must live as long as the dialog is
// awaited.
QCoro::Task<> mensaje_en(Dialogos *dialogos, QString texto)
{
    co_await dialogos->mensaje(std::move(texto));
}

QCoro::Task<> confirmar_en(Dialogos *dialogos, QString texto)
{
    // What the dialog answers is dropped, as the picture needs it open and not replied to.
    co_await dialogos->confirmar(std::move(texto));
}

}  // namespace

class GaleriaShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        instalar_estilo();
        // The pointer away from the windows, so no control shows its hover ink.
        QCursor::setPos(-500, -500);
    }
    void marcos_data();
    void marcos();
    void dialogos_data();
    void dialogos();
};

void GaleriaShell::marcos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QColor>("fondo");
    QTest::addColumn<QColor>("iconos");
    QTest::newRow("propio") << u"shell_marco"_s << color_por_defecto(Clave::cfondo)
                            << color_por_defecto(Clave::ciconos);
    // One colour is written with # and the other without, so both spellings go through
    // color_guardado.
    QTest::newRow("rojo") << u"shell_marco_rojo"_s << color_guardado(Clave::cfondo, u"#FF0000"_s)
                          << color_guardado(Clave::ciconos, u"FFEB3B"_s);
}

void GaleriaShell::marcos()
{
    QFETCH(QString, nombre);
    QFETCH(QColor, fondo);
    QFETCH(QColor, iconos);
    Banco banco;
    // The Diseno starts from the preferences, then two colours are replaced. This has to come
    // before the page is built, since its constructor applies them.
    Diseno diseno(*banco.preferencias);
    diseno.color_fondo = fondo;
    diseno.color_iconos = iconos;
    banco.navegador.empujar_pagina(new PaginaMuestra(*banco.imagenes, diseno));
    QVERIFY(QTest::qWaitForWindowExposed(&banco.ventana));
    QVERIFY(!guardar_galeria(banco.ventana, nombre).isEmpty());
}

void GaleriaShell::dialogos_data()
{
    // Each name picks a branch in dialogos and ends the picture's name: carga gives shell_carga. A
    // name added here without a branch there would fall to the last else and show the
    // confirmation.
    casos("que", {"carga", "mensaje", "mensaje_corto", "confirmar"});
}

void GaleriaShell::dialogos()
{
    QFETCH(QString, que);
    Banco banco;
    const Diseno diseno(*banco.preferencias);
    banco.navegador.empujar_pagina(new PaginaMuestra(*banco.imagenes, diseno));
    // The page is pushed first so that the dialog has it as background. The loading one is a plain
    // call; the others go through the coroutines above, whose tasks are not awaited, so the slot
    // continues with the dialog still open.
    if (que == u"carga")
        banco.dialogos.mostrar_loading();
    else if (que == u"mensaje")
        mensaje_en(&banco.dialogos, pagina_de_error(30));
    else if (que == u"mensaje_corto")
        mensaje_en(&banco.dialogos, u"Tu Entrada se registró correctamente"_s);
    else
        confirmar_en(&banco.dialogos, u"Realmente quieres registrar tu Entrada"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&banco.ventana));
    // Let the overlay's zoom finish so the picture shows it at rest.
    QTest::qWait(300);
    QVERIFY(!guardar_galeria(banco.ventana, u"shell_"_s + que).isEmpty());
}

QTEST_MAIN(GaleriaShell)
#include "galeria_shell.moc"
