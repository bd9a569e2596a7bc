#pragma once

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// Decoded pictures by address: packaged ("qrc:") ones at once, network ones fetched once through
// the shared network manager. A failed fetch leaves nothing in the cache.
class Imagenes : public QObject {
    Q_OBJECT
public:
    explicit Imagenes(QNetworkAccessManager &red, QObject *parent = nullptr);

    // The picture when it is decoded; a null pixmap while it loads or after a failure
    // (a network fetch is started on the first ask).
    QPixmap imagen(const QUrl &direccion);
    // Drops every decoded picture.
    void vaciar();

signals:
    void lista(const QUrl &direccion);

private:
    QNetworkAccessManager &red_;
    QHash<QUrl, QPixmap> cache_;
    QHash<QUrl, bool> pendientes_;
};

// A picture at an address, scaled to a fixed width keeping its aspect. Draws nothing while the
// picture loads or when it failed, keeping its space.
class ImagenRed : public QLabel {
    Q_OBJECT
public:
    ImagenRed(Imagenes &imagenes, int ancho, QWidget *parent = nullptr);
    void mostrar(const QUrl &direccion);
    QUrl direccion() const { return direccion_; }

private:
    void actualizar();
    Imagenes &imagenes_;
    int ancho_;
    QUrl direccion_;
};
