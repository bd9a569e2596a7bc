#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A part of the program built as a module of its own (a shared library loaded with QLibrary on
// its first use), so that the program starts without the libraries behind it. It is looked for
// in the program's folder, then in the build folder (tests run elsewhere). It is never unloaded:
// its objects live until exit.
class CargaModulo {
public:
    // Takes the module's entry points from it; false when one is missing.
    using Resolver = std::function<bool(QLibrary &biblioteca)>;

    struct Datos {
        QString archivo;              // the module's file name
        QString carpeta_compilacion;  // where the build puts it
        QString contenido;            // what it holds, for the console line
        const char *simbolo_version;  // an entry point int(), answering version
        int version;
    };

    CargaModulo(Datos datos, Resolver resolver);

    // Loads it the first time. False, with one console line, when it cannot be loaded; it is not
    // tried again until buscar_en().
    bool cargar();

    // Where the next load looks instead (tests). A module already loaded stays; after a failed
    // load the next use tries again.
    void buscar_en(QStringList carpetas);

private:
    Datos datos_;
    Resolver resolver_;
    std::optional<QStringList> carpetas_;  // none: the default ones
    bool cargado_ = false;
    bool fallido_ = false;
};

template <typename F>
F simbolo(QLibrary &biblioteca, const char *nombre)
{
    return reinterpret_cast<F>(biblioteca.resolve(nombre));
}
