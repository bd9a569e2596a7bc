#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the program's modules are looked for. A program that runs from inside the build tree (the
// program, its tests) looks in its own folder, then in the build folder compiled in, where the
// modules are built. Anywhere else it is an installed copy, which looks only in its own
// installation: lib/tikora beside its bin folder on Linux, its own folder on Windows.
QStringList carpetas_del_programa(const QString &carpeta_compilacion);

// A part of the program built as a module of its own (a shared library loaded with QLibrary on
// its first use), so that the program starts without the libraries behind it. It is looked for
// in carpetas_del_programa. It is never unloaded: its objects live until exit.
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
