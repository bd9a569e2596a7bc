#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <utility>

// A one-shot result a coroutine can wait for. The waiting coroutine resumes on the next turn of
// the event loop (never inside the code that fulfils it, which may be a destructor); when the
// context object is gone by then, it is not resumed at all. Keep it in a shared_ptr held by the
// waiting coroutine's frame.
template<typename T>
class Promesa {
public:
    explicit Promesa(QObject *contexto) : contexto_(contexto) {}
    Promesa(const Promesa &) = delete;
    Promesa &operator=(const Promesa &) = delete;

    // The first value counts; later ones are ignored.
    void cumplir(T valor)
    {
        if (valor_)
            return;
        valor_ = std::move(valor);
        if (!esperando_ || !contexto_)
            return;
        const std::coroutine_handle<> h = std::exchange(esperando_, {});
        QMetaObject::invokeMethod(contexto_.data(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    bool cumplida() const { return valor_.has_value(); }

    auto operator co_await()
    {
        struct Awaiter {
            Promesa &espera;
            bool await_ready() const noexcept { return espera.valor_.has_value(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { espera.esperando_ = h; }
            T await_resume() { return *espera.valor_; }
        };
        return Awaiter{*this};
    }

private:
    QPointer<QObject> contexto_;
    std::optional<T> valor_;
    std::coroutine_handle<> esperando_;
};
