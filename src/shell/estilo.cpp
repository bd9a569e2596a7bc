#include "shell/estilo.h"

#include "base/consola.h"
#include "shell/diseno.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QResource>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtEndian>

#include <algorithm>

namespace {

void dar_cabida(QFrame &marco)
{
    // Qt reads the margins back from this rectangle, and an empty one stands for the whole widget.
    const QRect rectangulo = marco.frameRect();
    if (!rectangulo.isValid())
        marco.resize(marco.width() + std::max(0, 1 - rectangulo.width()),
                     marco.height() + std::max(0, 1 - rectangulo.height()));
}

// Fusion with the material check box painted here: a picture in the style sheet would load every
// image plugin at start.
// A text field's padding, inside its 1 px frame (the 2 px frame of the focus takes from it).
constexpr int relleno_campo_x = 12;
constexpr int relleno_campo_y = 9;

class Estilo : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metrica, const QStyleOption *opcion,
                    const QWidget *widget) const override
    {
        // drawPrimitive leaves 2 px free on each side of these 20, so the visible box is 16 px.
        if (metrica == PM_IndicatorWidth || metrica == PM_IndicatorHeight)
            return 20;
        if (metrica == PM_CheckBoxLabelSpacing)
            return 10;
        return QProxyStyle::pixelMetric(metrica, opcion, widget);
    }

    int styleHint(StyleHint pista, const QStyleOption *opcion, const QWidget *widget,
                  QStyleHintReturn *retorno) const override
    {
        if (pista == SH_LineEdit_PasswordCharacter)
            return 0x2022;  // •
        return QProxyStyle::styleHint(pista, opcion, widget, retorno);
    }

    QSize sizeFromContents(ContentsType tipo, const QStyleOption *opcion, const QSize &contenido,
                           const QWidget *widget) const override
    {
        // Padding plus the 1 px frame goes on both sides: a 100 x 20 text area asks for 126 x 40,
        // since 2 * (12 + 1) = 26 and 2 * (9 + 1) = 20.
        if (tipo == CT_LineEdit && con_marco(opcion))
            return contenido + QSize(2 * (relleno_campo_x + 1), 2 * (relleno_campo_y + 1));
        return QProxyStyle::sizeFromContents(tipo, opcion, contenido, widget);
    }

    QRect subElementRect(SubElement elemento, const QStyleOption *opcion,
                         const QWidget *widget) const override
    {
        // Exact reverse of sizeFromContents: a 126 x 40 field hands 100 x 20 back to its text. The
        // wider frame of the focus is not counted, which keeps the text from moving when the field
        // gains it.
        if (elemento == SE_LineEditContents && con_marco(opcion))
            return opcion->rect.adjusted(relleno_campo_x + 1, relleno_campo_y + 1,
                                         -(relleno_campo_x + 1), -(relleno_campo_y + 1));
        return QProxyStyle::subElementRect(elemento, opcion, widget);
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // Before QFrame reads its margins back, at the end of the polish.
        if (auto *marco = qobject_cast<QFrame *>(widget))
            dar_cabida(*marco);
        if (qobject_cast<QLineEdit *>(widget))
            widget->setAttribute(Qt::WA_Hover);  // the frame darkens under the pointer
    }

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcion, QPainter *pintor,
                       const QWidget *widget) const override
    {
        if (elemento == PE_PanelLineEdit && con_marco(opcion)) {
            pintar_campo(opcion, pintor);
            return;
        }
        if (elemento == PE_FrameLineEdit && con_marco(opcion))
            return;  // drawn with the panel
        if (elemento != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(elemento, opcion, pintor, widget);
            return;
        }
        const QColor acento = QColor::fromRgba(color_acento);
        const bool marcada = opcion->state & State_On;
        const bool foco = opcion->state & State_HasFocus;
        const QRectF caja = QRectF(opcion->rect).adjusted(2, 2, -2, -2);
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing);
        // With the focus: a dark border and a white ring in the margin, which stand out from the
        // box, checked or not, and from whatever colour the company's page has.
        if (foco) {
            pintor->setPen(QPen(Qt::white, 2));
            pintor->setBrush(Qt::NoBrush);
            pintor->drawRoundedRect(QRectF(opcion->rect).adjusted(1, 1, -1, -1), 3, 3);
        }
        pintor->setPen(QPen(foco      ? QColor(0x21, 0x21, 0x21)
                            : marcada ? acento
                                      : QColor(0x75, 0x75, 0x75),
                            2));
        pintor->setBrush(marcada ? acento : QColor(Qt::white));
        pintor->drawRoundedRect(caja.adjusted(1, 1, -1, -1), 2, 2);
        if (marcada) {
            QPainterPath marca;
            marca.moveTo(caja.left() + caja.width() * 0.22, caja.top() + caja.height() * 0.52);
            marca.lineTo(caja.left() + caja.width() * 0.42, caja.top() + caja.height() * 0.72);
            marca.lineTo(caja.left() + caja.width() * 0.80, caja.top() + caja.height() * 0.30);
            pintor->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            pintor->setBrush(Qt::NoBrush);
            pintor->drawPath(marca);
        }
        pintor->restore();
    }

private:
    // A field of its own, not the frameless editor inside a spin box or a list.
    static bool con_marco(const QStyleOption *opcion)
    {
        // The cast gives null for a missing option or one of another type, and a line edit without
        // a frame reports width 0; both answer false. Measuring, content rectangle and painting
        // all ask here, so they agree on which fields to leave to Fusion.
        const auto *marco = qstyleoption_cast<const QStyleOptionFrame *>(opcion);
        return marco && marco->lineWidth > 0;
    }

    // White with rounded corners; the border grey, darker under the pointer, accent with focus.
    static void pintar_campo(const QStyleOption *opcion, QPainter *pintor)
    {
        const bool foco = opcion->state & State_HasFocus;
        const bool encima = opcion->state & State_MouseOver;
        const qreal grosor = foco ? 2 : 1;
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing);
        pintor->setPen(QPen(foco     ? QColor::fromRgba(color_acento)
                            : encima ? QColor(0x75, 0x75, 0x75)
                                     : QColor(0xbd, 0xbd, 0xbd),
                            grosor));
        pintor->setBrush(opcion->state & State_Enabled ? QColor(Qt::white)
                                                       : QColor(0xf5, 0xf5, 0xf5));
        // Half the pen lies outside its path, so the path moves in by 0.5 px for the 1 px border
        // and by 1 px for the 2 px one. The outer edge stays on the widget's rectangle, unclipped,
        // and the thicker border grows inwards.
        const qreal medio = grosor / 2;
        pintor->drawRoundedRect(QRectF(opcion->rect).adjusted(medio, medio, -medio, -medio), 4, 4);
        pintor->restore();
    }
};

// The face with its typographic names (16, 17) replaced by the names of its own family (1, 2),
// or nothing when it has none. Databases that prefer the typographic family (FreeType's, which Qt's
// offscreen platform uses on Windows) put Roboto Medium into "Roboto" beside the regular face,
// where a family name alone picks the regular one; GDI and fontconfig list it as "Roboto Medium".
// The records are only pointed at strings the table already holds, so nothing moves.
QByteArray sin_nombres_tipograficos(const QByteArray &fuente)
{
    const auto leer16 = [&](qsizetype en) {
        return qFromBigEndian<quint16>(fuente.constData() + en);
    };
    const auto leer32 = [&](qsizetype en) {
        return qFromBigEndian<quint32>(fuente.constData() + en);
    };
    if (fuente.size() < 12)
        return {};
    const qsizetype tablas = leer16(4);
    qsizetype registro_tabla = -1;
    for (qsizetype i = 0; i < tablas && 12 + 16 * (i + 1) <= fuente.size(); ++i) {
        if (fuente.mid(12 + 16 * i, 4) == "name")
            registro_tabla = 12 + 16 * i;
    }
    if (registro_tabla < 0)
        return {};
    const qsizetype tabla = leer32(registro_tabla + 8);
    const qsizetype largo = leer32(registro_tabla + 12);
    if (tabla < 0 || largo < 6 || tabla > fuente.size() - largo)
        return {};
    const qsizetype nombres = leer16(tabla + 2);
    if (6 + 12 * nombres > largo)
        return {};
    const auto nombre = [&](qsizetype i) { return tabla + 6 + 12 * i; };
    // The record of nameID `id` for the same platform, encoding and language as record i.
    const auto hermano = [&](qsizetype i, quint16 id) -> qsizetype {
        for (qsizetype j = 0; j < nombres; ++j) {
            if (leer16(nombre(j) + 6) == id && fuente.mid(nombre(j), 6) == fuente.mid(nombre(i), 6))
                return j;
        }
        return -1;
    };
    QByteArray resultado = fuente;
    bool cambiada = false;
    for (qsizetype i = 0; i < nombres; ++i) {
        const quint16 id = leer16(nombre(i) + 6);
        const qsizetype propio = id == 16 ? hermano(i, 1) : id == 17 ? hermano(i, 2) : -1;
        if (propio < 0)
            continue;
        // Length and offset of the string.
        resultado.replace(nombre(i) + 8, 4, fuente.mid(nombre(propio) + 8, 4));
        cambiada = true;
    }
    if (!cambiada)
        return {};
    quint32 suma = 0;
    for (qsizetype en = tabla; en < tabla + largo; en += 4) {
        char palabra[4] = {};
        std::copy_n(resultado.constData() + en, std::min<qsizetype>(4, tabla + largo - en),
                    palabra);
        suma += qFromBigEndian<quint32>(palabra);
    }
    qToBigEndian(suma, resultado.data() + registro_tabla + 4);
    return resultado;
}

// The family a packaged font file registered, or "" when it could not be loaded. The fonts are
// packaged uncompressed, so the font engine reads them straight from the program's image instead of
// a copy in the heap (but for a face whose names had to be changed).
QString familia_de(const QString &archivo)
{
    const QResource recurso(archivo);
    const QByteArray datos = recurso.compressionAlgorithm() == QResource::NoCompression
                                 ? QByteArray::fromRawData(
                                     reinterpret_cast<const char *>(recurso.data()), recurso.size())
                                 : recurso.uncompressedData();
    const QByteArray propia = sin_nombres_tipograficos(datos);
    const int id =
        datos.isEmpty()
            ? -1
            : QFontDatabase::addApplicationFontFromData(propia.isEmpty() ? datos : propia);
    const QStringList familias =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (familias.isEmpty()) {
        consola(QStringLiteral("No se pudo cargar la fuente ") + archivo);
        return {};
    }
    return familias.first();
}

// The families the two packaged files registered under ("" for one that could not be loaded).
// Fonts are asked for by these names, not through substitutes: a family found through a substitute
// has its whole fallback list sorted by fontconfig when its engine loads, where a family asked for
// by its own name looks for fallbacks only once a text holds a character the face lacks.
struct Familias {
    QString regular, media;
};

const Familias &familias()
{
    static const Familias registradas{
        familia_de(QStringLiteral(":/assets/fonts/Roboto-Regular.ttf")),
        // "Roboto Medium" on every platform: a family of its own, whose one face is the medium.
        familia_de(QStringLiteral(":/assets/fonts/Roboto-Medium.ttf"))};
    return registradas;
}

// A family as a style sheet's font-family takes it.
QString en_hoja(const QString &familia)
{
    return familia.isEmpty() ? QStringLiteral("sans-serif") : u'"' + familia + u'"';
}

}  // namespace

bool registrar_fuentes()
{
    return !familias().regular.isEmpty() && !familias().media.isEmpty();
}

QString hoja_estilo()
{
    static const QString hoja = [] {
        QString plantilla = QStringLiteral(R"(
Tarjeta { background-color: #ffffff; border-radius: 8px; }

QLabel[clase="titulo_dialogo"] { font-family: rmedium; font-size: 20px; color: #212121; }
QLabel[clase="texto_dialogo"], QTextEdit[clase="texto_dialogo"] { font-family: rregular; font-size: 16px; color: #5f5f5f; background: transparent; border: none; }
QTextEdit[clase="texto_dialogo"] { selection-background-color: #bbdefb; selection-color: #212121; }
QLabel[clase="secundario"] { color: #757575; }

BotonTexto {
    background-color: transparent; border: none; border-radius: 4px;
    color: #1565c0; font-family: rmedium; font-size: 14px;
    padding: 8px 12px; min-width: 40px;
}
BotonTexto:hover { background-color: rgba(33, 150, 243, 20); }
BotonTexto:focus { background-color: rgba(33, 150, 243, 31); }
BotonTexto:pressed { background-color: rgba(33, 150, 243, 61); }
BotonTexto:disabled { color: #bdbdbd; }

BandaTitulo {
    background-color: #e6e6e6; color: #02335e; padding: 10px;
    font-family: rregular; font-size: 18px;
}
BandaSecundaria { background-color: #f2f2f2; }

Tarjeta QLabel { font-family: rregular; font-size: 16px; color: #212121; }

QProgressBar {
    background-color: rgba(33, 150, 243, 64); border: none; border-radius: 0px;
    min-height: 4px; max-height: 4px; text-align: center; color: transparent;
}
QProgressBar::chunk { background-color: #2196f3; }
QProgressBar#espera_ubicacion { min-height: 10px; max-height: 10px; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 70); border-radius: 2px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 70); border-radius: 2px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #ffffff; }
QCalendarWidget QToolButton {
    color: #212121; background: transparent; border: none; border-radius: 4px;
    font-family: rmedium; font-size: 16px; padding: 6px 10px;
}
QCalendarWidget QToolButton:hover { background-color: rgba(0, 0, 0, 15); }
QCalendarWidget QAbstractItemView {
    font-family: rregular; font-size: 14px; outline: 0;
    selection-background-color: #2196f3; selection-color: #ffffff;
}

QToolTip { background-color: #616161; color: #ffffff; border: none; padding: 4px 8px; font-size: 12px; }
)");
        // "rregular" and "rmedium" stand for the packaged families.
        return plantilla.replace(QStringLiteral("rregular"), en_hoja(familias().regular))
            .replace(QStringLiteral("rmedium"), en_hoja(familias().media));
    }();
    return hoja;
}

void dar_cabida_a_margenes(QWidget &capa)
{
    if (auto *marco = qobject_cast<QFrame *>(&capa))
        dar_cabida(*marco);
    for (QFrame *marco : capa.findChildren<QFrame *>())
        dar_cabida(*marco);
}

void poner_claro(QWidget &widget)
{
    // Starting from the widget's own palette keeps its other roles; setColor without a group
    // changes the active, inactive and disabled states alike.
    QPalette paleta = widget.palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    widget.setPalette(paleta);
}

void instalar_estilo()
{
    registrar_fuentes();
    // One style on every platform, so the sheet draws alike on Windows and here.
    QApplication::setStyle(new Estilo(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setFont(letra::base());
    for (const char *clase : {"QLineEdit", "QCheckBox", "BotonRelleno"})
        QApplication::setFont(letra::cuerpo(), clase);
    QPalette paleta = QApplication::palette("QLineEdit");
    paleta.setColor(QPalette::Base, Qt::white);
    paleta.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    paleta.setColor(QPalette::Highlight, QColor(0x90, 0xca, 0xf9));
    paleta.setColor(QPalette::HighlightedText, QColor(0x21, 0x21, 0x21));
    // Fusion's half-transparent black makes #7F7F7F on white (4.00:1); #707070 is 4.95:1, past
    // the 4.5:1 that WCAG AA asks of text.
    paleta.setColor(QPalette::PlaceholderText, QColor(0x70, 0x70, 0x70));
    QApplication::setPalette(paleta, "QLineEdit");
}

QColor azul_marca()
{
    return color_por_defecto(Clave::cfondo);
}

namespace letra {

QFont regular(int pixeles)
{
    QFont fuente(familias().regular);
    fuente.setPixelSize(pixeles);
    return fuente;
}

QFont media(int pixeles)
{
    QFont fuente(familias().media);
    fuente.setPixelSize(pixeles);
    return fuente;
}

QFont base()
{
    return regular(14);
}

QFont cuerpo()
{
    return regular(16);
}

QFont titulo()
{
    return regular(20);
}

QFont boton_promocion()
{
    return media(17);
}

}  // namespace letra
