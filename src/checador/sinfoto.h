#pragma once

#include "checador/checador.h"

// Location only: a form request with the last fix; the buttons appear once a fix has arrived.
class SinFotoState : public ChecadorState {
    Q_OBJECT
public:
    SinFotoState(Entorno &entorno, QObject *parent);

    QCoro::Task<bool> getPermission();

protected:
    void al_iniciar() override;
    QCoro::Task<> subir() override;
    void al_volver() override;
};

// The clock-in screen of clock type "2", route "/sinfoto".
class SinFoto : public Checador<SinFotoState> {
    Q_OBJECT
public:
    SinFoto(Entorno &entorno, QWidget *parent);
};
