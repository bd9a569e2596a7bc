#include "checador/checador.h"

#include "base/consola.h"
#include "base/dormir.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "checador/avisero.h"
#include "checador/camara_checador.h"
#include "checador/envio.h"
#include "checador/ubicacion_checador.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "red/contrato.h"
#include "red/servicio.h"
#include "shell/ciclo_vida.h"
#include "shell/dialogos.h"
#include "shell/imagenes.h"

#include <QFile>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Whatever a step of a registration throws is one more of its failures (T::fallo).
template <typename T>
QCoro::Task<T> sin_excepciones(QCoro::Task<T> tarea)
{
    try {
        T resultado = co_await std::move(tarea);
        co_return resultado;
    } catch (const std::exception &error) {
        co_return T::fallo(QString::fromUtf8(error.what()));
    } catch (...) {
        co_return T::fallo(u"Error desconocido"_s);
    }
}

// The console line of a failed registration: for an exchange that broke or ran out of time its
// kind, else the failure's own text.
QString linea_de_falla(const Falla &falla)
{
    return falla.tipo == Falla::Tipo::error ? falla.texto : texto_de_falla(falla);
}

}  // namespace

QString ChecadorState::nombre_de(const QString &codigo)
{
    // Any code other than `codigo_entrada` counts as "Salida".
    return codigo == codigo_entrada ? u"Entrada"_s : u"Salida"_s;
}

QString ChecadorState::pregunta_de(const QString &nombre)
{
    return u"Realmente quieres registrar tu "_s + nombre;
}

QString ChecadorState::exito_de(const QString &nombre)
{
    return u"Tu "_s + nombre + u" se registró correctamente"_s;
}

ChecadorState::ChecadorState(Entorno &entorno, const TipoChecador &tipo, QObject *parent)
    : Estado(entorno, parent), tipo(tipo)
{
    if (tipo.ubicacion) {
        ubicacion_ = new UbicacionChecador(entorno, this);
        connect(ubicacion_, &UbicacionChecador::cambio, this, &Estado::cambio);
    }
    // The lambda calls the virtual get_permission() when the camera starts, after construction, so
    // a derived screen's override is reached.
    if (tipo.foto) {
        camara_ = new CamaraChecador(
            entorno, [this] { return get_permission(); },
            [this](QString texto) { mensaje_final(std::move(texto)); }, this);
        connect(camara_, &CamaraChecador::cambio, this, &Estado::cambio);
    }
}

bool ChecadorState::botones_visibles() const
{
    return !ubicacion_ || ubicacion_->ubicacion_lista;
}

void ChecadorState::iniciar()
{
    cargando = true;
    // The camera's start-up checks the permissions first.
    if (camara_)
        sin_esperar(camara_->inicio());
    else
        revisar_ubicacion();
    connect(&entorno_.ciclo_vida, &CicloVida::reanudada, this, [this] { al_volver(); });
    mostrar_campos();
}

QCoro::Task<bool> ChecadorState::get_permission()
{
    if (ubicacion_)
        return ubicacion_->get_permission(camara_ != nullptr);
    // A task that yields true, for screens with no location block. The lambda captures nothing, so
    // the coroutine does not depend on the temporary lambda that created it.
    return []() -> QCoro::Task<bool> { co_return true; }();
}

void ChecadorState::al_volver()
{
    revisar_ubicacion();
}

void ChecadorState::revisar_ubicacion()
{
    if (ubicacion_)
        sin_esperar(get_permission());
}

void ChecadorState::mostrar_campos()
{
    const Preferencias &prefs = entorno_.preferencias;
    const auto guardada = prefs.leer(Clave::sucursal);
    const auto nombre = prefs.leer(Clave::nsucursal);
    const auto leido_usuario = prefs.leer(Clave::usuario);
    const auto leido_tipo = prefs.leer(Clave::tipo_checador);

    if (guardada.value_or(QString()) != u""_s) {
        mostrar_sucursal = true;
        nombre_sucursal = nombre.value_or(QString());
        emit cambio();
    }
    // These two stay optional, so a value that was not saved remains distinguishable until
    // datos_registro() flattens it.
    usuario = leido_usuario;
    tipo_checador = leido_tipo;
    sucursal = guardada.value_or(QString());
    // Ends with the reading of the saved fields; the camera start-up or location check launched by
    // iniciar() may still be running.
    cargando = false;
    emit cambio();
}

void ChecadorState::mostrar_loading()
{
    entorno_.dialogos.mostrar_loading();
}

void ChecadorState::cerrar_loading_si_hay()
{
    // The user can click the overlay away, so one may no longer be open here.
    if (entorno_.dialogos.cargas_abiertas() > 0)
        entorno_.dialogos.cerrar_loading();
}

void ChecadorState::pulsar(const QString &codigo)
{
    if (registrando_) {
        // The overlay was clicked away while the registration runs: it comes back, nothing is sent.
        if (entorno_.dialogos.cargas_abiertas() == 0)
            mostrar_loading();
        return;
    }
    // Raised before the coroutine starts, so a second press cannot slip in. It also keeps
    // `tipo_registro` and `nombre_registro` steady until the registration has read them for
    // sending.
    registrando_ = true;
    tipo_registro = codigo;
    nombre_registro = nombre_de(codigo);
    emit cambio();
    sin_esperar(registrar(*nombre_registro));
}

QCoro::Task<> ChecadorState::registrar(QString nombre)
{
    revisar_ubicacion();
    // (Named values: g++ 12 mishandles temporaries made inside a co_await expression.)
    QCoro::Task<FinRegistro> pasos =
        camara_ ? foto(std::move(nombre)) : enviar_registro(std::move(nombre));
    const std::optional<FinRegistro> fin =
        co_await esperar_vivo(this, sin_excepciones(std::move(pasos)));
    if (!fin)
        co_return;  // the screen was closed meanwhile
    if (const Falla *falla = fin->falla()) {
        cerrar_loading_si_hay();
        consola(linea_de_falla(*falla));
        mensaje_final(texto_falla_registro(*falla));
        co_return;
    }
    const QString *mensaje = fin->mensaje();
    if (!mensaje) {
        terminar_registro();
        co_return;
    }
    mensaje_final(*mensaje);
    if (!camara_)
        co_return;

    // The picture is done with: the camera starts afresh and the file goes. A registration may
    // have started since the final message, so no overlay is closed here.
    QCoro::Task<Intento<>> soltar = soltar_foto_enviada(camara_->foto_tomada.value_or(QString()));
    const std::optional<Intento<>> soltada =
        co_await esperar_vivo(this, sin_excepciones(std::move(soltar)));
    if (!soltada)
        co_return;
    if (!soltada->ok()) {
        consola(linea_de_falla(soltada->falla()));
        mensaje_final(soltada->error());
    }
}

void ChecadorState::terminar_registro()
{
    registrando_ = false;
}

QCoro::Task<ChecadorState::FinRegistro> ChecadorState::foto(QString nombre)
{
    Entorno &e = entorno_;
    if (!camara_->lista()) {
        consola(u"Error: La cámara no está inicializada."_s);
        co_return FinRegistro::sin_mensaje();
    }
    mostrar_loading();
    const bool esperado = co_await esperar_vivo(this, dormir(e.tiempos.espera_foto));
    if (!esperado)
        co_return FinRegistro::sin_mensaje();
    const auto tomada = co_await esperar_vivo(this, camara_->tomar_foto());
    if (!tomada)
        co_return FinRegistro::sin_mensaje();
    if (!tomada->ok()) {
        // Shown, and not written to the console as the registration's other failures are.
        cerrar_loading_si_hay();
        mensaje_final(u"Error al tomar la foto: "_s + tomada->error());
        co_return FinRegistro::sin_mensaje();
    }
    e.dialogos.cerrar_loading();
    // The last step: its end is handed on as it is.
    FinRegistro fin = co_await sin_vigilar(enviar_registro(std::move(nombre)));
    co_return fin;
}

QCoro::Task<ChecadorState::FinRegistro> ChecadorState::enviar_registro(QString nombre)
{
    cerrar_loading_si_hay();
    const auto aceptado =
        co_await esperar_vivo(this, entorno_.dialogos.confirmar(pregunta_de(nombre)));
    if (!aceptado)
        co_return FinRegistro::sin_mensaje();
    if (*aceptado) {
        // The last step: its end is handed on as it is.
        FinRegistro fin = co_await sin_vigilar(subir());
        co_return fin;
    }
    cerrar_loading_si_hay();
    if (camara_ && camara_->foto_tomada)
        camara_
            ->soltar_foto();  // the live preview comes back; the file stays until the screen ends
    co_return FinRegistro::sin_mensaje();
}

DatosRegistro ChecadorState::datos_registro() const
{
    // Filled by position: user, latitude, longitude, kind, branch, clock type. Several neighbours
    // are strings, so a swapped pair would still compile.
    DatosRegistro datos{
        usuario.value_or(QString()),       std::nullopt, std::nullopt,
        tipo_registro.value_or(QString()), sucursal,     tipo_checador.value_or(QString())};
    if (ubicacion_) {
        datos.latitud = ubicacion_->latitud;
        datos.longitud = ubicacion_->longitud;
    }
    return datos;
}

QString ChecadorState::texto_exito() const
{
    return exito_de(nombre_registro.value_or(QString()));
}

QCoro::Task<ChecadorState::FinRegistro> ChecadorState::subir()
{
    // The same flag made the constructor create `camara_`, so subir_imagen() can use the pointer
    // without a check.
    if (tipo.foto)
        return subir_imagen();
    return subir_registro();
}

QCoro::Task<ChecadorState::FinRegistro> ChecadorState::subir_imagen()
{
    Entorno &e = entorno_;
    mostrar_loading();
    const QString ruta = camara_->foto_tomada.value_or(QString());
    const auto resultado = co_await esperar_vivo(
        this, e.servicio.multipart(e.configuracion.servicio(contrato::registro),
                                   campos_registro(datos_registro()), ruta, std::nullopt,
                                   e.tiempos.limite_peticion));
    if (!resultado) {
        // The screen went while the photo was being sent: it could not delete the file then,
        // as Windows keeps an open file, and the upload has closed it now.
        if (!ruta.isEmpty())
            QFile::remove(ruta);
        co_return FinRegistro::sin_mensaje();
    }
    const Intento<QString> texto = resultado->ok() ? texto_subida(resultado->valor())
                                                   : Intento<QString>::fallo(resultado->error());
    if (!texto)
        co_return FinRegistro::fallo(texto.error());

    e.dialogos.cerrar_loading();
    respuesta_imagen(*texto);
    if (*texto == u"1"_s) {
        avisero();
        co_return FinRegistro(texto_exito());
    }
    co_return FinRegistro(*texto);
}

QCoro::Task<Intento<>> ChecadorState::soltar_foto_enviada(QString ruta)
{
    consola(nombre_archivo(ruta));
    const bool liberada = co_await esperar_vivo(this, camara_->liberar());
    // The screen is gone and nobody can be told, so this counts as a success.
    if (!liberada)
        co_return Intento<>();
    // Runs beside the removal below; CamaraChecador makes it wait if another start-up holds the
    // turn.
    sin_esperar(camara_->inicio());
    entorno_.imagenes.vaciar();
    // On failure `foto_tomada` stays set and the path stays listed for deletion when the screen
    // ends.
    const Intento<> borrada = camara_->borrar_foto(ruta);
    if (!borrada)
        co_return borrada;
    camara_->soltar_foto();
    co_return Intento<>();
}

QCoro::Task<ChecadorState::FinRegistro> ChecadorState::subir_registro()
{
    Entorno &e = entorno_;
    mostrar_loading();
    const auto resultado = co_await esperar_vivo(
        this, e.servicio.post(e.configuracion.servicio(contrato::registro),
                              campos_registro(datos_registro()), e.tiempos.limite_peticion));
    if (!resultado)
        co_return FinRegistro::sin_mensaje();

    const Respuesta *respuesta = resultado->si_valor();
    if (respuesta)
        consola(u"Response status: "_s + QString::number(respuesta->estado));
    if (respuesta && respuesta->texto_valido) {
        consola(u"Response body: "_s + respuesta->texto);
        cerrar_loading_si_hay();
        if (respuesta->texto == u"1"_s) {
            avisero();
            co_return FinRegistro(texto_exito());
        }
        co_return FinRegistro(respuesta->texto);
    }
    // No answer, or a malformed one: bytes that are not valid in the charset it names, an
    // exchange that did not deliver.
    if (respuesta)
        co_return Falla{Falla::Tipo::transporte, texto_ilegible};
    co_return resultado->falla();
}

QString ChecadorState::texto_falla_registro(const Falla &falla) const
{
    return falla.tipo == Falla::Tipo::tiempo_agotado ? texto_de_falla(falla) : falla.texto;
}

void ChecadorState::avisero()
{
    // The leading :: selects the free function; without it the name would resolve to this method.
    // The lambda holds a bare `this`, which depends on the routine not calling it once the context
    // passed beside it is gone.
    sin_esperar(
        ::avisero(entorno_, this, usuario.value_or(QString()), tipo_registro.value_or(QString()),
                  // Comes after the registration's own final message: it must not
                  // end a registration that started since.
                  [this](QString texto) { sin_esperar(mostrar_mensaje_final(std::move(texto))); }));
}

void ChecadorState::mensaje_final(QString texto)
{
    // Lowered before the dialog opens, so a new press is accepted while the message is still
    // showing.
    registrando_ = false;
    // An empty answer confirms nothing; the person must not be left with an empty dialog.
    if (texto.trimmed().isEmpty())
        texto = texto_sin_confirmar;
    sin_esperar(mostrar_mensaje_final(std::move(texto)));
}

QCoro::Task<> ChecadorState::mostrar_mensaje_final(QString texto)
{
    // The form variants close the overlay first, and 250 ms after "Aceptar" close one still open
    // and redraw.
    const bool seguimiento = !tipo.foto;
    if (seguimiento)
        cerrar_loading_si_hay();
    const bool visto = co_await esperar_vivo(this, entorno_.dialogos.mensaje(std::move(texto)));
    // Screens that take a picture stop here; the delayed closing and redraw belong to the form
    // variants.
    if (!visto || !seguimiento)
        co_return;
    const bool esperado = co_await esperar_vivo(this, dormir(entorno_.tiempos.espera_mensaje));
    if (!esperado)
        co_return;
    cerrar_loading_si_hay();
    emit cambio();
}
