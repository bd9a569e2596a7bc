#pragma once

#include <QCoroTask>
#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QUrl>

class Servicio;

// Decoded pictures by address: packaged ("qrc:") ones at once, network ones (http and https only)
// fetched once with a GET through Servicio. A failed fetch (no answer, a status other than 2xx,
// bytes that are not a picture) leaves nothing in the cache and is not tried again until vaciar().
class Imagenes : public QObject {
    Q_OBJECT
public:
    explicit Imagenes(Servicio &servicio, QObject *parent = nullptr);

    // The picture when it is decoded; a null pixmap while it loads or after a failure
    // (a network fetch is started on the first ask).
    QPixmap imagen(const QUrl &direccion);
    // The picture fitted into caja (logical pixels) keeping its aspect, drawn for the device
    // pixel ratio razon. A packaged picture is decoded straight at that size (never whole).
    QPixmap ajustada(const QUrl &direccion, QSize caja, qreal razon);
    // Whether a network fetch of it is under way.
    bool cargando(const QUrl &direccion) const { return pendientes_.contains(direccion); }
    // Drops every decoded picture.
    void vaciar();

signals:
    void lista(const QUrl &direccion);

private:
    QCoro::Task<> traer(QUrl direccion, quint64 turno);

    Servicio &servicio_;
    QHash<QUrl, QPixmap> cache_;
    QHash<QString, QPixmap> ajustadas_;  // packaged pictures, by address and size
    QHash<QUrl, quint64> pendientes_;    // the fetch whose answer counts, by its number
    quint64 turnos_ = 0;
    QSet<QUrl> fallidas_;
};

// A picture at an address, scaled to a fixed width keeping its aspect, drawn for the display's
// scale (again when the window moves to a display of another scale). Draws nothing while the
// picture loads or when it failed, keeping its space.
class ImagenRed : public QLabel {
    Q_OBJECT
public:
    ImagenRed(Imagenes &imagenes, int ancho, QWidget *parent = nullptr);
    void mostrar(const QUrl &direccion);
    // A tall picture is scaled down to fit this height; the empty space keeps it too.
    void limitar_alto(int alto);
    QUrl direccion() const { return direccion_; }

protected:
    bool event(QEvent *evento) override;

private:
    void actualizar();
    Imagenes &imagenes_;
    int ancho_;
    int alto_max_ = 0;
    QUrl direccion_;
};
