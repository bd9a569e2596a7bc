// The network module: every request of the program through QtNetwork.

#include "base/consola.h"
#include "red/contrato.h"
#include "red/modulo/frontera.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace {

// HTTP/1.1 only: the service is reached over plain http, where an h2c upgrade offer buys nothing
// and some PHP front ends mishandle it. A POST never follows a redirect (it would be resent as a
// GET without its fields, and no request is ever repeated automatically); the 3xx comes back as
// the answer. A GET follows redirects that are no less safe (never https -> http).
// The requests carry no session: no cookie is kept from an answer or sent with a request.
QNetworkRequest peticion(const QUrl &url, bool seguir_redirecciones)
{
    QNetworkRequest resultado(url);
    resultado.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    resultado.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           seguir_redirecciones ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                : QNetworkRequest::ManualRedirectPolicy);
    resultado.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    resultado.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return resultado;
}

// A request body that can be read once only. Qt's HTTP stack sends a request again by itself
// when the connection closes before the answer starts, after rewinding its body; a body that
// cannot be rewound turns that into a failure, so a POST never leaves the program twice. The
// body is streamed: a file in it is read piece by piece while the upload runs, and closed as soon
// as it has been read whole or the exchange ends (Windows refuses to delete an open file, and the
// caller deletes the photo once the answer is in, before the reply is released).
class CuerpoUnico : public QIODevice {
public:
    using Trozo = std::variant<QByteArray, std::unique_ptr<QFile>>;

    explicit CuerpoUnico(std::vector<Trozo> trozos) : trozos_(std::move(trozos))
    {
        for (const Trozo &trozo : trozos_) {
            const auto *bytes = std::get_if<QByteArray>(&trozo);
            largos_.push_back(bytes ? bytes->size()
                                    : std::get<std::unique_ptr<QFile>>(trozo)->size());
            restante_ += largos_.back();
        }
        tamano_ = restante_;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 tamano() const { return tamano_; }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return restante_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return restante_ == 0; }

    // The exchange is over, whatever its outcome: no file stays open until the reply goes.
    void cerrar_archivos()
    {
        for (Trozo &trozo : trozos_) {
            if (auto *archivo = std::get_if<std::unique_ptr<QFile>>(&trozo))
                archivo->reset();
        }
    }

protected:
    qint64 readData(char *datos, qint64 maximo) override
    {
        qint64 leidos = 0;
        while (leidos < maximo && actual_ < trozos_.size()) {
            Trozo &trozo = trozos_[actual_];
            qint64 n = 0;
            bool terminado = false;
            if (const auto *bytes = std::get_if<QByteArray>(&trozo)) {
                n = qMin<qint64>(maximo - leidos, bytes->size() - posicion_);
                memcpy(datos + leidos, bytes->constData() + posicion_, size_t(n));
            } else {
                std::unique_ptr<QFile> &archivo = std::get<std::unique_ptr<QFile>>(trozo);
                if (!archivo)  // closed with the exchange
                    return -1;
                n = archivo->read(datos + leidos,
                                  qMin(maximo - leidos, largos_[actual_] - posicion_));
                if (n < 0 || (n == 0 && !archivo->atEnd()))
                    return -1;
                // A file that ends early moves on too: the body comes up short below.
                terminado = n == 0;
            }
            posicion_ += n;
            leidos += n;
            restante_ -= n;
            if (terminado || posicion_ >= largos_[actual_]) {
                if (auto *archivo = std::get_if<std::unique_ptr<QFile>>(&trozo))
                    archivo->reset();
                ++actual_;
                posicion_ = 0;
            }
        }
        // A file that became shorter than announced: the body cannot be completed.
        if (leidos == 0 && restante_ > 0 && actual_ >= trozos_.size())
            return -1;
        return leidos;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::vector<Trozo> trozos_;
    std::vector<qint64> largos_;  // as announced in Content-Length
    size_t actual_ = 0;
    qint64 posicion_ = 0;
    qint64 restante_ = 0;
    qint64 tamano_ = 0;
};

// A value inside a quoted part header: the quote, CR and LF would end the value or add a header,
// so they are percent-encoded as browsers do.
QByteArray entre_comillas(const QString &texto)
{
    QByteArray valor = texto.toUtf8();
    valor.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + valor + '"';
}

// A 4xx/5xx answer arrives with the error Qt gives its status: a content or server error, except
// 400 and 418 (ProtocolInvalidOperationError) and 407 (ProxyAuthenticationRequiredError). Any other
// error, also after a status arrived, is the transport's: the connection broke in the body.
bool es_error_de_estado(QNetworkReply::NetworkError error, int estado)
{
    if (estado < 400)
        return false;
    return (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError
               && error <= QNetworkReply::UnknownServerError)
           || error == QNetworkReply::ProtocolInvalidOperationError
           || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

// Waits for the end of a reply. It resumes inside the reply's finished(), as QCoro's co_await on a
// reply does; a reply destroyed unfinished (its manager went) gives no finished(), and its waiter
// resumes on the next turn of the event loop instead, not inside the manager's destructor, so
// that a request pending when the manager goes ends rather than staying suspended for good.
class FinDeRespuesta {
public:
    explicit FinDeRespuesta(QNetworkReply *reply) : reply_(reply) {}

    bool await_ready() const { return reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> espera)
    {
        auto conexiones =
            std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
        conexiones->first =
            QObject::connect(reply_, &QNetworkReply::finished, [espera, conexiones] {
                QObject::disconnect(conexiones->first);
                QObject::disconnect(conexiones->second);
                espera.resume();
            });
        conexiones->second = QObject::connect(reply_, &QObject::destroyed, [espera] {
            if (QCoreApplication *aplicacion = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    aplicacion, [espera] { espera.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const {}

private:
    QNetworkReply *reply_;
};

// The one place that waits for a reply: the whole-exchange limit, the limit on a connection on
// which no byte moves, the cap on the answer's size, the classification of the outcome and the
// reply's release. Both timers are the reply's own waiter's (not the reply's transfer timeout,
// whose queued abort can reach a reply already released), and precise: a coarse timer may fire
// half a second early.
QCoro::Task<Resultado> esperar(QNetworkReply *reply, qsizetype tope, Limite limite,
                               Limite inactividad = {})
{
    // A reply aborted after its headers arrived still reports their status: the flag is the truth.
    bool agotado = false;
    const auto agotar = [&agotado, reply] {
        agotado = true;
        reply->abort();
    };
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, reply, agotar);
    if (limite)
        reloj.start(*limite);
    QTimer quieto;
    quieto.setTimerType(Qt::PreciseTimer);
    quieto.setSingleShot(true);
    if (inactividad) {
        QObject::connect(&quieto, &QTimer::timeout, reply, agotar);
        const auto movido = [&quieto, inactividad] { quieto.start(*inactividad); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, &quieto, movido);
        QObject::connect(reply, &QNetworkReply::downloadProgress, &quieto, movido);
        quieto.start(*inactividad);
    }

    // A longer answer is given up as soon as it is announced or its bytes pass the cap.
    bool grande = false;
    const auto vigilancia =
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&grande, reply, tope](qint64 recibidos, qint64 total) {
                             if (!grande && qMax(recibidos, total) > tope) {
                                 grande = true;
                                 reply->abort();
                             }
                         });

    const QPointer<QNetworkReply> vigilada(reply);
    co_await FinDeRespuesta(reply);
    reloj.stop();
    quieto.stop();
    QObject::disconnect(vigilancia);
    if (!vigilada)  // went with the manager
        co_return Falla{Falla::Tipo::transporte, QStringLiteral("Request dropped")};
    // Resumed inside the reply's finished(): it may only be released later.
    reply->deleteLater();

    if (agotado)
        co_return Falla{Falla::Tipo::tiempo_agotado, texto_tiempo_agotado};
    if (grande) {
        consola(QStringLiteral("Respuesta demasiado grande de %1: más de %2 bytes")
                    .arg(reply->url().toDisplayString())
                    .arg(tope));
        co_return Falla{Falla::Tipo::transporte, QStringLiteral("Connection closed")};
    }

    const QVariant estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // The connection closed before the answer and the body could not be sent again (CuerpoUnico):
    // Qt has no text of its own for that; it is what it says for the same close otherwise.
    if (error == QNetworkReply::ContentReSendError)
        co_return Falla{Falla::Tipo::transporte, QStringLiteral("Connection closed")};
    if (error != QNetworkReply::NoError
        && !(estado.isValid() && es_error_de_estado(error, estado.toInt())))
        co_return Falla{Falla::Tipo::transporte, reply->errorString()};

    Respuesta respuesta;
    respuesta.estado = estado.toInt();
    respuesta.tipo_contenido = QString::fromLatin1(reply->rawHeader("Content-Type"));
    respuesta.cuerpo = reply->readAll();
    if (respuesta.estado >= 400)
        respuesta.error_http = reply->errorString();
    co_return respuesta;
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

// The proxy of the system's settings, as a company network configures it (WinHTTP / Internet
// Options on Windows; http_proxy, no_proxy and the desktop's settings elsewhere), except for this
// computer's own addresses, which no proxy can reach. Qt does the same by default only when it was
// built with its "system-proxies" feature: the manager is given it whatever the build.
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

// Owns the program's one QNetworkAccessManager; replies in flight go with it.
class RedQt : public Red {
public:
    RedQt() { red_.setProxyFactory(new ProxyDelSistema); }  // the manager owns it

    QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite, qsizetype tope) override
    {
        std::vector<CuerpoUnico::Trozo> trozos;
        trozos.emplace_back(formulario(campos));
        return enviar(url, QByteArrayLiteral("application/x-www-form-urlencoded"),
                      std::move(trozos), tope, limite, {});
    }

    QCoro::Task<Resultado> get(QUrl url, Limite limite, qsizetype tope) override
    {
        return esperar(red_.get(peticion(url, true)), tope, limite);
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
    // A POST whose body is read once, streamed as the upload runs.
    QCoro::Task<Resultado> enviar(const QUrl &url, const QByteArray &tipo,
                                  std::vector<CuerpoUnico::Trozo> trozos, qsizetype tope,
                                  Limite limite, Limite inactividad)
    {
        auto *cuerpo = new CuerpoUnico(std::move(trozos));
        QNetworkRequest solicitud = peticion(url, false);
        solicitud.setHeader(QNetworkRequest::ContentTypeHeader, tipo);
        solicitud.setHeader(QNetworkRequest::ContentLengthHeader, cuerpo->tamano());
        solicitud.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        QNetworkReply *reply = red_.post(solicitud, cuerpo);
        cuerpo->setParent(reply);  // read while the upload lasts
        // Before the waiter resumes, which is connected after this.
        QObject::connect(reply, &QNetworkReply::finished, cuerpo, &CuerpoUnico::cerrar_archivos);
        return esperar(reply, tope, limite, inactividad);
    }

    static QCoro::Task<Resultado> fallo_inmediato(QString texto)
    {
        co_return Falla{Falla::Tipo::transporte, std::move(texto)};
    }

    QNetworkAccessManager red_;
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
