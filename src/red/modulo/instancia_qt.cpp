// The one copy per user, through a local socket: the later start writes one line "frente", the
// running copy brings its window to the front and answers "hecho".

#include "red/modulo/frontera_instancia.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QThread>
#include <QTimer>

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
        QObject::connect(otro, &QLocalSocket::readyRead, otro, [this, otro] { leer(otro); });
        // On Windows the request may have been read before the connection was handed over.
        leer(otro);
    }

    void leer(QLocalSocket *otro)
    {
        if (atendidos_.contains(otro))
            return;
        if (!otro->canReadLine()) {
            if (otro->bytesAvailable() > 64)  // not a start of this program
                otro->abort();
            return;
        }
        atendidos_.insert(otro);
        QObject::connect(otro, &QObject::destroyed, &servidor_,
                         [this, otro] { atendidos_.remove(otro); });
        const QByteArray linea = otro->readLine();
        if (linea != peticion) {
            otro->disconnectFromServer();
            return;
        }
        al_pedir_();
        // The later start ends the connection once it has read the answer: on Windows a pipe's
        // server that disconnects first discards what the other end has not read.
        otro->write(respuesta);
        otro->flush();
        QTimer::singleShot(std::chrono::seconds(10), otro, [otro] { otro->abort(); });
    }

    QSet<QLocalSocket *> atendidos_;  // one request per connection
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

namespace {

// One connection: the request written and the answer read within `plazo`.
bool un_intento(const QString &nombre, QDeadlineTimer plazo, QString *error)
{
    const auto resto = [&] { return int(qMax<qint64>(1, plazo.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(nombre);
    if (!socket.waitForConnected(resto())) {
        *error = QStringLiteral("connecting: ") + socket.errorString();
        return false;
    }
    socket.write(peticion);
    if (!socket.waitForBytesWritten(resto())) {
        *error = QStringLiteral("writing: ") + socket.errorString();
        return false;
    }
    // (The answer may already be in the socket's buffer, read while the request was written.)
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(resto()) && !socket.canReadLine()) {
            *error = QStringLiteral("reading: ") + socket.errorString();
            return false;
        }
    }
    if (socket.readLine() != respuesta) {
        *error = QStringLiteral("unexpected answer");
        return false;
    }
    return true;
}

}  // namespace

bool tikora_pedir_frente(const QString &nombre, int ms, QString *error)
{
    const QDeadlineTimer plazo(ms);
    // The running copy listens only once its window is up: until then, try again. A connection
    // that brings no answer is made again too: under Wine the server end now and then never
    // learns of a pipe connection.
    for (;;) {
        const QDeadlineTimer intento(qMin<qint64>(plazo.remainingTime(), 3000));
        if (un_intento(nombre, intento, error))
            return true;
        if (plazo.hasExpired())
            return false;
        QThread::msleep(100);
    }
}
