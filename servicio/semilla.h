#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace servicio {

class Almacen;

class ErrorSemilla : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads a JSON seed (companies with their branches, users, notices and a generated history of
// the days before `ahora`) in one transaction: all of it, or nothing and ErrorSemilla.
// Texts that would break the sign-in answer's separators are refused.
void cargar_semilla(Almacen &almacen, const QByteArray &json, const QDateTime &ahora,
                    int iteraciones_hash = 60000);

// The demo history again, relative to `ahora`: the generated records of the last weeks (the seed's
// "historial") are made anew; the records that clients wrote are kept. Run it in a transaction.
void renovar_historial(Almacen &almacen, const QDateTime &ahora);

// A text that can travel inside the sign-in answer: no "#", "*" or "---".
bool texto_separable(const QString &texto);

}  // namespace servicio
