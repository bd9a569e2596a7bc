/*
 * Lays out a clock-in page once, in the constructor of VistaChecador, and afterwards shows, hides
 * and fills its widgets from a ChecadorState in dibujar. Whether the camera area and the location
 * wait exist is settled at construction by what the state offers, so later code tests those two
 * pointers for null. Presses go the other way: the buttons call the state or its camera control,
 * and the page changes at the next dibujar. Sizes that follow the page or the window are set in
 * resizeEvent, not in the layouts. The free functions at the end work on the view from outside.
 */
#include "checador/vista_checador.h"

#include "base/tarea.h"
#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "checador/envio.h"
#include "paneles/menu.h"
#include "paneles/promos.h"
#include "plataforma/vista_camara.h"
#include "shell/controles.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/imagenes.h"
#include "shell/marco.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int columnas = 12;
const QColor gris_camara(0xe0, 0xe0, 0xe0);

// Enter and Return press a button like Space does.
bool es_pulsacion(const QKeyEvent *evento)
{
    // Key_Return is the main key and Key_Enter the one of the keypad, so both are tested.
    return evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
}

// One row of the twelve-column grid: the widget spans `ancho` columns after `desde` empty ones.
QHBoxLayout *fila_de_columnas(std::initializer_list<std::pair<QWidget *, int>> celdas)
{
    // Widths come from stretch factors alone: a null widget becomes an empty stretch, and what the
    // cells leave of the twelve columns is filled at the end. {4 empty, 4 camera} gives 8 used
    // columns and a closing stretch of 4, which centres the camera. The returned row has no parent
    // yet; the caller must put it in a layout or a widget.
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    int usadas = 0;
    for (const auto &[widget, ancho] : celdas) {
        if (!widget) {
            fila->addStretch(ancho);
        } else {
            // With its own horizontal policy a widget's size hint would weigh in and pull the
            // columns off the grid; Ignored leaves only the stretch. The vertical policy is kept.
            widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
            fila->addWidget(widget, ancho);
        }
        usadas += ancho;
    }
    if (usadas < columnas)
        fila->addStretch(columnas - usadas);
    return fila;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

BotonImagen::BotonImagen(Imagenes &imagenes, QUrl imagen, QWidget *parent)
    : QAbstractButton(parent), imagenes_(imagenes), imagen_(std::move(imagen))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize BotonImagen::sizeHint() const
{
    // Three to one, the same ratio as heightForWidth: 237 / 3 = 79.
    return {237, 79};
}

void BotonImagen::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The picture is asked for at the widget's size and the screen's pixel ratio, and measured in
    // device-independent units below, so that the centring also holds on scaled displays.
    const QPixmap imagen = imagenes_.ajustada(imagen_, size(), devicePixelRatioF());
    const QSizeF tamano = imagen.deviceIndependentSize();
    const QPointF esquina((width() - tamano.width()) / 2, (height() - tamano.height()) / 2);
    pintor.drawPixmap(esquina, imagen);
    const QRectF caja(esquina, tamano);
    // The press tint and the focus ring follow the picture's box, not the widget's, which may be
    // larger than the picture.
    if (isDown())
        pintor.fillRect(caja, QColor(0, 0, 0, 40));
    if (hasFocus()) {
        pintor.setPen(QPen(QColor::fromRgba(color_acento), 2));
        pintor.drawRoundedRect(caja.adjusted(1, 1, -1, -1), 6, 6);
    }
}

void BotonImagen::keyPressEvent(QKeyEvent *evento)
{
    // animateClick shows the button down for a moment before it emits clicked, so a key press
    // looks like a mouse press. Other keys, Space among them, go to the base class.
    if (es_pulsacion(evento))
        animateClick();
    else
        QAbstractButton::keyPressEvent(evento);
}

BotonCambiarCamara::BotonCambiarCamara(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"cambiar_camara"_s);
    setAccessibleName(u"Cambiar de cámara"_s);
    setToolTip(u"Cambiar de cámara"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // No layout holds this button, so it takes its size here; AreaCamara::resizeEvent reads that
    // size to place it.
    resize(sizeHint());
}

void BotonCambiarCamara::poner_simbolo(Simbolo simbolo)
{
    // AreaCamara::mostrar passes the symbol at each redraw; an unchanged one asks for no repaint.
    if (simbolo_ == simbolo)
        return;
    simbolo_ = simbolo;
    update();
}

void BotonCambiarCamara::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor::fromRgba(color_acento));
    pintor.drawEllipse(rect());
    // The light blue ink of a press; a ring for the keyboard focus.
    if (isDown()) {
        pintor.setBrush(QColor(0xbb, 0xde, 0xfb, 140));
        pintor.drawEllipse(rect());
    }
    if (hasFocus()) {
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(Qt::white, 2));
        // The ring is drawn 2 pixels inside the edge, so the 2-pixel pen is not cut off at the
        // widget's border.
        pintor.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    // A 24-pixel symbol in the 40-pixel circle leaves (40 - 24) / 2 = 8 on each side.
    pintar_simbolo(pintor, QRectF(8, 8, 24, 24), simbolo_, Qt::white);
}

void BotonCambiarCamara::keyPressEvent(QKeyEvent *evento)
{
    if (es_pulsacion(evento))
        animateClick();
    else
        QAbstractButton::keyPressEvent(evento);
}

// ---------------------------------------------------------------------------------------------

AreaCamara::AreaCamara(Imagenes &imagenes, QWidget *parent)
    : QWidget(parent), imagenes_(imagenes), vista_(new VistaCamara(this)),
      cambiar_(new BotonCambiarCamara(this)),
      error_(new QLabel(u"Error al cargar la imagen"_s, this))
{
    // The children are made in the order preview, switch button, error label, and later siblings
    // lie on top: the button must come after the preview to be seen over it. All three start
    // hidden until mostrar decides.
    setObjectName(u"area_camara"_s);
    setAccessibleName(u"Cámara"_s);
    vista_->setObjectName(u"vista_camara"_s);
    vista_->set_radio(10);
    vista_->set_llenar(true);
    vista_->hide();
    cambiar_->hide();
    error_->setObjectName(u"error_imagen"_s);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->hide();
}

void AreaCamara::mostrar(const CamaraChecador &camara)
{
    // A live preview needs a camera and no picture taken. Once there is a picture, the view is
    // given null, so it no longer holds on to the camera object, and the switch button goes with
    // it.
    const bool preview = camara.camara && !camara.foto_tomada;
    vista_->mostrar(preview ? camara.camara.get() : nullptr);
    vista_->setVisible(preview);
    cambiar_->setVisible(preview);
    cambiar_->poner_simbolo(camara.icono_camara);

    con_foto_ = camara.foto_tomada.has_value();
    const QString ruta = camara.foto_tomada.value_or(QString());
    // The file is read only when its path changes, because mostrar runs at each redraw and
    // decoding a picture is slow. A new picture under the same path is therefore read only if a
    // call without a picture came in between, which empties the path kept here.
    if (ruta != ruta_foto_) {
        ruta_foto_ = ruta;
        foto_ = QImage();
        // A path that is no file, or a file that does not load, leaves foto_ null; the label below
        // and paintEvent both take a null image with con_foto_ set as the failure.
        if (con_foto_ && QFileInfo(ruta).isFile())
            foto_.load(ruta);
    }
    error_->setVisible(con_foto_ && foto_.isNull());
    update();
}

void AreaCamara::resizeEvent(QResizeEvent *)
{
    // The children overlap, so they are placed by hand: the preview fills the area, the error text
    // keeps 8 pixels from the edges, and the button sits 8 pixels from the bottom right corner.
    vista_->setGeometry(rect());
    error_->setGeometry(rect().adjusted(8, 8, -8, -8));
    cambiar_->move(width() - cambiar_->width() - 8, height() - cambiar_->height() - 8);
}

void AreaCamara::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath borde;
    borde.addRoundedRect(QRectF(rect()), 10, 10);
    pintor.fillPath(borde, gris_camara);
    // While the preview is visible it covers the area itself, and only the grey ground is painted
    // under it.
    if (vista_->isVisible())
        return;
    pintor.setClipPath(borde);
    if (con_foto_) {
        if (foto_.isNull())
            return;
        // The picture covers the whole area and keeps its proportions, so one side may stick out.
        // A 1600x1200 picture in a 400x200 area becomes 400x300 and starts at y = (200 - 300) / 2
        // = -50; the clip path cuts off the 50 pixels above and below.
        const QSizeF tamano = foto_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        pintor.drawImage(
            QRectF(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2),
                   tamano),
            foto_);
        return;
    }
    const QPixmap marcador =
        imagenes_.ajustada(QUrl(u"qrc:/assets/foto-perfil.png"_s), size(), devicePixelRatioF());
    const QSizeF tamano = marcador.deviceIndependentSize();
    pintor.drawPixmap(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2),
                      marcador);
}

// ---------------------------------------------------------------------------------------------

VistaChecador::VistaChecador(Entorno &entorno, ChecadorState &estado, QWidget *pagina)
    : QWidget(pagina), dialogos_(entorno.dialogos)
{
    // The page must have no layout yet, since Qt refuses a second one. The dialogs are kept by
    // reference and have to outlive the view.
    setObjectName(u"vista_checador"_s);
    auto *marco_pagina = new QVBoxLayout(pagina);
    marco_pagina->setContentsMargins(0, 0, 0, 0);
    marco_pagina->addWidget(this);

    auto *raiz = columna_llena(this);
    marco_ = new Marco(entorno.imagenes, Marco::Control::menu, this);
    // The menu button opens the menu panel from the left, over the whole page.
    Menu::colocar(entorno, pagina, *marco_, estado.diseno);
    raiz->addWidget(marco_);

    // The loading view or the full one, one shown at a time. Not a stacked widget: a screen
    // reader would announce its "layered pane" before every control of the page.
    carga_ = crear_espera(this, u"cargando"_s);
    raiz->addWidget(carga_, 1);

    completa_ = new QWidget(this);
    completa_->setObjectName(u"completa"_s);
    // Hidden from the start, so that nothing of the full view is seen before the first dibujar.
    completa_->hide();
    auto *columna = columna_llena(completa_);
    auto *desplazable = crear_desplazable(completa_, u"contenido"_s);
    columna->addWidget(desplazable, 1);
    // The foot lies beside the scroll area, not in it, so the promotions stay in place while the
    // content scrolls.
    pie_ = new QWidget(completa_);
    pie_->setObjectName(u"pie"_s);
    auto *pie = columna_llena(pie_);
    promos_ = new Promos(entorno, pie_);
    pie->addWidget(promos_);
    columna->addWidget(pie_);
    raiz->addWidget(completa_, 1);

    auto *contenido = new QWidget;
    auto *capas = new QVBoxLayout(contenido);
    capas->setContentsMargins(0, 0, 0, 24);
    capas->setSpacing(0);
    capas->addWidget(new BandaTitulo(u"¿Quieres registrar?"_s, contenido));
    sucursal_ = new BandaSecundaria(QString(), contenido);
    sucursal_->setObjectName(u"banda_sucursal"_s);
    capas->addWidget(sucursal_);

    if (estado.camara()) {
        camara_ = new AreaCamara(entorno.imagenes, contenido);
        CamaraChecador *control = estado.camara();
        // The camera control is the connection's context object, so the connection ends when the
        // control is destroyed and the captured pointer is not used after that. The switch is a
        // coroutine, started here without waiting for it.
        connect(camara_->boton_cambiar(), &QAbstractButton::clicked, control,
                [control] { sin_esperar(control->cambiar()); });
        capas->addSpacing(20);
        capas->addLayout(fila_de_columnas({{nullptr, 4}, {camara_, 4}}));
    }

    capas->addSpacing(24);
    botones_ = new QWidget(contenido);
    botones_->setObjectName(u"botones"_s);
    auto *entrada =
        new BotonImagen(entorno.imagenes, QUrl(u"qrc:/assets/btnentrada.png"_s), botones_);
    entrada_ = entrada;
    entrada->setObjectName(u"entrada"_s);
    entrada->setAccessibleName(u"Entrada"_s);
    auto *salida =
        new BotonImagen(entorno.imagenes, QUrl(u"qrc:/assets/btnsalida.png"_s), botones_);
    salida->setObjectName(u"salida"_s);
    salida->setAccessibleName(u"Salida"_s);
    // 3 + 3 + 2 + 3 = 11 columns are named; fila_de_columnas adds the twelfth as empty space on
    // the right.
    auto *fila = fila_de_columnas({{nullptr, 3}, {entrada, 3}, {nullptr, 2}, {salida, 3}});
    botones_->setLayout(fila);
    // Both buttons call the same pulsar and differ only in the code. With the state as context
    // object, the captured reference is dropped along with the connection when the state goes.
    connect(entrada, &QAbstractButton::clicked, &estado,
            [&estado] { estado.pulsar(codigo_entrada); });
    connect(salida, &QAbstractButton::clicked, &estado,
            [&estado] { estado.pulsar(codigo_salida); });
    capas->addWidget(botones_);

    // Only where a fix is sent: the location wait in place of the buttons until one arrives.
    if (estado.ubicacion()) {
        espera_ubicacion_ = new QWidget(contenido);
        espera_ubicacion_->setObjectName(u"tomando_ubicacion"_s);
        auto *espera = new QVBoxLayout(espera_ubicacion_);
        espera->setSpacing(12);
        auto *texto = new QLabel(u"Tomando Ubicación"_s, espera_ubicacion_);
        texto->setFont(letra::base());
        texto->setAlignment(Qt::AlignCenter);
        espera->addWidget(texto, 0, Qt::AlignHCenter);
        auto *barra = new QProgressBar(espera_ubicacion_);
        barra->setObjectName(u"espera_ubicacion"_s);
        barra->setAccessibleName(u"Tomando Ubicación"_s);
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        barra->setRange(0, 0);
        barra->setTextVisible(false);
        barra->setFixedSize(250, 10);
        espera->addWidget(barra, 0, Qt::AlignHCenter);
        capas->addWidget(espera_ubicacion_);
    }
    capas->addStretch(1);
    // The scroll area takes ownership of the content, whose layout must be set by now or it would
    // not show. The tab order has to come after this step: setTabOrder works only on widgets of
    // one window, and until here the content had no parent.
    desplazable->setWidget(contenido);

    // Tab order is reading order: the menu, the camera switch, the two buttons, then the
    // promotions at the foot (built first, it would come right after the menu).
    if (camara_)
        setTabOrder(camara_->boton_cambiar(), entrada);
    setTabOrder(entrada, salida);
    setTabOrder(salida, promos_->boton());
}

void VistaChecador::dibujar(const ChecadorState &s)
{
    marco_->aplicar(s.diseno);
    // The menu button is withheld while the page loads.
    marco_->mostrar_control(!s.cargando);
    carga_->setVisible(s.cargando);
    completa_->setVisible(!s.cargando);
    if (!s.cargando)
        promos_->iniciar();  // the panel starts with the full view
    sucursal_->setVisible(s.mostrar_sucursal);
    sucursal_->setText(s.nombre_sucursal);
    sucursal_->setAccessibleName(s.nombre_sucursal);
    if (camara_)
        camara_->mostrar(*s.camara());
    // The location wait is shown exactly when the buttons are not, so one of the two fills this
    // place at any time.
    botones_->setVisible(s.botones_visibles());
    if (espera_ubicacion_)
        espera_ubicacion_->setVisible(!s.botones_visibles());
    // Once the buttons are on screen, the dialogs a press opens are drawn once unseen, so the
    // first clock-in after start does not wait for what their first showing costs.
    if (!s.cargando && s.botones_visibles() && !dialogos_preparados_) {
        // Set before the call, so the preparation is done at most once for each view, however
        // often it is redrawn.
        dialogos_preparados_ = true;
        QStringList preguntas, mensajes;
        for (const QString &codigo : {codigo_entrada, codigo_salida}) {
            preguntas << ChecadorState::pregunta_de(ChecadorState::nombre_de(codigo));
            mensajes << ChecadorState::exito_de(ChecadorState::nombre_de(codigo));
        }
        dialogos_.preparar(*botones_, preguntas, mensajes);
    }
}

void VistaChecador::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // The grid's column is a twelfth of the width; a button three columns wide is a third as
    // high; the camera area is 29 % of the window's height.
    const int columna = width() / columnas;
    // The fixed height replaces heightForWidth here. At a width of 480 a column is 40, so a button
    // is 3 x 40 = 120 wide and 40 high, again three to one.
    for (auto *boton : botones_->findChildren<BotonImagen *>())
        boton->setFixedHeight(columna);
    // Measured on the window, not on this view: 800 pixels give 232.
    if (camara_)
        camara_->setFixedHeight(qRound(window()->height() * 0.29));
}

VistaChecador *crear_vista_checador(Entorno &entorno, ChecadorState &estado, QWidget *pagina)
{
    // The page is the view's parent and deletes it; the caller only borrows the pointer.
    return new VistaChecador(entorno, estado, pagina);
}

void dibujar_vista_checador(VistaChecador &vista, const ChecadorState &estado)
{
    vista.dibujar(estado);
}

QWidget *primer_control_de(const VistaChecador &vista)
{
    return vista.entrada();
}

bool cerrar_programa(QWidget &pagina)
{
    // The true is fixed: it does not tell whether the window accepted the close.
    pagina.window()->close();
    return true;
}
