#pragma once

class Navegador;

// The table of named routes. "/home" always builds the sign-in screen.
void registrar_rutas(Navegador &navegador);
