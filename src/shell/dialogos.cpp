#include "shell/dialogos.h"

#include "base/promesa.h"
#include "red/resultado.h"
#include "shell/controles.h"
#include "shell/estilo.h"
#include "shell/navegador.h"
#include "shell/ventana.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>
#include <memory>

namespace {

// The message dialog lays out at most this much: the longest answer read as a message.
constexpr qsizetype maximo_mensaje = topes::mensaje;
// A run of this many characters without a space is no word a person reads.
constexpr qsizetype largo_corrida = 64;
constexpr qsizetype paso_corrida = 8;

// The text as the message dialog lays it out. Qt's line breaking looks for the end of a word on
// every line, so a long run without a space costs time that grows with the square of its length
// (a second for 100 KiB): such a run gets an invisible break opportunity (U+200B) every few
// characters, so it wraps at the edge in linear time. Ordinary words are left alone.
QString texto_para_mostrar(const QString &mensaje)
{
    const QStringView texto = QStringView(mensaje).left(maximo_mensaje);
    QString resultado;
    resultado.reserve(texto.size() + texto.size() / paso_corrida + 1);
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fin = inicio;
        while (fin < texto.size() && !texto[fin].isSpace())
            ++fin;
        const QStringView corrida = texto.sliced(inicio, fin - inicio);
        if (corrida.size() < largo_corrida) {
            resultado += corrida;
        } else {
            for (qsizetype i = 0; i < corrida.size(); ++i) {
                resultado += corrida[i];
                if ((i + 1) % paso_corrida == 0 && !corrida[i].isHighSurrogate())
                    resultado += QChar(0x200B);
            }
        }
        for (; fin < texto.size() && texto[fin].isSpace(); ++fin)
            resultado += texto[fin];
        inicio = fin;
    }
    if (mensaje.size() > maximo_mensaje)
        resultado += QChar(0x2026);
    return resultado;
}

// A layer over the whole window: a dimmed backdrop that takes every click and keeps the
// keyboard focus among its own controls, so nothing below can be used.
class CapaModal : public QWidget {
public:
    CapaModal(const QString &nombre, int alfa) : alfa_(alfa)
    {
        setObjectName(nombre);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Laid out for its size as when shown: the part of it that shows more than the backdrop.
    virtual QRect colocar_contenido() { return {}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        pintor.fillRect(rect(), QColor(0, 0, 0, alfa_));
    }
    void mousePressEvent(QMouseEvent *evento) override { evento->accept(); }
    void mouseReleaseEvent(QMouseEvent *evento) override { evento->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *evento) override { evento->accept(); }
    void wheelEvent(QWheelEvent *evento) override { evento->accept(); }
    void keyPressEvent(QKeyEvent *evento) override
    {
        // Alt+Left and the like must not reach the window's back handling either.
        evento->accept();
    }

    bool focusNextPrevChild(bool siguiente) override
    {
        QList<QWidget *> orden;
        const auto hijos = findChildren<QWidget *>();
        for (QWidget *w : hijos) {
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                orden.append(w);
        }
        if (orden.isEmpty())
            return true;
        const int actual = int(orden.indexOf(focusWidget()));
        const int n = int(orden.size());
        const int proximo = actual < 0 ? 0 : (actual + (siguiente ? 1 : n - 1)) % n;
        orden[proximo]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    int alfa_;
};

// The loading overlay: black at 46 % over everything and a white disc that zooms in from the
// centre holding an activity indicator. Released clicks and Escape close it.
class CapaCarga : public CapaModal {
public:
    explicit CapaCarga(std::function<void(QWidget *)> al_soltar)
        : CapaModal(QStringLiteral("carga"), 117), al_soltar_(std::move(al_soltar)),
          zoom_(new QVariantAnimation(this)), giro_(new QVariantAnimation(this))
    {
        setAccessibleName(QStringLiteral("Cargando"));
        zoom_->setStartValue(0.0);
        zoom_->setEndValue(1.0);
        zoom_->setDuration(200);
        zoom_->setEasingCurve(QEasingCurve::OutCubic);
        giro_->setStartValue(0.0);
        giro_->setEndValue(1.0);
        giro_->setDuration(1000);
        giro_->setLoopCount(-1);
        connect(zoom_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        connect(giro_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void showEvent(QShowEvent *) override
    {
        zoom_->start();
        giro_->start();
    }
    void hideEvent(QHideEvent *) override
    {
        zoom_->stop();
        giro_->stop();
    }

    void paintEvent(QPaintEvent *evento) override
    {
        CapaModal::paintEvent(evento);
        const qreal escala =
            zoom_->state() != QAbstractAnimation::Running ? 1.0 : zoom_->currentValue().toReal();
        const qreal fase =
            giro_->state() == QAbstractAnimation::Running ? giro_->currentValue().toReal() : 0.0;
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.translate(QRectF(rect()).center());
        pintor.scale(escala, escala);
        // A 60 x 60 square rounded with radius 100 is a disc.
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(Qt::white);
        pintor.drawEllipse(QPointF(0, 0), radio_disco, radio_disco);
        Indicador::pintar(pintor, QPointF(0, 0), 15, fase, Indicador::Forma::rayas,
                          QColor(0x6E, 0x6E, 0x73));
    }

    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        evento->accept();
        // The backdrop closes it, the disc in the middle does not.
        const QPointF desde_centro = evento->position() - QRectF(rect()).center();
        if (QPointF::dotProduct(desde_centro, desde_centro) > radio_disco * radio_disco)
            soltar();
    }
    void keyPressEvent(QKeyEvent *evento) override
    {
        evento->accept();
        if (evento->key() == Qt::Key_Escape)
            soltar();
    }

    QRect colocar_contenido() override
    {
        const int lado = qCeil(2 * radio_disco) + 2;
        return QRect(rect().center() - QPoint(lado / 2, lado / 2), QSize(lado, lado));
    }

private:
    static constexpr qreal radio_disco = 30;

    void soltar()
    {
        if (auto al_soltar = std::exchange(al_soltar_, nullptr))
            al_soltar(this);
    }

    std::function<void(QWidget *)> al_soltar_;
    QVariantAnimation *zoom_;
    QVariantAnimation *giro_;
};

void instalar_interfaces();

// The alert dialog: title at the top left, content, text buttons at the bottom right. A click on
// its backdrop does nothing. Its result reaches the waiting routine also when it is destroyed.
// A screen reader sees a modal dialog (rol) named by its title whose description is its text:
// that is what it reads when the focus enters the dialog, before the focused button.
class DialogoAlerta : public CapaModal {
public:
    DialogoAlerta(const QString &nombre, QAccessible::Role rol, const QString &texto,
                  std::shared_ptr<Promesa<bool>> espera, std::function<void(QWidget *)> quitar)
        : CapaModal(nombre, 138), rol_(rol), espera_(std::move(espera)), quitar_(std::move(quitar)),
          tarjeta_(new Tarjeta(this, 12))
    {
        instalar_interfaces();
        setAccessibleName(nombre_programa);
        setAccessibleDescription(texto_hablado(texto));
        auto *columna = new QVBoxLayout(tarjeta_);
        columna->setContentsMargins(24, 20, 16, 8);
        columna->setSpacing(16);
        auto *titulo = new QLabel(nombre_programa, tarjeta_);
        titulo->setObjectName(QStringLiteral("titulo_dialogo"));
        titulo->setProperty("clase", QStringLiteral("titulo_dialogo"));
        titulo->setTextFormat(Qt::PlainText);
        columna->addWidget(titulo);
        acciones_ = new QHBoxLayout;
        acciones_->setSpacing(8);
        acciones_->addStretch(1);
    }

    ~DialogoAlerta() override { espera_->cumplir(false); }

    QAccessible::Role rol() const { return rol_; }

    QRect colocar_contenido() override
    {
        colocar();
        const QGraphicsEffect *sombra = tarjeta_->graphicsEffect();
        const QRect tarjeta = tarjeta_->geometry();
        return sombra ? sombra->boundingRect().toAlignedRect().translated(tarjeta.topLeft())
                      : tarjeta;
    }

    void terminar(bool resultado)
    {
        espera_->cumplir(resultado);
        if (auto quitar = std::exchange(quitar_, nullptr))
            quitar(this);
    }

protected:
    QBoxLayout *columna() const { return static_cast<QBoxLayout *>(tarjeta_->layout()); }

    // Lays out the content; the action row comes last.
    void terminar_armado(QWidget *contenido, BotonTexto *aceptar, BotonTexto *cancelar)
    {
        contenido_ = contenido;
        columna()->addWidget(contenido);
        columna()->addLayout(acciones_);
        for (BotonTexto *boton : {aceptar, cancelar}) {
            if (!boton)
                continue;
            acciones_->addWidget(boton);
            connect(boton, &QPushButton::clicked, this,
                    [this, boton, aceptar] { terminar(boton == aceptar); });
        }
        cancelable_ = cancelar != nullptr;
        setFocusProxy(aceptar);
    }

    // The height the content wants at a given width, where it gets at most alto_max.
    virtual int alto_contenido(int ancho, int /*alto_max*/) const
    {
        return contenido_->heightForWidth(ancho);
    }

    void colocar()
    {
        const int ancho = qBound(280, width() - 80, 560);
        const int ancho_contenido = ancho - 24 - 16;
        const int resto = 20 + 28 + 16 + 16 + 52;  // margins, title, spacing, actions
        const int alto_max = qMax(60, height() - 80 - resto);
        contenido_->setFixedHeight(
            qMin(qMax(alto_contenido(ancho_contenido, alto_max), 20), alto_max));
        tarjeta_->setFixedWidth(ancho);
        tarjeta_->adjustSize();
        tarjeta_->move((width() - tarjeta_->width()) / 2, (height() - tarjeta_->height()) / 2);
    }

    void resizeEvent(QResizeEvent *) override { colocar(); }
    void showEvent(QShowEvent *) override
    {
        colocar();
        // As Qt's message boxes do when they open (on Windows the system's alert sound plays).
        if (rol_ == QAccessible::AlertMessage) {
            QAccessibleEvent alerta(this, QAccessible::Alert);
            QAccessible::updateAccessibility(&alerta);
        }
    }

    void keyPressEvent(QKeyEvent *evento) override
    {
        evento->accept();
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
            terminar(true);
        else if (evento->key() == Qt::Key_Escape)
            terminar(!cancelable_);  // a message's one button, or Cancelar
    }

private:
    // What a screen reader is told: a text longer than a person would listen to is cut (the
    // whole stays in the dialog, to read line by line).
    static QString texto_hablado(const QString &texto)
    {
        constexpr qsizetype maximo = 600;
        if (texto.size() <= maximo)
            return texto;
        qsizetype corte = maximo;
        if (texto[corte - 1].isHighSurrogate())
            --corte;
        return texto.left(corte) + QChar(0x2026);
    }

    QAccessible::Role rol_;
    std::shared_ptr<Promesa<bool>> espera_;
    std::function<void(QWidget *)> quitar_;
    Tarjeta *tarjeta_;
    QHBoxLayout *acciones_;
    QWidget *contenido_ = nullptr;
    bool cancelable_ = false;
};

class DialogoMensaje : public DialogoAlerta {
public:
    DialogoMensaje(const QString &mensaje, std::shared_ptr<Promesa<bool>> espera,
                   std::function<void(QWidget *)> quitar)
        : DialogoAlerta(QStringLiteral("dialogo_mensaje"), QAccessible::AlertMessage, mensaje,
                        std::move(espera), std::move(quitar))
    {
        // A read-only plain-text editor: a server's error page is shown as the text it is, long
        // lines wrap anywhere, and it scrolls.
        texto_ = new QTextEdit;
        texto_->setObjectName(QStringLiteral("texto_mensaje"));
        texto_->setAccessibleName(QStringLiteral("Mensaje"));
        texto_->setProperty("clase", QStringLiteral("texto_dialogo"));
        texto_->setReadOnly(true);
        texto_->setAcceptRichText(false);
        texto_->setFrameShape(QFrame::NoFrame);
        texto_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        texto_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        texto_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QString mostrado = texto_para_mostrar(mensaje);
        // A text this long never fits the window (even at 130 narrow characters a line it is
        // over sixty lines): its scroll bar is there from the start, so the editor lays it out
        // once, at the width it is shown at, and the dialog does not lay it out to measure.
        nunca_cabe_ = mostrado.size() > 8 * 1024;
        if (nunca_cabe_)
            texto_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        texto_->setPlainText(mostrado);
        auto *aceptar = new BotonTexto(QStringLiteral("Aceptar"));
        aceptar->setObjectName(QStringLiteral("boton_aceptar"));
        terminar_armado(texto_, aceptar, nullptr);
    }

protected:
    int alto_contenido(int ancho, int alto_max) const override
    {
        if (nunca_cabe_)
            return alto_max;
        QTextDocument *doc = texto_->document();
        // Taller than the room: the scroll bar takes its width from the text, which is laid out
        // at the width it is shown at (else its end would hide under the bar).
        const int barra = texto_->verticalScrollBar()->sizeHint().width();
        doc->setTextWidth(ancho);
        int alto = qCeil(doc->size().height()) + 2;
        if (alto > alto_max) {
            doc->setTextWidth(ancho - barra);
            alto = qCeil(doc->size().height()) + 2;
        }
        return alto;
    }

private:
    QTextEdit *texto_;
    bool nunca_cabe_ = false;
};

class DialogoConfirmar : public DialogoAlerta {
public:
    DialogoConfirmar(const QString &pregunta, std::shared_ptr<Promesa<bool>> espera,
                     std::function<void(QWidget *)> quitar)
        : DialogoAlerta(QStringLiteral("dialogo_confirmar"), QAccessible::Dialog, pregunta,
                        std::move(espera), std::move(quitar))
    {
        // Its name is its text: a screen reader reads the question itself.
        auto *texto = new QLabel(pregunta);
        texto->setObjectName(QStringLiteral("texto_confirmar"));
        texto->setProperty("clase", QStringLiteral("texto_dialogo"));
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *aceptar = new BotonTexto(QStringLiteral("Aceptar"));
        aceptar->setObjectName(QStringLiteral("boton_aceptar"));
        auto *cancelar = new BotonTexto(QStringLiteral("Cancelar"));
        cancelar->setObjectName(QStringLiteral("boton_cancelar"));
        terminar_armado(texto, aceptar, cancelar);
    }
};

class AccesibleDialogo : public QAccessibleWidget {
public:
    explicit AccesibleDialogo(DialogoAlerta *dialogo) : QAccessibleWidget(dialogo, dialogo->rol())
    {}

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.modal = true;
        return estado;
    }
};

// The dialogs have no meta-object of their own: Qt asks for them as plain widgets.
QAccessibleInterface *interfaz_de(const QString &clase, QObject *objeto)
{
    if (clase != QLatin1String("QWidget"))
        return nullptr;
    auto *dialogo = dynamic_cast<DialogoAlerta *>(objeto);
    return dialogo ? new AccesibleDialogo(dialogo) : nullptr;
}

void instalar_interfaces()
{
    static const bool instaladas = (QAccessible::installFactory(&interfaz_de), true);
    Q_UNUSED(instaladas);
}

}  // namespace

Dialogos::Dialogos(Navegador &navegador, QObject *parent) : QObject(parent), navegador_(navegador)
{}

namespace {

// Calls `hecho` once, a moment after the widget it is given is first painted (after the frame
// that painted it has been handed to the platform).
class TrasPintar : public QObject {
public:
    static constexpr int pausa_ms = 100;

    TrasPintar(QWidget &pintado, std::function<void()> hecho)
        : QObject(&pintado), hecho_(std::move(hecho))
    {
        pintado.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && hecho_) {
            objeto->removeEventFilter(this);
            QTimer::singleShot(pausa_ms, this, [this] {
                std::exchange(hecho_, nullptr)();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> hecho_;
};

}  // namespace

void Dialogos::preparar(QWidget &pintado, QStringList preguntas, QStringList mensajes)
{
    new TrasPintar(pintado, [self = QPointer(this), preguntas, mensajes] {
        if (self)
            self->pintar_sin_mostrar(preguntas, mensajes);
    });
}

// What a layer pays the first time one of its kind and size is drawn (a font engine per size, the
// glyphs, the text editor's first layout, the card's shadow blurred for its height) is paid here
// in idle time: each layer is built as the navigator builds it, laid out at the host's size and
// painted, hidden, into an image at the window's pixel ratio; the caches keep the rest.
void Dialogos::pintar_sin_mostrar(const QStringList &preguntas, const QStringList &mensajes)
{
    QWidget *anfitrion = navegador_.anfitrion();
    const qreal razon = anfitrion->devicePixelRatioF();
    if (razones_preparadas_.contains(razon))
        return;
    razones_preparadas_.append(razon);
    const auto pintar = [&](CapaModal *capa) {
        capa->setParent(anfitrion);
        capa->setGeometry(anfitrion->rect());
        capa->setStyleSheet(hoja_estilo());
        capa->ensurePolished();
        const QRect zona = capa->colocar_contenido();
        QImage imagen((QSizeF(zona.size()) * razon).toSize(), QImage::Format_ARGB32_Premultiplied);
        imagen.setDevicePixelRatio(razon);
        imagen.fill(Qt::transparent);
        capa->render(&imagen, QPoint(), QRegion(zona));
        delete capa;
    };
    pintar(new CapaCarga(nullptr));
    for (const QString &pregunta : preguntas)
        pintar(new DialogoConfirmar(pregunta, std::make_shared<Promesa<bool>>(this), nullptr));
    for (const QString &mensaje : mensajes)
        pintar(new DialogoMensaje(mensaje, std::make_shared<Promesa<bool>>(this), nullptr));
}

std::function<void(QWidget *)> Dialogos::quitador()
{
    return [navegador = QPointer<Navegador>(&navegador_)](QWidget *capa) {
        if (navegador)
            navegador->quitar_capa(capa);
    };
}

void Dialogos::mostrar_loading()
{
    auto *carga = new CapaCarga(quitador());
    cargas_.append(carga);
    navegador_.agregar_capa(carga, true);
}

void Dialogos::cerrar_loading()
{
    while (!cargas_.isEmpty()) {
        const QPointer<QWidget> carga = cargas_.takeLast();
        if (carga && navegador_.contiene(carga)) {
            navegador_.quitar_capa(carga);
            return;
        }
    }
}

int Dialogos::cargas_abiertas() const
{
    int abiertas = 0;
    for (const auto &carga : cargas_) {
        if (carga && navegador_.contiene(carga))
            ++abiertas;
    }
    return abiertas;
}

QCoro::Task<> Dialogos::mensaje(QString texto)
{
    auto espera = std::make_shared<Promesa<bool>>(this);
    navegador_.agregar_capa(new DialogoMensaje(texto, espera, quitador()), false);
    // Not resumed once the dialogs are gone (the promise's context), and nothing follows.
    co_await *espera;
}

QCoro::Task<> Dialogos::mensaje_y_cerrar_carga(QString texto)
{
    QPointer self(this);
    co_await mensaje(std::move(texto));
    if (self)
        cerrar_loading();
}

QCoro::Task<bool> Dialogos::confirmar(QString texto)
{
    auto espera = std::make_shared<Promesa<bool>>(this);
    navegador_.agregar_capa(new DialogoConfirmar(texto, espera, quitador()), false);
    // Not resumed once the dialogs are gone (the promise's context).
    co_return co_await *espera;
}
