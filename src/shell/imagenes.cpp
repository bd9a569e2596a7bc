#include "shell/imagenes.h"

#include "shell/consola.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Imagenes::Imagenes(QNetworkAccessManager &red, QObject *parent) : QObject(parent), red_(red) {}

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

    pendientes_.insert(direccion, true);
    QNetworkRequest peticion(direccion);
    peticion.setTransferTimeout(90'000);
    // Plain HTTP/1.1 like every other request: no h2c upgrade offer to servers that mishandle it.
    peticion.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *respuesta = red_.get(peticion);
    connect(respuesta, &QNetworkReply::finished, this, [this, respuesta, direccion] {
        respuesta->deleteLater();
        if (!pendientes_.remove(direccion))
            return;  // emptied meanwhile
        QPixmap imagen;
        if (respuesta->error() != QNetworkReply::NoError) {
            consola(QStringLiteral("Error al cargar la imagen ") + direccion.toString() + QStringLiteral(": ")
                    + respuesta->errorString());
        } else if (!imagen.loadFromData(respuesta->readAll())) {
            consola(QStringLiteral("Imagen no legible: ") + direccion.toString());
        }
        if (imagen.isNull()) {
            fallidas_.insert(direccion);
            return;
        }
        cache_.insert(direccion, imagen);
        emit lista(direccion);
    });
    return {};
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
