#include "galeria.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString carpeta_galeria()
{
    const QString elegida = qEnvironmentVariable("TIKORA_GALERIA");
    if (!elegida.isEmpty())
        return elegida;
#ifdef TIKORA_GALERIA_DIR
    return QStringLiteral(TIKORA_GALERIA_DIR);
#else
    return QDir::current().filePath(QStringLiteral("galeria"));
#endif
}

QString guardar_galeria(QWidget &widget, const QString &nombre)
{
    if (widget.isWindow() && widget.size() != QSize(950, 750))
        widget.resize(950, 750);
    // Layouts and style sheets settle in posted events.
    widget.ensurePolished();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    const QDir carpeta(carpeta_galeria());
    if (!carpeta.mkpath(QStringLiteral(".")))
        return {};
    const QString ruta = carpeta.filePath(nombre + QStringLiteral(".png"));
    return widget.grab().save(ruta, "PNG") ? ruta : QString();
}
