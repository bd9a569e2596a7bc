#pragma once

#include "base/consola.h"

#include <QCoroTask>

#include <exception>

// Runs a routine that nobody waits for (its result, if any, is not looked at): whatever escapes
// it is written to the console instead of vanishing with the dropped task.
template <typename T>
QCoro::Task<> sin_esperar(QCoro::Task<T> tarea)
{
    try {
        co_await std::move(tarea);
    } catch (const std::exception &error) {
        consola(QString::fromUtf8(error.what()));
    } catch (...) {
        consola(QStringLiteral("Error desconocido"));
    }
}
