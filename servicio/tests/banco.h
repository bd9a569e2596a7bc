#pragma once

// A stand-in service without the network: a temporary database with the demo seed, a clock the
// test sets, and requests built the way the client sends them.

#include "almacen.h"
#include "atencion.h"
#include "semilla.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

struct Banco {
    QTemporaryDir dir;
    QDateTime ahora{QDate(2024, 3, 13), QTime(12, 0)};  // a Wednesday
    QHostAddress cliente{QHostAddress::LocalHost};      // where the requests come from
    std::unique_ptr<servicio::Almacen> almacen;
    std::unique_ptr<servicio::Atencion> atencion;

    explicit Banco(bool con_demo = true)
    {
        abrir();
        if (con_demo) {
            QFile f(QStringLiteral(SEMILLA_DEMO));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("no se pudo leer la semilla de demostración");
            servicio::cargar_semilla(*almacen, f.readAll(), ahora, 1);
        }
    }

    // Closes and opens the same database again, as a restart of the service does.
    void abrir()
    {
        atencion.reset();
        almacen.reset();
        almacen = std::make_unique<servicio::Almacen>(dir.filePath(QStringLiteral("db.sqlite")));
        atencion = std::make_unique<servicio::Atencion>(*almacen, carpeta_fotos(),
                                                        [this] { return ahora; });
    }

    QString carpeta_fotos() const { return dir.filePath(QStringLiteral("fotos")); }
    QStringList fotos() const { return QDir(carpeta_fotos()).entryList(QDir::Files); }

    servicio::Contestacion pedir(QByteArray metodo, QString ruta, QByteArray tipo = {},
                                 QByteArray cuerpo = {})
    {
        servicio::Peticion p{metodo, ruta, tipo, cuerpo, QStringLiteral("http://127.0.0.1:8765")};
        p.cliente = cliente;
        return atencion->atender(p);
    }

    // Form fields in order, UTF-8 and percent-encoded, as the client sends them.
    servicio::Contestacion post(const QString &ruta,
                                const QList<std::pair<QString, QString>> &campos)
    {
        QByteArray cuerpo;
        for (const auto &[nombre, valor] : campos) {
            if (!cuerpo.isEmpty())
                cuerpo += '&';
            cuerpo += QUrl::toPercentEncoding(nombre) + '=' + QUrl::toPercentEncoding(valor);
        }
        return pedir("POST", ruta, "application/x-www-form-urlencoded", cuerpo);
    }

    // The multipart upload: the text parts in order, then "file" when given.
    servicio::Contestacion multipart(const QString &ruta,
                                     const QList<std::pair<QString, QString>> &campos,
                                     const std::optional<QByteArray> &archivo,
                                     const QString &nombre_archivo)
    {
        const QByteArray frontera = "boundary_.oOo._MTIzNDU2Nzg5";
        QByteArray cuerpo;
        for (const auto &[nombre, valor] : campos)
            cuerpo += "--" + frontera + "\r\nContent-Disposition: form-data; name=\""
                      + nombre.toUtf8() + "\"\r\n\r\n" + valor.toUtf8() + "\r\n";
        if (archivo)
            cuerpo += "--" + frontera
                      + "\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Disposition: form-data; name=\"file\"; filename=\""
                      + nombre_archivo.toUtf8() + "\"\r\n\r\n" + *archivo + "\r\n";
        cuerpo += "--" + frontera + "--\r\n";
        return pedir("POST", ruta, "multipart/form-data; boundary=\"" + frontera + "\"", cuerpo);
    }
};
