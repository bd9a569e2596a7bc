#pragma once

#include "red/resultado.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class Configuracion;
class Red;

// Every HTTP request of the program; screens never see the transport. Form fields are sent in
// their order, UTF-8 and percent-encoded. No cookie is kept or sent, and no request is ever sent a
// second time (a connection closed before the answer is a failure), each on a connection of its
// own, its answer read strictly. QtNetwork sits in a module loaded on the first request (the
// program starts without it); when it cannot be loaded every request is a transport Falla.
class Servicio : public QObject {
    Q_OBJECT
public:
    explicit Servicio(const Configuracion &configuracion, QObject *parent = nullptr);
    ~Servicio() override;

    const Configuracion &configuracion() const;

    // tope: the most bytes of the answer that are read (topes); beyond it the request is a
    // transport failure, "Connection closed", with a console line.
    QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite = {},
                                qsizetype tope = topes::mensaje);
    QCoro::Task<Resultado> get(QUrl url, Limite limite = {}, qsizetype tope = topes::mensaje);
    // The text parts in their order, then "file" streamed from ruta_archivo as
    // application/octet-stream, named after the text behind the last "/". inactividad: given up
    // (as a time-out) when no byte moves for that long.
    QCoro::Task<Resultado> multipart(QUrl url, Campos campos, QString ruta_archivo,
                                     Limite limite = {}, Limite inactividad = {},
                                     qsizetype tope = topes::mensaje);

    // Charset of a Content-Type from the built-in set (UTF-8/16/32, ISO-8859-1), else ISO-8859-1.
    static QString decodificar(const QByteArray &cuerpo, const QString &tipo_contenido,
                               bool *valido = nullptr);

private:
    Red *red();

    struct Datos;
    std::unique_ptr<Datos> d;
};

// Where the network module is looked for instead of the program's and the build folder (tests).
// A module already loaded stays; after a failed load the next request tries again.
void buscar_red_en(QStringList carpetas);
