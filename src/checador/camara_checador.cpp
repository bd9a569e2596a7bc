/*
 * Takes one camera through listing, opening, taking pictures and release, in coroutines that can
 * still be waiting when the screen closes. inicio and cambiar first take a turn, held in ocupada_,
 * then run arrancar and hand the turn on once it returns, whether or not a camera was started.
 * Results of esperar_vivo are checked before any member is touched again, because this object may
 * be gone by then. Picture files stay listed in sin_enviar_ until borrar_foto or the destructor
 * deletes them.
 */
#include "checador/camara_checador.h"

#include "base/consola.h"
#include "base/dormir.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "shell/entorno.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The camera object lives until its release has finished, whoever dropped it.
QCoro::Task<> liberar_camara(std::shared_ptr<Camara> camara)
{
    co_await camara->liberar();
}

// Ends at the next turno_libre of `camara`, or after a second.
QCoro::Task<> turno_o_segundo(CamaraChecador *camara)
{
    // The time limit lets the loop in esperar_turno look at ocupada_ again even when no signal
    // comes.
    co_await qCoro(camara, &CamaraChecador::turno_libre, 1s);
}

}  // namespace

CamaraChecador::CamaraChecador(Entorno &entorno, Permiso permiso, Mensaje mensaje, QObject *parent)
    : QObject(parent), entorno_(entorno), permiso_(std::move(permiso)), mensaje_(std::move(mensaje))
{
    // Pictures of an earlier run that were never sent.
    QDir carpeta(entorno_.camaras.carpeta_fotos());
    const auto viejas = carpeta.entryList({u"foto_*.jpg"_s}, QDir::Files);
    for (const QString &archivo : viejas)
        carpeta.remove(archivo);
}

CamaraChecador::~CamaraChecador()
{
    if (camara)
        sin_esperar(liberar_camara(std::move(camara)));
    for (const QString &ruta : std::as_const(sin_enviar_))
        QFile::remove(ruta);
}

QCoro::Task<bool> CamaraChecador::esperar_turno()
{
    // A loop, not a single check: one turno_libre can wake several waiters, and the first to
    // resume sets ocupada_, so the others must wait again.
    while (ocupada_) {
        const bool vive = co_await esperar_vivo(this, turno_o_segundo(this));
        if (!vive)
            co_return false;
    }
    ocupada_ = true;
    co_return true;
}

void CamaraChecador::dejar_turno()
{
    // Cleared before the signal, since a waiter that resumes during the emit must already find the
    // turn free.
    ocupada_ = false;
    emit turno_libre();
}

QCoro::Task<> CamaraChecador::inicio()
{
    const auto turno = co_await esperar_vivo(this, esperar_turno());
    if (!turno.value_or(false))
        co_return;
    const bool arrancada = co_await esperar_vivo(this, arrancar(false));
    if (arrancada)
        dejar_turno();
}

QCoro::Task<> CamaraChecador::cambiar()
{
    if (!camaras || camaras->isEmpty()) {
        consola(u"No hay cámaras disponibles."_s);
        co_return;
    }
    const auto turno = co_await esperar_vivo(this, esperar_turno());
    if (!turno.value_or(false))
        co_return;
    const bool liberada = co_await esperar_vivo(this, liberar());
    if (!liberada)
        co_return;
    // Checked again because a start-up that held the turn meanwhile may have stored an empty list,
    // and the remainder below would then divide by zero.
    if (!camaras || camaras->isEmpty()) {
        consola(u"No hay cámaras disponibles."_s);
        dejar_turno();
        co_return;
    }
    // With two cameras, index 1 gives (1 + 1) % 2 = 0, back to the first.
    indice_camara = (indice_camara + 1) % int(camaras->size());
    icono_camara = camaras->at(indice_camara).lente == Lente::frontal ? Simbolo::camara_frontal
                                                                      : Simbolo::camara_trasera;
    emit cambio();
    const bool arrancada = co_await esperar_vivo(this, arrancar(true));
    if (arrancada)
        dejar_turno();
}

QCoro::Task<> CamaraChecador::arrancar(bool tras_cambio)
{
    Entorno &e = entorno_;
    // After cambiar the camera is already released, so this branch runs and the pause below is
    // skipped; a restart through inicio with a camera still open takes the other one.
    if (!camara) {
        consola(u"No había cámara activa."_s);
    } else {
        consola(u"Liberando cámara existente..."_s);
        const bool liberada = co_await esperar_vivo(this, liberar());
        if (!liberada)
            co_return;
        const bool esperado = co_await esperar_vivo(this, dormir(e.tiempos.espera_camara));
        if (!esperado)
            co_return;
    }

    const auto permitido = co_await esperar_vivo(this, permiso_());
    // A refusal returns normally, so the caller still hands the turn on, and camara stays null.
    if (!permitido || !*permitido)
        co_return;

    camaras = e.camaras.listar();
    if (camaras->isEmpty()) {
        mensaje_(u"No se encontraron cámaras disponibles."_s);
        co_return;
    }
    if (tras_cambio) {
        // A camera went away meanwhile: the list starts again from its first camera.
        if (indice_camara >= camaras->size())
            indice_camara = 0;
    } else {
        // Index 0 remains the choice when no camera faces the rear.
        indice_camara = 0;
        for (int i = 0; i < camaras->size(); ++i) {
            if (camaras->at(i).lente == Lente::trasera) {
                indice_camara = i;
                break;
            }
        }
    }

    camara = e.camaras.abrir(camaras->at(indice_camara));
    emit cambio();
    // This copy keeps the camera object alive during the wait, even if liberar empties the member
    // meanwhile.
    const std::shared_ptr<Camara> abierta = camara;
    const auto iniciada = co_await esperar_vivo(this, abierta->inicializar());
    if (!iniciada)
        co_return;
    // The camera that failed stays in camara, so the next arrancar releases it before opening
    // another.
    if (!*iniciada) {
        mensaje_(u"Error al inicializar la cámara: "_s + iniciada->error());
        co_return;
    }
    emit cambio();
}

QCoro::Task<Intento<QString>> CamaraChecador::tomar_foto()
{
    const std::shared_ptr<Camara> abierta = camara;
    if (!abierta)
        co_return Intento<QString>::fallo(u"La cámara no está inicializada."_s);
    const auto foto =
        co_await esperar_vivo(this, abierta->tomar_foto(entorno_.tiempos.limite_foto));
    if (!foto)
        co_return Intento<QString>::fallo(u"La pantalla se cerró."_s);
    if (foto->ok()) {
        sin_enviar_.insert(foto->valor());
        foto_tomada = foto->valor();
        emit cambio();
    }
    co_return *foto;
}

QCoro::Task<> CamaraChecador::liberar()
{
    if (!camara)
        co_return;
    // Emptied before the wait: lista() is false at once, and a second call finds nothing to
    // release.
    const std::shared_ptr<Camara> abierta = std::exchange(camara, nullptr);
    emit cambio();
    // The release owns the camera object; nothing of this one is touched after it.
    co_await sin_vigilar(liberar_camara(abierta));
}

Intento<> CamaraChecador::borrar_foto(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.remove())
        return Intento<>::fallo(archivo.errorString());
    // Reached only after the file is gone; a path whose removal failed stays listed, and the
    // destructor tries it again.
    sin_enviar_.remove(ruta);
    return {};
}

void CamaraChecador::soltar_foto()
{
    // Forgets the path only; the file stays listed in sin_enviar_.
    foto_tomada.reset();
    emit cambio();
}
