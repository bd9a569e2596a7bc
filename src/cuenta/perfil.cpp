/*
 * Fetches the user's profile from the service and shows it as a photo, a name, an id and a list of
 * rows. PerfilState does the fetching: iniciar starts mostrardatos, which posts the stored user,
 * checks the answer, writes the values into the state's fields through campos, clears cargando and
 * emits cambio. Perfil builds its widgets once and redibujar copies the fields into them. Two
 * pairings go by position and must be kept in step: the keys with the fields in campos, and the
 * rows with the values in redibujar.
 */
#include "cuenta/perfil.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "base/vivo.h"
#include "cuenta/respuesta_perfil.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "red/contrato.h"
#include "red/json.h"
#include "red/servicio.h"
#include "shell/controles.h"
#include "shell/entorno.h"
#include "shell/estilo.h"
#include "shell/imagenes.h"
#include "shell/marco.h"
#include "shell/simbolos.h"
#include "shell/ventana.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int columnas = 12;
const QColor gris_oscuro(0x42, 0x42, 0x42);

// The font is taken by value, so the caller's own is not changed.
QFont negrita(QFont fuente)
{
    fuente.setBold(true);
    return fuente;
}

QLabel *texto(const QString &nombre, const QFont &fuente, const QColor &color, QWidget *padre)
{
    auto *etiqueta = new QLabel(padre);
    etiqueta->setObjectName(nombre);
    // Texts from the service are never read as markup.
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->setFont(fuente);
    QPalette paleta = etiqueta->palette();
    paleta.setColor(QPalette::WindowText, color);
    etiqueta->setPalette(paleta);
    return etiqueta;
}

// A row of the list: the icon in dark blue, the value, a thin light grey line under both.
class FilaPerfil : public QWidget {
public:
    // Without Q_OBJECT this class cannot be told apart by qobject_cast; redibujar uses a
    // static_cast, which holds because filas_ receives only rows of this type.
    FilaPerfil(Simbolo simbolo, const QString &nombre, QString etiqueta, QWidget *padre)
        : QWidget(padre), etiqueta_(std::move(etiqueta))
    {
        setObjectName(u"fila_"_s + nombre);
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(16, 14, 16, 14);
        fila->setSpacing(32);
        fila->addWidget(new SimboloPintado(simbolo, azul_marca(), 24, this), 0, Qt::AlignVCenter);
        valor_ = texto(u"valor_"_s + nombre, letra::cuerpo(), gris_oscuro, this);
        // Replaces the centring that texto gives its labels.
        valor_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        fila->addWidget(valor_, 1);
        // The icon alone tells mobile from landline: the name says it in words.
        hacer_lectura(valor_, this);
    }

    void poner(const QString &valor)
    {
        valor_->setText(valor);
        // A screen reader gets the label with the value, such as "País: México", while the screen
        // shows only the value beside the icon.
        valor_->setAccessibleName(etiqueta_ + u": "_s + valor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The line takes the lowest pixel row, which the bottom margin of 14 keeps free of the
        // icon and the text.
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), QColor(0xe0, 0xe0, 0xe0));
    }

private:
    QString etiqueta_;
    QLabel *valor_;
};

}  // namespace

// The image address starts as the configured photo service and stands until an answer's value
// replaces it.
PerfilState::PerfilState(Entorno &entorno, QObject *parent)
    : Estado(entorno, parent),
      imagen(entorno.configuracion.servicio(contrato::foto_perfil).toString())
{}

void PerfilState::iniciar()
{
    sin_esperar(mostrardatos());
}

// Pairs each key with the address of the field that takes its value, by index: claves_perfil[5]
// goes with telmovil. A change of order in one list without the other would put values in the
// wrong fields. The pointers lead into this object and are valid only while it lives.
std::array<std::pair<QString, QString *>, 11> PerfilState::campos()
{
    // In the order of claves_perfil.
    const std::array<QString *, 11> destinos = {&imagen, &nombre,   &idtikora, &puesto,
                                                &correo, &telmovil, &telfijo,  &pais,
                                                &estado, &ciudad,   &direccion};
    std::array<std::pair<QString, QString *>, 11> lista;
    for (std::size_t i = 0; i < lista.size(); ++i)
        lista[i] = {claves_perfil[i], destinos[i]};
    return lista;
}

Intento<> PerfilState::tomar(const QJsonObject &objeto)
{
    return tomar_perfil(objeto, campos());
}

// Each early return before the end leaves cargando as it was and emits nothing, so the page goes
// on showing its wait; the reason goes to the console, except when the screen was closed.
QCoro::Task<> PerfilState::mostrardatos()
{
    Entorno &e = entorno_;
    const auto usuario = e.preferencias.leer(Clave::usuario);
    if (!usuario) {
        consola(u"Profile: no user is stored"_s);
        co_return;
    }
    Campos formulario;
    formulario.append({contrato::campo::usuario, *usuario});
    // No time limit: the profile waits as long as the service takes.
    const auto resultado = co_await esperar_vivo(
        this, e.servicio.post(e.configuracion.servicio(contrato::perfil), formulario));
    // The result has two layers: the outer one is empty when this object is gone, and then no
    // member may be touched; the inner one holds the answer or the transport error. That is why it
    // is dereferenced twice below.
    if (!resultado)
        co_return;  // the screen was closed meanwhile
    if (!*resultado) {
        consola(resultado->error());
        co_return;
    }
    const Respuesta &respuesta = **resultado;

    const Intento<QJsonValue> documento = leer_json(respuesta.texto);
    if (!documento) {
        consola(u"Profile: the answer is not JSON: "_s + documento.error());
        co_return;
    }
    consola(respuesta.texto);
    // toObject would turn an array or a number into an empty object without complaint, so the kind
    // is checked first.
    if (!documento->isObject()) {
        consola(u"Profile: the answer is not a JSON object"_s);
        co_return;
    }
    if (const Intento<> tomado = tomar(documento->toObject()); !tomado) {
        consola(tomado.error());
        co_return;
    }
    // The fields are filled by now, and cargando must change before the signal, because redibujar
    // reads it to choose between the wait and the page.
    cargando = false;
    emit cambio();
}

// ---------------------------------------------------------------------------------------------

Perfil::Perfil(Entorno &entorno, QWidget *parent) : Pantalla(entorno, parent)
{
    setObjectName(u"perfil"_s);

    // The header helper returns the page's layout and sets marco_, which redibujar uses.
    QVBoxLayout *raiz = poner_encabezado(entorno, *this, Marco::Control::atras, marco_);

    // The wait and the body share the space under the header with equal stretch; redibujar shows
    // one and hides the other.
    espera_ = crear_espera(this, u"espera"_s);
    raiz->addWidget(espera_, 1);

    cuerpo_ = crear_desplazable(this, u"cuerpo_perfil"_s);
    raiz->addWidget(cuerpo_, 1);

    // Twelve columns of equal width; each element spans the columns its place names.
    auto *contenido = new QWidget;
    auto *rejilla = new QGridLayout(contenido);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setHorizontalSpacing(0);
    rejilla->setVerticalSpacing(0);
    for (int c = 0; c < columnas; ++c) {
        rejilla->setColumnStretch(c, 1);
        rejilla->setColumnMinimumWidth(c, 0);
    }
    // Counts the grid rows from top to bottom. Gaps are rows of their own that hold only a minimum
    // height, so a new element is inserted without renumbering the rest.
    int fila = 0;
    rejilla->addWidget(new BandaTitulo(u"Perfil"_s, contenido), fila++, 0, 1, columnas);

    // The middle third, and within it the ten middle twelfths.
    rejilla->setRowMinimumHeight(fila++, 24);
    // Whole-number arithmetic from left to right: a width of 400 gives 133, then 1330, then 110.
    // Written as 10 / 12 in parentheses, the factor would be 0.
    const int ancho_foto = Ventana::tamano.width() / 3 * 10 / 12;
    foto_ = new ImagenRed(entorno.imagenes, ancho_foto, contenido);
    foto_->setObjectName(u"foto"_s);
    foto_->setAccessibleName(u"Foto"_s);
    foto_->limitar_alto(ancho_foto);
    // Columns 4 to 7 of 0 to 11, the middle third.
    rejilla->addWidget(foto_, fila++, 4, 1, 4, Qt::AlignHCenter);

    rejilla->setRowMinimumHeight(fila++, 16);
    nombre_ = texto(u"nombre"_s, letra::titulo(), QColor(0x21, 0x21, 0x21), contenido);
    rejilla->addWidget(nombre_, fila++, 1, 1, 10);
    rejilla->setRowMinimumHeight(fila++, 12);
    auto *etiqueta =
        texto(u"etiqueta_idtikora"_s, letra::cuerpo(), QColor(0x21, 0x21, 0x21), contenido);
    etiqueta->setText(u"ID Tikora:"_s);
    rejilla->addWidget(etiqueta, fila++, 1, 1, 10);
    idtikora_ = texto(u"idtikora"_s, negrita(letra::cuerpo()), azul_marca(), contenido);
    rejilla->addWidget(idtikora_, fila++, 1, 1, 10);
    // The name and the id are read on the way through the page too.
    hacer_lectura(nombre_);
    hacer_lectura(idtikora_);

    rejilla->setRowMinimumHeight(fila++, 24);
    // The order of these rows is the order of `valores` in redibujar; a row added, removed or
    // moved here needs the same change there.
    const QList<std::tuple<Simbolo, QString, QString>> filas{
        {Simbolo::persona, u"puesto"_s, u"Puesto"_s},
        {Simbolo::sobre, u"correo"_s, u"Correo"_s},
        {Simbolo::movil, u"telmovil"_s, u"Teléfono móvil"_s},
        {Simbolo::telefono, u"telfijo"_s, u"Teléfono fijo"_s},
        {Simbolo::globo, u"pais"_s, u"País"_s},
        {Simbolo::edificio, u"estado"_s, u"Estado"_s},
        {Simbolo::ciudad, u"ciudad"_s, u"Ciudad"_s},
        {Simbolo::pin, u"direccion"_s, u"Dirección"_s},
    };
    for (const auto &[simbolo, nombre, etiqueta] : filas) {
        auto *f = new FilaPerfil(simbolo, nombre, etiqueta, contenido);
        filas_.append(f);
        rejilla->addWidget(f, fila++, 2, 1, 8);
    }
    rejilla->setRowMinimumHeight(fila++, 32);
    // After the last increment, fila is an unused row; its stretch takes the spare height, so the
    // rows above stay together at the top.
    rejilla->setRowStretch(fila, 1);
    cuerpo_->setWidget(contenido);
}

QWidget *Perfil::primer_control() const
{
    // While loading, the name is inside the hidden body and could not take the focus, so there is
    // no first control yet.
    return estado_->cargando ? nullptr : nombre_;
}

void Perfil::redibujar()
{
    PerfilState &s = *estado_;
    marco_->aplicar(s.diseno);
    espera_->setVisible(s.cargando);
    cuerpo_->setVisible(!s.cargando);
    if (s.cargando)
        return;

    // Only the network: an address of another kind leaves the photo's place empty.
    const QUrl foto(s.imagen);
    const QString esquema = foto.scheme().toLower();
    // A text without a scheme, such as "foto.png", also ends up as the empty address.
    foto_->mostrar(esquema == u"http" || esquema == u"https" ? foto : QUrl());
    nombre_->setText(s.nombre);
    nombre_->setAccessibleName(s.nombre);
    idtikora_->setText(s.idtikora);
    idtikora_->setAccessibleName(u"ID Tikora: "_s + s.idtikora);
    // Eight values for the eight rows, matched by index. The loop runs over filas_, so a row
    // without a value here would read past the end of this list.
    const QList<QString *> valores{&s.puesto, &s.correo, &s.telmovil, &s.telfijo,
                                   &s.pais,   &s.estado, &s.ciudad,   &s.direccion};
    for (int i = 0; i < filas_.size(); ++i)
        static_cast<FilaPerfil *>(filas_[i])->poner(*valores[i]);
}
