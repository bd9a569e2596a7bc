#pragma once

#include "shell/simbolos.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class CamaraChecador;
class ChecadorState;
class Dialogos;
class Indicador;
class Imagenes;
class Marco;
class Promos;
class QLabel;
class QScrollArea;
class VistaCamara;
struct Entorno;

// A packaged picture that is the whole button (the "Entrada" and "Salida" buttons).
class BotonImagen : public QAbstractButton {
    Q_OBJECT
public:
    BotonImagen(Imagenes &imagenes, QUrl imagen, QWidget *parent);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override { return ancho / 3; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Imagenes &imagenes_;
    QUrl imagen_;
};

// The round blue button on the preview that switches to the next camera.
class BotonCambiarCamara : public QAbstractButton {
    Q_OBJECT
public:
    explicit BotonCambiarCamara(QWidget *parent);
    QSize sizeHint() const override { return {40, 40}; }
    void poner_simbolo(Simbolo simbolo);
    Simbolo simbolo() const { return simbolo_; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Simbolo simbolo_ = Simbolo::camara_trasera;
};

// The camera area: the live preview with the switch button in its corner, or the placeholder,
// or the picture just taken ("Error al cargar la imagen" when its file cannot be read).
class AreaCamara : public QWidget {
    Q_OBJECT
public:
    AreaCamara(Imagenes &imagenes, QWidget *parent);
    void mostrar(const CamaraChecador &camara);
    BotonCambiarCamara *boton_cambiar() const { return cambiar_; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    Imagenes &imagenes_;
    VistaCamara *vista_;
    BotonCambiarCamara *cambiar_;
    QLabel *error_;
    QString ruta_foto_;
    QImage foto_;
    bool con_foto_ = false;
};

// What the four clock-in screens show, drawn from their state: the bar with the menu button, the
// title band, the branch band, the camera area (photo variants), the buttons or the location
// wait, and the promotions panel at the foot.
class VistaChecador : public QWidget {
    Q_OBJECT
public:
    VistaChecador(Entorno &entorno, ChecadorState &estado, QWidget *pagina);
    void dibujar(const ChecadorState &estado);
    // "Entrada": where a reader starts on a clock-in screen.
    QWidget *entrada() const { return entrada_; }

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    Dialogos &dialogos_;
    bool dialogos_preparados_ = false;
    Marco *marco_;
    QWidget *carga_;
    QWidget *completa_;
    QLabel *sucursal_;
    AreaCamara *camara_ = nullptr;
    QWidget *botones_;
    QWidget *entrada_;
    QWidget *espera_ubicacion_ = nullptr;
    QWidget *pie_;
    Promos *promos_;
};
