#pragma once

class Navegador;
class QString;
class QWidget;

// The table of named routes. "/home" always builds the sign-in screen.
void registrar_rutas(Navegador &navegador);

// Pushes the route on top of the first screen once the window is shown and the sign-in screen
// has decided where to go (it may replace the stack by a clock-in screen first).
void abrir_al_mostrarse(QWidget &ventana, Navegador &navegador, const QString &ruta);
