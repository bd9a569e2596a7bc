#pragma once

// Small helpers of the core's tests: run a task to its end from a test body, print an optional.

#include <QCoroTask>
#include <QString>
#include <QTest>

#include <optional>

// Printed by QCOMPARE on a mismatch (found by argument-dependent lookup).
inline char *toString(const std::optional<QString> &valor)
{
    return valor ? QTest::toString(*valor) : qstrdup("(absent)");
}

inline const std::optional<QString> ausente;

template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

inline void esperar(QCoro::Task<> tarea)
{
    QCoro::waitFor(std::move(tarea));
}
