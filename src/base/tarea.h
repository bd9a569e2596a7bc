#pragma once

#include "base/consola.h"

#include <QCoroTask>

#include <exception>

// Runs a routine that nobody waits for: whatever escapes it is written to the console instead of
// vanishing with the dropped task.
inline QCoro::Task<> sin_esperar(QCoro::Task<> tarea)
{
    try {
        co_await std::move(tarea);
    } catch (const std::exception &error) {
        consola(QString::fromUtf8(error.what()));
    } catch (...) {
        consola(QStringLiteral("Error desconocido"));
    }
}
