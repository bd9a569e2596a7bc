#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

// Calls `hecho` once a top-level window's frame has been painted and handed to the platform.
// Installed on the application: with raster widgets the paint and the flush both happen while the
// window (a QWindow) handles its Expose or UpdateRequest, so the filter lets the window handle it
// first and calls back after it. A paint event reaching a widget marks only the paint's start.
class TrasCuadro : public QObject {
public:
    explicit TrasCuadro(std::function<void()> hecho, QObject *padre = nullptr)
        : QObject(padre), hecho_(std::move(hecho))
    {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (dentro_ || !objeto->isWindowType()
            || (evento->type() != QEvent::UpdateRequest && evento->type() != QEvent::Expose))
            return false;
        dentro_ = true;
        objeto->event(evento);
        dentro_ = false;
        hecho_();
        return true;
    }

private:
    std::function<void()> hecho_;
    bool dentro_ = false;
};
