/*
 * Paints the frames of a camera it does not own. mostrar() ties the camera's signals to update(),
 * and paintEvent() then fetches the frame from the camera, so no picture is stored here. The
 * QPointer turns null when the camera is destroyed, and the next paint draws nothing.
 */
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
    // The old camera's connections go first, or its signals would keep repainting the view.
    for (const auto &conexion : std::as_const(conexiones_))
        disconnect(conexion);
    conexiones_.clear();
    camara_ = camara;
    if (camara) {
        // A released or destroyed camera leaves the view empty at once.
        const auto repintar = qOverload<>(&QWidget::update);
        conexiones_ = {connect(camara, &Camara::cuadro_nuevo, this, repintar),
                       connect(camara, &Camara::estado_cambiado, this, repintar),
                       connect(camara, &QObject::destroyed, this, repintar)};
    }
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
    // A 640x480 frame in a 300x300 widget becomes 400x300 when filling and 300x225 when shown
    // whole.
    const QSizeF tamano = imagen.size().scaled(size(), llenar_ ? Qt::KeepAspectRatioByExpanding
                                                               : Qt::KeepAspectRatio);
    // The offset is negative on a side that overflows: (300 - 400) / 2 = -50.
    const QRectF destino(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2),
                         tamano);
    // Rounding follows the part inside the widget; the corners of a cropped destino would lie out
    // of sight.
    const QRectF visible = destino.intersected(rect());
    if (radio_ > 0) {
        QPainterPath borde;
        borde.addRoundedRect(visible, radio_, radio_);
        p.setClipPath(borde);
    }
    p.drawImage(destino, imagen);
}
