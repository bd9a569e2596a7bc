#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CanalInstancia;

// One running copy of the program per user and preference file: a later start brings the running
// copy's window to the front (un-minimised, active) and ends, so two windows never compete for
// the camera and the preference file. A run given another preference file (a test, a
// demonstration) is a copy of its own, which never meets the user's.
//
// Who runs is decided by a lock file beside the preference file (a killed copy's lock is taken
// over at once); the request travels on a local socket named after the user and the file, which
// the running copy opens only once its first frame is out, so that the start loads no network
// library.
class UnaInstancia {
public:
    explicit UnaInstancia(const QString &archivo_preferencias);
    ~UnaInstancia();
    UnaInstancia(const UnaInstancia &) = delete;
    UnaInstancia &operator=(const UnaInstancia &) = delete;

    // Another copy holds the file.
    bool otra_en_marcha() const { return otra_; }

    // The later start: asks the running copy to come to the front and says so on the console.
    // The program's exit code: 0 when it answered, 1 when it did not.
    int pedir_frente();

    // The running copy: from shortly after the window's first frame, later starts' requests
    // bring it to the front.
    void escuchar_tras_arranque(QWidget &ventana);

private:
    void escuchar();

    QLockFile candado_;
    QString nombre_;
    bool otra_ = false;
    QPointer<QWidget> ventana_;
    QObject contexto_;  // ends the pending calls with this
    std::unique_ptr<CanalInstancia> canal_;
};

// Un-minimises, raises and activates the window.
void traer_al_frente(QWidget &ventana);
