#pragma once

#include "checador/checador.h"

// Clock type "1", photo and location: the camera starts once the location check has ended; a press
// checks the location again beside taking the picture, which is uploaded with the last fix and
// "Respuesta:" and the answer on the console.
class CompletoState : public ChecadorState {
public:
    CompletoState(Entorno &entorno, QObject *parent);

protected:
    void respuesta_imagen(const QString &respuesta) override;
};

class Completo : public Checador<CompletoState> {
    Q_OBJECT
    using Checador::Checador;
};
