#include "app/instancia.h"
#include "app/rutas.h"
#include "base/consola.h"
#include "base/tarea.h"
#include "base/tras_cuadro.h"
#include "base/version.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "plataforma/camaras.h"
#include "plataforma/consola_padre.h"
#include "plataforma/credenciales.h"
#include "plataforma/lanzador.h"
#include "plataforma/memoria.h"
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
#include <QEvent>
#include <QLocale>
#include <QSet>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <link.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// --medir-arranque: one line "pintado" once the first frame that painted the sign-in form has been
// handed to the platform, and one line "botones pintados" once a frame that completed the painting
// of both "Entrada" and "Salida" has (a remembered user starts there). Each line is followed by one
// "modulos" line: the shared objects loaded at that moment, taken by the program itself before the
// marker is written, so nothing loaded later can be counted in.
class MedidorArranque : public QObject {
public:
    // salir: the program ends right after the first marker, so that an instruction count taken
    // under callgrind stops there and leaves out the work put off until after the frame.
    explicit MedidorArranque(bool salir) : salir_(salir), cuadro_([this] { tras_cuadro(); }) {}

    void instalar()
    {
        qApp->installEventFilter(this);
        qApp->installEventFilter(&cuadro_);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Paint)
            return false;
        const QString nombre = objeto->objectName();
        if (nombre == u"formulario"_s)
            formulario_ = formulario_ == Marca::no ? Marca::pintado : formulario_;
        else if (nombre == u"entrada"_s || nombre == u"salida"_s)
            botones_.insert(nombre);
        return false;
    }

private:
    enum class Marca { no, pintado, escrito };

    void tras_cuadro()
    {
        if (formulario_ == Marca::pintado) {
            formulario_ = Marca::escrito;
            marcar(u"pintado"_s);
        }
        if (botones_.size() == 2 && !botones_escritos_) {
            botones_escritos_ = true;
            marcar(u"botones pintados"_s);
        }
    }

    void marcar(const QString &linea) const
    {
        const QStringList modulos = modulos_cargados();
        consola(linea);
        consola(u"modulos "_s + modulos.join(u' '));
        if (salir_) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }

    static QStringList modulos_cargados()
    {
        QStringList lista;
#ifdef Q_OS_LINUX
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *datos) {
                if (info->dlpi_name && *info->dlpi_name)
                    static_cast<QStringList *>(datos)->append(
                        QString::fromLocal8Bit(info->dlpi_name));
                return 0;
            },
            &lista);
#endif
        return lista;
    }

    const bool salir_;
    TrasCuadro cuadro_;
    Marca formulario_ = Marca::no;
    QSet<QString> botones_;
    bool botones_escritos_ = false;
};

}  // namespace

int main(int argc, char *argv[])
{
    usar_consola_del_padre();
    devolver_bloques_grandes();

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
                                    u"INI file with service_base, site_base, the device choice "
                                    "(camara=simulada, ubicacion=simulada, nmea=FILE) and "
                                    "another place for the user's data (preferencias=FILE, "
                                    "credenciales=NAME)."_s,
                                    u"FILE"_s);
    const QCommandLineOption medir(
        u"medir-arranque"_s, u"Write \"pintado\" when the sign-in form's first frame is shown, and "
                             "\"botones pintados\" when the clock-in buttons' is, each with "
                             "the modules loaded by then (for the start-up benchmark)."_s);
    const QCommandLineOption salir(
        u"salir-tras-marca"_s,
        u"With --medir-arranque: end at once after the first of those lines (for counting the "
        "start's instructions)."_s);
    const QCommandLineOption ruta(
        u"ruta"_s,
        u"Open ROUTE (one of the program's routes, such as /beneficios) on "
        "top of the first screen once it is shown."_s,
        u"ROUTE"_s);
    opciones.addOption(config);
    opciones.addOption(medir);
    opciones.addOption(salir);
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
    poner_nombre();
    if (!opciones.parse(QApplication::arguments())) {
        consola(opciones.errorText());
        return 2;
    }

    // A second start of the same user's program only brings the first one's window forward.
    UnaInstancia instancia(configuracion.archivo_preferencias());
    if (instancia.otra_en_marcha())
        return instancia.pedir_frente();

    // The program's fixed settings: English (United States) formats, no title, the default theme.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    instalar_estilo();

    const Tiempos tiempos;
    const auto credenciales =
        crear_credenciales(tiempos.limite_credenciales, configuracion.nombre_credenciales());
    Preferencias preferencias(configuracion.archivo_preferencias(), *credenciales, tiempos);
    Servicio servicio(configuracion);
    Imagenes imagenes(servicio);
    CicloVida ciclo_vida;
    // Device back ends load on first use, not here.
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

    MedidorArranque medidor(opciones.isSet(salir));
    if (opciones.isSet(medir))
        medidor.instalar();
    poner_icono_tras_primer_cuadro();
    // Installed last, so that it is asked first: it watches and passes every event on, where the
    // measurement's filter takes the frames it measures.
    instancia.escuchar_tras_arranque(ventana);

    navegador.reemplazar(u"/home"_s);
    return aplicacion.exec();
}
