#pragma once

#include "shell/estilo.h"
#include "shell/pantalla.h"

#include <QColor>
#include <QDate>
#include <QDateTime>

#include <functional>

class Marco;
class MesCalendario;

// The day as the history and the service take it: "yyyy-MM-dd", zero-padded, ASCII digits.
QString texto_dia(QDate dia);

// The calendar's day: today and the selected day (today at first), and the colours of today's
// disc; a tapped day becomes the selected one and opens its history.
class CalendarioState : public Estado {
    Q_OBJECT
public:
    // ahora: the local date and time at which the screen opens.
    CalendarioState(Entorno &entorno, QDateTime ahora, QObject *parent);

    QDateTime hoy;
    QDateTime seleccionado;
    QColor color_hoy = azul_marca();     // today's disc when it is not selected
    QColor color_texto_hoy = Qt::white;  // today's numeral

    // The days that can be tapped: 1 January 2018 up to today's date one year later.
    static QDate primer_dia() { return {2018, 1, 1}; }
    QDate ultimo_dia() const { return hoy.date().addYears(1); }

    // A tap on a day in the range: one state update, then the history of that day on top.
    void tocar(QDate dia);
};

// The calendar, route "/calendario": the month page picks a day and opens its history.
class Calendario : public Pantalla<CalendarioState> {
    Q_OBJECT
public:
    // reloj: the local date and time now (tests give a fixed one).
    explicit Calendario(Entorno &entorno, QWidget *parent,
                        std::function<QDateTime()> reloj = &QDateTime::currentDateTime);
    MesCalendario &mes() { return *mes_; }
    // The days, at the selected one.
    QWidget *primer_control() const override;

protected:
    void redibujar() override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    Marco *marco_;
    MesCalendario *mes_;
};
