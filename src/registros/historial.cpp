#include "registros/historial.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "red/servicio.h"
#include "registros/lista_registros.h"
#include "shell/controles.h"
#include "shell/entorno.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HistorialState::HistorialState(Entorno &entorno, QString fecha, QObject *parent)
    : QObject(parent), diseno(entorno.preferencias, this), fecha(std::move(fecha)),
      entorno_(entorno)
{
}

QCoro::Task<> HistorialState::esperar_diseno()
{
    QPointer self(this);
    co_await diseno.esperar();
    if (!self)
        co_return;
    color_iconos = diseno.color_iconos;
    color_fondo = diseno.color_fondo;
    img_logo = diseno.img_logo;
    emit cambio();
}

QCoro::Task<Intento<Historia>> HistorialState::preferencias()
{
    QPointer self(this);
    Entorno &e = entorno_;
    const QString dia = fecha;
    Preferencias &prefs = *co_await e.preferencias.abrir();
    if (!self)
        co_return Intento<Historia>::fallo(u"La pantalla se cerró"_s);
    const auto usuario = prefs.leer(u"usuario"_s);
    if (!usuario)
        co_return Intento<Historia>::fallo(u"No hay usuario guardado: no se piden los registros"_s);

    Campos campos;
    campos.append({u"usuario"_s, *usuario});
    campos.append({u"fecha"_s, dia});
    const QUrl url = e.configuracion.servicio(u"/tikoradesktop/php/registros.php");
    // No time limit: the request waits as long as the connection lasts.
    const Resultado resultado = co_await e.servicio.post(url, campos);
    if (!self)
        co_return Intento<Historia>::fallo(u"La pantalla se cerró"_s);
    if (const auto *fallo = std::get_if<Fallo>(&resultado))
        co_return Intento<Historia>::fallo(fallo->texto);
    co_return leer_historial(std::get<Respuesta>(resultado).texto);
}

QCoro::Task<> HistorialState::cargar()
{
    QPointer self(this);
    const Intento<Historia> historia = co_await preferencias();
    if (!self)
        co_return;
    if (!historia) {
        consola(historia.error());
        co_return;
    }
    mostrar(*historia);
}

void HistorialState::mostrar(Historia historia)
{
    cargando = false;
    if (historia)
        registros.append(*historia);
    else
        sin_registros = true;
    emit cambio();
}

// ---------------------------------------------------------------------------------------------

Historial::Historial(Entorno &entorno, QString fecha, QWidget *parent)
    : Pagina(parent), entorno_(entorno),
      estado_(new HistorialState(entorno, std::move(fecha), this))
{
    setObjectName(u"historial"_s);
    setAttribute(Qt::WA_StyledBackground);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    marco_ = new Marco(entorno.imagenes, Marco::Control::atras, this);
    connect(marco_, &Marco::control_pulsado, this, [this] { entorno_.navegador.cerrar(); });
    raiz->addWidget(marco_);

    espera_ = new QWidget(this);
    espera_->setObjectName(u"espera"_s);
    auto *centro = new QHBoxLayout(espera_);
    centro->addWidget(new Indicador(espera_), 0, Qt::AlignCenter);
    raiz->addWidget(espera_, 1);

    cuerpo_ = new QWidget(this);
    cuerpo_->setObjectName(u"cuerpo"_s);
    auto *columna = new QVBoxLayout(cuerpo_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new BandaTitulo(estado_->fecha, cuerpo_));

    // The text for a day without records, with room around it.
    sin_registros_ = new QWidget(cuerpo_);
    auto *aire = new QVBoxLayout(sin_registros_);
    aire->setContentsMargins(24, 48, 24, 48);
    auto *texto = new QLabel(u"No tienes ningún registro este día"_s, sin_registros_);
    texto->setObjectName(u"sin_registros"_s);
    texto->setAccessibleName(texto->text());
    texto->setTextFormat(Qt::PlainText);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    QFont fuente(u"rregular"_s);
    fuente.setPixelSize(16);
    texto->setFont(fuente);
    aire->addWidget(texto);
    sin_registros_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    columna->addWidget(sin_registros_);

    modelo_ = new ModeloRegistros(this);
    lista_ = new QListView(cuerpo_);
    lista_->setObjectName(u"lista_registros"_s);
    lista_->setAccessibleName(u"Registros del día"_s);
    lista_->setModel(modelo_);
    lista_->setItemDelegate(new DelegadoRegistro(lista_));
    // Every entry has the same height: the view lays out thousands of rows without asking each.
    lista_->setUniformItemSizes(true);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista_->verticalScrollBar()->setSingleStep(48);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setSpacing(0);
    columna->addWidget(lista_, 1);
    // Takes the rest of the height when the list is hidden.
    columna->addStretch(0);
    raiz->addWidget(cuerpo_, 1);

    connect(estado_, &HistorialState::cambio, this, &Historial::redibujar);
    redibujar();
    sin_esperar(estado_->cargar());
    sin_esperar(estado_->esperar_diseno());
}

void Historial::redibujar()
{
    const HistorialState &s = *estado_;
    marco_->aplicar(s.color_fondo, s.color_iconos, s.img_logo);
    espera_->setVisible(s.cargando);
    cuerpo_->setVisible(!s.cargando);
    sin_registros_->setVisible(s.sin_registros);
    if (modelo_->rowCount() != s.registros.size())
        modelo_->poner(s.registros);
    lista_->setVisible(!s.registros.isEmpty());
}
