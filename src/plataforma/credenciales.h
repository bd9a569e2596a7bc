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

// The program's entry in the store; tests use one of their own, so that no test run ever touches
// the user's.
inline const QString nombre_credenciales = QStringLiteral("Tikora");

// The Credential Manager on Windows; elsewhere QtKeychain (the Secret Service on Linux), whose
// every job is time-limited by `limite`.
std::unique_ptr<Credenciales> crear_credenciales(std::chrono::milliseconds limite,
                                                 const QString &nombre = nombre_credenciales);
