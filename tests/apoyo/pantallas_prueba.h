#pragma once

#include "entorno_prueba.h"

#include <QString>
#include <QWidget>

// A test Entorno whose navigator knows the program's own routes (registrar_rutas), so that a test
// opens a screen as the program does. A route not under test can still be replaced by an empty
// page (registrar_pagina_vacia) after construction.
class PantallasPrueba : public EntornoPrueba {
public:
    explicit PantallasPrueba(Tiempos tiempos = tiempos_de_prueba());

    // Replaces the whole stack by the screen of the route; nullptr when it is no T.
    template <typename T = QWidget>
    T *abrir(const QString &ruta)
    {
        navegador.reemplazar(ruta);
        return qobject_cast<T *>(navegador.actual());
    }
    // Pushes the screen of the route on top of the current one; nullptr when it is no T.
    template <typename T = QWidget>
    T *empujar(const QString &ruta)
    {
        navegador.empujar(ruta);
        return qobject_cast<T *>(navegador.actual());
    }

    // The objectName of the page on top ("" when there is none).
    QString pagina_actual() const;
    template <typename T = QWidget>
    T *hijo(const QString &nombre) const
    {
        return ventana.findChild<T *>(nombre);
    }
};
