/*
 * Feeds a day's records to a list view and paints each one as a card of fixed height. The delegate
 * takes the whole record from the model instead of going through data(), then paints either the
 * full card or a placeholder. Painting and spoken text make that choice with the same test,
 * dibujable(), so they agree on which records can be shown. The row heights below are shared by
 * the painting, by caja_valor() and by the height reported to the view, so they must change
 * together.
 */
#include "registros/lista_registros.h"
#include "shell/estilo.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Rows of an entry, top to bottom, and the space around it.
constexpr int margen_lado = 16;
// The heights add up to 2 × 8 + 42 + 34 + 2 × 32 + 40 + 62 = 258. The label height counts twice,
// once above the four columns and once for "Dirección". A row changed without alto_entrada stops
// the build.
constexpr int margen_arriba = 8;
constexpr int alto_nombre = 42;
constexpr int alto_fecha = 34;
constexpr int alto_etiqueta = 32;
constexpr int alto_valor = 40;
constexpr int alto_direccion = 62;
constexpr int relleno_direccion = 12;
static_assert(DelegadoRegistro::alto_entrada
              == 2 * margen_arriba + alto_nombre + alto_fecha + 2 * alto_etiqueta + alto_valor
                     + alto_direccion);

const QColor pizarra(0x37, 0x47, 0x4f);
const QColor pizarra_clara(0x54, 0x6e, 0x7a);
const QColor gris_azulado(0xcf, 0xd8, 0xdc);
const QColor linea(0xb0, 0xbe, 0xc5);
const QColor fondo_sustituto(0xec, 0xef, 0xf1);
const QColor texto_sustituto(0x54, 0x6e, 0x7a);

QString resumen(const Registro &r)
{
    // Must come first: the fields are dereferenced below without another check.
    if (!dibujable(r))
        return DelegadoRegistro::texto_no_disponible;
    // One arg() call with all seven texts replaces the markers in a single pass, so a "%2" inside
    // a service text stays as it is. Chained calls would replace it.
    return u"%1, %2. Registro: %3. Hora: %4. Diferencia: %5. Sucursal: %6. Dirección: %7"_s.arg(
        *r.nombre, *r.fecha, *r.registro, *r.hora, *r.diferencia, *r.sucursal, *r.direccion);
}

// One line, centred, cut with "…" when it does not fit.
void linea_centrada(QPainter &pintor, const QRect &caja, const QString &texto)
{
    // The 8 pixels held back leave about 4 on each side of the longest text.
    const QString cabe = pintor.fontMetrics().elidedText(texto, Qt::ElideRight, caja.width() - 8);
    pintor.drawText(caja, Qt::AlignCenter | Qt::TextSingleLine, cabe);
}

}  // namespace

void ModeloRegistros::poner(const Registros &registros)
{
    // The assignment must stay between the two calls: the view then drops what it knew of the old
    // rows before it asks for the new ones.
    beginResetModel();
    registros_ = registros;
    endResetModel();
}

int ModeloRegistros::rowCount(const QModelIndex &padre) const
{
    // A record has no children, so a valid parent has no rows.
    return padre.isValid() ? 0 : int(registros_.size());
}

QVariant ModeloRegistros::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || indice.row() >= registros_.size())
        return {};
    switch (rol) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return resumen(registros_.at(indice.row()));
    case Qt::ToolTipRole:
        // A tool tip guesses markup from its text: the service's texts go in escaped, as rich
        // text, so they show exactly as sent.
        return QString(u"<qt>"_s + resumen(registros_.at(indice.row())).toHtmlEscaped()
                       + u"</qt>"_s);
    default: return {};
    }
}

// ---------------------------------------------------------------------------------------------

DelegadoRegistro::DelegadoRegistro(QObject *parent)
    : QStyledItemDelegate(parent), fuente16_(letra::media(16)), fuente14_(letra::media(14))
{}

QSize DelegadoRegistro::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &) const
{
    // Placeholders get the same height as full cards, which the uniform item sizes of Historial's
    // list depend on.
    return {opcion.rect.width(), alto_entrada};
}

QRect DelegadoRegistro::caja_valor(const QRect &item, int columna)
{
    const QRect caja = item.adjusted(margen_lado, margen_arriba, -margen_lado, -margen_arriba);
    // Multiplying before dividing leaves no gap between columns: a width of 402 gives edges at 0,
    // 100, 201, 301 and 402. pintar_entrada() computes the same edges, so a change belongs in
    // both.
    const int izquierda = caja.left() + caja.width() * columna / 4;
    const int derecha = caja.left() + caja.width() * (columna + 1) / 4;
    return QRect(izquierda, caja.top() + alto_nombre + alto_fecha + alto_etiqueta,
                 derecha - izquierda, alto_valor);
}

void DelegadoRegistro::paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
                             const QModelIndex &indice) const
{
    // The record is read through the model's own type: with a proxy model in between, the cast
    // gives null and nothing is painted.
    const auto *modelo = qobject_cast<const ModeloRegistros *>(indice.model());
    if (!modelo)
        return;
    const QRect caja =
        opcion.rect.adjusted(margen_lado, margen_arriba, -margen_lado, -margen_arriba);
    // The view uses one painter for many entries: without save() and restore(), the pen, font and
    // antialiasing set here would reach the next one.
    pintor->save();
    const Registro r = modelo->registro(indice.row());
    if (dibujable(r))
        pintar_entrada(*pintor, caja, r);
    else
        pintar_sustituto(*pintor, caja);
    if (opcion.state & QStyle::State_HasFocus) {
        pintor->setPen(QPen(QColor(0x21, 0x96, 0xf3), 2));
        pintor->setBrush(Qt::NoBrush);
        // The frame lies 3 pixels outside the card, within its margins. Right and bottom grow by 2
        // only, as drawRect() reaches one pixel further on those sides.
        pintor->drawRect(caja.adjusted(-3, -3, 2, 2));
    }
    pintor->restore();
}

void DelegadoRegistro::pintar_entrada(QPainter &p, const QRect &caja, const Registro &r) const
{
    const int x = caja.left(), ancho = caja.width();
    // y is the top of the next row; each block paints at y and then moves it down by its own
    // height.
    int y = caja.top();

    p.setFont(fuente16_);
    QRect fila(x, y, ancho, alto_nombre);
    p.fillRect(fila, pizarra);
    p.setPen(Qt::white);
    linea_centrada(p, fila, *r.nombre);
    y += alto_nombre;

    p.setFont(fuente14_);
    fila = QRect(x, y, ancho, alto_fecha);
    p.fillRect(fila, pizarra_clara);
    linea_centrada(p, fila, *r.fecha);
    y += alto_fecha;

    // Four equal columns: a label cell above its value cell. Both colours were read when the
    // entry was found drawable.
    static const QString etiquetas[] = {u"Registro"_s, u"Hora"_s, u"Diferencia"_s, u"Sucursal"_s};
    // Labels, values and colours are parallel lists read with the same index, so their order must
    // match. The pointers stay good because r outlives the loop.
    const QString *valores[] = {&*r.registro, &*r.hora, &*r.diferencia, &*r.sucursal};
    const QColor colores[] = {*color_registro(r.colre), Qt::black, *color_registro(r.coldif),
                              Qt::black};
    for (int i = 0; i < 4; ++i) {
        const int izquierda = x + ancho * i / 4, derecha = x + ancho * (i + 1) / 4;
        const QRect etiqueta(izquierda, y, derecha - izquierda, alto_etiqueta);
        const QRect valor(izquierda, y + alto_etiqueta, derecha - izquierda, alto_valor);
        p.fillRect(etiqueta, gris_azulado);
        p.fillRect(valor, Qt::white);
        p.setPen(Qt::black);
        linea_centrada(p, etiqueta, etiquetas[i]);
        p.setPen(colores[i]);
        linea_centrada(p, valor, *valores[i]);
    }
    p.setPen(QPen(linea, 1));
    p.setBrush(Qt::NoBrush);
    // One pixel less each way keeps the outline inside the cells. It is drawn after the fills,
    // which would cover it.
    const QRect columnas(x, y, ancho - 1, alto_etiqueta + alto_valor - 1);
    p.drawRect(columnas);
    for (int i = 1; i < 4; ++i)
        p.drawLine(x + ancho * i / 4, y, x + ancho * i / 4, columnas.bottom());
    p.drawLine(x, y + alto_etiqueta, columnas.right(), y + alto_etiqueta);
    y += alto_etiqueta + alto_valor;

    fila = QRect(x, y, ancho, alto_etiqueta);
    p.fillRect(fila, gris_azulado);
    p.setPen(Qt::black);
    linea_centrada(p, fila, u"Dirección"_s);
    y += alto_etiqueta;

    fila = QRect(x, y, ancho, alto_direccion);
    p.fillRect(fila, Qt::white);
    p.setPen(QPen(linea, 1));
    p.drawRect(fila.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    // As many lines as fit; a longer address is cut with "…" (the tool tip holds all the record
    // keeps of it).
    const QRect texto = fila.adjusted(relleno_direccion, 4, -relleno_direccion, -4);
    // The box leaves 62 - 8 = 54 pixels: with a line spacing of 20, two lines fit, and the block
    // starts (54 - 40) / 2 = 7 pixels down.
    const int alto_linea = p.fontMetrics().lineSpacing();
    const QStringList lineas =
        lineas_direccion(p.font(), texto.width(), texto.height() / alto_linea, *r.direccion);
    int linea_y = texto.top() + (texto.height() - int(lineas.size()) * alto_linea) / 2;
    for (const QString &l : lineas) {
        p.drawText(QRect(texto.left(), linea_y, texto.width(), alto_linea),
                   Qt::AlignCenter | Qt::TextSingleLine, l);
        linea_y += alto_linea;
    }
}

QStringList DelegadoRegistro::lineas_direccion(const QFont &fuente, int ancho, int caben,
                                               const QString &texto)
{
    // Line breaks of the service's text count as spaces: the box has room for few lines.
    QString plano = texto;
    plano.replace(u'\n', u' ').replace(u'\r', u' ');
    const QFontMetrics medidas(fuente);
    QTextLayout maqueta(plano, fuente);
    QTextOption opcion(Qt::AlignCenter);
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    maqueta.setTextOption(opcion);
    QStringList lineas;
    maqueta.beginLayout();
    for (QTextLine l = maqueta.createLine(); l.isValid(); l = maqueta.createLine()) {
        // The width must be set before textLength() is read: it decides where the line breaks.
        l.setLineWidth(ancho);
        // The last line allowed takes all the remaining text, not just its own part, so that
        // elidedText() adds "…" only when the rest is too wide. With caben 0, one line is still
        // returned.
        if (lineas.size() + 1 >= std::max(1, caben)) {
            lineas << medidas.elidedText(plano.mid(l.textStart()).trimmed(), Qt::ElideRight, ancho);
            break;
        }
        lineas << plano.mid(l.textStart(), l.textLength()).trimmed();
    }
    maqueta.endLayout();
    return lineas;
}

void DelegadoRegistro::pintar_sustituto(QPainter &p, const QRect &caja) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(linea, 1, Qt::DashLine));
    p.setBrush(fondo_sustituto);
    // The half pixel puts the one-pixel outline on pixel centres, so its straight sides stay
    // sharp.
    p.drawRoundedRect(QRectF(caja).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(fuente16_);
    p.setPen(texto_sustituto);
    p.drawText(caja, Qt::AlignCenter, texto_no_disponible);
}
