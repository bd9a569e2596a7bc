#pragma once

#include <QObject>

// Tells screens when the application comes back to the foreground: active again after having
// been inactive or hidden. Never for the first activation.
class CicloVida : public QObject {
    Q_OBJECT
public:
    explicit CicloVida(QObject *parent = nullptr);
    // Fed by QGuiApplication::applicationStateChanged; tests feed it directly.
    void cambiar_estado(Qt::ApplicationState estado);

signals:
    void reanudada();

private:
    bool activada_ = false;
    bool ausente_ = false;
};
