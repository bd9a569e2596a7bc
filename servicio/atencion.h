#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace servicio {

class Almacen;
class Formulario;

// A request as the server received it.
struct Peticion {
    QByteArray metodo;          // "GET", "POST", ...
    QString ruta;               // decoded path, e.g. "/pontix/php/ingresar.php"
    QByteArray tipo_contenido;  // Content-Type header
    QByteArray cuerpo;
    QString base;               // "http://host:port" as the client reached the service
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

    // Never throws: a failure of the store is a 500 with a Spanish message and a console line.
    Contestacion atender(const Peticion &peticion);

private:
    // One endpoint: its exact path, its method, whether its body is a form, and what answers it.
    struct Ruta {
        const char *camino;
        const char *metodo;
        bool con_formulario;
        Contestacion (Atencion::*manejar)(const Peticion &p, const Formulario &f);
    };
    static const Ruta rutas[];

    Contestacion ingresar(const Peticion &p, const Formulario &f);
    Contestacion registrar(const Peticion &p, const Formulario &f);
    Contestacion avisero(const Peticion &p, const Formulario &f);
    Contestacion registros(const Peticion &p, const Formulario &f);
    Contestacion datos_perfil(const Peticion &p, const Formulario &f);
    Contestacion foto_perfil(const Peticion &p, const Formulario &f);
    Contestacion mostrar_promos(const Peticion &p, const Formulario &f);
    Contestacion privacidad(const Peticion &p, const Formulario &f);
    Contestacion descuentos(const Peticion &p, const Formulario &f);

    Almacen &almacen_;
    QString carpeta_fotos_;
    Reloj reloj_;
};

Contestacion texto(int estado, const QString &mensaje);

}  // namespace servicio
