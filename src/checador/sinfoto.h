#pragma once

#include "checador/checador.h"

// Clock type "2", location only: a form request with the last fix; the buttons appear once a fix
// has arrived. A transport failure shows "Http Connection Error", not its description.
class SinFotoState : public ChecadorState {
public:
    SinFotoState(Entorno &entorno, QObject *parent);

protected:
    QString texto_falla_registro(const Falla &falla) const override;
};

class SinFoto : public Checador<SinFotoState> {
    Q_OBJECT
    using Checador::Checador;
};
