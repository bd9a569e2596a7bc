#pragma once

#include "checador/lectura_aviso.h"
#include "shell/pantalla.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Marco;

// The notice check, one routine for the four clock-in screens. Asks the service whether it holds
// a notice for `usuario` and the registration kind `es` ("1" Entrada, "2" Salida), and pushes the
// notice window on the navigator's stack when it does. A time-out or a failure closes the loading
// overlay, writes its console line and shows its text through `mensaje_final`. Once `contexto`
// (the clock-in screen, or its state) is gone, the answer or time-out changes nothing and
// `mensaje_final` is never called. Never waited for: start it with sin_esperar().
QCoro::Task<> avisero(Entorno &entorno, QPointer<QObject> contexto, QString usuario, QString es,
                      std::function<void(QString)> mensaje_final);

// The window keeps the notice as it came and changes nothing; its header draws the state's design.
class AviseroState : public Estado {
    Q_OBJECT
public:
    AviseroState(Entorno &entorno, Aviso aviso, QObject *parent);

    const Aviso aviso;
};

// The notice window, a full-screen dialog page: the header with the close control, then a
// scrolling column with the title line, the body and "Cerrar". Opened by avisero() only.
class Avisero : public Pantalla<AviseroState> {
    Q_OBJECT
public:
    Avisero(Entorno &entorno, QWidget *parent, Aviso aviso);

    // Takes this window off the stack, whatever lies above it ("Cerrar", the close control,
    // Escape).
    void cerrar();
    // The body: what a reader came for.
    QWidget *primer_control() const override { return texto_; }

protected:
    void redibujar() override;
    // Tab stays inside the window: a message dialog under it must not take the focus unseen.
    bool focusNextPrevChild(bool siguiente) override;

private:
    Marco *marco_;
    QWidget *texto_;
};
