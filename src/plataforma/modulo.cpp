#include "plataforma/modulo.h"

#include "base/consola.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::Literals::StringLiterals;

QStringList carpetas_del_programa(const QString &carpeta_compilacion)
{
    if (!QCoreApplication::instance())
        return {};
    const QString programa = QCoreApplication::applicationDirPath();
    const QString raiz = QDir(QStringLiteral(TIKORA_RAIZ_COMPILACION)).canonicalPath();
    const QString aqui = QDir(programa).canonicalPath();
    // A build folder may be one anybody can write to (under /tmp): only a program that runs from
    // inside it looks there.
    if (!raiz.isEmpty() && (aqui == raiz || aqui.startsWith(raiz + u'/'))) {
        QStringList carpetas{programa, carpeta_compilacion};
        carpetas.removeDuplicates();
        return carpetas;
    }
    return {QDir::cleanPath(QDir(programa).filePath(QStringLiteral(TIKORA_MODULOS_INSTALADOS)))};
}

CargaModulo::CargaModulo(Datos datos, Resolver resolver)
    : datos_(std::move(datos)), resolver_(std::move(resolver))
{}

bool CargaModulo::cargar()
{
    if (cargado_ || fallido_)
        return cargado_;

    const QStringList carpetas =
        carpetas_ ? *carpetas_ : carpetas_del_programa(datos_.carpeta_compilacion);

    // The first folder that holds a usable module; what went wrong in each one otherwise.
    QStringList problemas;
    if (carpetas.isEmpty())
        problemas.append(u"no se sabe dónde está el programa"_s);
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
            // Nothing of it is used: unloaded, it no longer holds its file (Windows keeps a
            // loaded library's file from being deleted or replaced).
            biblioteca.unload();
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
