#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

// What a platform operation gives back: its value, or the failure's text for the user or the
// console. Failures are values; nothing is thrown to the caller.
template <typename T = std::monostate>
class Intento {
public:
    // Intento<> is a success; any other one starts as "nothing obtained yet".
    Intento()
    {
        if constexpr (std::is_same_v<T, std::monostate>)
            datos_.template emplace<0>();
        else
            datos_.template emplace<1>(QStringLiteral("Sin resultado."));
    }
    Intento(T valor) : datos_(std::in_place_index<0>, std::move(valor)) {}

    static Intento fallo(QString texto)
    {
        Intento intento{Falla{}};
        intento.datos_.template emplace<1>(std::move(texto));
        return intento;
    }

    bool ok() const { return datos_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &valor() const { return std::get<0>(datos_); }
    const T &operator*() const { return valor(); }
    const T *operator->() const { return &valor(); }
    // "" when it succeeded.
    QString error() const { return ok() ? QString() : std::get<1>(datos_); }

private:
    struct Falla {};
    explicit Intento(Falla) : datos_(std::in_place_index<1>) {}

    std::variant<T, QString> datos_;
};
