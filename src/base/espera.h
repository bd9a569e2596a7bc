#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>

// A one-shot completion that a coroutine can wait for with a time limit. It lives in the waiting
// coroutine's frame, so the wait never depends on the lifetime of the object whose signal ends it
// (a signal of a destroyed sender would leave a plain qCoro() wait hanging).
class Espera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cumplir();
    bool cumplida() const { return cumplida_; }
    // True when it was fulfilled before the limit.
    QCoro::Task<bool> esperar(std::chrono::milliseconds limite);

signals:
    void listo();

private:
    bool cumplida_ = false;
};

// Waits for a fixed time on a precise timer: QCoro::sleepFor's coarse timer may end a 500 ms wait
// up to 25 ms early.
QCoro::Task<> dormir(std::chrono::milliseconds duracion);
