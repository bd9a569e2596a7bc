#pragma once

#include "plataforma/credenciales.h"

#include "base/promesa.h"

#include <QList>
#include <QPointer>
#include <QString>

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

    // The jobs that never answered end now, as failures that touch nothing here (the end of a
    // test: none stays suspended). Also when the store goes.
    void soltar();
    ~CredencialesFalsas() override;

private:
    QCoro::Task<> sin_fin();
    QList<QPointer<Promesa<>>> detenidos_;  // what the jobs that never answer wait for
};
