#include "ingreso/home.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "ingreso/guardado.h"
#include "ingreso/layout_sucursales.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "nucleo/tipo_checador.h"
#include "red/contrato.h"
#include "red/servicio.h"
#include "shell/campo_clave.h"
#include "shell/controles.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/imagenes.h"
#include "shell/simbolos.h"
#include "shell/ventana.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HomeState::HomeState(Entorno &entorno, QObject *parent) : Estado(entorno, parent) {}

void HomeState::iniciar()
{
    sin_esperar(ver_preferencias());
}

QCoro::Task<> HomeState::ver_preferencias()
{
    Entorno &e = entorno_;
    Preferencias &prefs = e.preferencias;
    const auto correo_guardado = prefs.leer(Clave::correo);
    const auto password = co_await esperar_vivo(this, prefs.leer_password());
    if (!password)
        co_return;
    const auto idempresa = prefs.leer(Clave::idempresa);
    usuario = prefs.leer(Clave::usuario);
    tipo_checador = prefs.leer(Clave::tipo_checador);

    if (correo_guardado)
        correo = *correo_guardado;
    if (*password)
        pass = **password;
    if (idempresa)
        idemp = *idempresa;

    if (usuario && !usuario->isEmpty()) {
        if (const auto ruta = ruta_de_tipo(tipo_checador.value_or(QString()))) {
            const QString tipo = *tipo_checador;
            consola(tipo == u"1"_s ? u"aqui"_s : u"aqui "_s + tipo);
            reenviado = e.navegador.reemplazar(*ruta);
        }
    }
    consola(u"usuario: "_s + usuario.value_or(u"null"_s));
    consola(u"tipo_checador: "_s + tipo_checador.value_or(u"null"_s));

    cargando = false;
    emit cambio();
}

void HomeState::mostrar_loading()
{
    entorno_.dialogos.mostrar_loading();
}

QCoro::Task<Intento<QString>> HomeState::ingresar(QString correo, QString pass, QString idemp)
{
    Entorno &e = entorno_;
    mostrar_loading();
    Campos campos;
    campos.append({contrato::campo::correo, correo});
    campos.append({contrato::campo::pass, pass});
    campos.append({contrato::campo::idemp, idemp});
    const auto resultado =
        co_await esperar_vivo(this, e.servicio.post(e.configuracion.servicio(contrato::ingreso),
                                                    campos, e.tiempos.limite_peticion));
    if (!resultado)
        co_return Intento<QString>::fallo(u"La pantalla se cerró."_s);

    e.dialogos.cerrar_loading();
    if (const Respuesta *respuesta = resultado->si_valor()) {
        consola(u"Response status: "_s + QString::number(respuesta->estado));
        consola(u"Response body: "_s + respuesta->texto);
        co_return respuesta->texto;
    }
    const Falla falla = resultado->falla();
    consola(texto_de_falla(falla));
    co_return Falla{falla.tipo, texto_de_falla(falla)};
}

QCoro::Task<> HomeState::guardar_preferencias(QString correo, QString pass, QString idemp,
                                              DatosIngreso datos)
{
    // What is remembered is decided before the first wait; after it the routine touches no member.
    // (Named values: g++ 12 mishandles temporaries made inside a co_await expression.)
    if (!recordar)
        correo = pass = idemp = u""_s;
    Preferencias &prefs = entorno_.preferencias;
    prefs.escribir(Clave::correo, correo);
    co_await sin_vigilar(prefs.escribir_password(pass));
    prefs.escribir(Clave::idempresa, idemp);
    prefs.escribir(Clave::usuario, datos.usuario);
    prefs.escribir(Clave::cfondo, datos.cfondo);
    prefs.escribir(Clave::cboton, datos.cboton);
    prefs.escribir(Clave::ctxtboton, datos.ctxtboton);
    prefs.escribir(Clave::ciconos, datos.ciconos);
    prefs.escribir(Clave::imglogin, datos.imglogin);
    prefs.escribir(Clave::imglogo, datos.imglogo);
}

void HomeState::guardar_prefs_sucursales_configuracion(QString tipo_checador, QString sucursal)
{
    // The one branch of the user has no name to show.
    guardar_sucursal(entorno_.preferencias, std::move(tipo_checador), std::move(sucursal),
                     QString(u""_s));
}

void HomeState::abrir_sucursales(QStringList sucursales)
{
    entorno_.navegador.empujar_dialogo(
        new Layout_Sucursales(entorno_, entorno_.navegador.anfitrion(), std::move(sucursales)));
}

QCoro::Task<> HomeState::iniciar_sesion()
{
    Entorno &e = entorno_;
    // What was sent is what gets remembered, even if a field is edited while the request runs.
    const QString correo_enviado = correo, pass_enviado = pass, idemp_enviado = idemp;
    const auto enviado = co_await esperar_vivo(this, ingresar(correo, pass, idemp));
    if (!enviado)
        co_return;
    if (!*enviado) {
        sin_esperar(avisar_fallo(enviado->error()));
        vaciar_campos();
        co_return;
    }
    const auto respuesta = RespuestaIngreso::desde(**enviado);
    if (respuesta.exito() && respuesta.completa()) {
        // The user reaches the file with their design and their branch, or with no branch until
        // they pick one from the list: never beside the branch an earlier user left, which the
        // next start would forward them to.
        const auto juntas = e.preferencias.juntar();
        if (respuesta.con_lista())
            olvidar_sucursal(e.preferencias);
        const bool guardado =
            co_await esperar_vivo(this, guardar_preferencias(correo_enviado, pass_enviado,
                                                             idemp_enviado, respuesta.datos()));
        if (!guardado)
            co_return;
        if (respuesta.con_lista()) {
            abrir_sucursales(respuesta.sucursales());
        } else {
            guardar_prefs_sucursales_configuracion(respuesta.tipo_checador(), respuesta.sucursal());
            if (const auto ruta = ruta_de_tipo(respuesta.tipo_checador()))
                e.navegador.reemplazar(*ruta);
            else
                sin_esperar(avisar_fallo(texto_tipo_no_admitido));
        }
    } else {
        QString mensaje = respuesta.mensaje();
        if (respuesta.exito())
            mensaje = texto_incompleta;
        else if (mensaje.trimmed().isEmpty())
            mensaje = texto_sin_respuesta;
        sin_esperar(avisar_fallo(mensaje));
    }
    vaciar_campos();
}

QCoro::Task<> HomeState::avisar_fallo(QString texto)
{
    const bool visto =
        co_await esperar_vivo(this, entorno_.dialogos.mensaje_y_cerrar_carga(std::move(texto)));
    if (visto)
        emit fallo_visto();
}

void HomeState::vaciar_campos()
{
    correo.clear();
    pass.clear();
    idemp.clear();
    emit cambio();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The symbol at the start of a field: painted, not a control, so that a screen reader meets the
// field alone (QLineEdit::addAction would put an unnamed button there). Sized and placed as
// QLineEdit places the icon of a leading action.
void poner_simbolo(Simbolo simbolo, QLineEdit *campo)
{
    const int lado = campo->style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, campo);
    auto *dibujo = new SimboloPintado(simbolo, QColor(0x75, 0x75, 0x75), lado, campo);
    dibujo->setFixedSize(lado + 6, lado + 2);
    const int margen = campo->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, campo);
    auto *fila = new QHBoxLayout(campo);
    fila->setContentsMargins(margen, 0, 0, 0);
    fila->addWidget(dibujo, 0, Qt::AlignVCenter);
    fila->addStretch(1);
    campo->setTextMargins(margen + dibujo->width(), 0, 0, 0);
}

QLineEdit *campo(const QString &nombre, const QString &pista, Simbolo simbolo, QWidget *padre,
                 QLineEdit *edit = nullptr)
{
    if (!edit)
        edit = new CampoTexto(padre);
    edit->setObjectName(nombre);
    edit->setAccessibleName(pista);
    edit->setPlaceholderText(pista);
    poner_simbolo(simbolo, edit);
    return edit;
}

}  // namespace

Home::Home(Entorno &entorno, QWidget *parent) : Pantalla(entorno, parent)
{
    setObjectName(u"home"_s);
    // A click on an empty part of the page takes the focus away from the fields.
    setFocusPolicy(Qt::ClickFocus);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);

    auto *indicador = new Indicador(this);
    indicador->poner_color(Qt::white);
    espera_ = new QWidget(this);
    espera_->setObjectName(u"espera"_s);
    auto *centro = new QHBoxLayout(espera_);
    centro->addWidget(indicador, 0, Qt::AlignCenter);
    raiz->addWidget(espera_);

    // The form is built once the stored data are read, so a remembered user, whose start goes
    // straight on to the clock-in screen, never pays for it. The first frame draws the state at
    // once (the navigator starts the state next).
    redibujar();
}

void Home::crear_formulario()
{
    auto *raiz = static_cast<QVBoxLayout *>(layout());
    formulario_ = crear_desplazable(this, u"formulario"_s);
    // The page's colour shows through (no sheet of its own: it would cost a style pass).
    formulario_->viewport()->setAutoFillBackground(false);
    raiz->addWidget(formulario_);

    auto *lienzo = new QWidget(formulario_->viewport());
    lienzo->setFocusPolicy(Qt::ClickFocus);
    auto *fila = new QHBoxLayout(lienzo);
    fila->setContentsMargins(0, 0, 0, 0);
    auto *columna = new QWidget(lienzo);
    columna->setObjectName(u"columna"_s);
    columna->setFixedWidth(Ventana::tamano.width() * 2 / 3);
    fila->addWidget(columna, 0, Qt::AlignHCenter);

    auto *capas = new QVBoxLayout(columna);
    capas->setContentsMargins(0, 40, 0, 40);
    capas->setSpacing(16);

    imagen_ = new ImagenRed(entorno_.imagenes, Ventana::tamano.width() / 3, columna);
    imagen_->setObjectName(u"imagen_login"_s);
    capas->addWidget(imagen_, 0, Qt::AlignHCenter);
    capas->addSpacing(16);

    correo_ = campo(u"correo"_s, u"Correo / No Empleado"_s, Simbolo::persona, columna);
    pass_ = campo(u"pass"_s, u"Contraseña"_s, Simbolo::candado, columna, new CampoClave(columna));
    idemp_ = campo(u"idemp"_s, u"Id de Empresa"_s, Simbolo::escudo, columna);
    for (QLineEdit *edit : {correo_, pass_, idemp_})
        capas->addWidget(edit);

    recordar_ = new QCheckBox(u"Recordar los datos del último usuario logueado"_s, columna);
    recordar_->setObjectName(u"recordar"_s);
    poner_claro(*recordar_);
    capas->addWidget(recordar_);
    capas->addSpacing(8);

    ingresar_ = new BotonRelleno(u"Ingresar"_s, columna);
    ingresar_->setObjectName(u"ingresar"_s);
    ingresar_->setAccessibleName(u"Ingresar"_s);
    ingresar_->setFixedWidth(Ventana::tamano.width() / 2);
    ingresar_->setCursor(Qt::PointingHandCursor);
    capas->addWidget(ingresar_, 0, Qt::AlignHCenter);
    capas->addStretch(1);
    formulario_->setWidget(lienzo);
    lienzo->setAutoFillBackground(false);  // setWidget() turns it on

    connect(correo_, &QLineEdit::textEdited, this,
            [this](const QString &t) { estado_->correo = t; });
    connect(pass_, &QLineEdit::textEdited, this, [this](const QString &t) { estado_->pass = t; });
    connect(idemp_, &QLineEdit::textEdited, this, [this](const QString &t) { estado_->idemp = t; });
    connect(recordar_, &QCheckBox::toggled, this, [this](bool v) { estado_->recordar = v; });
    const auto ingresar = [this] { sin_esperar(estado_->iniciar_sesion()); };
    connect(ingresar_, &QPushButton::clicked, this, ingresar);
    for (QLineEdit *edit : {correo_, pass_, idemp_})
        connect(edit, &QLineEdit::returnPressed, this, ingresar);
    // Set while the message is still up would take the keyboard from its button.
    connect(estado_, &HomeState::fallo_visto, this,
            [this] { correo_->setFocus(Qt::OtherFocusReason); });
}

void Home::poner_foco_inicial()
{
    QLineEdit *destino = correo_;
    for (QLineEdit *edit : {correo_, pass_, idemp_}) {
        if (edit->text().isEmpty()) {
            destino = edit;
            break;
        }
    }
    // Given before the window is active, it is kept and taken when the window becomes active.
    destino->setFocus(Qt::OtherFocusReason);
}

void Home::redibujar()
{
    const HomeState &s = *estado_;
    espera_->setVisible(s.cargando);
    if (!formulario_ && (s.cargando || s.reenviado))
        return;
    if (!formulario_)
        crear_formulario();
    formulario_->setVisible(!s.cargando);

    const auto poner = [](QLineEdit *edit, const QString &texto) {
        if (edit->text() != texto)
            edit->setText(texto);
    };
    poner(correo_, s.correo);
    poner(pass_, s.pass);
    poner(idemp_, s.idemp);
    recordar_->setChecked(s.recordar);
    imagen_->mostrar(imagen_login(s.diseno.img_login));
    ingresar_->poner_colores(s.diseno.color_boton, s.diseno.color_txtboton);
    if (!foco_puesto_ && !s.cargando) {
        foco_puesto_ = true;
        poner_foco_inicial();
    }
    update();
}

void Home::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), estado_->diseno.color_fondo);
}
