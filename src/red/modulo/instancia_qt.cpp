// The one copy per user, through a local socket: the later start writes one line "frente", the
// running copy brings its window to the front and answers "hecho".

#include "red/modulo/frontera_instancia.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <memory>

namespace {

constexpr char peticion[] = "frente\n";
constexpr char respuesta[] = "hecho\n";

class EscuchaQt final : public EscuchaInstancia {
public:
    explicit EscuchaQt(std::function<void()> al_pedir) : al_pedir_(std::move(al_pedir)) {}

    bool escuchar(const QString &nombre, QString *error)
    {
        servidor_.setSocketOptions(QLocalServer::UserAccessOption);
        // The caller holds the lock: whatever is left under the name (a socket file of a killed
        // copy, on Unix) is stale.
        QLocalServer::removeServer(nombre);
        if (!servidor_.listen(nombre)) {
            *error = servidor_.errorString();
            return false;
        }
        QObject::connect(&servidor_, &QLocalServer::newConnection, &servidor_, [this] {
            while (QLocalSocket *otro = servidor_.nextPendingConnection())
                atender(otro);
        });
        return true;
    }

private:
    void atender(QLocalSocket *otro)
    {
        QObject::connect(otro, &QLocalSocket::disconnected, otro, &QObject::deleteLater);
        QObject::connect(otro, &QLocalSocket::readyRead, otro, [this, otro] {
            if (!otro->canReadLine()) {
                if (otro->bytesAvailable() > 64)  // not a start of this program
                    otro->abort();
                return;
            }
            const QByteArray linea = otro->readLine();
            if (linea == peticion) {
                al_pedir_();
                otro->write(respuesta);
                otro->flush();
            }
            otro->disconnectFromServer();
        });
    }

    std::function<void()> al_pedir_;
    QLocalServer servidor_;
};

}  // namespace

int tikora_instancia_version()
{
    return version_instancia;
}

EscuchaInstancia *tikora_escuchar_instancia(const QString &nombre, std::function<void()> al_pedir,
                                            QString *error)
{
    auto escucha = std::make_unique<EscuchaQt>(std::move(al_pedir));
    if (!escucha->escuchar(nombre, error))
        return nullptr;
    return escucha.release();
}

bool tikora_pedir_frente(const QString &nombre, int ms, QString *error)
{
    const QDeadlineTimer plazo(ms);
    // The running copy listens only once its window is up: until then, try again (each time on
    // a new socket: a failed one forgets the name).
    std::unique_ptr<QLocalSocket> intento;
    for (;;) {
        intento = std::make_unique<QLocalSocket>();
        intento->connectToServer(nombre);
        if (intento->waitForConnected(int(qMax<qint64>(1, plazo.remainingTime()))))
            break;
        *error = intento->errorString();
        if (plazo.hasExpired())
            return false;
        QThread::msleep(100);
    }
    QLocalSocket &socket = *intento;
    socket.write(peticion);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, plazo.remainingTime())))) {
        *error = socket.errorString();
        return false;
    }
    QByteArray leido;
    while (!leido.contains('\n')) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, plazo.remainingTime())))) {
            *error = socket.errorString();
            return false;
        }
        leido += socket.readAll();
    }
    if (leido != respuesta) {
        *error = QStringLiteral("unexpected answer");
        return false;
    }
    return true;
}
