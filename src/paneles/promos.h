#pragma once

#include "base/vivo.h"

#include <QCoroTask>
#include <QObject>
#include <QPushButton>
#include <QWidget>

class QTimer;

struct Entorno;

// Whether the site offers promotions (its switch answers exactly "1"), and the worker discounts
// page that the button opens.
class PromosState : public QObject, public Vigilado {
    Q_OBJECT
public:
    explicit PromosState(Entorno &entorno, QObject *parent = nullptr);

    bool mostrar_boton = false;  // the last answer of the site was exactly "1"

    // Asks the site whether promotions are on offer. Each answer sets mostrar_boton when it
    // arrives, so of two overlapping requests the one answered last decides; a failure (time-out,
    // transport, bytes not valid in their charset) changes nothing and reaches the console only.
    QCoro::Task<> mostrar_promo();
    // Opens the worker discounts page in the browser; "Could not launch <address>" on the console
    // when the launcher cannot open it.
    QCoro::Task<> abrirliga();

signals:
    void cambio();

private:
    Entorno &entorno_;
};

// The wide orange button "Ver Promociones" with its two stars.
class BotonPromos : public QPushButton {
    Q_OBJECT
public:
    explicit BotonPromos(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr QRgb naranja = 0xFFF26522;

protected:
    void paintEvent(QPaintEvent *evento) override;
};

// The promotions panel at the foot of a clock-in screen: the button while the site says that
// promotions are on offer, else nothing at all (no height). Place it as the last element of the
// full view and call iniciar() whenever the full view is drawn: the first call asks the site and
// from then on every return to the foreground asks again. It never shows a message.
class Promos : public QWidget {
    Q_OBJECT
public:
    explicit Promos(Entorno &entorno, QWidget *parent = nullptr);
    PromosState &estado() { return *estado_; }

    // Only the first call does anything.
    void iniciar();
    // For the screen's Tab order: the panel comes last, after what it stands under.
    QWidget *boton() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void redibujar();
    void primera_peticion();

    Entorno &entorno_;
    PromosState *estado_;
    BotonPromos *boton_;
    bool iniciado_ = false;
    QTimer *primera_ = nullptr;  // until the first request has started
};
