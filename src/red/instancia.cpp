#include "red/instancia.h"

#include "base/consola.h"
#include "plataforma/modulo.h"
#include "red/modulo/frontera_instancia.h"

using namespace Qt::Literals::StringLiterals;

namespace {

decltype(&tikora_escuchar_instancia) escuchar = nullptr;
decltype(&tikora_pedir_frente) pedir = nullptr;

CargaModulo &carga_instancia()
{
    static CargaModulo carga(
        {QStringLiteral(TIKORA_RED_ARCHIVO), QStringLiteral(TIKORA_RED_CARPETA), u"red"_s,
         "tikora_instancia_version", version_instancia},
        [](QLibrary &biblioteca) {
            escuchar = simbolo<decltype(escuchar)>(biblioteca, "tikora_escuchar_instancia");
            pedir = simbolo<decltype(pedir)>(biblioteca, "tikora_pedir_frente");
            return escuchar && pedir;
        });
    return carga;
}

}  // namespace

CanalInstancia::CanalInstancia(const QString &nombre, std::function<void()> al_pedir)
{
    if (!carga_instancia().cargar())
        return;
    QString error;
    escucha_.reset(escuchar(nombre, std::move(al_pedir), &error));
    if (!escucha_)
        consola(u"Later starts cannot reach this window: "_s + error);
}

CanalInstancia::~CanalInstancia() = default;

bool CanalInstancia::pedir_frente(const QString &nombre, std::chrono::milliseconds limite)
{
    if (!carga_instancia().cargar())
        return false;
    QString error;
    if (pedir(nombre, int(limite.count()), &error))
        return true;
    consola(u"The running copy did not answer: "_s + error);
    return false;
}
