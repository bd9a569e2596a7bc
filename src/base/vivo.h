#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <type_traits>

// Waits for a task on behalf of an object that may be destroyed meanwhile (a screen closed while
// its request ran). The result is empty (false for a task without a value) when the object is
// gone, so an answer that arrives too late cannot be used by mistake:
//   const auto respuesta = co_await esperar_vivo(this, servicio.post(...));
//   if (!respuesta)
//       co_return;
// Always take a co_await's result into a named variable first: g++ 12 miscompiles a co_await
// inside a condition (`if (!co_await ...)`), resuming a frame it has already destroyed.
template <typename T>
QCoro::Task<std::optional<T>> esperar_vivo(QObject *objeto, QCoro::Task<T> tarea)
{
    QPointer vigilado(objeto);
    T valor = co_await std::move(tarea);
    if (!vigilado)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(valor));
}

inline QCoro::Task<bool> esperar_vivo(QObject *objeto, QCoro::Task<> tarea)
{
    QPointer vigilado(objeto);
    co_await std::move(tarea);
    co_return !vigilado.isNull();
}
