#include "shell/ventana.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

Ventana::Ventana(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ventana"));
}

QRect area_de_trabajo(QPoint puntero, const QList<Monitor> &monitores)
{
    if (monitores.isEmpty())
        return {};
    const Monitor *elegido = &monitores.first();
    for (const Monitor &monitor : monitores) {
        if (monitor.geometria.contains(puntero)) {
            elegido = &monitor;
            break;
        }
    }
    return elegido->area_trabajo.isEmpty() ? elegido->geometria : elegido->area_trabajo;
}

QRect area_de_trabajo_actual()
{
    QList<Monitor> monitores;
    if (QScreen *primaria = QGuiApplication::primaryScreen())
        monitores.append({primaria->geometry(), primaria->availableGeometry()});
    const auto todas = QGuiApplication::screens();
    for (QScreen *pantalla : todas) {
        if (pantalla != QGuiApplication::primaryScreen())
            monitores.append({pantalla->geometry(), pantalla->availableGeometry()});
    }
    return area_de_trabajo(QCursor::pos(), monitores);
}

QPoint posicion_ventana(QSize tamano, const QRect &area)
{
    if (tamano.width() > area.width() || tamano.height() > area.height())
        return area.topLeft();
    return {area.x() + (area.width() - tamano.width()) / 2,
            area.y() + (area.height() - tamano.height()) / 2};
}

QCoro::Task<> preparar_ventana(QWidget &ventana, QRect area)
{
    ventana.setWindowState(ventana.windowState()
                           & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    ventana.resize(Ventana::tamano);
    ventana.move(posicion_ventana(Ventana::tamano, area));
    ventana.setMinimumSize(Ventana::tamano);
    ventana.setMaximumSize(Ventana::tamano);
    ventana.setWindowState(ventana.windowState() & ~Qt::WindowFullScreen);
    // Transparent where nothing is drawn; the pages paint their own background. (A transparent
    // palette would be inherited by every page, so the window's own background is left unfilled.)
    ventana.setAttribute(Qt::WA_TranslucentBackground);
    ventana.setAutoFillBackground(false);

    ventana.show();
    ventana.raise();
    ventana.activateWindow();
    ventana.setFocus(Qt::ActiveWindowFocusReason);
    co_return;
}

QCoro::Task<> preparar_ventana(QWidget &ventana)
{
    return preparar_ventana(ventana, area_de_trabajo_actual());
}
