#include "paneles/promos.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "nucleo/configuracion.h"
#include "plataforma/lanzador.h"
#include "red/contrato.h"
#include "red/servicio.h"
#include "shell/ciclo_vida.h"
#include "shell/controles.h"
#include "shell/entorno.h"
#include "shell/estilo.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr int alto_boton = 48;
constexpr int lado_estrella = 22;  // the star's box, in logical pixels
constexpr int separacion = 5;      // between the star and the text

// A five-pointed star filling a square box.
QPainterPath estrella(const QRectF &caja)
{
    QPainterPath camino;
    const QPointF centro = caja.center();
    const qreal exterior = caja.width() / 2, interior = exterior * 0.4;
    for (int i = 0; i < 10; ++i) {
        const qreal angulo = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal radio = i % 2 == 0 ? exterior : interior;
        const QPointF punto = centro + QPointF(std::cos(angulo) * radio, std::sin(angulo) * radio);
        if (i == 0)
            camino.moveTo(punto);
        else
            camino.lineTo(punto);
    }
    camino.closeSubpath();
    return camino;
}

}  // namespace

PromosState::PromosState(Entorno &entorno, QObject *parent) : QObject(parent), entorno_(entorno) {}

QCoro::Task<> PromosState::mostrar_promo()
{
    const auto resultado = co_await esperar_vivo(
        this, entorno_.servicio.get(entorno_.configuracion.sitio(contrato::promociones),
                                    entorno_.tiempos.limite_peticion));
    if (!resultado)
        co_return;
    if (const Falla *falla = resultado->si_falla()) {
        consola(texto_de_falla(*falla));
        co_return;
    }
    const Respuesta &respuesta = resultado->valor();
    if (!respuesta.texto_valido) {
        consola(u"Respuesta de promociones no válida en su juego de caracteres"_s);
        co_return;
    }
    mostrar_boton = respuesta.texto == u"1"_s;
    emit cambio();
}

QCoro::Task<> PromosState::abrirliga()
{
    // The routine's one step.
    co_await sin_vigilar(
        abrir_en_navegador(entorno_.lanzador, entorno_.configuracion.sitio(contrato::descuentos)));
}

// ---------------------------------------------------------------------------------------------

BotonPromos::BotonPromos(QWidget *parent) : QPushButton(u"Ver Promociones"_s, parent)
{
    setObjectName(u"ver_promociones"_s);
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Enter presses it too, as Space does.
    setAutoDefault(true);
    setFont(letra::boton_promocion());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BotonPromos::sizeHint() const
{
    const QFontMetrics medidas(font());
    return {lado_estrella + separacion + medidas.horizontalAdvance(text()) + 32, alto_boton};
}

QSize BotonPromos::minimumSizeHint() const
{
    return sizeHint();
}

void BotonPromos::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // Flat and square: the colour alone, a shade darker while pressed, a white veil with the
    // keyboard focus.
    const QColor naranja_ = QColor::fromRgba(naranja);
    pintor.fillRect(rect(), isDown() ? naranja_.darker(112) : naranja_);
    if (hasFocus())
        pintor.fillRect(rect(), QColor(255, 255, 255, 46));

    const QFontMetrics medidas(font());
    const int ancho_texto = medidas.horizontalAdvance(text());
    const qreal izquierda = (width() - (lado_estrella + separacion + ancho_texto)) / 2.0;
    const QRectF caja(izquierda, (height() - lado_estrella) / 2.0, lado_estrella, lado_estrella);

    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0, 0, 0, 138));  // black at 54 %
    pintor.drawPath(estrella(caja.translated(1, 2)));
    pintor.setBrush(QColor(0xFF, 0xEB, 0x3B));
    pintor.drawPath(estrella(caja));

    pintor.setPen(Qt::white);
    const QRectF zona_texto(caja.right() + separacion, 0, ancho_texto + 1, height());
    pintor.drawText(zona_texto, Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---------------------------------------------------------------------------------------------

Promos::Promos(Entorno &entorno, QWidget *parent)
    : QWidget(parent), entorno_(entorno), estado_(new PromosState(entorno, this)),
      boton_(new BotonPromos(this))
{
    setObjectName(u"promos"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *columna = columna_llena(this);
    columna->addWidget(boton_);
    connect(boton_, &QPushButton::clicked, this, [this] { sin_esperar(estado_->abrirliga()); });
    connect(estado_, &PromosState::cambio, this, &Promos::redibujar);
    redibujar();
}

QWidget *Promos::boton() const
{
    return boton_;
}

void Promos::iniciar()
{
    if (std::exchange(iniciado_, true))
        return;
    connect(&entorno_.ciclo_vida, &CicloVida::reanudada, this,
            [this] { sin_esperar(estado_->mostrar_promo()); });
    // The first request loads the network module: it waits for the window's next repaint (the
    // full view's first frame) to be done, so that frame does not wait for that load. Without a
    // repaint (the view was already on screen) it goes after a short while.
    QWidget *ventana = window();
    ventana->installEventFilter(this);
    if (QWindow *superficie = ventana->windowHandle())
        superficie->installEventFilter(this);
    primera_ = new QTimer(this);
    primera_->setSingleShot(true);
    connect(primera_, &QTimer::timeout, this, &Promos::primera_peticion);
    primera_->start(std::chrono::milliseconds(250));
}

bool Promos::eventFilter(QObject *objeto, QEvent *evento)
{
    // The repaint runs inside this event: a queued call runs after it.
    if (evento->type() == QEvent::UpdateRequest && primera_)
        QMetaObject::invokeMethod(this, &Promos::primera_peticion, Qt::QueuedConnection);
    return QWidget::eventFilter(objeto, evento);
}

void Promos::primera_peticion()
{
    if (!primera_)
        return;
    delete std::exchange(primera_, nullptr);
    QWidget *ventana = window();
    ventana->removeEventFilter(this);
    if (QWindow *superficie = ventana->windowHandle())
        superficie->removeEventFilter(this);
    sin_esperar(estado_->mostrar_promo());
}

void Promos::redibujar()
{
    // Hidden, the button leaves the panel with no height at all.
    boton_->setVisible(estado_->mostrar_boton);
}
