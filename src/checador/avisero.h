#pragma once

#include "shell/diseno.h"
#include "shell/navegador.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

struct Entorno;
class Marco;
class QLabel;
class QTextBrowser;
class BotonRelleno;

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

    static inline const QString texto_incompleto = QStringLiteral("El aviso recibido está incompleto.");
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

class AviseroState : public QObject {
    Q_OBJECT
public:
    AviseroState(Entorno &entorno, Aviso aviso, QObject *parent = nullptr);

    const Aviso aviso;  // as the service sent it; never changes
    Diseno diseno;
    // The header's design values: the program's own until esperar_diseno has copied the company's.
    QString color_iconos = Diseno::iconos_por_defecto;
    QString img_logo;  // "" = the packaged logo
    QString color_fondo = Diseno::fondo_por_defecto;

    QCoro::Task<> esperar_diseno();

signals:
    void cambio();

private:
    Entorno &entorno_;
};

// The notice window, a full-screen dialog page: the header with the close control, then a
// scrolling column with the title line, the body and "Cerrar". Opened by avisero() only.
class Avisero : public Pagina {
    Q_OBJECT
public:
    Avisero(Entorno &entorno, Aviso aviso, QWidget *parent = nullptr);
    AviseroState &estado() { return *estado_; }

    // Takes this window off the stack, whatever lies above it ("Cerrar", the close control, Escape).
    void cerrar();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    // Tab stays inside the window: a message dialog under it must not take the focus unseen.
    bool focusNextPrevChild(bool siguiente) override;

private:
    void redibujar();

    Entorno &entorno_;
    AviseroState *estado_;
    Marco *marco_;
};

// The colour of a notice colour text ("#" removed, "0xff" in front), if it is hexadecimal.
std::optional<QColor> color_de_aviso(const QString &texto);
