/*
 * Carries a camera through its phases and leaves the device work to arrancar(), capturar() and
 * detener() in the derived classes. A start goes from abierta through iniciando to corriendo; a
 * failed start or cerrar() ends in liberada, which is final. Frames enter through the sink, wait
 * unconverted in ultimo_ and become an image when cuadro() is called. Since cerrar() can run while
 * a start or a capture is waiting, both look at fase_ again once they resume.
 */
#include "plataforma/dispositivos/camara_qt.h"

#include "base/promesa.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVideoSink>

using namespace Qt::Literals::StringLiterals;

CamaraQt::CamaraQt(DescripcionCamara descripcion, std::shared_ptr<EstadoCamaras> estado)
    : descripcion_(std::move(descripcion)), estado_(std::move(estado))
{}

CamaraQt::~CamaraQt() = default;

QVideoSink *CamaraQt::sink()
{
    // Made on first use: a QVideoSink loads the multimedia backend.
    if (!sink_) {
        sink_ = new QVideoSink(this);
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &cuadro) {
            // A frame delivered after the release would otherwise refill what cerrar() has just
            // emptied.
            if (fase_ == Fase::liberada)
                return;
            ultimo_ = cuadro;
            imagen_vigente_ = false;
            llamar(avisos_.cuadro_nuevo);
        });
    }
    return sink_;
}

QImage CamaraQt::cuadro() const
{
    // Converted only when someone draws it, once per frame.
    if (!imagen_vigente_) {
        imagen_ = ultimo_.isValid() ? ultimo_.toImage() : QImage();
        imagen_vigente_ = true;
    }
    return imagen_;
}

QCoro::Task<Intento<>> CamaraQt::inicializar()
{
    // Keeps the camera alive across the wait even if its last outside owner lets go; it requires
    // that a shared_ptr already owns the object.
    auto yo = shared_from_this();
    switch (fase_) {
    case Fase::corriendo: co_return Intento<>();
    case Fase::liberada: co_return Intento<>::fallo(texto_liberada);
    case Fase::iniciando: co_return Intento<>::fallo(u"La cámara ya se está inicializando."_s);
    case Fase::abierta: break;
    }
    fase_ = Fase::iniciando;
    llamar(avisos_.estado_cambiado);
    Intento<> arranque = co_await arrancar();
    // Leaves before rechazada is written, so a release during the start is not recorded as a
    // refused camera.
    if (fase_ == Fase::liberada)
        co_return Intento<>::fallo(texto_liberada);
    estado_->rechazada = !arranque.ok();
    if (!arranque) {
        cerrar();
        co_return arranque;
    }
    fase_ = Fase::corriendo;
    llamar(avisos_.estado_cambiado);
    co_return Intento<>();
}

QString CamaraQt::ruta_nueva() const
{
    const QDir carpeta(estado_->carpeta);
    const QString base =
        u"foto_"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss_zzz"_s);
    QString ruta = carpeta.absoluteFilePath(base + u".jpg"_s);
    // Two pictures in the same millisecond share a base name: if base.jpg exists the next is
    // base_1.jpg, then base_2.jpg.
    for (int n = 1; QFileInfo::exists(ruta); ++n)
        ruta = carpeta.absoluteFilePath(base + u'_' + QString::number(n) + u".jpg"_s);
    return ruta;
}

QCoro::Task<Intento<QString>> CamaraQt::tomar_foto(std::chrono::milliseconds limite)
{
    auto yo = shared_from_this();
    if (fase_ != Fase::corriendo)
        co_return Intento<QString>::fallo(
            fase_ == Fase::liberada ? texto_liberada : u"La cámara no está inicializada."_s);
    if (tomando_)
        co_return Intento<QString>::fallo(u"Ya se está tomando una foto."_s);

    if (!QDir().mkpath(estado_->carpeta))
        co_return Intento<QString>::fallo(u"No se pudo crear la carpeta de fotos: "_s
                                          + estado_->carpeta);
    // Only this user may read the pictures (the folder is already per-user on Windows).
    QFile::setPermissions(estado_->carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Stays set during the wait, so a second request is turned away instead of overlapping this
    // capture.
    tomando_ = true;
    const QString pedida = ruta_nueva();
    Intento<QString> foto = co_await capturar(pedida, limite);
    tomando_ = false;

    // The capture may succeed just as the camera is released; it is turned into a failure here so
    // that the file is removed below.
    if (foto && fase_ == Fase::liberada)
        foto = Intento<QString>::fallo(texto_liberada);
    if (foto) {
        const QFileInfo archivo(*foto);
        if (!archivo.exists())
            foto = Intento<QString>::fallo(u"No se escribió el archivo de la foto."_s);
        else if (archivo.size() == 0)
            foto = Intento<QString>::fallo(u"El archivo de la foto quedó vacío."_s);
    }
    if (!foto) {
        // A late or partial write must not leave a stray picture behind.
        QFile::remove(pedida);
        co_return foto;
    }
    co_return Intento<QString>(QFileInfo(*foto).absoluteFilePath());
}

QCoro::Task<> CamaraQt::liberar()
{
    cerrar();
    co_return;
}

void CamaraQt::cerrar()
{
    if (fase_ == Fase::liberada)
        return;
    // Changed first, so that code reached from detener() or the signals sees a released camera and
    // a nested cerrar() does nothing.
    fase_ = Fase::liberada;
    detener();
    ultimo_ = QVideoFrame();
    imagen_ = QImage();
    // Marks the null image as current; the fields are emptied before the notices go out, so a
    // listener calling cuadro() gets no old frame.
    imagen_vigente_ = true;
    emit cerrada();
    llamar(avisos_.estado_cambiado);
}
