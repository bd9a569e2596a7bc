#include "plataforma/vista_camara.h"

#include "plataforma/camaras.h"

#include <QPainter>
#include <QPainterPath>

VistaCamara::VistaCamara(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VistaCamara::mostrar(Camara *camara)
{
    if (camara == camara_)
        return;
    disconnect(conexion_);
    camara_ = camara;
    if (camara)
        conexion_ = connect(camara, &Camara::cuadro_nuevo, this, qOverload<>(&QWidget::update));
    update();
}

void VistaCamara::set_radio(qreal radio)
{
    radio_ = radio;
    update();
}

void VistaCamara::set_llenar(bool llenar)
{
    llenar_ = llenar;
    update();
}

void VistaCamara::paintEvent(QPaintEvent *)
{
    if (!camara_)
        return;
    const QImage imagen = camara_->cuadro();
    if (imagen.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF tamano = imagen.size().scaled(size(), llenar_ ? Qt::KeepAspectRatioByExpanding
                                                               : Qt::KeepAspectRatio);
    const QRectF destino(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2), tamano);
    const QRectF visible = destino.intersected(rect());
    if (radio_ > 0) {
        QPainterPath borde;
        borde.addRoundedRect(visible, radio_, radio_);
        p.setClipPath(borde);
    }
    p.drawImage(destino, imagen);
}
