#pragma once

#include "entorno_prueba.h"

#include <QTest>

// The shared test Entorno with its window already on screen, so clicks go through the window
// to whatever lies under the pointer.
struct Banco : EntornoPrueba {
    Banco() { expuesta = QTest::qWaitForWindowExposed(&ventana); }
    bool expuesta = false;
};
