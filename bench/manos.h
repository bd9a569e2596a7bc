#pragma once

// What the benches that drive the clock-in screens in-process share: how they start, where their
// figures go, and a person's hands on the dialogs and the screen.

#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "consola_apartada.h"
#include "pantallas_prueba.h"

#include <QAbstractButton>
#include <QTest>

#include <cstdio>

namespace manos {

constexpr int limite_ms = 20000;  // a step that takes longer is a failure, not a figure

// Before the QApplication: the offscreen platform without a display.
inline void preparar_plataforma()
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The dialog of that name on top, among those the navigator still holds (one closed a moment ago
// may still be on its way out).
inline QWidget *dialogo(const PantallasPrueba &e, const QString &nombre)
{
    const auto abiertos = e.ventana.findChildren<QWidget *>(nombre);
    for (auto it = abiertos.crbegin(); it != abiertos.crend(); ++it) {
        if (e.navegador.contiene(*it))
            return *it;
    }
    return nullptr;
}

inline bool pulsar_en(const PantallasPrueba &e, const QString &nombre_dialogo, const QString &boton)
{
    if (!QTest::qWaitFor([&] { return dialogo(e, nombre_dialogo) != nullptr; }, limite_ms))
        return false;
    auto *b = dialogo(e, nombre_dialogo)->findChild<QAbstractButton *>(boton);
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Waits until a registration can start: fields read, fix in, camera running with its preview.
inline bool listo(ChecadorState *estado)
{
    return QTest::qWaitFor(
        [estado] {
            return !estado->cargando && estado->botones_visibles() && !estado->registrando()
                   && (!estado->camara()
                       || (estado->camara()->lista() && !estado->camara()->foto_tomada));
        },
        limite_ms);
}

}  // namespace manos
