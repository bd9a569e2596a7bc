#pragma once

// One HTTP/1.1 exchange of the module's own: one request on a connection of its own
// ("Connection: close"), its answer read strictly, nothing ever sent twice. Qt 6.4's HTTP stack
// reads a chunk-size line that is not hex as the body's end (a broken answer became a success),
// and sends a GET again on new connections when an answer starts wrong; neither can be turned off
// from outside QNetworkAccessManager, so the module does not use it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QAbstractSocket;

// A request body read once, piece by piece while the upload runs. A file in it is closed as soon
// as it has been read whole, and in any case when the exchange ends: Windows refuses to delete an
// open file, and the caller deletes the photo once the answer is in.
class CuerpoUnico {
public:
    using Trozo = std::variant<QByteArray, std::unique_ptr<QFile>>;

    explicit CuerpoUnico(std::vector<Trozo> trozos);

    qint64 tamano() const { return tamano_; }  // as announced in Content-Length
    qint64 restante() const { return restante_; }
    // At most `maximo` further bytes; nothing when a file can no longer be read (an error, or it
    // became shorter than announced), its reason in error().
    std::optional<QByteArray> leer(qint64 maximo);
    const QString &error() const { return error_; }
    void cerrar_archivos();

private:
    std::vector<Trozo> trozos_;
    std::vector<qint64> largos_;
    size_t actual_ = 0;
    qint64 posicion_ = 0;
    qint64 restante_ = 0;
    qint64 tamano_ = 0;
    QString error_;
};

// Reads one answer from the bytes as they arrive, strictly and within bounds: the header block has
// a cap, the body the caller's `tope`; anything malformed is a failure with a short description.
class LectorRespuesta {
public:
    enum class Paso { sigue, completa, falla, grande };

    explicit LectorRespuesta(qsizetype tope) : tope_(tope) {}

    Paso leer(QByteArrayView datos);
    // The connection ended: a body read until the close ends here; anything else is cut short.
    Paso cerrar();

    int estado() const { return estado_; }
    const QByteArray &razon() const { return razon_; }
    // Every value of that header (name case-insensitive), in their order.
    QList<QByteArray> valores(QByteArrayView nombre) const;
    QByteArray &cuerpo() { return cuerpo_; }
    const QString &falla() const { return falla_; }

private:
    enum class Fase {
        estado,
        cabeceras,
        cuerpo_largo,
        cuerpo_cierre,
        trozo_tamano,
        trozo_datos,
        trozo_fin,
        remolques,
        hecha,
        rota,
    };

    Paso linea(QByteArray linea);
    Paso fin_de_cabeceras();
    Paso fallar(const char *texto);

    qsizetype tope_;
    Fase fase_ = Fase::estado;
    bool algo_leido_ = false;
    bool informativa_ = false;  // a 1xx answer's header is being read: it is skipped
    QByteArray linea_;          // a line not ended yet
    qsizetype bytes_cabecera_ = 0;
    qint64 restante_ = 0;  // of the Content-Length body or of the current chunk
    int estado_ = 0;
    QByteArray razon_;
    QList<std::pair<QByteArray, QByteArray>> cabeceras_;
    QByteArray cuerpo_;
    QString falla_;
};

// Where a request goes: straight to the URL's host, through the socket's own proxy support (SOCKS5,
// or an HTTP proxy's tunnel for https), or, for plain http through an HTTP proxy, to the proxy
// itself in absolute form.
struct Ruta {
    QNetworkProxy proxy_del_socket{QNetworkProxy::NoProxy};
    std::optional<QNetworkProxy> proxy_http;
};

// One request and its answer. The outcome is known once `terminado()`; `al_terminar` is called
// then, once, and `al_moverse` whenever bytes moved either way.
class Intercambio : public QObject {
public:
    enum class Fin { ninguno, respuesta, falla, grande, abortado };

    struct Solicitud {
        QByteArray metodo;
        QUrl url;
        QByteArray tipo;                      // Content-Type of a body
        std::unique_ptr<CuerpoUnico> cuerpo;  // a POST's; none for a GET
        Ruta ruta;
        qsizetype tope = 0;
    };

    Intercambio(Solicitud solicitud, QObject *padre);
    ~Intercambio() override;

    void iniciar();
    // Ends it at once (the caller's limit passed): Fin::abortado.
    void abortar();

    bool terminado() const { return fin_ != Fin::ninguno; }
    Fin fin() const { return fin_; }
    const QString &falla() const { return falla_; }
    LectorRespuesta &lector() { return lector_; }

    std::function<void()> al_terminar;
    std::function<void()> al_moverse;

private:
    QByteArray cabeza() const;
    void escribir();
    void leer();
    void al_error();
    void al_cerrar();
    void seguir(LectorRespuesta::Paso paso);
    void terminar(Fin fin, QString falla = {});

    Solicitud solicitud_;
    LectorRespuesta lector_;
    QAbstractSocket *socket_ = nullptr;
    bool conectado_ = false;
    bool cabeza_enviada_ = false;
    Fin fin_ = Fin::ninguno;
    QString falla_;
};
