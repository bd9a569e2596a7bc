#pragma once

#include "shell/pantalla.h"

struct Entorno;
class Marco;

// Its design settings serve only the menu panel: the screen's own bar keeps the program's fixed
// colours and logo.
class BeneficiosState : public Estado {
    Q_OBJECT
public:
    using Estado::Estado;
};

// The workers' benefits, route "/beneficios": the title band and the menu panel, which slides in
// from the right. No screen opens it; `tikora --ruta /beneficios` does.
class Beneficios : public Pantalla<BeneficiosState> {
    Q_OBJECT
public:
    explicit Beneficios(Entorno &entorno, QWidget *parent = nullptr);

    // The back control only when the screen lies on another one.
    void iniciar() override;

protected:
    void redibujar() override {}

private:
    Marco *marco_;
};
