#pragma once

class QApplication;

// Registers the packaged fonts as "rregular" and "rmedium" and installs the application's one
// style sheet (the light, flat look every screen shares).
void instalar_estilo(QApplication &aplicacion);
