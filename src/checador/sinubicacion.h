#pragma once

#include "checador/checador.h"

// Clock type "3", photo only: the camera starts once the camera and storage permissions were asked
// about; the picture is uploaded with empty coordinates. The return to the foreground changes
// nothing.
class SinUbicacionState : public ChecadorState {
public:
    SinUbicacionState(Entorno &entorno, QObject *parent);

    // The camera and storage permissions: asked for when denied; the answers do not matter.
    QCoro::Task<bool> get_permission() override;
};

class SinUbicacion : public Checador<SinUbicacionState> {
    Q_OBJECT
    using Checador::Checador;
};
