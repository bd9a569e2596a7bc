#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

class Configuracion;
class QNetworkAccessManager;

// An answer that arrived, whatever its status.
struct Respuesta {
    int estado = 0;            // HTTP status code
    QString tipo_contenido;    // the Content-Type header as sent
    QByteArray cuerpo;         // the body's bytes
    QString texto;             // the body decoded by the declared charset (ISO-8859-1 otherwise)
    bool texto_valido = true;  // false when the bytes were not valid in that charset
    QString error_http;        // the transport's text for a status of 400 or more, else ""
};

// No answer: the whole-exchange limit passed, or the transport failed.
struct Fallo {
    enum class Tipo { tiempo_agotado, transporte };
    Tipo tipo = Tipo::transporte;
    QString texto;  // the transport's own description; "Connection Timeout" for a time-out
};

using Resultado = std::variant<Respuesta, Fallo>;
using Campos = QList<std::pair<QString, QString>>;  // form fields, in the order they are sent
using Limite = std::optional<std::chrono::milliseconds>;

// Every HTTP request of the program. Owns the one QNetworkAccessManager; screens never see a
// QNetworkReply. Form fields are sent in their order, UTF-8 and percent-encoded.
class Servicio : public QObject {
    Q_OBJECT
public:
    explicit Servicio(const Configuracion &configuracion, QObject *parent = nullptr);
    ~Servicio() override;

    const Configuracion &configuracion() const;

    QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite = {});
    QCoro::Task<Resultado> get(QUrl url, Limite limite = {});
    // The text parts in their order, then "file" streamed from ruta_archivo as
    // application/octet-stream, named after the text behind the last "/".
    QCoro::Task<Resultado> multipart(QUrl url, Campos campos, QString ruta_archivo,
                                     Limite limite = {});

    // Shared by the network images.
    QNetworkAccessManager &red();

    // Charset of a Content-Type from the built-in set (UTF-8/16/32, ISO-8859-1), else ISO-8859-1.
    static QString decodificar(const QByteArray &cuerpo, const QString &tipo_contenido,
                               bool *valido = nullptr);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};
