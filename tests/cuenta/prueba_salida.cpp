// Sign-out, then a restart of the program, on a real preference file and the real credential
// store, on an entry of the test's own. On Linux run through tests/nucleo/llavero.sh, which gives
// it an unlocked keyring of its own; on Windows it is the user's Credential Manager.
#include "app/rutas.h"
#include "checadores_esperados.h"
#include "credenciales_prueba.h"
#include "entorno_prueba.h"
#include "ingreso/home.h"
#include "pagina_con_menu.h"
#include "plataforma/credenciales.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One run of the program: its own window, navigator, preference store and credential store on
// the given file; the network and the devices are the test environment's. The clock-in screens
// are the stand-in with the menu.
struct Ejecucion {
    std::unique_ptr<Credenciales> credenciales;
    Preferencias preferencias;
    Ventana ventana;
    Navegador navegador;
    Dialogos dialogos;
    Entorno entorno;

    Ejecucion(EntornoPrueba &e, const QString &archivo)
        : credenciales(
            crear_credenciales(e.tiempos.limite_credenciales, nombre_credenciales_prueba())),
          preferencias(archivo, *credenciales, e.tiempos), navegador(&ventana),
          dialogos(navegador), entorno{e.configuracion,
                                       preferencias,
                                       *e.servicio,
                                       navegador,
                                       dialogos,
                                       e.ciclo_vida,
                                       *e.imagenes,
                                       e.plataforma.camaras,
                                       e.plataforma.ubicacion,
                                       e.plataforma.permisos,
                                       e.plataforma.lanzador,
                                       e.tiempos}
    {
        navegador.usar_entorno(entorno);
        registrar_rutas(navegador);
        for (const ChecadorEsperado &checador : checadores_esperados)
            navegador.registrar(checador.ruta, [](Entorno &en, QWidget *padre) {
                return new PaginaConMenu(en, padre);
            });
        ventana.resize(Ventana::tamano);
        ventana.show();
        navegador.reemplazar(u"/home"_s);
    }

    ~Ejecucion()
    {
        const auto paginas = navegador.paginas();
        for (QWidget *pagina : paginas)
            delete pagina;
    }

    QString arriba() const
    {
        QWidget *actual = navegador.actual();
        return actual ? actual->objectName() : QString();
    }

    // The sign-in screen has read the store (and forwarded, or not).
    bool asentada()
    {
        return QTest::qWaitFor(
            [this] {
                auto *home = qobject_cast<Home *>(navegador.actual());
                return (home && !home->estado().cargando) || arriba() == u"pagina_con_menu"_s;
            },
            10000);
    }
};

template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

}  // namespace

class PruebaSalida : public QObject {
    Q_OBJECT

private slots:
    void salir_y_volver_a_empezar()
    {
        // The real store may take its time over the first job.
        Tiempos tiempos = tiempos_de_prueba();
        tiempos.limite_credenciales = Tiempos{}.limite_credenciales;
        EntornoPrueba e(tiempos);
        const QString archivo = e.carpeta.filePath(u"real.ini"_s);
        {
            QSettings ini(archivo, QSettings::IniFormat);
            ini.setValue(nombre(Clave::correo), u"ana@tikora.demo"_s);
            ini.setValue(nombre(Clave::idempresa), u"1000"_s);
            ini.setValue(nombre(Clave::usuario), u"101"_s);
            ini.setValue(nombre(Clave::cfondo), u"0b4f6c"_s);
            ini.setValue(nombre(Clave::tipo_checador), u"4"_s);
            ini.setValue(nombre(Clave::sucursal), u"14"_s);
            ini.setValue(nombre(Clave::nsucursal), u"Bodega Oriente"_s);
        }
        QVERIFY(
            esperar(crear_credenciales(e.tiempos.limite_credenciales, nombre_credenciales_prueba())
                        ->escribir(u"ana1234"_s)));

        {
            // Signed in: the start goes straight to the clock-in screen.
            Ejecucion uno(e, archivo);
            QVERIFY(uno.asentada());
            QTRY_COMPARE(uno.arriba(), u"pagina_con_menu"_s);
            QVERIFY(abrir_menu(*uno.navegador.actual()));
            QWidget *salir = nullptr;
            QTRY_VERIFY((salir = uno.ventana.findChild<QWidget *>(u"entrada_cerrar_sesion"_s)));
            QTest::mouseClick(salir, Qt::LeftButton);
            QTRY_COMPARE(uno.arriba(), u"home"_s);
            QVERIFY(uno.asentada());
            QTest::qWait(100);
            QCOMPARE(uno.arriba(), u"home"_s);
            QCOMPARE(uno.navegador.paginas().size(), 1);
            QCOMPARE(uno.ventana.findChild<QLineEdit *>(u"pass"_s)->text(), u"ana1234"_s);
        }

        QSettings despues(archivo, QSettings::IniFormat);
        QVERIFY(!despues.contains(nombre(Clave::usuario)));
        for (const Clave clave : {Clave::correo, Clave::idempresa, Clave::cfondo,
                                  Clave::tipo_checador, Clave::sucursal, Clave::nsucursal})
            QVERIFY2(despues.contains(nombre(clave)), qPrintable(nombre(clave)));
        QVERIFY(!despues.contains(nombre_password_antigua.toString()));

        // A restart stays on the sign-in form, filled in from the file and the credential store.
        Ejecucion dos(e, archivo);
        QVERIFY(dos.asentada());
        QTest::qWait(100);
        QCOMPARE(dos.arriba(), u"home"_s);
        QCOMPARE(dos.ventana.findChild<QLineEdit *>(u"correo"_s)->text(), u"ana@tikora.demo"_s);
        QCOMPARE(dos.ventana.findChild<QLineEdit *>(u"pass"_s)->text(), u"ana1234"_s);
        QCOMPARE(dos.ventana.findChild<QLineEdit *>(u"idemp"_s)->text(), u"1000"_s);
        QVERIFY(
            esperar(crear_credenciales(e.tiempos.limite_credenciales, nombre_credenciales_prueba())
                        ->quitar()));
    }
};

QTEST_MAIN(PruebaSalida)
#include "prueba_salida.moc"
