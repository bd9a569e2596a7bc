#pragma once

#include <QString>

class QApplication;

// Registers the packaged fonts as "rregular" and "rmedium" and installs the application's one
// style sheet (the light, flat look every screen shares).
//
// The sheet keys on the dynamic property "clase" (set by the shell's own widgets; a screen may set
// it on a plain widget to get the same look):
//   "tarjeta"        white card with rounded corners (Tarjeta adds the shadow)
//   "texto"          flat text button in the accent colour (BotonTexto)
//   "relleno"        size and font of the raised button (BotonRelleno paints its own colours)
//   "titulo_dialogo" a dialog's title, "texto_dialogo" its content
//   "banda_titulo"   the grey title band under the header (BandaTitulo)
//   "secundario"     a grey secondary text
//   "claro"          a check box whose label sits on the company's background colour
// Plain QLineEdit, QCheckBox, QProgressBar (thin), scroll bars, QCalendarWidget and tool tips
// get the look without any property.
void instalar_estilo(QApplication &aplicacion);

// Registers the two packaged fonts once; false when the resource lacks them.
bool registrar_fuentes();

// The accent colour of buttons, check boxes and progress bars.
inline constexpr unsigned color_acento = 0xff2196f3;

QString hoja_estilo();
