#pragma once

#include "base/promesa.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Runs trabajo on a thread of Qt's pool and gives its value back on the calling (window) thread:
// for work that would hold the window up, such as reading megabytes of an answer. trabajo must
// own what it reads and touch nothing the window uses.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> en_segundo_plano(F trabajo)
{
    using T = std::invoke_result_t<F>;
    auto promesa = std::make_shared<Promesa<T>>();
    QThreadPool::globalInstance()->start(
        [trabajo = std::move(trabajo), destino = QPointer<Promesa<T>>(promesa.get())]() mutable {
            T valor = trabajo();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [destino, valor = std::move(valor)]() mutable {
                    if (destino)
                        destino->cumplir(std::move(valor));
                },
                Qt::QueuedConnection);
        });
    co_return co_await *promesa;
}
