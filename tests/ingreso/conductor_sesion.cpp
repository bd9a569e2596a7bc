// A person at the program, for the test that kills it at random (prueba_corte_preferencias). The
// program has no way to be driven from outside, so this is the program as main() builds it (the
// real preference store and credential store, in the place --config names, the service named
// there, the devices it chooses, the route table) with a person's hands added: it
// signs in as one of the demo users, picks a branch when the service offers a list, signs out
// from the menu, and again, until it is killed.
//
// On standard output, one line per step, written before the step is taken, so that the test can
// aim its kill at the writes that follow:
//   inicio <page>    where the start landed ("home", or a clock-in page)
//   ingresar <usuario>, sucursal <position>, salir
//   en <page>        where the step landed
// The program's own console lines go to /dev/null.
//
//   conductor_sesion --config FILE --semilla N [--primero POSITION in personas_demo]
//   conductor_sesion --config FILE --pasos STEP,STEP,...   (takes the steps, then ends with 0)

#include "app/rutas.h"
#include "base/tarea.h"
#include "consola_apartada.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "personas_demo.h"
#include "plataforma/camaras.h"
#include "plataforma/credenciales.h"
#include "plataforma/lanzador.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "red/servicio.h"
#include "shell/ciclo_vida.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/imagenes.h"
#include "shell/navegador.h"
#include "shell/ventana.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int limite_ms = 30000;  // a step that takes longer ends the run: the test sees it

FILE *salida = stdout;

// A step the test cannot hear ends the run: it could not aim its kill any more.
void anunciar(const QString &linea)
{
    if (std::fprintf(salida, "%s\n", qPrintable(linea)) < 0 || std::fflush(salida) != 0) {
        std::fprintf(stderr, "standard output lost at \"%s\": %s\n", qPrintable(linea),
                     std::strerror(errno));
        std::_Exit(5);
    }
}

const QStringList checadores = {u"completo"_s, u"sinfoto"_s, u"sinubicacion"_s, u"sinnada"_s};

class Conductor {
public:
    Conductor(Navegador &navegador, QWidget &ventana, quint32 semilla)
        : navegador_(navegador), ventana_(ventana), azar_(semilla)
    {}

    // The page the person looks at once it has settled: the sign-in form, a clock-in page, the
    // branch list; "" while nothing has settled.
    QString pagina() const
    {
        QWidget *arriba = navegador_.actual();
        if (!arriba)
            return {};
        const QString nombre = arriba->objectName();
        if (nombre == u"home"_s) {
            auto *correo = arriba->findChild<QLineEdit *>(u"correo"_s);
            return correo && correo->isVisible() ? nombre : QString();
        }
        if (nombre == u"layout_sucursales"_s)
            return arriba->findChild<QWidget *>(u"sucursal_0"_s) ? nombre : QString();
        return checadores.contains(nombre) ? nombre : QString();
    }

    QString esperar_pagina(const QStringList &cuales)
    {
        QString vista;
        (void)QTest::qWaitFor([&] { return cuales.contains(vista = pagina()); }, limite_ms);
        return cuales.contains(vista) ? vista : QString();
    }

    // Replaces a field's text as typed, so that the screen hears of it.
    static void escribir(QLineEdit *campo, const QString &texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    }

    // The first sign-in as personas_demo[primero] when it is one, the others at random.
    int primero = -1;

    bool ingresar()
    {
        const int cual = primero >= 0 && primero < int(std::size(personas_demo))
                             ? std::exchange(primero, -1)
                             : azar_.bounded(int(std::size(personas_demo)));
        // Most people keep the box as it is; some clear or tick it.
        QString vista = ingresar_como(cual, azar_.bounded(4) == 0);
        if (vista == u"layout_sucursales"_s) {
            const auto tarjetas = navegador_.actual()->findChildren<QWidget *>(
                QRegularExpression(u"^sucursal_\\d+$"_s));
            return elegir_sucursal(azar_.bounded(int(tarjetas.size())));
        }
        if (vista.isEmpty())
            return false;
        anunciar(u"en "_s + vista);
        return true;
    }

    // Signs in as personas_demo[cual]: the page it lands on, a clock-in page or the branch list
    // ("" when none settled).
    QString ingresar_como(int cual, bool cambiar_recordar)
    {
        const PersonaDemo &p = personas_demo[cual];
        QWidget *home = navegador_.actual();
        escribir(home->findChild<QLineEdit *>(u"correo"_s), p.correo);
        escribir(home->findChild<QLineEdit *>(u"pass"_s), p.pass);
        escribir(home->findChild<QLineEdit *>(u"idemp"_s), p.idemp);
        if (cambiar_recordar)
            QTest::mouseClick(home->findChild<QCheckBox *>(u"recordar"_s), Qt::LeftButton, {},
                              QPoint(8, 8));
        anunciar(u"ingresar "_s + p.correo);
        QTest::mouseClick(home->findChild<QAbstractButton *>(u"ingresar"_s), Qt::LeftButton);
        return esperar_pagina(QStringList(checadores) << u"layout_sucursales"_s);
    }

    bool elegir_sucursal(int posicion)
    {
        QWidget *tarjeta =
            navegador_.actual()->findChild<QWidget *>(u"sucursal_%1"_s.arg(posicion));
        if (!tarjeta)
            return false;
        anunciar(u"sucursal "_s + QString::number(posicion));
        QTest::mouseClick(tarjeta, Qt::LeftButton);
        const QString vista = esperar_pagina(checadores);
        if (vista.isEmpty())
            return false;
        anunciar(u"en "_s + vista);
        return true;
    }

    // Closes the branch list without a pick.
    bool cerrar_lista()
    {
        auto *cerrar = navegador_.actual()->findChild<QAbstractButton *>(u"boton_cerrar"_s);
        if (!cerrar)
            return false;
        return pulsar_hacia_home(cerrar, u"cerrar"_s);
    }

    // One step of a --pasos list: "ingresar:N" (as personas_demo[N]), "sucursal:N", "cerrar",
    // "salir".
    bool paso(const QString &paso)
    {
        const QString argumento = paso.section(u':', 1);
        if (paso.startsWith(u"ingresar:"_s)) {
            const int cual = argumento.toInt();
            if (cual < 0 || cual >= int(std::size(personas_demo)))
                return false;
            const QString vista = ingresar_como(cual, false);
            if (vista.isEmpty())
                return false;
            anunciar(u"en "_s + vista);
            return true;
        }
        if (paso.startsWith(u"sucursal:"_s))
            return elegir_sucursal(argumento.toInt());
        if (paso == u"cerrar"_s)
            return cerrar_lista();
        if (paso == u"salir"_s)
            return salir();
        return false;
    }

    bool salir()
    {
        QWidget *pagina = navegador_.actual();
        auto *menu = pagina->findChild<QAbstractButton *>(u"boton_menu"_s);
        if (!menu)
            return false;
        QTest::mouseClick(menu, Qt::LeftButton);
        QAbstractButton *cerrar = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                cerrar = ventana_.findChild<QAbstractButton *>(u"entrada_cerrar_sesion"_s);
                return cerrar && cerrar->isVisible();
            },
            limite_ms);
        if (!cerrar)
            return false;
        return pulsar_hacia_home(cerrar, u"salir"_s);
    }

private:
    // A step whose button leads back to the sign-in form.
    bool pulsar_hacia_home(QAbstractButton *boton, const QString &paso)
    {
        anunciar(paso);
        QTest::mouseClick(boton, Qt::LeftButton);
        if (esperar_pagina({u"home"_s}).isEmpty())
            return false;
        anunciar(u"en home"_s);
        return true;
    }

    Navegador &navegador_;
    QWidget &ventana_;
    QRandomGenerator azar_;
};

}  // namespace

int main(int argc, char *argv[])
{
    // Qt's positioning skips the plugins marked not testable (NMEA, behind the simulated
    // location) while it sees this variable.
    qunsetenv("QT_QTESTLIB_RUNNING");
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(u"tikora"_s);
    const QStringList argumentos = QApplication::arguments();
    const QString archivo_config = argumentos.value(argumentos.indexOf(u"--config"_s) + 1);
    const quint32 semilla = argumentos.value(argumentos.indexOf(u"--semilla"_s) + 1).toUInt();
    const int primero = argumentos.contains(u"--primero"_s)
                            ? argumentos.value(argumentos.indexOf(u"--primero"_s) + 1).toInt()
                            : -1;
    const auto leida = Configuracion::desde_archivo(archivo_config);
    if (!leida) {
        std::fprintf(stderr, "%s\n", qPrintable(leida.error()));
        return 2;
    }
    Configuracion configuracion = *leida;
    salida = apartar_consola();
    if (!salida)
        return 2;

    // As main() builds the program.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    instalar_estilo();
    const Tiempos tiempos;
    const auto credenciales =
        crear_credenciales(tiempos.limite_credenciales, configuracion.nombre_credenciales());
    Preferencias preferencias(configuracion.archivo_preferencias(), *credenciales, tiempos);
    Servicio servicio(configuracion);
    Imagenes imagenes(servicio);
    CicloVida ciclo_vida;
    const auto camaras =
        crear_camaras(configuracion.camara == u"simulada"_s, configuracion.carpeta_fotos());
    const auto ubicacion =
        crear_ubicacion(configuracion.ubicacion == u"simulada"_s, configuracion.ruta_nmea);
    const auto permisos = crear_permisos(*camaras);
    const auto lanzador = crear_lanzador();
    Ventana ventana;
    Navegador navegador(&ventana);
    Dialogos dialogos(navegador);
    Entorno entorno{configuracion, preferencias, servicio,   navegador, dialogos,  ciclo_vida,
                    imagenes,      *camaras,     *ubicacion, *permisos, *lanzador, tiempos};
    navegador.usar_entorno(entorno);
    registrar_rutas(navegador);
    sin_esperar(preparar_ventana(ventana));
    navegador.reemplazar(u"/home"_s);

    Conductor persona(navegador, ventana, semilla);
    persona.primero = primero;
    const QString inicio = persona.esperar_pagina(QStringList(checadores) << u"home"_s);
    if (inicio.isEmpty())
        return 3;
    anunciar(u"inicio "_s + inicio);
    const auto cerrar_paginas = [&navegador] {
        // Pages go before the facilities they hold.
        const auto paginas = navegador.paginas();
        for (QWidget *pagina : paginas)
            delete pagina;
    };
    if (const qsizetype i = argumentos.indexOf(u"--pasos"_s); i >= 0) {
        const QStringList pasos = argumentos.value(i + 1).split(u',', Qt::SkipEmptyParts);
        for (const QString &paso : pasos) {
            if (!persona.paso(paso)) {
                std::fprintf(stderr, "step \"%s\" failed on \"%s\"\n", qPrintable(paso),
                             qPrintable(persona.pagina()));
                return 3;
            }
        }
        cerrar_paginas();
        return 0;
    }
    // Until killed; a bound in case the test that started it is gone. A bound in time, past the
    // 35 s of silence after which the test kills a program it no longer hears (Wine's QProcess at
    // times stops delivering output), and within its 60 s deadline: a bound in rounds was reached
    // first once rounds got quick.
    constexpr qint64 limite_ms = 50000;
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < limite_ms) {
        const bool hecho = persona.pagina() == u"home"_s ? persona.ingresar() : persona.salir();
        if (!hecho) {
            std::fprintf(stderr, "stuck on \"%s\"\n", qPrintable(persona.pagina()));
            return 3;
        }
    }
    cerrar_paginas();
    // Not 0: an end of its own is never taken for a kill.
    return 4;
}
