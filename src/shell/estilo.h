#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The light, flat look every screen shares comes in two parts.
//
// The application style (installed here with the packaged fonts, Roboto and Roboto Medium) draws
// what the sign-in form needs: text fields (white, rounded, 16 px, the frame darker under the
// pointer and in the accent colour with the focus, "•" for hidden text), check boxes (16 px, the
// material box) and BotonRelleno (16 px; it paints its company colours itself). The sign-in form
// uses nothing else, so its first frame costs no style sheet.
void instalar_estilo();

// The shared style sheet, which the navigator puts on every other screen and dialog (see
// Pagina::con_hoja). It names the shell's own widgets by class (Tarjeta: white card with rounded
// corners, BotonTexto: flat text button in the accent colour, BandaTitulo: the grey title band
// under the header). Plain widgets take a look from the dynamic property "clase", kept to a few
// selectors because every such selector costs a property lookup for each widget it styles:
//   "titulo_dialogo" a dialog's title, "texto_dialogo" its content (QLabel or QTextEdit)
//   "secundario"     a grey secondary text (QLabel)
// QProgressBar (thin), scroll bars, QCalendarWidget and tool tips get the look without any
// property.
QString hoja_estilo();

// Grows each frame in capa (capa itself, a QLabel, a scroll area) that is smaller than its
// contents margins until they fit. QFrame sets its margins anew from its frame when it is
// polished or restyled, and drops them to 0 while they fill its rectangle (a new label is 100 x 30
// until its layout sizes it): so a screen's setContentsMargins holds. The style does it for each
// widget it polishes; the navigator for a layer before it restyles it.
void dar_cabida_a_margenes(QWidget &capa);

// White text, for a widget that sits on the company's background colour (the sign-in form's
// check box).
void poner_claro(QWidget &widget);

// Registers the two packaged fonts once; false when the resource lacks them.
bool registrar_fuentes();

// The accent colour of buttons, check boxes and progress bars.
inline constexpr unsigned color_acento = 0xff2196f3;

// The brand's dark blue: the program's own background (the default of "cfondo" in tabla_claves),
// and what the profile and the records mark with it whatever the company's design.
QColor azul_marca();

// The roles of text, in the two packaged faces; sizes in logical pixels.
namespace letra {
// A painted text whose size its drawing decides.
QFont regular(int pixeles);
QFont media(int pixeles);
// 14 px: the application's default and small notes.
QFont base();
// 16 px: body texts, menu entries, the rows of a list, text fields.
QFont cuerpo();
// 20 px: a notice's title, the profile's name.
QFont titulo();
// 17 px, medium: the promotions button.
QFont boton_promocion();
}  // namespace letra
