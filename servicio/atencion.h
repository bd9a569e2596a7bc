#pragma once

#include "almacen.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace servicio {

class Formulario;

// A request as the server received it.
struct Peticion {
    QByteArray metodo;          // "GET", "POST", ...
    QString ruta;               // decoded path, e.g. "/pontix/php/ingresar.php"
    QByteArray tipo_contenido;  // Content-Type header
    QByteArray cuerpo;
    QString base;      // "http://host:port" as the client reached the service
    QString consulta;  // the query, without "?"
    // Set once nobody waits for the answer any more (the connection went): work still queued for
    // it is skipped.
    std::shared_ptr<const std::atomic<bool>> abandonada;
    QHostAddress cliente;  // the address it came from
};

struct Contestacion {
    int estado = 200;
    QByteArray tipo_contenido;
    QByteArray cuerpo;
};

inline constexpr auto tipo_texto = "text/plain; charset=UTF-8";
inline constexpr auto tipo_json = "application/json; charset=UTF-8";
inline constexpr auto tipo_html = "text/html; charset=UTF-8";

// Every endpoint of the service and of its web site, without the network: a request in, an answer
// out. Refusals that the client shows to the user are answered with status 200 and the message,
// because the photo upload treats any other status as a transport failure.
class Atencion {
public:
    using Reloj = std::function<QDateTime()>;

    Atencion(Almacen &almacen, QString carpeta_fotos, Reloj reloj = {});

    using Responder = std::function<void(Contestacion)>;
    // Checks a password against its stored hash, perhaps on another thread, and calls `luego` on
    // this one (or never, once the request is abandoned). The default checks at once, here.
    using Verificador = std::function<void(const QString &contrasena, const QString &guardado,
                                           std::shared_ptr<const std::atomic<bool>> abandonada,
                                           std::function<void(bool)> luego)>;

    // Never throws: a failure of the store is a 500 with a Spanish message and a console line, a
    // database locked by another process a quick 503. `responder` is called once, perhaps later.
    void atender(const Peticion &peticion, Responder responder);
    // The same for a caller that cannot wait: only with the default Verificador.
    Contestacion atender(const Peticion &peticion);

    void fijar_verificador(Verificador verificador) { verificador_ = std::move(verificador); }

    // Wrong passwords are counted per account and client address, so that a guesser at one
    // address never locks the owner out at another. After `max_fallos` in a row, that address's
    // attempts at the account are refused without a check for `primera_espera`, and each wrong one
    // after a wait doubles the next, up to `espera_maxima`. A right password starts the count
    // again, and so does `olvido` without a wrong one once the wait is over.
    static constexpr int max_fallos = 5;
    static constexpr std::chrono::seconds primera_espera{60};
    static constexpr std::chrono::seconds espera_maxima{3600};
    static constexpr std::chrono::seconds olvido{15 * 60};

    // Strict: a request that strays from the client's forms (fields missing, extra, out of order,
    // or a value not in its form) is refused with a message that names the field, and logged.
    void fijar_estricto(bool estricto) { estricto_ = estricto; }

    // How the client writes a field's value.
    enum class Forma {
        texto,       // anything, as typed by the user
        id,          // digits without a leading zero
        id_o_vacio,  // the same, or nothing ("Ninguna")
        coordenada,  // a decimal number with a point, or nothing
        clase,       // "1" (Entrada) or "2" (Salida)
        vacio,
        checador,  // "1" to "4"
        dia,       // yyyy-MM-dd
        archivo,   // a file part; only in a multipart body
    };
    struct CampoEsperado {
        const char *nombre;
        Forma forma;
    };

private:
    // One endpoint: its exact path and method, its fields in the client's order (none for a GET),
    // the status of its refusals, and what answers it.
    struct Ruta {
        const char *camino;
        const char *metodo;
        QList<CampoEsperado> campos;
        int estado_rechazo;  // 200 where the client shows the text of any answer
        void (Atencion::*manejar)(const Peticion &p, const Formulario &f, Responder responder);
    };
    template <Contestacion (Atencion::*manejar)(const Peticion &, const Formulario &)>
    void al_momento(const Peticion &p, const Formulario &f, Responder responder)
    {
        responder((this->*manejar)(p, f));
    }
    Contestacion falla(const char *donde);  // the answer to an exception caught
    static const Ruta rutas[];

    std::optional<QString> fuera_de_contrato(const Ruta &ruta, const Peticion &p,
                                             const Formulario *f) const;

    void ingresar(const Peticion &p, const Formulario &f, Responder responder);
    Contestacion ingreso_aceptado(const Peticion &p, const Empresa &empresa,
                                  const Usuario &usuario);
    using Intentos = std::pair<qint64, QHostAddress>;  // an account, from one address
    struct Fallos {
        int seguidos = 0;  // wrong passwords in a row
        QDateTime hasta;   // the end of the wait; the last wrong one's time before any wait
    };
    std::optional<qint64> espera(const Intentos &quien);  // seconds left, if it must wait
    void anotar_fallo(const Intentos &quien);
    static bool olvidado(const Fallos &f, const QDateTime &ahora);
    Contestacion registrar(const Peticion &p, const Formulario &f);
    Contestacion avisero(const Peticion &p, const Formulario &f);
    Contestacion registros(const Peticion &p, const Formulario &f);
    Contestacion datos_perfil(const Peticion &p, const Formulario &f);
    Contestacion foto_perfil(const Peticion &p, const Formulario &f);
    Contestacion mostrar_promos(const Peticion &p, const Formulario &f);
    std::optional<Empresa> empresa_de(const std::optional<Usuario> &usuario);
    Contestacion login_espiga(const Peticion &p, const Formulario &f);
    Contestacion logo_espiga(const Peticion &p, const Formulario &f);
    Contestacion privacidad(const Peticion &p, const Formulario &f);
    Contestacion descuentos(const Peticion &p, const Formulario &f);

    Almacen &almacen_;
    QString carpeta_fotos_;
    Reloj reloj_;
    bool estricto_ = false;
    Verificador verificador_;
    QHash<Intentos, Fallos> fallos_;
};

Contestacion texto(int estado, const QString &mensaje);

// A photo is written before its record; a process killed between the two leaves the photo alone.
// Run at start: removes every file of the folder that no record names. Returns how many.
int quitar_fotos_huerfanas(Almacen &almacen, const QString &carpeta);

// The answer as the company's back end encodes it: a Latin-1 company's texts and JSON go out in
// ISO-8859-1 with no charset named, so that the client's fallback decoding is exercised.
Contestacion para_empresa(const std::optional<Empresa> &empresa, Contestacion c);

}  // namespace servicio
