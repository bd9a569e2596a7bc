/*
 * Reads, writes and deletes one password entry through QtKeychain jobs. Each operation builds its
 * own job and hands it to ejecutar, which configures it, starts it and waits up to the limit. A
 * null job means time ran out; otherwise the caller looks at the job's error. Failures become an
 * absent value or false, with a console line unless the entry was simply not found.
 */
#include "plataforma/credenciales.h"

#include "base/consola.h"

#include <QCoroSignal>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace {

const QString clave_llavero = QStringLiteral("password");

// A job that finished in time, or nullptr. A job that does not answer (an unlock prompt nobody
// sees) is left to delete itself whenever it ends: deleting it while the backend still holds it
// is not safe.
QCoro::Task<QKeychain::Job *> ejecutar(QKeychain::Job *trabajo, std::chrono::milliseconds limite)
{
    // Jobs delete themselves after finishing by default; the callers still need this one's error
    // and data.
    trabajo->setAutoDelete(false);
    // Without a protected store the job fails instead of keeping the password in plain text.
    trabajo->setInsecureFallback(false);
    trabajo->setKey(clave_llavero);
    QPointer<QKeychain::Job> vigilado(trabajo);
    trabajo->start();
    const auto terminado = co_await qCoro(trabajo, &QKeychain::Job::finished, limite);
    if (!terminado) {
        if (vigilado)
            vigilado->setAutoDelete(true);
        consola(QStringLiteral("Credential store: no answer"));
        co_return nullptr;
    }
    // Deletion waits for the event loop, so callers must read the result before they suspend
    // again.
    trabajo->deleteLater();
    co_return trabajo;
}

class CredencialesLlavero final : public Credenciales {
public:
    CredencialesLlavero(std::chrono::milliseconds limite, const QString &servicio)
        : limite_(limite), servicio_(servicio)
    {}

    QCoro::Task<std::optional<QString>> leer() override
    {
        auto *trabajo = co_await ejecutar(new QKeychain::ReadPasswordJob(servicio_), limite_);
        if (!trabajo)
            co_return std::nullopt;
        if (trabajo->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (trabajo->error() != QKeychain::NoError) {
            consola(u"Credential store: " + trabajo->errorString());
            co_return std::nullopt;
        }
        // The cast holds because ejecutar gives back the same job it was passed.
        co_return static_cast<QKeychain::ReadPasswordJob *>(trabajo)->textData();
    }

    QCoro::Task<bool> escribir(QString valor) override
    {
        auto *trabajo = new QKeychain::WritePasswordJob(servicio_);
        trabajo->setTextData(valor);
        // NoError as the second code accepts nothing extra.
        co_return terminado_bien(co_await ejecutar(trabajo, limite_), QKeychain::NoError);
    }

    QCoro::Task<bool> quitar() override
    {
        auto *trabajo = co_await ejecutar(new QKeychain::DeletePasswordJob(servicio_), limite_);
        // Deleting an entry that does not exist gives true.
        co_return terminado_bien(trabajo, QKeychain::EntryNotFound);
    }

private:
    // `tambien` is a second error that still counts as done (an entry already gone).
    static bool terminado_bien(QKeychain::Job *trabajo, QKeychain::Error tambien)
    {
        // Already reported by ejecutar.
        if (!trabajo)
            return false;
        if (trabajo->error() == QKeychain::NoError || trabajo->error() == tambien)
            return true;
        consola(u"Credential store: " + trabajo->errorString());
        return false;
    }

    std::chrono::milliseconds limite_;
    QString servicio_;
};

}  // namespace

std::unique_ptr<Credenciales> crear_credenciales(std::chrono::milliseconds limite,
                                                 const QString &nombre)
{
    return std::make_unique<CredencialesLlavero>(limite, nombre);
}
