/*
 * Draws the service's built-in pictures in memory and hands them out as PNG bytes, so no image
 * files are needed. Each picture is drawn and encoded on the first request for it and kept for the
 * life of the process; later calls return the same bytes.
 */
#include "imagenes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace servicio {

namespace {

QByteArray png(const QImage &imagen)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which must therefore outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// Shapes only: text would need a font database, which a service without a GUI has not.
QImage espiga(QSize tam, QColor fondo, QColor pan)
{
    QImage imagen(tam, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill the corners outside the rounded shape
    // would show them.
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(QRectF(imagen.rect()), tam.height() * 0.2, tam.height() * 0.2);
    p.setBrush(pan);
    // All sizes follow from the height: 400 by 300 gives a loaf of 270 by 150 with its corner at
    // (65, 75).
    const qreal h = tam.height() * 0.5;
    const qreal w = h * 1.8;
    const QRectF hogaza((tam.width() - w) / 2, (tam.height() - h) / 2, w, h);
    p.drawEllipse(hogaza);
    // The three cuts use the background colour, so they look like gaps in the loaf; for that loaf
    // they are centred at 132.5, 200 and 267.5.
    p.setPen(QPen(fondo, h * 0.08, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= 3; ++i) {
        const qreal x = hogaza.left() + hogaza.width() * i / 4;
        p.drawLine(QPointF(x - h * 0.12, hogaza.top() + h * 0.25),
                   QPointF(x + h * 0.12, hogaza.bottom() - h * 0.25));
    }
    return imagen;
}

}  // namespace

QByteArray login_espiga_png()
{
    static const QByteArray bytes =
        png(espiga(QSize(400, 300), QColor(0xfff4e0), QColor(0xe0a526)));
    return bytes;
}

QByteArray logo_espiga_png()
{
    static const QByteArray bytes = png(espiga(QSize(240, 80), QColor(0x5d3a1a), QColor(0xe0a526)));
    return bytes;
}

QByteArray foto_perfil_png()
{
    static const QByteArray bytes = [] {
        constexpr int lado = 256;
        QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is encoded.
            QPainter p(&imagen);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            QPainterPath circulo;
            circulo.addEllipse(QRectF(0, 0, lado, lado));
            // The shoulders reach down to 1.28 times the side; the clip trims them to the round
            // backdrop.
            p.setClipPath(circulo);
            p.fillRect(imagen.rect(), QColor(0xdc, 0xe3, 0xea));
            p.setBrush(QColor(0x8a, 0x9b, 0xad));
            p.drawEllipse(QRectF(lado * 0.32, lado * 0.17, lado * 0.36, lado * 0.36));  // head
            p.drawEllipse(QRectF(lado * 0.14, lado * 0.58, lado * 0.72, lado * 0.70));  // shoulders
        }
        return png(imagen);
    }();
    return bytes;
}

}  // namespace servicio
