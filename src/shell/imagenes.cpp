#include "shell/imagenes.h"

#include "shell/consola.h"
#include "shell/servicio.h"
#include "shell/tarea.h"

#include <QPointer>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

Imagenes::Imagenes(Servicio &servicio, QObject *parent) : QObject(parent), servicio_(servicio) {}

QPixmap Imagenes::imagen(const QUrl &direccion)
{
    if (const auto encontrada = cache_.constFind(direccion); encontrada != cache_.cend())
        return *encontrada;
    if (direccion.isEmpty() || pendientes_.contains(direccion) || fallidas_.contains(direccion))
        return {};

    const QString esquema = direccion.scheme().toLower();
    if (esquema == u"qrc") {
        QPixmap empaquetada(QLatin1Char(':') + direccion.path());
        if (empaquetada.isNull()) {
            consola(QStringLiteral("Imagen no encontrada: ") + direccion.toString());
            fallidas_.insert(direccion);
        } else {
            cache_.insert(direccion, empaquetada);
        }
        return empaquetada;
    }
    if (esquema != u"http" && esquema != u"https") {
        // Only the network: an address from the service never reads a local file.
        consola(QStringLiteral("Dirección de imagen no válida: ") + direccion.toString());
        fallidas_.insert(direccion);
        return {};
    }

    pendientes_.insert(direccion, ++turnos_);
    sin_esperar(traer(direccion, turnos_));
    return {};
}

QCoro::Task<> Imagenes::traer(QUrl direccion, quint64 turno)
{
    QPointer self(this);
    const Resultado resultado = co_await servicio_.get(direccion, 90s);
    // Emptied meanwhile, or asked again after that: only the latest fetch counts.
    if (!self || pendientes_.value(direccion) != turno)
        co_return;
    pendientes_.remove(direccion);

    QPixmap imagen;
    const auto *respuesta = std::get_if<Respuesta>(&resultado);
    if (!respuesta) {
        consola(u"Error al cargar la imagen "_s + direccion.toString() + u": "_s
                + std::get<Fallo>(resultado).texto);
    } else if (respuesta->estado < 200 || respuesta->estado > 299) {
        consola(u"Error al cargar la imagen "_s + direccion.toString() + u": HTTP "_s
                + QString::number(respuesta->estado));
    } else if (!imagen.loadFromData(respuesta->cuerpo)) {
        consola(u"Imagen no legible: "_s + direccion.toString());
    }
    if (imagen.isNull()) {
        fallidas_.insert(direccion);
        co_return;
    }
    cache_.insert(direccion, imagen);
    emit lista(direccion);
}

void Imagenes::vaciar()
{
    cache_.clear();
    pendientes_.clear();
    fallidas_.clear();
}

ImagenRed::ImagenRed(Imagenes &imagenes, int ancho, QWidget *parent)
    : QLabel(parent), imagenes_(imagenes), ancho_(ancho)
{
    setAlignment(Qt::AlignCenter);
    setFixedWidth(ancho_);
    setFixedHeight(0);
    connect(&imagenes_, &Imagenes::lista, this, [this](const QUrl &direccion) {
        if (direccion == direccion_)
            actualizar();
    });
}

void ImagenRed::mostrar(const QUrl &direccion)
{
    if (direccion == direccion_ && !pixmap().isNull())
        return;
    direccion_ = direccion;
    actualizar();
}

void ImagenRed::limitar_alto(int alto)
{
    alto_max_ = alto;
    actualizar();
}

void ImagenRed::actualizar()
{
    const QPixmap original = imagenes_.imagen(direccion_);
    if (original.isNull()) {
        // Nothing drawn while it loads or after a failure; the space stays.
        clear();
        setFixedHeight(alto_max_);
        return;
    }
    QSize caja(ancho_, alto_max_ > 0 ? alto_max_ : QWIDGETSIZE_MAX);
    const QSize logico = original.size().scaled(caja, Qt::KeepAspectRatio);
    const qreal razon = devicePixelRatioF();
    QPixmap escalada = original.scaled(logico * razon, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    escalada.setDevicePixelRatio(razon);
    setFixedHeight(alto_max_ > 0 ? alto_max_ : logico.height());
    setPixmap(escalada);
}
