#pragma once

#include "checador/checador.h"

// Neither photo nor location: the confirm dialog at once, then a form request.
class SinNadaState : public ChecadorState {
    Q_OBJECT
public:
    SinNadaState(Entorno &entorno, QObject *parent);

protected:
    QCoro::Task<> subir() override;
    void al_volver() override;
};

// The clock-in screen of clock type "4", route "/sinnada".
class SinNada : public Checador<SinNadaState> {
    Q_OBJECT
public:
    SinNada(Entorno &entorno, QWidget *parent);
};
