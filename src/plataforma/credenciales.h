#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The platform's protected credential store, holding the one entry "password".
class Credenciales {
public:
    virtual ~Credenciales() = default;
    // Absent when there is no entry, the store failed or did not answer in time.
    virtual QCoro::Task<std::optional<QString>> leer() = 0;
    // True when the store took the value.
    virtual QCoro::Task<bool> escribir(QString valor) = 0;
    virtual QCoro::Task<bool> quitar() = 0;
};

// QtKeychain: Windows Credential Manager, Secret Service on Linux. Every job is time-limited.
std::unique_ptr<Credenciales> crear_credenciales(std::chrono::milliseconds limite);
