#include "red/servicio.h"

#include "base/consola.h"
#include "base/segundo_plano.h"
#include "nucleo/configuracion.h"
#include "plataforma/modulo.h"
#include "red/modulo/frontera.h"

#include <utility>

// Every message answer reaches the console whole.
static_assert(maximo_consola >= topes::mensaje + 64);

using namespace Qt::Literals::StringLiterals;

namespace {

decltype(&tikora_crear_red) crear_red = nullptr;

CargaModulo &carga_red()
{
    static CargaModulo carga(
        {QStringLiteral(TIKORA_RED_ARCHIVO), QStringLiteral(TIKORA_RED_CARPETA), u"red"_s,
         "tikora_red_version", version_red},
        [](QLibrary &biblioteca) {
            crear_red = simbolo<decltype(crear_red)>(biblioteca, "tikora_crear_red");
            return crear_red != nullptr;
        });
    return carga;
}

QCoro::Task<Resultado> sin_red()
{
    co_return Falla{Falla::Tipo::transporte,
                    u"No se pudo cargar el módulo de red de la aplicación."_s};
}

// Bodies from this size on are decoded on a worker thread: megabytes of text would hold the
// window up for tens of milliseconds.
constexpr qsizetype decodificar_aparte = 256 * 1024;

struct Texto {
    QString texto;
    bool valido = true;
};

// The module leaves the text to the program: one decoder, whatever module answered.
QCoro::Task<Resultado> decodificada(QCoro::Task<Resultado> peticion)
{
    Resultado resultado = co_await std::move(peticion);
    if (!resultado)
        co_return resultado;
    Respuesta &respuesta = resultado.valor();
    const auto decodificar = [cuerpo = respuesta.cuerpo, tipo = respuesta.tipo_contenido] {
        Texto t;
        t.texto = Servicio::decodificar(cuerpo, tipo, &t.valido);
        return t;
    };
    Texto texto;
    if (respuesta.cuerpo.size() < decodificar_aparte) {
        texto = decodificar();
    } else {
        // (A named value: g++ 12 mishandles a co_await inside a larger expression.)
        Texto aparte = co_await en_segundo_plano(decodificar);
        texto = std::move(aparte);
    }
    respuesta.texto = std::move(texto.texto);
    respuesta.texto_valido = texto.valido;
    co_return resultado;
}

}  // namespace

void buscar_red_en(QStringList carpetas)
{
    carga_red().buscar_en(std::move(carpetas));
}

struct Servicio::Datos {
    explicit Datos(const Configuracion &c) : configuracion(c) {}
    const Configuracion &configuracion;
    std::unique_ptr<Red> red;  // made on the first request
};

Servicio::Servicio(const Configuracion &configuracion, QObject *parent)
    : QObject(parent), d(std::make_unique<Datos>(configuracion))
{}

// Requests still in flight go with the module's manager and end as transport failures.
Servicio::~Servicio() = default;

const Configuracion &Servicio::configuracion() const
{
    return d->configuracion;
}

Red *Servicio::red()
{
    if (!d->red && carga_red().cargar())
        d->red.reset(crear_red());
    return d->red.get();
}

QCoro::Task<Resultado> Servicio::post(QUrl url, Campos campos, Limite limite, qsizetype tope)
{
    Red *modulo = red();
    return modulo ? decodificada(modulo->post(std::move(url), std::move(campos), limite, tope))
                  : sin_red();
}

QCoro::Task<Resultado> Servicio::get(QUrl url, Limite limite, qsizetype tope)
{
    Red *modulo = red();
    return modulo ? decodificada(modulo->get(std::move(url), limite, tope)) : sin_red();
}

QCoro::Task<Resultado> Servicio::multipart(QUrl url, Campos campos, QString ruta_archivo,
                                           Limite limite, Limite inactividad, qsizetype tope)
{
    Red *modulo = red();
    return modulo
               ? decodificada(modulo->multipart(std::move(url), std::move(campos),
                                                std::move(ruta_archivo), limite, inactividad, tope))
               : sin_red();
}
