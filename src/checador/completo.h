#pragma once

#include "checador/checador.h"

// Photo and location: the camera starts once the location check has ended; a press checks the
// location again beside taking the picture, which is uploaded with the last fix.
class CompletoState : public ChecadorState {
    Q_OBJECT
public:
    CompletoState(Entorno &entorno, QObject *parent);

    // The location check, then the camera permission.
    QCoro::Task<bool> getPermission();

protected:
    void al_iniciar() override;
    QCoro::Task<> al_pulsar(QString nombre) override;
    QCoro::Task<> subir() override;
    void al_volver() override;
};

// The clock-in screen of clock type "1", route "/completo".
class Completo : public Checador<CompletoState> {
    Q_OBJECT
public:
    Completo(Entorno &entorno, QWidget *parent);
};
