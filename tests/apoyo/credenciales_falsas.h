#pragma once

#include "plataforma/credenciales.h"

#include <QString>
#include <QTimer>

#include <optional>

// An in-memory credential store whose behaviour a test chooses.
class CredencialesFalsas : public Credenciales {
public:
    enum class Modo {
        funciona,  // answers at once
        falla,     // answers at once: read gives nothing, write and remove give false
        nunca,     // never answers (a job stuck behind an unlock prompt)
    };

    Modo modo = Modo::funciona;
    std::optional<QString> valor;  // the entry "password"
    int lecturas = 0;
    int escrituras = 0;
    int borrados = 0;

    QCoro::Task<std::optional<QString>> leer() override;
    QCoro::Task<bool> escribir(QString nuevo) override;
    QCoro::Task<bool> quitar() override;

private:
    QCoro::Task<> sin_fin();
    QTimer detenido_;  // never started: what a job that never answers waits for
};
