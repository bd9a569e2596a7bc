#pragma once

#include "checador/checador.h"

// Clock type "4", neither photo nor location: the confirm dialog at once, then a form request; a
// transport failure shows its own description. Back in the foreground, the console line "regreso".
class SinNadaState : public ChecadorState {
public:
    SinNadaState(Entorno &entorno, QObject *parent);

protected:
    void al_volver() override;
};

class SinNada : public Checador<SinNadaState> {
    Q_OBJECT
    using Checador::Checador;
};
