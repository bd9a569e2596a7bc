#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

// Calls `hecho` once a top-level window's frame has been painted and handed to the platform.
// Installed on the application: with raster widgets the paint and the flush both happen while the
// window handles an Expose (its QWindow, on being shown) or an UpdateRequest (the top-level widget
// for an update, or its QWindow), so the filter lets it handle the event first and calls back after
// it. A paint event reaching a widget marks only the paint's start.
class TrasCuadro : public QObject {
public:
    explicit TrasCuadro(std::function<void()> hecho, QObject *padre = nullptr)
        : QObject(padre), hecho_(std::move(hecho))
    {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        const bool cuadro = evento->type() == QEvent::UpdateRequest
                                ? objeto->isWindowType() || objeto->isWidgetType()
                                : evento->type() == QEvent::Expose && objeto->isWindowType();
        if (dentro_ || !cuadro)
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
