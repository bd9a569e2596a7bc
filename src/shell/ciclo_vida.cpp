/*
 * Reduces application state changes to two flags and emits reanudada() on the activation that ends
 * an absence.
 */
#include "shell/ciclo_vida.h"

#include <QGuiApplication>

CicloVida::CicloVida(QObject *parent) : QObject(parent)
{
    if (auto *aplicacion = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(aplicacion, &QGuiApplication::applicationStateChanged, this,
                &CicloVida::cambiar_estado);
}

void CicloVida::cambiar_estado(Qt::ApplicationState estado)
{
    if (estado == Qt::ApplicationActive) {
        // Taken before both flags are overwritten below, or the absence would be lost.
        const bool vuelve = activada_ && ausente_;
        activada_ = true;
        ausente_ = false;
        if (vuelve)
            emit reanudada();
    } else if (activada_) {
        // Inactive, then hidden, still gives one signal on return.
        ausente_ = true;
    }
}
