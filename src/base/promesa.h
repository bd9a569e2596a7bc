#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>
#include <utility>
#include <variant>

// A one-shot result that a coroutine waits for, with or without a time limit: the program's one
// awaitable for "until this happens". The first value counts; later ones are ignored.
//
// The waiter resumes on the next turn of the event loop, never inside the code that fulfils it
// (which may be a destructor or a signal of an object about to go), and not at all once the
// promise, or the context it was given, is gone. It is a QObject, so that it can be the context
// of the connections that fulfil it: they end with it. Keep it in the waiting coroutine's frame
// (whoever fulfils it from elsewhere holds a QPointer) or in a shared_ptr.
//   Promesa<> lista;
//   connect(captura, &QImageCapture::imageSaved, &lista, [&] { lista.cumplir(); });
//   if (!co_await lista.esperar(limite)) ...   // the limit passed first
template <typename T = std::monostate>
class Promesa : public QObject {
public:
    explicit Promesa(QObject *contexto = nullptr) : contexto_(contexto), con_contexto_(contexto)
    {
        reloj_.setSingleShot(true);
        reloj_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&reloj_, &QTimer::timeout, this, [this] { reanudar(); });
    }
    Promesa(const Promesa &) = delete;
    Promesa &operator=(const Promesa &) = delete;

    void cumplir(T valor = T{})
    {
        if (valor_)
            return;
        valor_ = std::move(valor);
        reloj_.stop();
        reanudar();
    }
    bool cumplida() const { return valor_.has_value(); }

    // Waits as long as it takes; gives the value.
    auto operator co_await()
    {
        struct Awaiter {
            Promesa &promesa;
            bool await_ready() const noexcept { return promesa.valor_.has_value(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { promesa.esperando_ = h; }
            T await_resume() { return *promesa.valor_; }
        };
        return Awaiter{*this};
    }

    // Waits at most `limite`: the value, or none when the limit passed first.
    auto esperar(std::chrono::milliseconds limite)
    {
        struct Awaiter {
            Promesa &promesa;
            std::chrono::milliseconds limite;
            bool await_ready() const noexcept { return promesa.valor_.has_value(); }
            void await_suspend(std::coroutine_handle<> h)
            {
                promesa.esperando_ = h;
                promesa.reloj_.start(limite);
            }
            std::optional<T> await_resume() { return promesa.valor_; }
        };
        return Awaiter{*this, limite};
    }

private:
    void reanudar()
    {
        if (!esperando_ || (con_contexto_ && !contexto_))
            return;
        // Posted to the application, not to the promise: the resumed coroutine may end the frame
        // that holds the promise, which must not die inside its own event.
        const std::coroutine_handle<> h = std::exchange(esperando_, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [h, promesa = QPointer<QObject>(this), contexto = contexto_,
             con_contexto = con_contexto_] {
                if (promesa && (!con_contexto || contexto))
                    h.resume();
            },
            Qt::QueuedConnection);
    }

    QPointer<QObject> contexto_;
    bool con_contexto_;
    std::optional<T> valor_;
    std::coroutine_handle<> esperando_;
    QTimer reloj_;
};
