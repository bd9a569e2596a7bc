#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Waits made on behalf of an object that may be destroyed meanwhile (a screen closed while its
// request ran). esperar_vivo() gives an empty result (false for a task without a value) when
// the object is gone, so an answer that arrives too late cannot be used by mistake:
//   const auto respuesta = co_await esperar_vivo(this, servicio.post(...));
//   if (!respuesta)
//       co_return;
// Always take a co_await's result into a named variable first: g++ 12 miscompiles a co_await
// inside a condition (`if (!co_await ...)`), resuming a frame it has already destroyed.
//
// A class that derives from Vigilado (every screen state does, through Estado) has its routines
// checked by the compiler: each co_await in a member routine takes esperar_vivo(this, ...) or
// sin_vigilar(...), and a bare `co_await tarea` does not build. sin_vigilar() is for a wait after
// which the routine touches nothing of the object; say why on the line before it.
class Vigilado {};

template <typename T>
class Espera;

namespace vigilancia {

template <typename T>
QCoro::Task<std::optional<T>> si_vive(QPointer<QObject> vigilado, QCoro::Task<T> tarea)
{
    T valor = co_await std::move(tarea);
    if (!vigilado)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(valor));
}

inline QCoro::Task<bool> si_vive(QPointer<QObject> vigilado, QCoro::Task<> tarea)
{
    co_await std::move(tarea);
    co_return !vigilado.isNull();
}

}  // namespace vigilancia

// A wait that a routine of a Vigilado may make: made only by esperar_vivo() and sin_vigilar().
template <typename T>
class [[nodiscard]] Espera {
public:
    auto operator co_await() const noexcept { return tarea_.operator co_await(); }
    QCoro::Task<T> tarea() && { return std::move(tarea_); }

private:
    explicit Espera(QCoro::Task<T> tarea) : tarea_(std::move(tarea)) {}

    template <typename U>
    friend Espera<std::optional<U>> esperar_vivo(QObject *objeto, QCoro::Task<U> tarea);
    friend Espera<bool> esperar_vivo(QObject *objeto, QCoro::Task<> tarea);
    template <typename U>
    friend Espera<U> sin_vigilar(QCoro::Task<U> tarea);

    QCoro::Task<T> tarea_;
};

template <typename T>
Espera<std::optional<T>> esperar_vivo(QObject *objeto, QCoro::Task<T> tarea)
{
    return Espera<std::optional<T>>(vigilancia::si_vive(objeto, std::move(tarea)));
}

inline Espera<bool> esperar_vivo(QObject *objeto, QCoro::Task<> tarea)
{
    return Espera<bool>(vigilancia::si_vive(objeto, std::move(tarea)));
}

// The wait as it is, for a routine that touches nothing of its object after it.
template <typename T>
Espera<T> sin_vigilar(QCoro::Task<T> tarea)
{
    return Espera<T>(std::move(tarea));
}

namespace vigilancia {

// How the checking works: a routine of a Vigilado that returns QCoro::Task<T> runs in a frame
// of its own, whose await_transform takes only an Espera. The QCoro::Task its caller gets is a
// bridge coroutine that waits for that frame's end and hands on its result or its exception.

template <typename>
inline constexpr bool siempre_falso = false;

template <typename T>
class Rutina;

template <typename T>
QCoro::Task<T> puente(std::coroutine_handle<Rutina<T>> rutina);

class RutinaBase {
public:
    std::suspend_never initial_suspend() const noexcept { return {}; }

    // Suspended at the end, so that the bridge can take the result before the frame goes.
    auto final_suspend() const noexcept
    {
        struct Entregar {
            std::coroutine_handle<> puente;
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<>) const noexcept
            {
                return puente;
            }
            void await_resume() const noexcept {}
        };
        return Entregar{puente_};
    }

    void unhandled_exception() { error_ = std::current_exception(); }

    template <typename U>
    QCoro::Task<U> await_transform(Espera<U> &&espera)
    {
        return std::move(espera).tarea();
    }

    template <typename A>
    std::suspend_never await_transform(A &&)
    {
        static_assert(siempre_falso<A>,
                      "a bare co_await in a routine of a screen (a Vigilado): wait through "
                      "esperar_vivo(this, ...) and return when it is empty, or, when nothing "
                      "after the wait touches the object, through sin_vigilar(...) with the "
                      "reason on the line before it (base/vivo.h)");
        return {};
    }

    std::coroutine_handle<> puente_;
    std::exception_ptr error_;
};

template <typename T>
class Rutina : public RutinaBase {
public:
    QCoro::Task<T> get_return_object()
    {
        return puente<T>(std::coroutine_handle<Rutina>::from_promise(*this));
    }
    void return_value(T valor) { valor_.emplace(std::move(valor)); }

    std::optional<T> valor_;
};

template <>
class Rutina<void> : public RutinaBase {
public:
    QCoro::Task<> get_return_object()
    {
        return puente<void>(std::coroutine_handle<Rutina>::from_promise(*this));
    }
    void return_void() {}
};

// The bridge's one wait: resumed by the routine's end, it takes what the routine left and lets
// its frame go.
template <typename T>
struct Recoger {
    std::coroutine_handle<Rutina<T>> rutina;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> puente) const noexcept
    {
        rutina.promise().puente_ = puente;
    }
    T await_resume() const
    {
        Rutina<T> &promesa = rutina.promise();
        const std::exception_ptr error = promesa.error_;
        if constexpr (std::is_void_v<T>) {
            rutina.destroy();
            if (error)
                std::rethrow_exception(error);
        } else {
            std::optional<T> valor = std::move(promesa.valor_);
            rutina.destroy();
            if (error)
                std::rethrow_exception(error);
            return std::move(*valor);
        }
    }
};

template <typename T>
QCoro::Task<T> puente(std::coroutine_handle<Rutina<T>> rutina)
{
    // Started before the routine's body, so it is waiting when the routine ends.
    Recoger<T> recoger{rutina};
    if constexpr (std::is_void_v<T>)
        co_await recoger;
    else
        co_return co_await recoger;
}

}  // namespace vigilancia

// A member routine (the object is the first argument) of a Vigilado runs as a vigilancia::Rutina.
// (Asked of the pointer: a lambda's type is still incomplete inside its body.)
template <typename T, typename C, typename... Argumentos>
requires std::is_convertible_v<C *, const volatile Vigilado *>
struct std::coroutine_traits<QCoro::Task<T>, C &, Argumentos...> {
    using promise_type = vigilancia::Rutina<T>;
};
