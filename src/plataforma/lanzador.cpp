#include "plataforma/lanzador.h"

#include "base/consola.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr std::chrono::milliseconds limite_comando{10'000};
#endif

// Nothing but a settings page name reaches the shell, so the address cannot add a command.
bool es_ajuste(const QString &direccion)
{
    // ms-settings:privacy-location matches; a page with a query such as ?x=1 does not, since only
    // letters, digits and hyphens may follow the colon.
    static const QRegularExpression forma(u"^ms-settings:[A-Za-z0-9-]+$"_s);
    return forma.match(direccion).hasMatch();
}

class LanzadorQt : public Lanzador {
public:
    bool puede_abrir(const QUrl &direccion) const override
    {
        const QString esquema = direccion.scheme().toLower();
        return direccion.isValid() && (esquema == u"http"_s || esquema == u"https"_s)
               && !direccion.host().isEmpty();
    }

    QCoro::Task<bool> abrir(QUrl direccion) override
    {
        if (!puede_abrir(direccion))
            co_return false;
        // True means the system accepted the request, not that the page loaded.
        co_return QDesktopServices::openUrl(direccion);
    }

    QCoro::Task<bool> abrir_ajustes(QString direccion) override
    {
        if (!es_ajuste(direccion)) {
            consola(u"Dirección de ajustes no válida: "_s + direccion);
            co_return false;
        }
#ifdef Q_OS_WIN
        QProcess proceso;
        proceso.start(u"cmd.exe"_s, {u"/c"_s, u"start"_s, direccion});
        // Windows answers a start at once: a command that could not start is known here.
        if (proceso.state() == QProcess::NotRunning) {
            consola(u"No se pudo abrir "_s + direccion + u": "_s + proceso.errorString());
            co_return false;
        }
        const auto fin = co_await qCoro(&proceso, &QProcess::finished, limite_comando);
        if (!fin) {
            proceso.kill();
            consola(u"No se pudo abrir "_s + direccion + u": el comando no terminó"_s);
            co_return false;
        }
        // In parentheses: clang-format 14 reads "NormalExit &&" after co_return as a type.
        co_return (proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0);
#else
        // The closest page of a Linux desktop; the settings program stays open, so it is only
        // started.
        const QString gnome = QStandardPaths::findExecutable(u"gnome-control-center"_s);
        if (direccion == u"ms-settings:privacy-location"_s && !gnome.isEmpty()
            && QProcess::startDetached(gnome, {u"location"_s}))
            co_return true;
        consola(u"No hay página de ajustes para "_s + direccion + u" en este escritorio."_s);
        co_return false;
#endif
    }
};

}  // namespace

std::unique_ptr<Lanzador> crear_lanzador()
{
    return std::make_unique<LanzadorQt>();
}

// The coroutine keeps only a reference to lanzador, which must live until the task ends.
QCoro::Task<> abrir_en_navegador(Lanzador &lanzador, QUrl direccion)
{
    // Taken first, because direccion is moved from before the message may need it.
    const QString texto = direccion.toString();
    bool abierta = false;
    if (lanzador.puede_abrir(direccion))
        abierta = co_await lanzador.abrir(std::move(direccion));
    if (!abierta)
        consola(u"Could not launch "_s + texto);
}
