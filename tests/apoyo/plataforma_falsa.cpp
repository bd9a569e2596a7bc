/*
 * Plays camera, location, permission and launcher operations from public fields that a test sets,
 * and counts or records what was asked of them. Operations that can be held pass through a
 * Retencion, which suspends the coroutine on a promise until soltar() fulfils it. A camera reads
 * its script from the CamarasFalsas that opened it and writes its releases and pictures back
 * there. Since a camera or its owner can go while an operation is held, both are checked again
 * after the wait.
 */
#include "plataforma_falsa.h"

#include "base/promesa.h"

#include <QDateTime>
#include <QDir>
#include <QImage>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {
// Long enough for any test; a held operation is let go by the test.
constexpr std::chrono::minutes limite_retencion{5};

// A request is counted and turns the permission into the scripted answer.
EstadoPermiso pedir(EstadoPermiso &estado, EstadoPermiso tras_pedir, int &pedidos)
{
    // The state comes in by reference, so later state queries report what the request left behind.
    ++pedidos;
    estado = tras_pedir;
    return estado;
}
}  // namespace

void Retencion::soltar()
{
    // The list is taken out first, so retenidas() is zero at once. activa stays as it was:
    // operations started later are still held.
    const auto esperas = std::exchange(esperas_, {});
    for (const QPointer<Promesa<>> &espera : esperas) {
        // The promise lives in the waiting coroutine's frame; the pointer is null when that frame
        // has ended.
        if (espera)
            espera->cumplir();
    }
}

void PlataformaFalsa::soltar()
{
    camaras.retener_inicio.soltar();
    camaras.retener_foto.soltar();
    ubicacion.retener_posicion.soltar();
}

QCoro::Task<> Retencion::pasar()
{
    // activa counts only on entry. Clearing it later does not let go an operation already waiting
    // below.
    if (!activa)
        co_return;
    Promesa<> espera;
    esperas_.append(&espera);
    co_await espera.esperar(limite_retencion);
}

CamaraFalsa::CamaraFalsa(CamarasFalsas &camaras, DescripcionCamara descripcion)
    : camaras_(&camaras), descripcion_(std::move(descripcion))
{}

QCoro::Task<Intento<>> CamaraFalsa::inicializar()
{
    // A suspended coroutine does not keep its camera alive, hence this weak pointer to itself.
    QPointer<CamaraFalsa> yo(this);
    if (liberada_ || !camaras_)
        co_return Intento<>::fallo(u"La cámara fue liberada."_s);
    co_await camaras_->retener_inicio.pasar();
    // yo must be tested first: the other two are members, unreadable once the camera is destroyed.
    if (!yo || liberada_ || !camaras_)
        co_return Intento<>::fallo(u"La cámara fue liberada."_s);
    // Read after the gate, so a test can still choose the outcome while the start is held.
    if (!camaras_->fallo_inicio.isEmpty())
        co_return Intento<>::fallo(camaras_->fallo_inicio);
    // Set before the signals, so that a slot calling cuadro() already gets a picture.
    inicializada_ = true;
    emit estado_cambiado();
    emit cuadro_nuevo();
    co_return Intento<>();
}

QImage CamaraFalsa::cuadro() const
{
    if (!inicializada() || !camaras_)
        return {};
    QImage imagen(64, 48, QImage::Format_RGB32);
    imagen.fill(camaras_->color);
    return imagen;
}

QCoro::Task<Intento<QString>> CamaraFalsa::tomar_foto(std::chrono::milliseconds)
{
    QPointer<CamaraFalsa> yo(this);
    if (!inicializada() || !camaras_)
        co_return Intento<QString>::fallo(u"La cámara no está inicializada."_s);
    co_await camaras_->retener_foto.pasar();
    if (!yo || liberada_ || !camaras_)
        co_return Intento<QString>::fallo(u"La cámara fue liberada."_s);
    if (!camaras_->fallo_foto.isEmpty())
        co_return Intento<QString>::fallo(camaras_->fallo_foto);
    // Thrown inside the coroutine, so it reaches the caller at its co_await rather than as a
    // failed Intento.
    if (!camaras_->excepcion_foto.isEmpty())
        throw std::runtime_error(camaras_->excepcion_foto.toStdString());
    // Numbered from the pictures already written: after two, the next is foto_3.jpg. A failed take
    // uses up no number.
    const QString ruta = QDir(camaras_->carpeta())
                             .absoluteFilePath(u"foto_%1.jpg"_s.arg(camaras_->fotos.size() + 1));
    QImage imagen(64, 48, QImage::Format_RGB32);
    imagen.fill(camaras_->color);
    if (!imagen.save(ruta, "jpeg"))
        co_return Intento<QString>::fallo(u"No se pudo escribir "_s + ruta);
    camaras_->fotos.append(ruta);
    co_return Intento<QString>(ruta);
}

QCoro::Task<> CamaraFalsa::liberar()
{
    cerrar();
    co_return;
}

void CamaraFalsa::cerrar()
{
    // liberar(), a forced close and the deleter in abrir() can all arrive here for one camera;
    // only the first counts as a release.
    if (liberada_)
        return;
    liberada_ = true;
    if (camaras_)
        ++camaras_->liberaciones;
    emit estado_cambiado();
}

CamarasFalsas::CamarasFalsas() = default;

int CamarasFalsas::abiertas_ahora() const
{
    int n = 0;
    for (const auto &camara : todas_)
        n += camara && !camara->liberada();
    return n;
}

std::shared_ptr<Camara> CamarasFalsas::abrir(const DescripcionCamara &camara)
{
    // Cameras left open are closed before the new one joins the list, which keeps abiertas_ahora()
    // at one or less.
    for (const auto &anterior : std::as_const(todas_)) {
        if (anterior && !anterior->liberada()) {
            ++cierres_forzados;
            anterior->cerrar();
        }
    }
    abiertas.append(camara);
    // Dropping the last reference closes the camera at once, so the release is counted
    // immediately. The object itself goes later, because that reference may be dropped inside one
    // of its own signals.
    auto nueva = std::shared_ptr<CamaraFalsa>(new CamaraFalsa(*this, camara), [](CamaraFalsa *c) {
        c->cerrar();
        c->deleteLater();
    });
    todas_.append(nueva.get());
    return nueva;
}

QCoro::Task<bool> UbicacionFalsa::servicio_activo()
{
    ++consultas_servicio;
    co_return activo;
}

QCoro::Task<Intento<PermisoUbicacion>> UbicacionFalsa::permiso()
{
    ++consultas_permiso;
    co_return Intento<PermisoUbicacion>(
        permiso_actual);  // a copy: QCoro 0.8 moves from a member given to co_return
}

QCoro::Task<Intento<Posicion>> UbicacionFalsa::posicion_actual(std::chrono::milliseconds)
{
    ++pedidos_posicion;
    co_await retener_posicion.pasar();
    // With agotar_posiciones at 2, two requests time out and the third gives posicion.
    if (agotar_posiciones > 0) {
        --agotar_posiciones;
        co_return Falla{Falla::Tipo::tiempo_agotado, u"No se obtuvo la ubicación a tiempo."_s};
    }
    co_return Intento<Posicion>(posicion);  // a copy: the script stays for the next call
}

QCoro::Task<EstadoPermiso> PermisosFalsos::estado_camara()
{
    co_return camara;
}

QCoro::Task<EstadoPermiso> PermisosFalsos::pedir_camara()
{
    co_return pedir(camara, camara_tras_pedir, pedidos_camara);
}

QCoro::Task<EstadoPermiso> PermisosFalsos::estado_almacenamiento()
{
    co_return almacenamiento;
}

QCoro::Task<EstadoPermiso> PermisosFalsos::pedir_almacenamiento()
{
    co_return pedir(almacenamiento, almacenamiento_tras_pedir, pedidos_almacenamiento);
}

bool LanzadorFalso::puede_abrir(const QUrl &direccion) const
{
    // Recorded before the answer is worked out, so refused addresses are listed too.
    consultadas.append(direccion);
    const QString esquema = direccion.scheme();
    return puede && (esquema == u"http"_s || esquema == u"https"_s);
}

QCoro::Task<bool> LanzadorFalso::abrir(QUrl direccion)
{
    abiertas.append(direccion);
    co_return puede &&abre;
}

QCoro::Task<bool> LanzadorFalso::abrir_ajustes(QString direccion)
{
    ajustes.append(direccion);
    co_return ajustes_ok;
}
