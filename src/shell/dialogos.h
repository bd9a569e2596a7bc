#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Navegador;

// The common dialogs, drawn inside the main window over a dimmed backdrop: the loading overlay
// (a stack: "close the most recent" does nothing when none is open), the message dialog and the
// confirm dialog. Texts are always shown as plain text.
class Dialogos : public QObject {
    Q_OBJECT
public:
    explicit Dialogos(Navegador &navegador, QObject *parent = nullptr);

    void mostrar_loading();
    void cerrar_loading();
    int cargas_abiertas() const;

    // "Tikora Desktop", the text in a scrollable area, "Aceptar". Completes when it is closed,
    // also when it is taken away with the stack.
    QCoro::Task<> mensaje(QString texto);
    // The message dialog whose "Aceptar" also closes a loading overlay left open (one that a
    // click beside it did not close).
    QCoro::Task<> mensaje_y_cerrar_carga(QString texto);
    // "Tikora Desktop", the text, "Aceptar" then "Cancelar". True for "Aceptar"; false when it is
    // taken away with the stack.
    QCoro::Task<bool> confirmar(QString texto);

    // A moment after `pintado` is first painted, and once per pixel ratio, a confirm
    // dialog for each question, a message dialog for each message and the loading overlay are
    // built and painted where no one sees them: the first of each that a person opens then finds
    // its fonts loaded, its text's glyphs drawn, its style sheet read and the card's shadow of
    // its size already blurred, instead of paying for them while the person waits.
    void preparar(QWidget &pintado, QStringList preguntas, QStringList mensajes);

private:
    std::function<void(QWidget *)> quitador();
    void pintar_sin_mostrar(const QStringList &preguntas, const QStringList &mensajes);

    Navegador &navegador_;
    QList<QPointer<QWidget>> cargas_;
    QList<qreal> razones_preparadas_;  // pixel ratios pintar_sin_mostrar has painted at
};
