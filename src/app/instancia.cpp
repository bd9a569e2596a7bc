#include "app/instancia.h"

#include "base/consola.h"
#include "plataforma/primer_plano.h"
#include "red/instancia.h"
#include "shell/ventana.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The running copy may still be starting (its channel opens after its first frame).
constexpr auto espera_respuesta = 15s;
// From the first frame to the channel: the frames that follow closely (the clock-in buttons of a
// remembered user) are not held up by loading the network module.
constexpr auto tras_primer_cuadro_espera = 1s;

QString ruta_absoluta(const QString &archivo)
{
    return QDir::cleanPath(QFileInfo(archivo).absoluteFilePath());
}

// The same for every start of this user on this file, another for any other user or file.
QString nombre_canal(const QString &archivo)
{
    const QByteArray clave = (QDir::homePath() + u'\n' + ruta_absoluta(archivo)).toUtf8();
    return u"tikora-"_s
           + QString::fromLatin1(
               QCryptographicHash::hash(clave, QCryptographicHash::Sha256).toHex().left(24));
}

}  // namespace

UnaInstancia::UnaInstancia(const QString &archivo_preferencias)
    : candado_(ruta_absoluta(archivo_preferencias) + u".en_uso"_s),
      nombre_(nombre_canal(archivo_preferencias))
{
    // Held while the copy runs, however long: never taken as stale by its age, only when its
    // process is gone.
    candado_.setStaleLockTime(0);
    QDir().mkpath(QFileInfo(archivo_preferencias).absolutePath());
    if (candado_.tryLock(0))
        return;
    if (candado_.error() == QLockFile::LockFailedError) {
        otra_ = true;
        return;
    }
    // No lock can be made there (the folder cannot be written): the program runs all the same,
    // and the preference store says what fails with the file.
    consola(u"Cannot tell whether the program is already running: the lock file "_s
            + candado_.fileName() + u" cannot be made"_s);
}

UnaInstancia::~UnaInstancia() = default;

int UnaInstancia::pedir_frente()
{
    qint64 pid = 0;
    QString maquina, programa;
    if (candado_.getLockInfo(&pid, &maquina, &programa))
        permitir_primer_plano(pid);
    if (!CanalInstancia::pedir_frente(nombre_, espera_respuesta))
        return 1;
    consola(u"The program is already running: its window was brought to the front."_s);
    return 0;
}

void UnaInstancia::escuchar_tras_arranque(QWidget &ventana)
{
    if (otra_ || !candado_.isLocked())
        return;
    ventana_ = &ventana;
    QPointer<QObject> vivo(&contexto_);
    tras_primer_cuadro([this, vivo] {
        if (vivo)
            QTimer::singleShot(tras_primer_cuadro_espera, &contexto_, [this] { escuchar(); });
    });
}

void UnaInstancia::escuchar()
{
    if (canal_)
        return;
    canal_ = std::make_unique<CanalInstancia>(nombre_, [this] {
        consola(u"A later start asked for this window: brought to the front."_s);
        if (ventana_)
            traer_al_frente(*ventana_);
    });
}

void traer_al_frente(QWidget &ventana)
{
    ventana.setWindowState((ventana.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    ventana.show();
    ventana.raise();
    ventana.activateWindow();
}
