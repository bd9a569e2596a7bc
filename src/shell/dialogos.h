#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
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

private:
    std::function<void(QWidget *)> quitador();

    Navegador &navegador_;
    QList<QPointer<QWidget>> cargas_;
};
