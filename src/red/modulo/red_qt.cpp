// The network module: every request of the program, each an HTTP/1.1 exchange of the module's
// own (intercambio.h) over QTcpSocket or QSslSocket.

#include "base/consola.h"
#include "red/contrato.h"
#include "red/modulo/frontera.h"
#include "red/modulo/intercambio.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A value inside a quoted part header: the quote, CR and LF would end the value or add a header,
// so they are percent-encoded as browsers do.
QByteArray entre_comillas(const QString &texto)
{
    QByteArray valor = texto.toUtf8();
    valor.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + valor + '"';
}

// The proxy of the system's settings, as a company network configures it (WinHTTP / Internet
// Options on Windows; http_proxy, no_proxy and the desktop's settings elsewhere), except for this
// computer's own addresses, which no proxy can reach. Qt applies the system's settings by default
// only when it was built with its "system-proxies" feature: the module asks for them itself.
class ProxyDelSistema : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &consulta) override
    {
        const QString anfitrion = consulta.peerHostName();
        const QHostAddress direccion(anfitrion);
        if (anfitrion.compare(u"localhost", Qt::CaseInsensitive) == 0
            || anfitrion.startsWith(u"localhost.", Qt::CaseInsensitive)
            || (!direccion.isNull() && direccion.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(consulta);
    }
};

// The first proxy of the list that can carry the request: SOCKS5 through the socket, an HTTP proxy
// as the socket's tunnel for https and in absolute form for plain http (a caching one for plain
// http only).
std::optional<Ruta> ruta_para(QNetworkProxyFactory &proxies, const QUrl &url)
{
    const bool cifrado = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    for (const QNetworkProxy &proxy : proxies.queryProxy(QNetworkProxyQuery(url))) {
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy: return Ruta{};
        case QNetworkProxy::Socks5Proxy: return Ruta{proxy, {}};
        case QNetworkProxy::HttpProxy:
            if (cifrado)
                return Ruta{proxy, {}};
            return Ruta{QNetworkProxy(QNetworkProxy::NoProxy), proxy};
        case QNetworkProxy::HttpCachingProxy:
            if (!cifrado)
                return Ruta{QNetworkProxy(QNetworkProxy::NoProxy), proxy};
            break;
        default: break;
        }
    }
    return std::nullopt;
}

// Waits for the end of an exchange. The waiter resumes on a later turn of the event loop, never
// inside a socket's signal, so that it may release the exchange (and its caller the module) at
// once; an exchange destroyed unfinished (the module went) resumes it the same way, so that a
// request pending then ends rather than staying suspended for good.
class FinDeIntercambio {
public:
    explicit FinDeIntercambio(Intercambio *intercambio) : intercambio_(intercambio) {}

    bool await_ready() const { return intercambio_->terminado(); }
    void await_suspend(std::coroutine_handle<> espera)
    {
        auto reanudado = std::make_shared<bool>(false);
        const auto reanudar = [espera, reanudado] {
            if (std::exchange(*reanudado, true))
                return;
            if (QCoreApplication *aplicacion = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    aplicacion, [espera] { espera.resume(); }, Qt::QueuedConnection);
        };
        intercambio_->al_terminar = reanudar;
        QObject::connect(intercambio_, &QObject::destroyed, reanudar);
    }
    void await_resume() const {}

private:
    Intercambio *intercambio_;
};

bool es_redireccion(int estado)
{
    return estado == 301 || estado == 302 || estado == 303 || estado == 305 || estado == 307
           || estado == 308;
}

// Far more than any service needs; a loop ends here.
constexpr int max_redirecciones = 10;

Resultado falla_de_transporte(QString texto)
{
    return Falla{Falla::Tipo::transporte, std::move(texto)};
}

// The one place that waits for a request: the whole-exchange limit, the limit on a connection on
// which no byte moves, the cap on the answer's size, the redirects a GET follows and the
// classification of the outcome. Both timers are the waiter's own and precise: a coarse timer may
// fire half a second early. The exchanges are made under `raiz`, which goes with the module.
QCoro::Task<Resultado> intercambiar(QPointer<QObject> raiz, QNetworkProxyFactory *proxies,
                                    Intercambio::Solicitud solicitud, bool seguir_redirecciones,
                                    Limite limite, Limite inactividad)
{
    const qsizetype tope = solicitud.tope;
    QPointer<Intercambio> actual;
    // An exchange given up after its headers arrived still holds their status: the flag decides.
    bool agotado = false;
    const auto agotar = [&agotado, &actual] {
        if (actual && actual->terminado())  // its end is already on its way to the waiter
            return;
        agotado = true;
        if (actual)
            actual->abortar();
    };
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, &reloj, agotar);
    if (limite)
        reloj.start(*limite);
    QTimer quieto;
    quieto.setTimerType(Qt::PreciseTimer);
    quieto.setSingleShot(true);
    QObject::connect(&quieto, &QTimer::timeout, &quieto, agotar);
    if (inactividad)
        quieto.start(*inactividad);
    const auto movido = [&quieto, inactividad] {
        if (inactividad)
            quieto.start(*inactividad);
    };

    for (int redirecciones = 0;; ++redirecciones) {
        if (!raiz)
            co_return falla_de_transporte(QStringLiteral("Request dropped"));
        const std::optional<Ruta> ruta = ruta_para(*proxies, solicitud.url);
        if (!ruta)
            co_return falla_de_transporte(QStringLiteral("No suitable proxy found"));
        solicitud.ruta = *ruta;
        const QUrl url = solicitud.url;
        auto *intercambio = new Intercambio(std::move(solicitud), raiz);
        actual = intercambio;
        intercambio->al_moverse = movido;
        intercambio->iniciar();
        co_await FinDeIntercambio(intercambio);
        if (!actual)  // went with the module
            co_return falla_de_transporte(QStringLiteral("Request dropped"));
        const std::unique_ptr<Intercambio> hecho(intercambio);
        if (agotado)
            co_return Falla{Falla::Tipo::tiempo_agotado, texto_tiempo_agotado};
        switch (hecho->fin()) {
        case Intercambio::Fin::grande:
            consola(QStringLiteral("Respuesta demasiado grande de %1: más de %2 bytes")
                        .arg(url.toDisplayString())
                        .arg(tope));
            co_return falla_de_transporte(QStringLiteral("Connection closed"));
        case Intercambio::Fin::respuesta: break;
        default: co_return falla_de_transporte(hecho->falla());
        }

        LectorRespuesta &lector = hecho->lector();
        const QList<QByteArray> destinos = lector.valores("Location");
        if (seguir_redirecciones && es_redireccion(lector.estado()) && !destinos.isEmpty()) {
            // Never to a less safe scheme; the 3xx of a POST is its answer (it would be sent again
            // as a GET without its fields).
            const QUrl destino = url.resolved(QUrl::fromEncoded(destinos.first()));
            const QString esquema = destino.scheme().toLower();
            if (!destino.isValid() || destino.host().isEmpty()
                || (esquema != u"http" && esquema != u"https"))
                co_return falla_de_transporte(QStringLiteral("Invalid redirect"));
            if (esquema == u"http" && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
                co_return falla_de_transporte(QStringLiteral("Insecure redirect"));
            if (redirecciones >= max_redirecciones)
                co_return falla_de_transporte(QStringLiteral("Too many redirects"));
            solicitud = Intercambio::Solicitud{};
            solicitud.metodo = "GET";
            solicitud.url = destino;
            solicitud.tope = tope;
            continue;
        }

        Respuesta respuesta;
        respuesta.estado = lector.estado();
        respuesta.tipo_contenido = QString::fromLatin1(lector.valores("Content-Type").join(", "));
        respuesta.cuerpo = std::move(lector.cuerpo());
        // Qt's own text for these, which the upload's failure shows.
        if (respuesta.estado >= 400)
            respuesta.error_http = QStringLiteral("Error transferring %1 - server replied: %2")
                                       .arg(url.toString(), QString::fromLatin1(lector.razon()));
        co_return respuesta;
    }
}

QByteArray formulario(const Campos &campos)
{
    QByteArray cuerpo;
    for (const auto &[nombre, valor] : campos) {
        if (!cuerpo.isEmpty())
            cuerpo += '&';
        cuerpo += QUrl::toPercentEncoding(nombre) + '=' + QUrl::toPercentEncoding(valor);
    }
    return cuerpo;
}

// Owns the exchanges in flight; they go with it, and their requests end as "Request dropped".
// The requests carry no session: no cookie is kept from an answer or sent with a request.
class RedQt : public Red {
public:
    QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite, qsizetype tope) override
    {
        std::vector<CuerpoUnico::Trozo> trozos;
        trozos.emplace_back(formulario(campos));
        return enviar(url, QByteArrayLiteral("application/x-www-form-urlencoded"),
                      std::move(trozos), tope, limite, {});
    }

    // A GET follows redirects that are no less safe (never https -> http).
    QCoro::Task<Resultado> get(QUrl url, Limite limite, qsizetype tope) override
    {
        Intercambio::Solicitud solicitud;
        solicitud.metodo = "GET";
        solicitud.url = std::move(url);
        solicitud.tope = tope;
        return intercambiar(&raiz_, &proxies_, std::move(solicitud), true, limite, {});
    }

    QCoro::Task<Resultado> multipart(QUrl url, Campos campos, QString ruta_archivo, Limite limite,
                                     Limite inactividad, qsizetype tope) override
    {
        auto archivo = std::make_unique<QFile>(ruta_archivo);
        if (!archivo->open(QIODevice::ReadOnly))
            return fallo_inmediato(archivo->errorString());

        const QByteArray limite_partes =
            "tikora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const QByteArray separador = "--" + limite_partes + "\r\n";
        QByteArray antes;
        for (const auto &[nombre, valor] : campos) {
            antes += separador + "Content-Disposition: form-data; name=" + entre_comillas(nombre)
                     + "\r\n\r\n" + valor.toUtf8() + "\r\n";
        }
        const QString nombre_archivo = ruta_archivo.mid(ruta_archivo.lastIndexOf(u'/') + 1);
        antes += separador + "Content-Disposition: form-data; name=\""
                 + QByteArray(contrato::campo::archivo.data(), contrato::campo::archivo.size())
                 + "\"; filename=" + entre_comillas(nombre_archivo)
                 + "\r\nContent-Type: application/octet-stream\r\n\r\n";

        std::vector<CuerpoUnico::Trozo> trozos;
        trozos.emplace_back(antes);
        trozos.emplace_back(std::move(archivo));
        trozos.emplace_back(QByteArray("\r\n--" + limite_partes + "--\r\n"));
        return enviar(url, "multipart/form-data; boundary=" + limite_partes, std::move(trozos),
                      tope, limite, inactividad);
    }

private:
    // A POST never follows a redirect: the 3xx comes back as the answer.
    QCoro::Task<Resultado> enviar(QUrl url, QByteArray tipo, std::vector<CuerpoUnico::Trozo> trozos,
                                  qsizetype tope, Limite limite, Limite inactividad)
    {
        Intercambio::Solicitud solicitud;
        solicitud.metodo = "POST";
        solicitud.url = std::move(url);
        solicitud.tipo = std::move(tipo);
        solicitud.cuerpo = std::make_unique<CuerpoUnico>(std::move(trozos));
        solicitud.tope = tope;
        return intercambiar(&raiz_, &proxies_, std::move(solicitud), false, limite, inactividad);
    }

    static QCoro::Task<Resultado> fallo_inmediato(QString texto)
    {
        co_return Falla{Falla::Tipo::transporte, std::move(texto)};
    }

    ProxyDelSistema proxies_;
    QObject raiz_;  // last: the exchanges go before anything they use
};

}  // namespace

int tikora_red_version()
{
    return version_red;
}

Red *tikora_crear_red()
{
    return new RedQt;
}
