#include "shell/controles.h"

#include "shell/estilo.h"
#include "shell/simbolos.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QtMath>

#include <algorithm>
#include <array>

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

// The soft shadow of a rounded rectangle, blurred once and kept, instead of rendering the widget
// off screen and blurring it on every paint. The blur is Qt's own drop shadow, made at the device
// pixel ratio of what is painted on (so it is sharp at 150 or 200 %) as a nine-slice picture: a
// rectangle just big enough to hold the rounded corners and the blur. A shadow of any size is
// drawn from its slices in device pixels, without seams: the corners as they are, the sides
// tiled from strips of their one middle column (row), and nothing under the figure, which covers
// it. So a shadow costs no picture of its own size, and a paint blends only its rim.
class SombraFija : public QGraphicsEffect {
public:
    SombraFija(const Sombra &sombra, QObject *parent)
        : QGraphicsEffect(parent), sombra_(sombra),
          margen_(qCeil(sombra.desenfoque) + qCeil(qAbs(sombra.caida)))
    {}

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-margen_, -margen_, margen_, margen_);
    }

protected:
    void draw(QPainter *pintor) override
    {
        const QRectF figura = sourceBoundingRect(Qt::LogicalCoordinates);
        const qreal razon = pintor->device() ? pintor->device()->devicePixelRatio() : 1.0;
        pintar_sombra(*pintor, figura, razon);
        drawSource(pintor);
    }

private:
    // The blurred piece a shadow is drawn from, and the strips its stretched sides are tiled with
    // (by part index along the other axis; null where that part is not stretched).
    struct Partes {
        QPixmap pieza;
        std::array<QPixmap, 3> tira_x;  // the parts (1, j): the middle column, repeated across
        std::array<QPixmap, 3> tira_y;  // the parts (i, 1): the middle row, repeated down
    };

    // How wide (high) a strip is: wide enough that tiling it takes few blends per row.
    static constexpr int largo_tira = 64;

    void pintar_sombra(QPainter &pintor, const QRectF &figura, qreal razon) const
    {
        const int margen = qRound(margen_ * razon);
        const QSize tamano = (QSizeF(figura.size()) * razon).toSize();
        // The corner slice holds the rounded corner and everything the blur carries from it.
        const int esquina = qCeil((sombra_.radio + sombra_.desenfoque) * razon) + 1;
        const int lado = 2 * esquina + 1;
        // An axis at least that long is cut in three parts: the first and last taken whole, the
        // middle stretched from the one column (row) between them; a shorter one is taken whole.
        const bool cortar_x = tamano.width() >= lado, cortar_y = tamano.height() >= lado;
        const QSize de_pieza(cortar_x ? lado : tamano.width(), cortar_y ? lado : tamano.height());
        const int k = margen + esquina;
        const Tramos x = tramos(cortar_x, tamano.width() + 2 * margen, k);
        const Tramos y = tramos(cortar_y, tamano.height() + 2 * margen, k);
        const Partes &partes = partes_de(de_pieza, margen, razon, x, y);

        // In device pixels from here: the combined transform leaves out only the painter's
        // redirection, which the scale below puts back in device pixels too.
        const QPoint origen =
            pintor.combinedTransform().map(figura.topLeft()).toPoint() - QPoint(margen, margen);
        pintor.save();
        pintor.setViewTransformEnabled(false);
        pintor.setWorldTransform(QTransform::fromScale(1 / razon, 1 / razon));
        for (int i = 0; i < x.cuantos; ++i) {
            for (int j = 0; j < y.cuantos; ++j) {
                if (i == 1 && j == 1)
                    continue;  // under the figure
                const QRect destino(origen.x() + x.destino[i], origen.y() + y.destino[j],
                                    x.largo[i], y.largo[j]);
                if (x.cuantos == 3 && i == 1)
                    pintor.drawTiledPixmap(destino, partes.tira_x[j]);
                else if (y.cuantos == 3 && j == 1)
                    pintor.drawTiledPixmap(destino, partes.tira_y[i]);
                else
                    pintor.drawPixmap(destino.topLeft(), partes.pieza,
                                      QRect(x.origen[i], y.origen[j], x.largo[i], y.largo[j]));
            }
        }
        pintor.restore();
    }

    // What tells one blurred figure from another: the shadow, the pixel ratio and the size.
    QString clave_de(QSize tamano, qreal razon) const
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6x%7")
            .arg(sombra_.desenfoque)
            .arg(sombra_.caida)
            .arg(sombra_.opacidad)
            .arg(sombra_.radio)
            .arg(razon)
            .arg(tamano.width())
            .arg(tamano.height());
    }

    // The parts of one axis of `total` device pixels, with corner parts of k.
    struct Tramos {
        int cuantos = 1;
        int destino[3] = {}, largo[3] = {}, origen[3] = {}, largo_origen[3] = {};
    };
    static Tramos tramos(bool cortar, int total, int k)
    {
        if (!cortar)
            return {1, {0}, {total}, {0}, {total}};
        return {3, {0, k, total - k}, {k, total - 2 * k, k}, {0, k, k + 1}, {k, 1, k}};
    }

    // The blurred figure the parts come from, with its strips: the same for every size along a
    // cut axis, so a shadow is blurred once per pixel ratio (and per length of an axis too short
    // to cut), not for every new size.
    const Partes &partes_de(QSize tamano, int margen, qreal razon, const Tramos &x,
                            const Tramos &y) const
    {
        static QHash<QString, Partes> hechas;
        const QString clave = clave_de(tamano, razon);
        auto hallada = hechas.constFind(clave);
        if (hallada != hechas.cend())
            return *hallada;
        const QImage pieza = difuminada(tamano, margen, razon);
        Partes partes;
        partes.pieza = QPixmap::fromImage(pieza);
        for (int j = 0; x.cuantos == 3 && j < y.cuantos; ++j)
            partes.tira_x[j] =
                QPixmap::fromImage(pieza.copy(x.origen[1], y.origen[j], 1, y.largo_origen[j])
                                       .scaled(largo_tira, y.largo_origen[j]));
        for (int i = 0; y.cuantos == 3 && i < x.cuantos; ++i)
            partes.tira_y[i] =
                QPixmap::fromImage(pieza.copy(x.origen[i], y.origen[1], x.largo_origen[i], 1)
                                       .scaled(x.largo_origen[i], largo_tira));
        return *hechas.emplace(clave, std::move(partes));
    }

    // Qt's drop shadow of a rounded rectangle of figura device pixels, in a frame of margen,
    // with the rectangle itself taken out (the widget covers it).
    QImage difuminada(QSize figura, int margen, qreal razon) const
    {
        QPainterPath forma;
        forma.addRoundedRect(QRectF(QPointF(), figura), sombra_.radio * razon,
                             sombra_.radio * razon);
        QGraphicsScene escena;
        QGraphicsPathItem *pieza = escena.addPath(forma, Qt::NoPen, Qt::black);
        auto *efecto = new QGraphicsDropShadowEffect;
        efecto->setBlurRadius(sombra_.desenfoque * razon);
        efecto->setOffset(0, sombra_.caida * razon);
        efecto->setColor(QColor(0, 0, 0, sombra_.opacidad));
        pieza->setGraphicsEffect(efecto);
        QImage imagen(figura + QSize(2 * margen, 2 * margen), QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        escena.render(&p, QRectF(imagen.rect()),
                      QRectF(-margen, -margen, imagen.width(), imagen.height()));
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(forma.translated(margen, margen), Qt::black);
        return imagen;
    }

    Sombra sombra_;
    int margen_;
};

}  // namespace

void poner_sombra(QWidget *widget, const Sombra &sombra)
{
    widget->setGraphicsEffect(new SombraFija(sombra, widget));
}

void anillo_foco::pintar(QPainter &pintor, const QRectF &forma, qreal radio,
                         bool sobre_colores_ajenos)
{
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(Qt::NoBrush);
    const auto trazar = [&](unsigned color, qreal dentro) {
        const qreal d = dentro + grosor / 2;
        const QRectF linea = forma.adjusted(d, d, -d, -d);
        pintor.setPen(QPen(QColor::fromRgba(color), grosor));
        if (radio < 0)
            pintor.drawEllipse(linea);
        else
            pintor.drawRoundedRect(linea, qMax<qreal>(0, radio - d), qMax<qreal>(0, radio - d));
    };
    if (sobre_colores_ajenos) {
        trazar(claro, 0);
        trazar(oscuro, grosor);
    } else {
        trazar(azul, 0);
    }
    pintor.restore();
}

namespace {

constexpr char propiedad_foco[] = "anillo_foco_visible";

class SeguidorFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
            const auto *foco = static_cast<QFocusEvent *>(evento);
            const Qt::FocusReason razon = foco->reason();
            if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason)
                objeto->setProperty(propiedad_foco,
                                    foco->gotFocus() && razon != Qt::MouseFocusReason);
            static_cast<QWidget *>(objeto)->update();
        }
        return false;
    }
};

}  // namespace

void anillo_foco::seguir(QWidget *widget)
{
    widget->installEventFilter(new SeguidorFoco(widget));
}

bool anillo_foco::visible(const QWidget *widget)
{
    return widget->hasFocus() && widget->property(propiedad_foco).toBool();
}

void anillo_foco::mostrar(QWidget *widget)
{
    widget->setProperty(propiedad_foco, true);
    widget->update();
}

namespace {

// A picked card is one item of a list: its text is its name, so what it holds is not repeated.
class AccesibleOpcion : public QAccessibleWidget {
public:
    explicit AccesibleOpcion(TarjetaOpcion *tarjeta)
        : QAccessibleWidget(tarjeta, QAccessible::ListItem)
    {}

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // The first action is the default one a screen reader offers.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &accion) override
    {
        if (accion == pressAction())
            static_cast<TarjetaOpcion *>(widget())->elegir();
        else
            QAccessibleWidget::doAction(accion);
    }
};

QAccessibleInterface *interfaz_de(const QString &clase, QObject *objeto)
{
    auto *widget = qobject_cast<QWidget *>(objeto);
    if (!widget)
        return nullptr;
    if (clase == QLatin1String("TarjetaOpcion"))
        return new AccesibleOpcion(static_cast<TarjetaOpcion *>(widget));
    if (clase == QLatin1String("ListaOpciones"))
        return new QAccessibleWidget(widget, QAccessible::List);
    // Qt would make a card a frame, which screen readers take for a window of its own.
    if (clase == QLatin1String("Tarjeta"))
        return new QAccessibleWidget(widget, QAccessible::Client);
    return nullptr;
}

void instalar_interfaces()
{
    static const bool instaladas = (QAccessible::installFactory(&interfaz_de), true);
    Q_UNUSED(instaladas);
}

}  // namespace

Tarjeta::Tarjeta(QWidget *parent, int elevacion) : QFrame(parent)
{
    instalar_interfaces();
    setAttribute(Qt::WA_StyledBackground);
    if (elevacion > 0)
        poner_sombra(this, {8.0 * elevacion, qreal(elevacion), 70, 8});
}

TarjetaOpcion::TarjetaOpcion(const QString &texto, QWidget *parent) : Tarjeta(parent)
{
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    anillo_foco::seguir(this);
    // The text comes from the service: plain text.
    auto *etiqueta = new QLabel(texto, this);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    auto *fila = new QVBoxLayout(this);
    fila->setContentsMargins(20, 18, 20, 18);
    fila->addWidget(etiqueta);
}

void TarjetaOpcion::paintEvent(QPaintEvent *evento)
{
    Tarjeta::paintEvent(evento);
    if (anillo_foco::visible(this)) {
        QPainter pintor(this);
        anillo_foco::pintar(pintor, QRectF(rect()), 8, false);
    }
}

void TarjetaOpcion::mouseReleaseEvent(QMouseEvent *evento)
{
    if (rect().contains(evento->position().toPoint()))
        elegir();
}

void TarjetaOpcion::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: elegir(); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The cards of the same list, top to bottom.
        QList<TarjetaOpcion *> hermanas =
            parentWidget()->findChildren<TarjetaOpcion *>(Qt::FindDirectChildrenOnly);
        std::sort(hermanas.begin(), hermanas.end(),
                  [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
        const qsizetype aqui = hermanas.indexOf(this);
        const qsizetype otra = aqui + (evento->key() == Qt::Key_Down ? 1 : -1);
        if (otra >= 0 && otra < hermanas.size())
            hermanas[otra]->setFocus(evento->key() == Qt::Key_Down ? Qt::TabFocusReason
                                                                   : Qt::BacktabFocusReason);
        return;
    }
    default: Tarjeta::keyPressEvent(evento);
    }
}

ListaOpciones::ListaOpciones(const QString &titulo, QWidget *parent) : QWidget(parent)
{
    instalar_interfaces();
    setAccessibleName(titulo);
}

BotonTexto::BotonTexto(const QString &texto, QWidget *parent) : QPushButton(texto, parent)
{
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAutoDefault(true);
    anillo_foco::seguir(this);
}

void BotonTexto::paintEvent(QPaintEvent *evento)
{
    QPushButton::paintEvent(evento);
    if (anillo_foco::visible(this)) {
        QPainter pintor(this);
        anillo_foco::pintar(pintor, QRectF(rect()), 4, false);
    }
}

BotonRelleno::BotonRelleno(const QString &texto, QWidget *parent)
    : QPushButton(texto, parent), fondo_(acento)
{
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(true);
    poner_sombra(this, {10, 2, 80, 4});
    anillo_foco::seguir(this);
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
    // Its colours are the company's: the ring must stand out from any of them.
    if (anillo_foco::visible(this))
        anillo_foco::pintar(pintor, QRectF(rect()), 4, true);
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
    anillo_foco::seguir(this);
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
    const QRectF circulo = QRectF(rect()).adjusted(2, 2, -2, -2);
    const bool foco = anillo_foco::visible(this);
    if (underMouse() || isDown() || foco) {
        // The round ink of a material icon button, in the icon's own colour.
        QColor tinta = color_;
        tinta.setAlphaF(isDown() ? 0.24 : 0.12);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(tinta);
        pintor.drawEllipse(circulo);
    }
    // The ink alone is too faint to find the focus by: the header is in the company's colours.
    if (foco)
        anillo_foco::pintar(pintor, circulo, -1, true);
    const QRectF caja(QRectF(rect()).center() - QPointF(12, 12), QSizeF(24, 24));
    static constexpr Simbolo simbolos[] = {Simbolo::menu, Simbolo::atras, Simbolo::cerrar};
    pintar_simbolo(pintor, caja, simbolos[static_cast<int>(icono_)], color_);
}

void BotonIcono::keyPressEvent(QKeyEvent *evento)
{
    // A button pressed with Return, as a push button is.
    const bool intro = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    if (intro && !evento->isAutoRepeat()
        && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        evento->accept();
        click();
        return;
    }
    QToolButton::keyPressEvent(evento);
}

void BotonIcono::keyReleaseEvent(QKeyEvent *evento)
{
    // Focus that a person moved here with the keyboard shows, even where the control was handed
    // it without a reason (the Tab key is released on the control it moved to).
    if (evento->key() == Qt::Key_Tab || evento->key() == Qt::Key_Backtab)
        anillo_foco::mostrar(this);
    QToolButton::keyReleaseEvent(evento);
}
