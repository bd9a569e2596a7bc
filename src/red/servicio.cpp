#include "red/servicio.h"

#include "nucleo/configuracion.h"
#include "plataforma/modulo.h"
#include "red/modulo/frontera.h"

#include <utility>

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

// The module leaves the text to the program: one decoder, whatever module answered.
QCoro::Task<Resultado> decodificada(QCoro::Task<Resultado> peticion)
{
    Resultado resultado = co_await std::move(peticion);
    if (resultado) {
        Respuesta &respuesta = resultado.valor();
        respuesta.texto = Servicio::decodificar(respuesta.cuerpo, respuesta.tipo_contenido,
                                                &respuesta.texto_valido);
    }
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
