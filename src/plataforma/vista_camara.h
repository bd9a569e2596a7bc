#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class Camara;

// The live preview of an open camera, painted by the widget itself so that child widgets (the
// switch button) can sit on top of the picture. Draws nothing while there is no frame.
class VistaCamara : public QWidget {
    Q_OBJECT
public:
    explicit VistaCamara(QWidget *parent = nullptr);

    // nullptr shows nothing. The view does not keep the camera alive.
    void mostrar(Camara *camara);
    Camara *camara() const { return camara_; }

    // Rounded corners of the picture, in logical pixels.
    void set_radio(qreal radio);
    // true: the picture fills the widget and is cropped; false: it is shown whole, centred.
    void set_llenar(bool llenar);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QPointer<Camara> camara_;
    QList<QMetaObject::Connection> conexiones_;
    qreal radio_ = 0;
    bool llenar_ = false;
};
