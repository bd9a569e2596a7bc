#include "shell/imagenes.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "red/servicio.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// A packaged picture can also ship ready to draw at the size it is shown, as name.argb32 beside
// name.png: "ARGB", width and height as 32-bit little-endian, then the premultiplied pixels row by
// row, stored uncompressed. Drawing it needs no decoder (nor the image plugins a decoder looks up
// first), which matters for the pictures of the first screen on every start. Null when there is
// none or it is not whole.
QImage lista_para_pintar(const QString &ruta)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return {};
    const QResource recurso(ruta.left(ruta.lastIndexOf(u'.')) + u".argb32"_s);
    if (!recurso.isValid() || recurso.compressionAlgorithm() != QResource::NoCompression
        || recurso.size() < 12 || std::memcmp(recurso.data(), "ARGB", 4) != 0)
        return {};
    const uchar *datos = recurso.data();
    const quint32 ancho = qFromLittleEndian<quint32>(datos + 4);
    const quint32 alto = qFromLittleEndian<quint32>(datos + 8);
    if (ancho == 0 || alto == 0 || ancho > 8192 || alto > 8192
        || recurso.size() != 12 + qint64(ancho) * alto * 4)
        return {};
    // Drawn straight from the program's image when the pixels are 4-byte aligned, as QImage
    // needs; otherwise copied row by row.
    const uchar *pixeles = datos + 12;
    if (reinterpret_cast<quintptr>(pixeles) % 4 == 0)
        return QImage(pixeles, int(ancho), int(alto), int(ancho * 4),
                      QImage::Format_ARGB32_Premultiplied);
    QImage imagen(int(ancho), int(alto), QImage::Format_ARGB32_Premultiplied);
    if (imagen.isNull())
        return {};
    for (quint32 y = 0; y < alto; ++y)
        std::memcpy(imagen.scanLine(int(y)), pixeles + qsizetype(y) * ancho * 4, ancho * 4);
    return imagen;
}

}  // namespace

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
    const Resultado resultado = co_await servicio_.get(direccion, 90s, topes::imagen);
    // Emptied meanwhile, or asked again after that: only the latest fetch counts.
    if (!self || pendientes_.value(direccion) != turno)
        co_return;
    pendientes_.remove(direccion);

    QPixmap imagen;
    const Respuesta *respuesta = resultado ? &*resultado : nullptr;
    if (!respuesta) {
        consola(u"Error al cargar la imagen "_s + direccion.toString() + u": "_s
                + resultado.error());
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

QPixmap Imagenes::ajustada(const QUrl &direccion, QSize caja, qreal razon)
{
    if (direccion.scheme().compare(u"qrc", Qt::CaseInsensitive) != 0) {
        const QPixmap original = imagen(direccion);
        if (original.isNull())
            return {};
        const QSize logico = original.size().scaled(caja, Qt::KeepAspectRatio);
        QPixmap escalada =
            original.scaled(logico * razon, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        escalada.setDevicePixelRatio(razon);
        return escalada;
    }

    const QString clave = direccion.toString() + u'|' + QString::number(caja.width()) + u'x'
                          + QString::number(caja.height()) + u'@' + QString::number(razon);
    if (const auto encontrada = ajustadas_.constFind(clave); encontrada != ajustadas_.cend())
        return *encontrada;
    if (fallidas_.contains(direccion))
        return {};

    QString ruta = u':' + direccion.path();
    // A picture drawn for high-density displays sits beside its 1× file as name@2x.
    if (razon > 1) {
        QString doble = ruta;
        doble.insert(doble.lastIndexOf(u'.'), u"@2x"_s);
        if (QFile::exists(doble))
            ruta = doble;
    }
    QImage decodificada = lista_para_pintar(ruta);
    QSize tamano = decodificada.size();
    if (decodificada.isNull() || tamano.scaled(caja, Qt::KeepAspectRatio) * razon != tamano) {
        decodificada = {};
        tamano = {};
    }
    QFile archivo(ruta);
    // The format named by the file's suffix: guessing it would load every image plugin first.
    QImageReader lector(&archivo, QFileInfo(archivo).suffix().toLower().toLatin1());
    lector.setAutoDetectImageFormat(false);
    if (decodificada.isNull() && archivo.open(QIODevice::ReadOnly)) {
        tamano = lector.size();  // from the header alone
        // A file drawn at the shown size is decoded as it is: scaling costs more than decoding.
        if (const QSize destino = tamano.scaled(caja, Qt::KeepAspectRatio) * razon;
            tamano.isValid() && destino != tamano)
            lector.setScaledSize(destino);
        decodificada = lector.read();
    }
    if (decodificada.isNull()) {
        consola(u"Imagen no encontrada: "_s + direccion.toString());
        fallidas_.insert(direccion);
        return {};
    }
    if (!tamano.isValid())  // a format that cannot tell its size beforehand
        decodificada =
            decodificada.scaled(decodificada.size().scaled(caja, Qt::KeepAspectRatio) * razon,
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap resultado = QPixmap::fromImage(std::move(decodificada));
    resultado.setDevicePixelRatio(razon);
    ajustadas_.insert(clave, resultado);
    return resultado;
}

void Imagenes::vaciar()
{
    cache_.clear();
    ajustadas_.clear();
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

bool ImagenRed::event(QEvent *evento)
{
    // Qt tells every widget of a window that moved to another display; from Qt 6.6 also when the
    // scale of its display changed.
    const auto tipo = evento->type();
    if (tipo == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || tipo == QEvent::DevicePixelRatioChange
#endif
    )
        actualizar();
    return QLabel::event(evento);
}

void ImagenRed::actualizar()
{
    const QSize caja(ancho_, alto_max_ > 0 ? alto_max_ : QWIDGETSIZE_MAX);
    const QPixmap ajustada = imagenes_.ajustada(direccion_, caja, devicePixelRatioF());
    if (ajustada.isNull()) {
        // Nothing drawn while it loads or after a failure; the space stays.
        clear();
        setFixedHeight(alto_max_);
        return;
    }
    setFixedHeight(alto_max_ > 0 ? alto_max_ : qRound(ajustada.deviceIndependentSize().height()));
    setPixmap(ajustada);
}
