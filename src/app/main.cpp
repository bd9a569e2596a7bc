#include "app/rutas.h"
#include "base/consola.h"
#include "base/tarea.h"
#include "base/version.h"
#include "ingreso/home.h"
#include "ingreso/layout_sucursales.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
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

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QPaintEvent>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// --medir-arranque: one line "pintado" on the first painted frame of the sign-in form, and one line
// "botones pintados" once "Entrada" and "Salida" of a clock-in screen have both been painted (a
// remembered user starts there).
class MedidorArranque : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Paint)
            return false;
        const QString nombre = objeto->objectName();
        if (!formulario_ && nombre == u"formulario"_s) {
            formulario_ = true;
            consola(u"pintado"_s);
        } else if (botones_.size() < 2 && (nombre == u"entrada"_s || nombre == u"salida"_s)) {
            botones_.insert(nombre);
            if (botones_.size() == 2)
                consola(u"botones pintados"_s);
        }
        if (formulario_ && botones_.size() == 2)
            qApp->removeEventFilter(this);
        return false;
    }

private:
    bool formulario_ = false;
    QSet<QString> botones_;
};

}  // namespace

int main(int argc, char *argv[])
{
    // Options are read before the toolkit starts, so --help, --version and a bad configuration
    // answer without a display.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser opciones;
    opciones.setApplicationDescription(u"Tikora Desktop: the employees' time clock."_s);
    const QCommandLineOption ayuda = opciones.addHelpOption();
    const QCommandLineOption version = opciones.addVersionOption();
    const QCommandLineOption config(u"config"_s,
                                    u"INI file with service_base, site_base and the device choice "
                                    "(camara=simulada, ubicacion=simulada, nmea=FILE)."_s,
                                    u"FILE"_s);
    const QCommandLineOption medir(u"medir-arranque"_s,
                                   u"Write \"pintado\" when the sign-in form is first painted, and "
                                   "\"botones pintados\" when the clock-in buttons first are "
                                   "(for the start-up benchmark)."_s);
    const QCommandLineOption ruta(
        u"ruta"_s,
        u"Open ROUTE (one of the program's routes, such as /beneficios) on "
        "top of the first screen once it is shown."_s,
        u"ROUTE"_s);
    opciones.addOption(config);
    opciones.addOption(medir);
    opciones.addOption(ruta);
    // Options of the toolkit itself (-platform, -style ...) are taken by QApplication below; the
    // arguments it leaves are checked strictly then.
    opciones.parse(argumentos);
    if (opciones.isSet(ayuda)) {
        const QString ayuda_texto =
            opciones.helpText().replace(u"<executable_name>"_s, u"tikora"_s).trimmed();
        for (const QString &linea : ayuda_texto.split(u'\n'))
            consola(linea);
        return 0;
    }
    if (opciones.isSet(version)) {
        consola(u"tikora "_s + version_tikora());
        return 0;
    }

    Configuracion configuracion;
    if (opciones.isSet(config)) {
        const auto leida = Configuracion::desde_archivo(opciones.value(config));
        if (!leida) {
            consola(leida.error());
            return 2;
        }
        configuracion = *leida;
    }

    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(u"tikora"_s);
    poner_identidad();
    if (!opciones.parse(QApplication::arguments())) {
        consola(opciones.errorText());
        return 2;
    }

    // The program's fixed settings: English (United States) formats, no title, the default theme.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    instalar_estilo();

    const Tiempos tiempos;
    const auto credenciales = crear_credenciales(tiempos.limite_credenciales);
    Preferencias preferencias(Preferencias::archivo_por_defecto(), *credenciales, tiempos);
    Servicio servicio(configuracion);
    Imagenes imagenes(servicio);
    CicloVida ciclo_vida;
    // Device back ends load on first use, not here.
    const auto camaras = crear_camaras(configuracion.camara == u"simulada"_s);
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

    if (opciones.isSet(ruta)) {
        if (!navegador.tiene(opciones.value(ruta))) {
            consola(u"Unknown route: "_s + opciones.value(ruta) + u" (routes: "_s
                    + navegador.rutas().join(u", "_s) + u")"_s);
            return 2;
        }
        abrir_al_mostrarse(ventana, navegador, opciones.value(ruta));
    }

    // Size, limits and place are set before the window is shown; the first screen is built
    // meanwhile.
    sin_esperar(preparar_ventana(ventana));

    MedidorArranque medidor;
    if (opciones.isSet(medir))
        aplicacion.installEventFilter(&medidor);

    navegador.reemplazar(u"/home"_s);
    return aplicacion.exec();
}
