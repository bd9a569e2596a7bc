#include "registros/calendario.h"

#include "registros/historial.h"
#include "registros/mes_calendario.h"
#include "shell/entorno.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString texto_dia(QDate dia)
{
    // QDate::toString with a format ignores the system's locale: ASCII digits, always.
    return dia.toString(u"yyyy-MM-dd");
}

CalendarioState::CalendarioState(Entorno &entorno, QDateTime ahora, QObject *parent)
    : Estado(entorno, parent), hoy(ahora), seleccionado(ahora)
{}

void CalendarioState::tocar(QDate dia)
{
    // Both ends are allowed: opened on 2025-03-10, the calendar takes taps from 2018-01-01 to
    // 2026-03-10, and a tap outside changes nothing and opens nothing.
    if (dia < primer_dia() || dia > ultimo_dia())
        return;
    seleccionado = QDateTime(dia, QTime(0, 0));
    // A later tap does not bring the blue back; the numeral turns white when the tapped day is
    // today and black otherwise.
    color_hoy = Qt::white;
    const QString fecha = texto_dia(dia);
    color_texto_hoy = fecha == texto_dia(hoy.date()) ? QColor(Qt::white) : QColor(Qt::black);
    emit cambio();
    Navegador &navegador = entorno_.navegador;
    navegador.empujar_pagina(new Historial(entorno_, fecha, navegador.anfitrion()));
}

// ---------------------------------------------------------------------------------------------

Calendario::Calendario(Entorno &entorno, QWidget *parent, std::function<QDateTime()> reloj)
    : Pantalla(entorno, parent, reloj())
{
    setObjectName(u"calendario"_s);
    setAttribute(Qt::WA_StyledBackground);

    QVBoxLayout *raiz = poner_encabezado(entorno, *this, Marco::Control::atras, marco_);
    raiz->addWidget(new BandaTitulo(u"Calendario"_s, this));

    // The month in the middle eight tenths of the width.
    mes_ = new MesCalendario(this);
    // The month asks for the date anew through its own copy of reloj, while the state's hoy stays
    // at the opening time.
    mes_->poner_reloj([reloj] { return reloj().date(); });
    mes_->poner_rango(CalendarioState::primer_dia(), estado_->ultimo_dia());
    mes_->mostrar_mes(estado_->seleccionado.date());
    mes_->poner_seleccionado(estado_->seleccionado.date());
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    fila->addWidget(mes_, 8);
    fila->addStretch(1);
    raiz->addLayout(fila);
    raiz->addStretch(1);

    connect(mes_, &MesCalendario::tocado, this, [this](QDate dia) { estado_->tocar(dia); });
}

void Calendario::resizeEvent(QResizeEvent *evento)
{
    Pagina::resizeEvent(evento);
    // A window 800 high gives 600; under 200 the floor keeps the height from going negative.
    mes_->setFixedHeight(std::max(0, window()->height() - 200));
}

QWidget *Calendario::primer_control() const
{
    return mes_;
}

void Calendario::redibujar()
{
    const CalendarioState &s = *estado_;
    marco_->aplicar(s.diseno);
    // The page shown stays as it is: a tapped grey day does not turn it.
    mes_->poner_seleccionado(s.seleccionado.date());
    mes_->poner_colores_hoy(s.color_hoy, s.color_texto_hoy);
}
