#include "shell/controles.h"

#include "shell/estilo.h"
#include "shell/simbolos.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QtMath>

namespace {

const QColor acento = QColor::fromRgba(color_acento);

}  // namespace

QVBoxLayout *columna_llena(QWidget *widget)
{
    auto *columna = new QVBoxLayout(widget);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    return columna;
}

Indicador::Indicador(QWidget *parent, int radio, Forma forma)
    : QWidget(parent), radio_(radio), forma_(forma),
      color_(forma == Forma::arco ? acento : QColor(0x6E, 0x6E, 0x73)),
      giro_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("indicador"));
    setAccessibleName(QStringLiteral("Cargando"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    giro_->setStartValue(0.0);
    giro_->setEndValue(1.0);
    giro_->setDuration(forma == Forma::arco ? 1400 : 1000);
    giro_->setLoopCount(-1);
    connect(giro_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Indicador::poner_color(const QColor &color)
{
    color_ = color;
    update();
}

QSize Indicador::sizeHint() const
{
    return {2 * radio_ + 4, 2 * radio_ + 4};
}

bool Indicador::event(QEvent *evento)
{
    // It turns only while shown.
    if (evento->type() == QEvent::Show)
        giro_->start();
    else if (evento->type() == QEvent::Hide)
        giro_->stop();
    return QWidget::event(evento);
}

void Indicador::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal fase =
        giro_->state() == QAbstractAnimation::Running ? giro_->currentValue().toReal() : 0.0;
    pintar(pintor, QRectF(rect()).center(), radio_, fase, forma_, color_);
}

void Indicador::pintar(QPainter &pintor, QPointF centro, qreal radio, qreal fase, Forma forma,
                       const QColor &color)
{
    pintor.save();
    pintor.translate(centro);
    if (forma == Forma::rayas) {
        // Eight ticks; the brightest one walks round, the others fade behind it.
        constexpr int rayas = 8;
        const int activa = static_cast<int>(fase * rayas) % rayas;
        const qreal ancho = radio / 4.0;
        for (int i = 0; i < rayas; ++i) {
            const int atraso = (activa - i + rayas) % rayas;
            QColor c = color;
            c.setAlphaF(1.0 - 0.1 * atraso);
            pintor.save();
            pintor.rotate(360.0 * i / rayas);
            pintor.setPen(Qt::NoPen);
            pintor.setBrush(c);
            pintor.drawRoundedRect(QRectF(-ancho / 2, -radio, ancho, radio / 2.0), ancho / 2,
                                   ancho / 2);
            pintor.restore();
        }
    } else {
        // The material arc: it grows and shrinks while the whole turns.
        const qreal grosor = qMax<qreal>(2.0, radio / 4.5);
        const qreal r = radio - grosor / 2;
        const qreal ola = 0.5 - 0.5 * qCos(2 * M_PI * fase);
        const qreal barrido = 30 + 240 * ola;
        const qreal inicio = -360.0 * 2 * fase - 120 * ola;
        QPen pluma(color, grosor, Qt::SolidLine, Qt::RoundCap);
        pintor.setPen(pluma);
        pintor.setBrush(Qt::NoBrush);
        pintor.drawArc(QRectF(-r, -r, 2 * r, 2 * r), qRound(inicio * 16), qRound(barrido * 16));
    }
    pintor.restore();
}

namespace {

// Qt's drop shadow, blurred once per outline instead of on every paint: a shadow depends only on
// the widget's outline (its alpha), and the blur of a dialog card costs milliseconds. Every new
// dialog has a new card of the same outline, so the shadows are shared. The widget itself is
// painted fresh over its shadow each time.
class SombraFija : public QGraphicsEffect {
public:
    SombraFija(qreal desenfoque, qreal caida, int opacidad, QObject *parent)
        : QGraphicsEffect(parent), desenfoque_(desenfoque), caida_(caida), opacidad_(opacidad),
          margen_(qCeil(desenfoque) + qCeil(qAbs(caida)))
    {}

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-margen_, -margen_, margen_, margen_);
    }

protected:
    void draw(QPainter *pintor) override
    {
        QPoint posicion;
        const QPixmap fuente =
            sourcePixmap(Qt::DeviceCoordinates, &posicion, QGraphicsEffect::NoPad);
        if (fuente.isNull())
            return;
        const QImage silueta = fuente.toImage().convertToFormat(QImage::Format_Alpha8);
        const QString clave =
            QStringLiteral("%1 %2 %3 %4x%5 %6")
                .arg(desenfoque_)
                .arg(caida_)
                .arg(opacidad_)
                .arg(silueta.width())
                .arg(silueta.height())
                .arg(qHashBits(silueta.constBits(), size_t(silueta.sizeInBytes())));
        static QHash<QString, QImage> sombras;
        auto hallada = sombras.constFind(clave);
        if (hallada == sombras.cend()) {
            if (sombras.size() >= 32)
                sombras.clear();
            hallada = sombras.insert(clave, sombra_de(fuente));
        }
        const QTransform antes = pintor->worldTransform();
        pintor->setWorldTransform(QTransform());
        pintor->drawImage(posicion - QPoint(margen_, margen_), *hallada);
        pintor->drawPixmap(posicion, fuente);
        pintor->setWorldTransform(antes);
    }

private:
    // Qt's own drop shadow of the widget's outline, drawn once into an image with a margin.
    QImage sombra_de(QPixmap fuente) const
    {
        fuente.setDevicePixelRatio(1);
        QGraphicsScene escena;
        QGraphicsPixmapItem *figura = escena.addPixmap(fuente);
        auto *sombra = new QGraphicsDropShadowEffect;
        sombra->setBlurRadius(desenfoque_);
        sombra->setOffset(0, caida_);
        sombra->setColor(QColor(0, 0, 0, opacidad_));
        figura->setGraphicsEffect(sombra);
        QImage imagen(fuente.size() + QSize(2 * margen_, 2 * margen_),
                      QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        QPainter pintor(&imagen);
        escena.render(&pintor, QRectF(imagen.rect()),
                      QRectF(-margen_, -margen_, imagen.width(), imagen.height()));
        return imagen;
    }

    qreal desenfoque_;
    qreal caida_;
    int opacidad_;
    int margen_;
};

}  // namespace

void poner_sombra(QWidget *widget, qreal desenfoque, qreal caida, int opacidad)
{
    widget->setGraphicsEffect(new SombraFija(desenfoque, caida, opacidad, widget));
}

Tarjeta::Tarjeta(QWidget *parent, int elevacion) : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    if (elevacion > 0)
        poner_sombra(this, 8.0 * elevacion, elevacion, 70);
}

BotonTexto::BotonTexto(const QString &texto, QWidget *parent) : QPushButton(texto, parent)
{
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAutoDefault(true);
}

BotonRelleno::BotonRelleno(const QString &texto, QWidget *parent)
    : QPushButton(texto, parent), fondo_(acento)
{
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(true);
    poner_sombra(this, 10, 2, 80);
}

void BotonRelleno::poner_colores(const QColor &fondo, const QColor &texto)
{
    if (fondo == fondo_ && texto == texto_)
        return;
    fondo_ = fondo;
    texto_ = texto;
    update();
}

QSize BotonRelleno::sizeHint() const
{
    const QFontMetrics medidas(font());
    return {medidas.horizontalAdvance(text()) + 40, medidas.height() + 20};
}

void BotonRelleno::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const bool activo = isEnabled();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(!activo ? QColor(0xe0, 0xe0, 0xe0) : isDown() ? fondo_.darker(115) : fondo_);
    pintor.drawRoundedRect(QRectF(rect()), 4, 4);
    pintor.setPen(activo ? texto_ : QColor(0x9e, 0x9e, 0x9e));
    pintor.drawText(rect(), Qt::AlignCenter, text());
}
BotonIcono::BotonIcono(Icono icono, QWidget *parent) : QToolButton(parent), icono_(icono)
{
    static const char *const nombres[] = {"boton_menu", "boton_atras", "boton_cerrar"};
    static const char *const accesibles[] = {"Menú", "Atrás", "Cerrar"};
    const auto i = static_cast<int>(icono);
    setObjectName(QString::fromLatin1(nombres[i]));
    setAccessibleName(QString::fromUtf8(accesibles[i]));
    setToolTip(accessibleName());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 48);
    setAutoRaise(true);
}

void BotonIcono::poner_color(const QColor &color)
{
    color_ = color;
    update();
}

void BotonIcono::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || (hasFocus() && foco_teclado_)) {
        // The round ink of a material icon button, in the icon's own colour.
        QColor tinta = color_;
        tinta.setAlphaF(isDown() ? 0.24 : 0.12);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(tinta);
        pintor.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    const QRectF caja(QRectF(rect()).center() - QPointF(12, 12), QSizeF(24, 24));
    static constexpr Simbolo simbolos[] = {Simbolo::menu, Simbolo::atras, Simbolo::cerrar};
    pintar_simbolo(pintor, caja, simbolos[static_cast<int>(icono_)], color_);
}

void BotonIcono::keyReleaseEvent(QKeyEvent *evento)
{
    // The ink marks focus that a person moved here with the keyboard (the Tab key is released on
    // the control it moved to), not the focus a window hands its first control when it opens.
    if (evento->key() == Qt::Key_Tab || evento->key() == Qt::Key_Backtab) {
        foco_teclado_ = true;
        update();
    }
    QToolButton::keyReleaseEvent(evento);
}

void BotonIcono::focusOutEvent(QFocusEvent *evento)
{
    foco_teclado_ = false;
    QToolButton::focusOutEvent(evento);
}
