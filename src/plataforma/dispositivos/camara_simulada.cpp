/*
 * Draws a moving test card on a timer and feeds it to the camera's video sink, so preview and
 * photos work without a device. Starting checks the id against the simulated cameras; from then on
 * each tick draws an image, copies it into a video frame and hands it to the sink. A photo reads
 * the sink's current frame back, so one must have been published first. Stopping halts the timer.
 */
#include "plataforma/dispositivos/camara_qt.h"

#include <QDateTime>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize tamano_cuadro{640, 480};
constexpr std::chrono::milliseconds intervalo_cuadros{66};  // about 15 frames a second

// A generated picture: a generated, moving test card, so that a person sees the preview is live.
class CamaraSimulada : public CamaraQt {
public:
    using CamaraQt::CamaraQt;

protected:
    QCoro::Task<Intento<>> arrancar() override
    {
        const auto lista = camaras_simuladas();
        const bool existe = std::any_of(lista.begin(), lista.end(),
                                        [this](const auto &c) { return c.id == descripcion().id; });
        if (!existe)
            co_return Intento<>::fallo(u"La cámara no está disponible."_s);
        reloj_ = new QTimer(this);
        reloj_->setInterval(intervalo_cuadros);
        connect(reloj_, &QTimer::timeout, this, [this] { publicar(); });
        reloj_->start();
        // The first timeout comes 66 ms later; publishing now gives the preview a picture, and
        // capturar something to save, at once.
        publicar();
        co_return Intento<>();
    }

    QCoro::Task<Intento<QString>> capturar(QString ruta, std::chrono::milliseconds) override
    {
        // The picture is the frame the preview shows, taken from the same sink.
        const QImage imagen = sink()->videoFrame().toImage();
        if (imagen.isNull())
            co_return Intento<QString>::fallo(u"No hay imagen de la cámara."_s);
        // Data goes to a temporary file that replaces ruta only on commit, so a failed encode
        // leaves an earlier file there as it was.
        QSaveFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly))
            co_return Intento<QString>::fallo(archivo.errorString());
        QImageWriter escritor(&archivo, "jpeg");
        escritor.setQuality(85);
        if (!escritor.write(imagen)) {
            archivo.cancelWriting();
            co_return Intento<QString>::fallo(escritor.errorString());
        }
        if (!archivo.commit())
            co_return Intento<QString>::fallo(archivo.errorString());
        co_return Intento<QString>(ruta);
    }

    void detener() override
    {
        if (reloj_)
            reloj_->stop();
    }

private:
    void publicar()
    {
        const QImage imagen = dibujar(cuadros_++);
        // The frame takes the image's own pixel format, so rows can be copied as bytes without
        // conversion.
        QVideoFrameFormat formato(imagen.size(),
                                  QVideoFrameFormat::pixelFormatFromImageFormat(imagen.format()));
        QVideoFrame cuadro(formato);
        if (!cuadro.map(QVideoFrame::WriteOnly))
            return;
        // The two buffers may pad their rows differently: each row starts at its own stride and
        // the copy stops at the shorter one. A 640 pixel RGB32 row holds 2560 bytes.
        const auto bytes =
            static_cast<size_t>(std::min<qsizetype>(imagen.bytesPerLine(), cuadro.bytesPerLine(0)));
        for (int y = 0; y < imagen.height(); ++y)
            std::memcpy(cuadro.bits(0) + y * cuadro.bytesPerLine(0), imagen.constScanLine(y),
                        bytes);
        cuadro.unmap();
        sink()->setVideoFrame(cuadro);
    }

    QImage dibujar(int n) const
    {
        QImage imagen(tamano_cuadro, QImage::Format_RGB32);
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        const bool frontal = descripcion().lente == Lente::frontal;
        QLinearGradient fondo(0, 0, tamano_cuadro.width(), tamano_cuadro.height());
        fondo.setColorAt(0, frontal ? QColor(0x1e, 0x3a, 0x8a) : QColor(0x14, 0x53, 0x2d));
        fondo.setColorAt(1, frontal ? QColor(0x60, 0xa5, 0xfa) : QColor(0x86, 0xef, 0xac));
        p.fillRect(imagen.rect(), fondo);

        // A full horizontal swing takes 2 pi / 0.08, about 79 frames or 5.2 seconds, and the
        // vertical one half that, which traces a figure of eight. The centre's y stays between 120
        // and 360, so the disc of radius 48 spans 72 to 408 and clears the text bands, which end
        // at 56 and start at 424.
        const double t = n * 0.08;
        const QPointF centro(tamano_cuadro.width() / 2.0 + 220 * std::sin(t),
                             tamano_cuadro.height() / 2.0 + 120 * std::sin(2 * t));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0x65, 0x22));
        p.drawEllipse(centro, 48, 48);

        p.setPen(Qt::white);
        QFont letra = p.font();
        letra.setPixelSize(30);
        p.setFont(letra);
        p.drawText(QRect(0, 16, tamano_cuadro.width(), 40), Qt::AlignCenter, descripcion().nombre);
        p.drawText(QRect(0, tamano_cuadro.height() - 56, tamano_cuadro.width(), 40),
                   Qt::AlignCenter, QDateTime::currentDateTime().toString(u"HH:mm:ss.zzz"_s));
        return imagen;
    }

    QTimer *reloj_ = nullptr;
    int cuadros_ = 0;
};

}  // namespace

QList<DescripcionCamara> camaras_simuladas()
{
    return {
        {"simulada-frontal", u"Cámara simulada frontal"_s, Lente::frontal},
        {"simulada-trasera", u"Cámara simulada trasera"_s, Lente::trasera},
    };
}

std::shared_ptr<CamaraQt> crear_camara_simulada(DescripcionCamara descripcion,
                                                std::shared_ptr<EstadoCamaras> estado)
{
    return compartir_camara<CamaraQt>(
        new CamaraSimulada(std::move(descripcion), std::move(estado)));
}
