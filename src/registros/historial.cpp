#include "registros/historial.h"

#include "base/consola.h"
#include "base/segundo_plano.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "nucleo/claves.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "red/contrato.h"
#include "red/servicio.h"
#include "registros/lista_registros.h"
#include "shell/controles.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/marco.h"
#include "shell/navegador.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HistorialState::HistorialState(Entorno &entorno, QString fecha, QObject *parent)
    : Estado(entorno, parent), fecha(std::move(fecha))
{}

void HistorialState::iniciar()
{
    // The task is started and not awaited, so iniciar returns while the request is still running.
    sin_esperar(cargar());
}

QCoro::Task<Intento<Historia>> HistorialState::pedir_dia()
{
    Entorno &e = entorno_;
    const QString dia = fecha;
    const auto usuario = e.preferencias.leer(Clave::usuario);
    if (!usuario)
        co_return Intento<Historia>::fallo(u"No hay usuario guardado: no se piden los registros"_s);

    Campos campos;
    campos.append({contrato::campo::usuario, *usuario});
    campos.append({contrato::campo::fecha, dia});
    const QUrl url = e.configuracion.servicio(contrato::registros);
    // No time limit: the request waits as long as the connection lasts.
    auto resultado =
        co_await esperar_vivo(this, e.servicio.post(url, campos, {}, topes::registros));
    if (!resultado)
        co_return Intento<Historia>::fallo(u"La pantalla se cerró"_s);
    if (!*resultado)
        co_return resultado->falla();
    // A day's answer may run to megabytes: read on a worker thread, so the window stays live.
    // Only its text goes there, and it goes once read: the bytes are dropped now, and no copy
    // stays behind in this frame.
    // (Named values: g++ 12 mishandles temporaries made inside a co_await expression.)
    QString texto = std::move(resultado->valor().texto);
    resultado.reset();
    auto leer = [texto = std::move(texto)]() mutable { return leer_historial(std::move(texto)); };
    auto lectura = en_segundo_plano(std::move(leer));
    // Nothing of the screen is touched after the reading.
    Intento<Historia> historia = co_await sin_vigilar(std::move(lectura));
    co_return historia;
}

QCoro::Task<> HistorialState::cargar()
{
    const auto historia = co_await esperar_vivo(this, pedir_dia());
    if (!historia)
        co_return;
    if (!*historia) {
        consola(historia->error());
        co_return;
    }
    mostrar(**historia);
}

void HistorialState::mostrar(Historia historia)
{
    // The fields are all set before the single cambio, so a redraw cannot see a half-made state. A
    // missing list means a day without records; a present one is moved in when registros is empty
    // and appended otherwise.
    cargando = false;
    if (historia && registros.isEmpty())
        registros = std::move(*historia);  // thousands of records: taken, not copied
    else if (historia)
        registros.append(*historia);
    else
        sin_registros = true;
    emit cambio();
}

// ---------------------------------------------------------------------------------------------

Historial::Historial(Entorno &entorno, QString fecha, QWidget *parent)
    : Pantalla(entorno, parent, std::move(fecha))
{
    setObjectName(u"historial"_s);
    setAttribute(Qt::WA_StyledBackground);

    QVBoxLayout *raiz = poner_encabezado(entorno, *this, Marco::Control::atras, marco_);

    espera_ = crear_espera(this, u"espera"_s);
    raiz->addWidget(espera_, 1);

    cuerpo_ = new QWidget(this);
    cuerpo_->setObjectName(u"cuerpo"_s);
    auto *columna = columna_llena(cuerpo_);
    columna->addWidget(new BandaTitulo(estado_->fecha, cuerpo_));

    // The text for a day without records, with room around it.
    sin_registros_ = new QWidget(cuerpo_);
    auto *aire = new QVBoxLayout(sin_registros_);
    aire->setContentsMargins(24, 48, 24, 48);
    auto *texto = new QLabel(u"No tienes ningún registro este día"_s, sin_registros_);
    texto_sin_registros_ = texto;
    texto->setObjectName(u"sin_registros"_s);
    texto->setAccessibleName(texto->text());
    texto->setTextFormat(Qt::PlainText);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(letra::cuerpo());
    aire->addWidget(texto);
    hacer_lectura(texto);  // where a screen reader starts on an empty day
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
}

QWidget *Historial::primer_control() const
{
    if (!estado_->cargando && estado_->sin_registros)
        return texto_sin_registros_;
    return Pagina::primer_control();  // the list, once it has records
}

void Historial::redibujar()
{
    const HistorialState &s = *estado_;
    marco_->aplicar(s.diseno);
    espera_->setVisible(s.cargando);
    // The opposite of the line above: exactly one of the two views is shown, and it gets the whole
    // height under the header.
    cuerpo_->setVisible(!s.cargando);
    sin_registros_->setVisible(s.sin_registros);
    // Resetting the model on each redraw would throw away the view's position, so it is refilled
    // when the counts differ: 0 rows against 1200 records fills it, and the next redraw skips it.
    // A change that keeps the count would not reach the list.
    if (modelo_->rowCount() != s.registros.size())
        modelo_->poner(s.registros);
    lista_->setVisible(!s.registros.isEmpty());
}
