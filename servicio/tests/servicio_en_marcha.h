#pragma once

// Starts the real tikora-servicio on a free loopback port with its own temporary database and the
// demo seed, for tests that need the whole service. Link the CMake target tikora_servicio_prueba.
// It runs with --stop-on-stdin: `detener()` closes its input, and a test that dies takes it along.
// End-to-end tests of the client start it strict (`iniciar_estricto()`, or `estricto = true` before
// `iniciar()`), so that a request that strays from the client's forms is refused and `bitacora()`
// says which field.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

struct ServicioEnMarcha {
    static constexpr int espera_ms =
        60000;  // a deadline for a stuck process, not a measure of speed
    static constexpr int espera_parada_ms = 10000;  // from the request to stop to its exit

    std::unique_ptr<QProcess> proceso = std::make_unique<QProcess>();
    QTemporaryDir dir;
    quint16 puerto = 0;
    bool estricto = false;  // adds --estricto
    QByteArray salida;      // what it printed after the port line, once stopped
    // The program started; a test may start a copy of it placed elsewhere.
    QString ejecutable = QStringLiteral(EJECUTABLE_SERVICIO);

    ~ServicioEnMarcha() { detener(); }

    // The database defaults to a file in `dir`, seeded with the demo company. True once the service
    // printed its port, that is once it accepts requests.
    bool iniciar(QStringList argumentos = {})
    {
        if (!argumentos.contains(QStringLiteral("--db")))
            argumentos << QStringLiteral("--db") << dir.filePath(QStringLiteral("servicio.sqlite"))
                       << QStringLiteral("--seed") << QStringLiteral(SEMILLA_DEMO);
        if (!argumentos.contains(QStringLiteral("--port")))
            argumentos << QStringLiteral("--port") << QStringLiteral("0");
        if (estricto && !argumentos.contains(QStringLiteral("--estricto")))
            argumentos << QStringLiteral("--estricto");
        argumentos << QStringLiteral("--stop-on-stdin");
        proceso->start(ejecutable, argumentos);
        if (!proceso->waitForStarted(espera_ms))
            return false;
        while (!proceso->canReadLine()) {
            if (proceso->state() != QProcess::Running || !proceso->waitForReadyRead(espera_ms))
                return false;
        }
        bool ok = false;
        puerto = quint16(proceso->readLine().trimmed().toUInt(&ok));
        return ok && puerto != 0;
    }

    bool iniciar_estricto(QStringList argumentos = {})
    {
        estricto = true;
        return iniciar(std::move(argumentos));
    }

    // What it printed after the port line so far: one line per request, and the reason of each
    // strict refusal ("estricto: POST /ruta rechazada: Falta el campo ...").
    QByteArray bitacora()
    {
        salida += proceso->readAllStandardOutput();
        return salida;
    }

    // Asks it to stop by closing its input (the one request every platform delivers: on Windows
    // terminate() posts WM_CLOSE, which a console program never gets), and kills it if it has not
    // stopped within a few seconds. True when it ended by itself with status 0.
    bool detener()
    {
        if (proceso->state() == QProcess::Running) {
            proceso->closeWriteChannel();
            if (!proceso->waitForFinished(espera_parada_ms)) {
                proceso->kill();
                proceso->waitForFinished(espera_ms);
            }
        }
        salida += proceso->readAllStandardOutput();
        return proceso->exitStatus() == QProcess::NormalExit && proceso->exitCode() == 0;
    }

    // Both service_base and site_base.
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(puerto)); }
    QUrl url(const QString &ruta) const { return QUrl(base().toString() + ruta); }
};
