#pragma once

#include "shell/diseno.h"
#include "shell/navegador.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>

#include <functional>

struct Entorno;
class Marco;
class MesCalendario;

// The day as the history and the service take it: "yyyy-MM-dd", zero-padded, ASCII digits.
QString texto_dia(QDate dia);

class CalendarioState : public QObject {
    Q_OBJECT
public:
    // ahora: the local date and time at which the screen opens.
    CalendarioState(Entorno &entorno, QDateTime ahora, QObject *parent = nullptr);

    Diseno diseno;
    QString color_iconos = Diseno::iconos_por_defecto;
    QString color_fondo = Diseno::fondo_por_defecto;
    QString img_logo;

    QDateTime hoy;
    QDateTime seleccionado;
    QColor color_hoy = QColor::fromRgba(0xff033f75);  // today's disc when it is not selected
    QColor color_texto_hoy = Qt::white;               // today's numeral

    // The days that can be tapped: 1 January 2018 up to today's date one year later.
    static QDate primer_dia() { return {2018, 1, 1}; }
    QDate ultimo_dia() const { return hoy.date().addYears(1); }

    QCoro::Task<> esperar_diseno();
    // A tap on a day in the range: one state update, then the history of that day on top.
    void tocar(QDate dia);

signals:
    void cambio();

private:
    Entorno &entorno_;
};

// The calendar, route "/calendario": the month page picks a day and opens its history.
class Calendario : public Pagina {
    Q_OBJECT
public:
    // reloj: the local date and time now (tests give a fixed one).
    Calendario(Entorno &entorno, QWidget *parent = nullptr,
               std::function<QDateTime()> reloj = &QDateTime::currentDateTime);
    CalendarioState &estado() { return *estado_; }
    MesCalendario &mes() { return *mes_; }

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void redibujar();

    Entorno &entorno_;
    CalendarioState *estado_;
    Marco *marco_;
    MesCalendario *mes_;
};
