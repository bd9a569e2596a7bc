#include "shell/ventana.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

Ventana::Ventana(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ventana"));
}

QRect area_de_trabajo(QPoint puntero, const QList<Pantalla> &pantallas)
{
    if (pantallas.isEmpty())
        return {};
    const Pantalla *elegida = &pantallas.first();
    for (const Pantalla &pantalla : pantallas) {
        if (pantalla.geometria.contains(puntero)) {
            elegida = &pantalla;
            break;
        }
    }
    return elegida->area_trabajo.isEmpty() ? elegida->geometria : elegida->area_trabajo;
}

QRect area_de_trabajo_actual()
{
    QList<Pantalla> pantallas;
    if (QScreen *primaria = QGuiApplication::primaryScreen())
        pantallas.append({primaria->geometry(), primaria->availableGeometry()});
    const auto todas = QGuiApplication::screens();
    for (QScreen *pantalla : todas) {
        if (pantalla != QGuiApplication::primaryScreen())
            pantallas.append({pantalla->geometry(), pantalla->availableGeometry()});
    }
    return area_de_trabajo(QCursor::pos(), pantallas);
}

QPoint posicion_ventana(QSize tamano, const QRect &area)
{
    if (tamano.width() > area.width() || tamano.height() > area.height())
        return area.topLeft();
    return {area.x() + (area.width() - tamano.width()) / 2, area.y() + (area.height() - tamano.height()) / 2};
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
