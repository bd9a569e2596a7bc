#pragma once

#include <QString>

class QApplication;

// Registers the packaged fonts as "rregular" and "rmedium" and installs the application's one
// style sheet (the light, flat look every screen shares).
//
// The sheet names the shell's own widgets by class (Tarjeta: white card with rounded corners,
// BotonTexto: flat text button in the accent colour, BotonRelleno: size and font of the raised
// button, which paints its own colours, BandaTitulo: the grey title band under the header).
// Plain widgets take a look from the dynamic property "clase", kept to a few selectors because
// every such selector costs a property lookup for each widget the sheet styles:
//   "titulo_dialogo" a dialog's title, "texto_dialogo" its content (QLabel or QTextEdit)
//   "secundario"     a grey secondary text (QLabel)
//   "claro"          a check box whose label sits on the company's background colour
// Plain QLineEdit, QCheckBox, QProgressBar (thin), scroll bars, QCalendarWidget and tool tips
// get the look without any property.
void instalar_estilo(QApplication &aplicacion);

// Registers the two packaged fonts once; false when the resource lacks them.
bool registrar_fuentes();

// The accent colour of buttons, check boxes and progress bars.
inline constexpr unsigned color_acento = 0xff2196f3;

QString hoja_estilo();
