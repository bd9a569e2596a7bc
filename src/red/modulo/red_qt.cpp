// The network module: every request of the program through QtNetwork.

#include "red/modulo/frontera.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// HTTP/1.1 only: the service is reached over plain http, where an h2c upgrade offer buys nothing
// and some PHP front ends mishandle it. A POST never follows a redirect (it would be resent as a
// GET without its fields, and no request is ever repeated automatically); the 3xx comes back as
// the answer. A GET follows redirects that are no less safe (never https -> http).
QNetworkRequest peticion(const QUrl &url, bool seguir_redirecciones)
{
    QNetworkRequest resultado(url);
    resultado.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    resultado.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           seguir_redirecciones ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                : QNetworkRequest::ManualRedirectPolicy);
    return resultado;
}

// A value inside a quoted part header: the quote, CR and LF would end the value or add a header,
// so they are percent-encoded as browsers do.
QByteArray entre_comillas(const QString &texto)
{
    QByteArray valor = texto.toUtf8();
    valor.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + valor + '"';
}

// A 4xx/5xx answer arrives with one of these errors; every other error is the transport's.
bool es_error_de_estado(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// The one place that waits for a reply: the whole-exchange limit, the classification of the
// outcome and the reply's release.
QCoro::Task<Resultado> esperar(QNetworkReply *reply, Limite limite)
{
    // A reply aborted after its headers arrived still reports their status: the flag is the truth.
    bool agotado = false;
    QTimer reloj;
    if (limite) {
        reloj.setSingleShot(true);
        QObject::connect(&reloj, &QTimer::timeout, reply, [&agotado, reply] {
            agotado = true;
            reply->abort();
        });
        reloj.start(*limite);
    }

    const QPointer<QNetworkReply> vigilada(reply);
    co_await reply;
    reloj.stop();
    if (!vigilada)  // went with the manager
        co_return Falla{Falla::Tipo::transporte, QStringLiteral("Request dropped")};
    // Resumed inside the reply's finished(): it may only be released later.
    reply->deleteLater();

    if (agotado)
        co_return Falla{Falla::Tipo::tiempo_agotado, texto_tiempo_agotado};

    const QVariant estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(estado.isValid() && es_error_de_estado(error)))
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

// Owns the program's one QNetworkAccessManager; replies in flight go with it.
class RedQt : public Red {
public:
    QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite) override
    {
        QNetworkRequest solicitud = peticion(url, false);
        solicitud.setHeader(QNetworkRequest::ContentTypeHeader,
                            QByteArrayLiteral("application/x-www-form-urlencoded"));
        return esperar(red_.post(solicitud, formulario(campos)), limite);
    }

    QCoro::Task<Resultado> get(QUrl url, Limite limite) override
    {
        return esperar(red_.get(peticion(url, true)), limite);
    }

    QCoro::Task<Resultado> multipart(QUrl url, Campos campos, QString ruta_archivo,
                                     Limite limite) override
    {
        auto archivo = std::make_unique<QFile>(ruta_archivo);
        if (!archivo->open(QIODevice::ReadOnly))
            return fallo_inmediato(archivo->errorString());

        auto *partes = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[nombre, valor] : campos) {
            QHttpPart parte;
            parte.setRawHeader("Content-Disposition", "form-data; name=" + entre_comillas(nombre));
            parte.setBody(valor.toUtf8());
            partes->append(parte);
        }
        const QString nombre_archivo = ruta_archivo.mid(ruta_archivo.lastIndexOf(u'/') + 1);
        QHttpPart parte_archivo;
        parte_archivo.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename="
                                                              + entre_comillas(nombre_archivo));
        parte_archivo.setRawHeader("Content-Type", "application/octet-stream");
        parte_archivo.setBodyDevice(archivo.get());
        archivo.release()->setParent(partes);  // streamed while the upload lasts
        partes->append(parte_archivo);

        QNetworkReply *reply = red_.post(peticion(url, false), partes);
        partes->setParent(reply);
        return esperar(reply, limite);
    }

private:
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
