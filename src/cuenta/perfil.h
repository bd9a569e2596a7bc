#pragma once

#include "base/intento.h"
#include "shell/pantalla.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <array>

struct Entorno;
class ImagenRed;
class Marco;
class QLabel;
class QScrollArea;

// The signed-in user's profile: one request for the eleven texts, shown as they came ("--"
// until then); the screen stays busy until all of them have arrived.
class PerfilState : public Estado {
    Q_OBJECT
public:
    PerfilState(Entorno &entorno, QObject *parent);

    // True until all eleven texts have been taken over from the answer.
    bool cargando = true;
    QString imagen;
    QString nombre = QStringLiteral("--");
    QString idtikora = QStringLiteral("--");
    QString puesto = QStringLiteral("--");
    QString correo = QStringLiteral("--");
    QString telmovil = QStringLiteral("--");
    QString telfijo = QStringLiteral("--");
    QString pais = QStringLiteral("--");
    QString estado = QStringLiteral("--");
    QString ciudad = QStringLiteral("--");
    QString direccion = QStringLiteral("--");

    // The answer's keys in the order they are taken over, with the field each one fills.
    std::array<std::pair<QString, QString *>, 11> campos();

    // The one request, without a time limit. Any failure keeps the busy indicator and reaches the
    // console only.
    QCoro::Task<> mostrardatos();
    // Takes the eleven texts in order; at the first key that is missing or not a string it stops
    // (the keys before it stay taken) and fails with its text.
    Intento<> tomar(const QJsonObject &objeto);

    // Starts mostrardatos, once.
    void iniciar() override;
};

// The profile screen, route "/perfil": photo, name, "ID Tikora:" and eight rows of contact data.
class Perfil : public Pantalla<PerfilState> {
    Q_OBJECT
public:
    explicit Perfil(Entorno &entorno, QWidget *parent = nullptr);

    // The name, once it has come (the Tab order goes on through the id and the rows).
    QWidget *primer_control() const override;

protected:
    void redibujar() override;

private:
    Marco *marco_;
    QWidget *espera_;
    QScrollArea *cuerpo_;
    ImagenRed *foto_;
    QLabel *nombre_;
    QLabel *idtikora_;
    QList<QWidget *> filas_;  // the eight rows, in the order of the answer's keys
};
