// The Windows Credential Manager, through its own API: a generic credential of the current user.

#include "plataforma/credenciales.h"

#include "base/consola.h"

#include <qt_windows.h>
#include <wincred.h>

namespace {

QString ultimo_error()
{
    return u"Credential store: error "_qs + QString::number(GetLastError());
}

class CredencialesWindows final : public Credenciales {
public:
    // The Credential Manager names an entry by its target alone: make it this program's.
    explicit CredencialesWindows(const QString &nombre) : destino_(nombre + u"/password"_qs) {}

    // The calls answer at once (no prompt is ever shown for a generic credential), so there is
    // nothing to time-limit.
    QCoro::Task<std::optional<QString>> leer() override
    {
        PCREDENTIALW credencial = nullptr;
        if (!CredReadW(destino(), CRED_TYPE_GENERIC, 0, &credencial)) {
            if (GetLastError() != ERROR_NOT_FOUND)
                consola(ultimo_error());
            co_return std::nullopt;
        }
        const QString valor =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(credencial->CredentialBlob),
                               qsizetype(credencial->CredentialBlobSize / sizeof(char16_t)));
        SecureZeroMemory(credencial->CredentialBlob, credencial->CredentialBlobSize);
        CredFree(credencial);
        co_return valor;
    }

    QCoro::Task<bool> escribir(QString valor) override
    {
        CREDENTIALW credencial{};
        credencial.Type = CRED_TYPE_GENERIC;
        credencial.TargetName = destino();
        credencial.UserName = const_cast<LPWSTR>(L"password");
        credencial.CredentialBlobSize = DWORD(valor.size() * sizeof(char16_t));
        credencial.CredentialBlob = reinterpret_cast<LPBYTE>(valor.data());
        credencial.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const bool hecho = CredWriteW(&credencial, 0);
        if (!hecho)
            consola(ultimo_error());
        co_return hecho;
    }

    QCoro::Task<bool> quitar() override
    {
        if (CredDeleteW(destino(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND)
            co_return true;
        consola(ultimo_error());
        co_return false;
    }

private:
    LPWSTR destino() { return reinterpret_cast<LPWSTR>(destino_.data()); }

    QString destino_;
};

}  // namespace

std::unique_ptr<Credenciales> crear_credenciales(std::chrono::milliseconds, const QString &nombre)
{
    return std::make_unique<CredencialesWindows>(nombre);
}
