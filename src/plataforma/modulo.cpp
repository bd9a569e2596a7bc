#include "plataforma/modulo.h"

#include "base/consola.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::Literals::StringLiterals;

CargaModulo::CargaModulo(Datos datos, Resolver resolver)
    : datos_(std::move(datos)), resolver_(std::move(resolver))
{}

bool CargaModulo::cargar()
{
    if (cargado_ || fallido_)
        return cargado_;

    QStringList carpetas;
    if (carpetas_) {
        carpetas = *carpetas_;
    } else {
        if (QCoreApplication::instance())
            carpetas.append(QCoreApplication::applicationDirPath());
        carpetas.append(datos_.carpeta_compilacion);
        carpetas.removeDuplicates();
    }

    // The first folder that holds a usable module; what went wrong in each one otherwise.
    QStringList problemas;
    for (const QString &carpeta : std::as_const(carpetas)) {
        const QString ruta = QDir(carpeta).absoluteFilePath(datos_.archivo);
        if (!QFileInfo::exists(ruta)) {
            problemas.append(ruta + u" no existe"_s);
            continue;
        }
        QLibrary biblioteca(ruta);
        if (!biblioteca.load()) {
            problemas.append(biblioteca.errorString());
            continue;
        }
        const auto version = simbolo<int (*)()>(biblioteca, datos_.simbolo_version);
        // A module left over from another build is refused instead of being called through a
        // different layout.
        if (!version || version() != datos_.version || !resolver_(biblioteca)) {
            problemas.append(ruta + u" es de otra versión del programa"_s);
            continue;
        }
        cargado_ = true;
        return true;
    }
    fallido_ = true;
    consola(u"No se pudo cargar el módulo de "_s + datos_.contenido + u": "_s
            + problemas.join(u"; "_s));
    return false;
}

void CargaModulo::buscar_en(QStringList carpetas)
{
    carpetas_ = std::move(carpetas);
    fallido_ = false;
}
