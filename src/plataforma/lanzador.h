#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

// The system's web browser and settings pages.
class Lanzador {
public:
    virtual ~Lanzador() = default;

    // Only absolute http and https addresses with a host are opened.
    virtual bool puede_abrir(const QUrl &direccion) const = 0;
    // False when the address is refused or the system could not hand it to the browser.
    virtual QCoro::Task<bool> abrir(QUrl direccion) = 0;
    // A settings address such as "ms-settings:privacy-location", opened through the system's
    // command shell with the address as its only argument; completes when the command has
    // finished, not when the page is left. False (and a console line) when it could not.
    virtual QCoro::Task<bool> abrir_ajustes(QString direccion) = 0;
};

std::unique_ptr<Lanzador> crear_lanzador();

// A web page in the browser, as the menu and the promotions open theirs: when the launcher cannot
// open the address, or finds nothing to open it with (no browser), the console gets
// "Could not launch " and the address, and nothing else happens.
QCoro::Task<> abrir_en_navegador(Lanzador &lanzador, QUrl direccion);
