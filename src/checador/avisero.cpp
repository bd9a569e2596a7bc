/*
 * Turns one request to the service into at most one dialog page on the navigator's stack. The
 * coroutine avisero() posts the user and the kind, LecturaAviso classifies the answer, and its
 * type decides between doing nothing, the failure path and a new window. The window keeps the
 * notice in AviseroState, and its constructor builds title and body from there once; later redraws
 * touch only the header. Both closing buttons lead to cerrar().
 */
#include "checador/avisero.h"

#include "base/consola.h"
#include "base/vivo.h"
#include "nucleo/configuracion.h"
#include "red/contrato.h"
#include "red/servicio.h"
#include "shell/controles.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/marco.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb rojo_cerrar = 0xFFC00003;

// The notice body: the toolkit's rich-text subset, read-only, sized to its whole text (the page
// scrolls, not the body). Links are plain text to the mouse and the keyboard.
class TextoAviso : public QTextBrowser {
public:
    explicit TextoAviso(QWidget *parent) : QTextBrowser(parent)
    {
        setObjectName(u"mensaje_aviso"_s);
        // No name: a screen reader reads a text without one by its own text.
        setAccessibleDescription(u"Mensaje del aviso"_s);
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        const QFont cuerpo = letra::cuerpo();
        setFont(cuerpo);
        // Must precede setHtml(): a default style sheet has no effect on content already in the
        // document. The font has to be sized in pixels, since pixelSize() is -1 for one sized in
        // points.
        document()->setDefaultStyleSheet(u"html { font-family: %1; font-size: %2px; }"_s.arg(
            cuerpo.family(), QString::number(cuerpo.pixelSize())));
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                this, [this](const QSizeF &tamano) {
                    // The layout reports a new size whenever the text or the width changes its
                    // wrapping, so the height follows. It is rounded up because the scroll bars
                    // are off and a lost fraction would clip the last line: 120.4 becomes 121,
                    // plus the frame on both sides.
                    setFixedHeight(qCeil(tamano.height()) + 2 * frameWidth());
                });
    }

    QVariant loadResource(int tipo, const QUrl &nombre) override
    {
        // Images and style sheets named by the notice's HTML are answered here alone; the base
        // class, which would look for them in files, is not consulted.
        return recurso_aviso(tipo, nombre);
    }
};

// The title line: the service's colours, the text plain and centred.
QLabel *linea_titulo(const Aviso &aviso, QWidget *padre)
{
    auto *titulo = new QLabel(aviso.titulo, padre);
    titulo->setObjectName(u"titulo_aviso"_s);
    titulo->setAccessibleName(aviso.titulo);
    // Without this the label would guess the format and could render markup in the service's
    // title.
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setWordWrap(true);
    titulo->setContentsMargins(16, 14, 16, 14);
    titulo->setFont(letra::titulo());
    QPalette paleta = titulo->palette();
    // A colour that color_de_aviso() does not yield falls back to no background or to black text.
    // The background shows only because the label is told to fill itself below.
    paleta.setColor(QPalette::Window, color_de_aviso(aviso.fondotit).value_or(Qt::transparent));
    paleta.setColor(QPalette::WindowText, color_de_aviso(aviso.coltit).value_or(Qt::black));
    titulo->setPalette(paleta);
    titulo->setAutoFillBackground(true);
    return titulo;
}

}  // namespace

// The strings and the callback are taken by value because the frame outlives the call; entorno is
// a reference and must outlive the request.
QCoro::Task<> avisero(Entorno &entorno, QPointer<QObject> contexto, QString usuario, QString es,
                      std::function<void(QString)> mensaje_final)
{
    if (!contexto)
        co_return;
    Campos campos;
    campos.append({contrato::campo::usuario, usuario});
    campos.append({contrato::campo::es, es});
    const auto resultado = co_await esperar_vivo(
        contexto, entorno.servicio.post(entorno.configuracion.servicio(contrato::aviso), campos,
                                        entorno.tiempos.limite_peticion, topes::aviso));
    // Two layers: the outer optional is empty once contexto is gone, while the Intento inside
    // tells an answer from a failure.
    if (!resultado)
        co_return;

    // Captures by reference, which holds because it is called only within this frame. An empty
    // mensaje_final is allowed, hence the test; calling it would throw.
    const auto fallar = [&](const QString &linea, const QString &texto) {
        entorno.dialogos.cerrar_loading();
        consola(linea);
        if (mensaje_final)
            mensaje_final(texto);
    };

    if (const Falla *falla = resultado->si_falla()) {
        // A time-out shows its kind; any other failure its own description.
        fallar(texto_de_falla(*falla),
               falla->tipo == Falla::Tipo::tiempo_agotado ? texto_tiempo_agotado : falla->texto);
        co_return;
    }
    const Respuesta &respuesta = resultado->valor();
    if (!respuesta.texto_valido)
        co_return;

    const LecturaAviso lectura = LecturaAviso::desde(respuesta.texto);
    if (lectura.respuesta)
        consola(*lectura.respuesta);
    // For a failure found in the answer, the console gets the fixed connection text and the screen
    // gets the answer's own.
    switch (lectura.tipo) {
    case LecturaAviso::Tipo::nada: break;
    case LecturaAviso::Tipo::falla: fallar(texto_error_conexion, lectura.falla); break;
    case LecturaAviso::Tipo::aviso:
        entorno.navegador.empujar_dialogo(
            new Avisero(entorno, entorno.navegador.anfitrion(), lectura.aviso));
        break;
    }
}

// ---------------------------------------------------------------------------------------------

AviseroState::AviseroState(Entorno &entorno, Aviso aviso_recibido, QObject *parent)
    : Estado(entorno, parent), aviso(std::move(aviso_recibido))
{}

// ---------------------------------------------------------------------------------------------

Avisero::Avisero(Entorno &entorno, QWidget *parent, Aviso aviso)
    : Pantalla(entorno, parent, std::move(aviso))
{
    setObjectName(u"avisero"_s);
    setAccessibleName(u"Aviso"_s);
    setAttribute(Qt::WA_StyledBackground);

    auto *raiz = columna_llena(this);
    marco_ = new Marco(entorno.imagenes, Marco::Control::cerrar, this);
    connect(marco_, &Marco::control_pulsado, this, &Avisero::cerrar);
    raiz->addWidget(marco_);

    auto *desplazable = crear_desplazable(this, u"lista_aviso"_s);
    desplazable->setFocusPolicy(Qt::NoFocus);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 24);
    columna->setSpacing(16);
    // Read from the state, because the constructor's parameter was already given up to the base
    // class.
    columna->addWidget(linea_titulo(estado_->aviso, contenido));

    auto *texto = new TextoAviso(contenido);
    const CuerpoAviso cuerpo = CuerpoAviso::desde(estado_->aviso.mensaje);
    if (cuerpo.html)
        texto->setHtml(cuerpo.texto);
    else
        texto->setPlainText(cuerpo.texto);
    // The column has no side margins so that the title's background spans the full width; the body
    // gets its own here.
    auto *margen = new QVBoxLayout;
    margen->setContentsMargins(16, 0, 16, 0);
    margen->addWidget(texto);
    columna->addLayout(margen);

    auto *cerrar = new BotonRelleno(u"Cerrar"_s, contenido);
    cerrar->setObjectName(u"cerrar_aviso"_s);
    cerrar->poner_colores(QColor::fromRgba(rojo_cerrar), Qt::white);
    cerrar->setMinimumWidth(200);
    connect(cerrar, &QPushButton::clicked, this, &Avisero::cerrar);
    columna->addWidget(cerrar, 0, Qt::AlignHCenter);
    columna->addStretch(1);
    desplazable->setWidget(contenido);
    raiz->addWidget(desplazable, 1);

    texto_ = texto;
    setTabOrder(marco_->control(), texto);
    setTabOrder(texto, cerrar);
}

void Avisero::redibujar()
{
    marco_->aplicar(estado_->diseno);
}

void Avisero::cerrar()
{
    entorno_.navegador.quitar_capa(this);
}

// Qt hands Tab from a child up through its parents, so this is asked before the top-level window
// can move the focus elsewhere.
bool Avisero::focusNextPrevChild(bool siguiente)
{
    QList<QWidget *> orden;
    // The focus chain is a ring through the whole top-level window, so the walk ends on coming
    // back to this widget and keeps only its usable descendants.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus))
            orden.append(w);
    }
    if (orden.isEmpty())
        return false;
    const auto actual = orden.indexOf(QApplication::focusWidget());
    const auto n = orden.size();
    // Adding n - 1 steps back without going negative: with 3 controls, back from 0 gives 2, and
    // forward from 2 gives 0. Focus outside the list (index -1) goes to the first control in
    // either direction.
    const auto proximo = actual < 0 ? 0 : (actual + (siguiente ? 1 : n - 1)) % n;
    orden[proximo]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
