#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

// Why an operation gave no value: its kind and its text (for the user or the console).
struct Falla {
    enum class Tipo {
        error,           // the operation failed (a device, a file, the data)
        tiempo_agotado,  // its time limit passed
        transporte,      // the connection could not be made or broke
    };
    Tipo tipo = Tipo::error;
    QString texto;
};

// What an asynchronous operation gives back, the program's one result type: its value, or the
// Falla. Failures are values; nothing is thrown to the caller.
//   if (!resultado) consola(resultado.error()); else usar(*resultado);
template <typename T = std::monostate>
class Intento {
public:
    // Intento<> is a success; any other one starts as "nothing obtained yet".
    Intento()
    {
        if constexpr (std::is_same_v<T, std::monostate>)
            datos_.template emplace<0>();
        else
            datos_.template emplace<1>(Falla{Falla::Tipo::error, QStringLiteral("Sin resultado.")});
    }
    Intento(T valor) : datos_(std::in_place_index<0>, std::move(valor)) {}
    Intento(Falla falla) : datos_(std::in_place_index<1>, std::move(falla)) {}

    static Intento fallo(QString texto) { return Falla{Falla::Tipo::error, std::move(texto)}; }

    bool ok() const { return datos_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &valor() const { return std::get<0>(datos_); }
    T &valor() { return std::get<0>(datos_); }
    const T &operator*() const { return valor(); }
    const T *operator->() const { return &valor(); }

    // nullptr for the side it is not.
    const T *si_valor() const { return std::get_if<0>(&datos_); }
    const Falla *si_falla() const { return std::get_if<1>(&datos_); }

    // A default Falla when it succeeded.
    Falla falla() const { return ok() ? Falla{} : std::get<1>(datos_); }
    // "" when it succeeded.
    QString error() const { return ok() ? QString() : std::get<1>(datos_).texto; }

private:
    std::variant<T, Falla> datos_;
};
