#include "plataforma/carga_dispositivos.h"

#include "shell/consola.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Carga {
    std::optional<QStringList> carpetas;  // none: the default ones
    std::optional<ModuloDispositivos> modulo;
    bool fallida = false;
};

Carga &carga()
{
    static Carga carga;
    return carga;
}

QStringList carpetas_predeterminadas()
{
    QStringList carpetas;
    if (QCoreApplication::instance())
        carpetas.append(QCoreApplication::applicationDirPath());
    carpetas.append(QStringLiteral(TIKORA_DISPOSITIVOS_CARPETA));
    carpetas.removeDuplicates();
    return carpetas;
}

template <typename F>
F resolver(QLibrary &biblioteca, const char *nombre)
{
    return reinterpret_cast<F>(biblioteca.resolve(nombre));
}

// The first folder that holds a usable module; what went wrong in each one otherwise.
std::optional<ModuloDispositivos> cargar(const QStringList &carpetas, QStringList &problemas)
{
    for (const QString &carpeta : carpetas) {
        const QString ruta = QDir(carpeta).absoluteFilePath(QStringLiteral(TIKORA_DISPOSITIVOS_ARCHIVO));
        if (!QFileInfo::exists(ruta)) {
            problemas.append(ruta + u" no existe"_s);
            continue;
        }
        QLibrary biblioteca(ruta);
        if (!biblioteca.load()) {
            problemas.append(biblioteca.errorString());
            continue;
        }
        const auto version = resolver<decltype(&tikora_dispositivos_version)>(biblioteca, "tikora_dispositivos_version");
        ModuloDispositivos modulo;
        modulo.crear_camaras = resolver<decltype(modulo.crear_camaras)>(biblioteca, "tikora_crear_camaras");
        modulo.crear_ubicacion = resolver<decltype(modulo.crear_ubicacion)>(biblioteca, "tikora_crear_ubicacion");
        if (!version || !modulo.crear_camaras || !modulo.crear_ubicacion || version() != version_dispositivos) {
            problemas.append(ruta + u" es de otra versión del programa"_s);
            continue;
        }
        return modulo;
    }
    return std::nullopt;
}

}  // namespace

const ModuloDispositivos *modulo_dispositivos()
{
    Carga &estado = carga();
    if (!estado.modulo && !estado.fallida) {
        QStringList problemas;
        estado.modulo = cargar(estado.carpetas.value_or(carpetas_predeterminadas()), problemas);
        estado.fallida = !estado.modulo;
        if (estado.fallida)
            consola(u"No se pudo cargar el módulo de cámaras y ubicación: "_s + problemas.join(u"; "_s));
    }
    return estado.modulo ? &*estado.modulo : nullptr;
}

void buscar_dispositivos_en(QStringList carpetas)
{
    carga().carpetas = std::move(carpetas);
    carga().fallida = false;
}
