#include "imagenes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace servicio {

QByteArray foto_perfil_png()
{
    static const QByteArray png = [] {
        constexpr int lado = 256;
        QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        {
            QPainter p(&imagen);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            QPainterPath circulo;
            circulo.addEllipse(QRectF(0, 0, lado, lado));
            p.setClipPath(circulo);
            p.fillRect(imagen.rect(), QColor(0xdc, 0xe3, 0xea));
            p.setBrush(QColor(0x8a, 0x9b, 0xad));
            p.drawEllipse(QRectF(lado * 0.32, lado * 0.17, lado * 0.36, lado * 0.36));  // head
            p.drawEllipse(QRectF(lado * 0.14, lado * 0.58, lado * 0.72, lado * 0.70));  // shoulders
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

}  // namespace servicio
