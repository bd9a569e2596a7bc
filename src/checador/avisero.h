#pragma once

#include "shell/pantalla.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Marco;

// A notice of the service: the title line's text and colours, and the body.
struct Aviso {
    QString titulo;    // plain text
    QString coltit;    // colour text of the title's letters, with or without "#"
    QString fondotit;  // colour text of the title line's background
    QString mensaje;   // an HTML fragment from outside: rendered, never trusted
};

// What the check makes of the decoded body of one answer.
struct LecturaAviso {
    enum class Tipo {
        nada,   // no window, no message
        aviso,  // open the window with `aviso`
        falla,  // console "Http Connection Error", then `falla` through mensaje_final
    };
    Tipo tipo = Tipo::nada;
    // The console line with the value of "respuesta" ("null" when missing); none when the body
    // is not a JSON object.
    std::optional<QString> respuesta;
    Aviso aviso;
    QString falla;

    static inline const QString texto_incompleto =
        QStringLiteral("El aviso recibido está incompleto.");
    static inline const QString texto_no_objeto =
        QStringLiteral("La respuesta del aviso no es un objeto JSON.");

    static LecturaAviso desde(const QString &texto);
};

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

protected:
    void redibujar() override;
    void keyPressEvent(QKeyEvent *evento) override;
    // Tab stays inside the window: a message dialog under it must not take the focus unseen.
    bool focusNextPrevChild(bool siguiente) override;

private:
    Marco *marco_;
};
