#include "shell/ventana.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

QIcon icono_programa()
{
    QIcon icono;
    for (const int lado : {16, 24, 32, 48, 64, 128, 256})
        icono.addFile(QStringLiteral(":/assets/icono/tikora-%1.png").arg(lado), QSize(lado, lado));
    return icono;
}

namespace {

// Watches the application's events for a window's first frame (an Expose, or an update request,
// of a window on screen) and calls back in a queued call, which runs once the frame's event is
// done. Only watches: the event goes on, so other filters and the window see it.
class TrasPrimerCuadro : public QObject {
public:
    TrasPrimerCuadro(std::function<void()> hecho, QObject *padre)
        : QObject(padre), hecho_(std::move(hecho))
    {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (pedido_
            || (evento->type() != QEvent::Expose && evento->type() != QEvent::UpdateRequest))
            return false;
        QWindow *superficie = qobject_cast<QWindow *>(objeto);
        if (const auto *widget = qobject_cast<QWidget *>(objeto); widget && widget->isWindow())
            superficie = widget->windowHandle();
        if (superficie && superficie->isExposed()) {
            pedido_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    hecho_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> hecho_;
    bool pedido_ = false;
};

}  // namespace

void poner_nombre()
{
    QGuiApplication::setApplicationDisplayName(nombre_programa);
    QGuiApplication::setDesktopFileName(QStringLiteral("tikora"));
}

void poner_identidad()
{
    poner_nombre();
    QApplication::setWindowIcon(icono_programa());
}

void tras_primer_cuadro(std::function<void()> hecho)
{
    qApp->installEventFilter(new TrasPrimerCuadro(std::move(hecho), qApp));
}

void poner_icono_tras_primer_cuadro()
{
    tras_primer_cuadro([] { QApplication::setWindowIcon(icono_programa()); });
}

Ventana::Ventana(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ventana"));
    setWindowTitle(nombre_programa);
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

QRect geometria_ventana(const QRect &area, const QMargins &marco)
{
    const QRect interior = area.marginsRemoved(marco);
    if (interior.isEmpty())
        return {area.topLeft() + QPoint(marco.left(), marco.top()), Ventana::tamano};
    const QSize tamano = Ventana::tamano.boundedTo(interior.size());
    const QSize con_marco = tamano.grownBy(marco);
    return {area.x() + (area.width() - con_marco.width()) / 2 + marco.left(),
            area.y() + (area.height() - con_marco.height()) / 2 + marco.top(), tamano.width(),
            tamano.height()};
}

QCoro::Task<> preparar_ventana(QWidget &ventana, QRect area)
{
    ventana.setWindowState(ventana.windowState()
                           & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    // Transparent where nothing is drawn; the pages paint their own background. (A transparent
    // palette would be inherited by every page, so the window's own background is left unfilled.)
    // Set before the native window is made, which chooses its pixel format by it.
    ventana.setAttribute(Qt::WA_TranslucentBackground);
    ventana.setAutoFillBackground(false);
    // The frame (title bar, borders) is known once the native window exists; it must fit too.
    ventana.winId();
    const QMargins marco =
        ventana.windowHandle() ? ventana.windowHandle()->frameMargins() : QMargins();
    const QRect geometria = geometria_ventana(area, marco);
    ventana.setFixedSize(geometria.size());
    ventana.move(geometria.topLeft() - QPoint(marco.left(), marco.top()));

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
