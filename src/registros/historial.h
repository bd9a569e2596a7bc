#pragma once

#include "registros/registro.h"
#include "shell/pantalla.h"

#include <QCoroTask>

class Marco;
class ModeloRegistros;
class QListView;

// The records of one day: one request at start, then the records in the service's order, or
// "no records". Busy until an answer has been read, and after a failure.
class HistorialState : public Estado {
    Q_OBJECT
public:
    // fecha: the day as "yyyy-MM-dd", shown and sent unchanged.
    HistorialState(Entorno &entorno, QString fecha, QObject *parent);

    const QString fecha;
    bool cargando = true;        // until an answer has been read; stays after a failure
    bool sin_registros = false;  // the service said the day has no records
    Registros registros;         // in the service's order

    // Starts the request, once.
    void iniciar() override;
    // Asks for the day's records: "usuario" and "fecha" to the records endpoint, no time limit. No
    // list for the answer "null"; a failure (no stored user, no answer, an answer that is not a
    // list of records) is an error whose text is for the console.
    QCoro::Task<Intento<Historia>> pedir_dia();
    // Runs the request and makes the one state update. A failure leaves the state as it was (the
    // screen stays busy) and reaches the console only; an answer after the screen closed is
    // dropped.
    QCoro::Task<> cargar();
    // The state update of a completed request.
    void mostrar(Historia historia);
};

// The records of one day, pushed as a plain page over the calendar; its back control returns
// there.
class QLabel;

class Historial : public Pantalla<HistorialState> {
    Q_OBJECT
public:
    Historial(Entorno &entorno, QString fecha, QWidget *parent);
    // The day's records, or the text that says there are none.
    QWidget *primer_control() const override;

protected:
    void redibujar() override;

private:
    Marco *marco_;
    QWidget *espera_;
    QWidget *cuerpo_;
    QWidget *sin_registros_;
    QLabel *texto_sin_registros_;
    QListView *lista_;
    ModeloRegistros *modelo_;
};
