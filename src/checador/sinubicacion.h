#pragma once

#include "checador/checador.h"

// Photo only: the camera starts once the camera and storage permissions were asked about; the
// picture is uploaded with empty coordinates. The return to the foreground changes nothing.
class SinUbicacionState : public ChecadorState {
    Q_OBJECT
public:
    SinUbicacionState(Entorno &entorno, QObject *parent);

    // The camera and storage permissions: asked for when denied; the answers do not matter.
    QCoro::Task<bool> getPermission();

protected:
    void al_iniciar() override;
    QCoro::Task<> al_pulsar(QString nombre) override;
    QCoro::Task<> subir() override;
};

// The clock-in screen of clock type "3", route "/sinubicacion".
class SinUbicacion : public Checador<SinUbicacionState> {
    Q_OBJECT
public:
    SinUbicacion(Entorno &entorno, QWidget *parent);
};
