#pragma once

#include "shell/diseno.h"
#include "shell/navegador.h"

#include <QObject>

struct Entorno;
class Marco;
class QToolButton;

// It holds the company's design only for the menu panel: the screen's own bar keeps the
// program's fixed colours and logo.
class BeneficiosState : public QObject {
    Q_OBJECT
public:
    explicit BeneficiosState(Entorno &entorno, QObject *parent = nullptr);

    Diseno diseno;

signals:
    void cambio();
};

// The workers' benefits, route "/beneficios": the title band and the menu panel, which slides in
// from the right. No screen opens it; `tikora --ruta /beneficios` does.
class Beneficios : public Pagina {
    Q_OBJECT
public:
    explicit Beneficios(Entorno &entorno, QWidget *parent = nullptr);
    BeneficiosState &estado() { return *estado_; }

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // The back control only while the screen lies on another one.
    void poner_atras();

    Entorno &entorno_;
    BeneficiosState *estado_;
    Marco *marco_;
    QToolButton *atras_ = nullptr;
};
