#pragma once

#include "base/tiempos.h"
#include "credenciales_falsas.h"
#include "nucleo/configuracion.h"
#include "nucleo/preferencias.h"
#include "plataforma_falsa.h"
#include "red/servicio.h"
#include "servidor_prueba.h"
#include "shell/ciclo_vida.h"
#include "shell/dialogos.h"
#include "shell/entorno.h"
#include "shell/imagenes.h"
#include "shell/navegador.h"
#include "shell/ventana.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

// Short limits for tests; the program's own values are the defaults of Tiempos.
Tiempos tiempos_de_prueba();

// A whole Entorno for a screen test: real shell pieces in a 950 × 750 window, a scriptable
// loopback server behind service_base and site_base, a preference file in a temporary folder,
// an in-memory credential store and the platform fakes.
class EntornoPrueba {
public:
    explicit EntornoPrueba(Tiempos tiempos = tiempos_de_prueba());
    ~EntornoPrueba();

    // The end of the test's window: the screens and whatever is open over them go, and every
    // routine still waiting (a request, a held fake, a dialog's answer) ends. The destructor does
    // it; a test whose own devices go before this Entorno calls it first, so that no screen
    // outlives them. Only the destructor may follow.
    void cerrar();

    // Writes a preference to the file before the screen under test opens (as an earlier run
    // would have).
    void guardar(Clave clave, const QString &valor);
    // The password as an older installation left it, in the clear in the file.
    void guardar_password_antigua(const QString &valor);
    // What the sign-in of a user stores before a clock-in screen opens: who, the clock type and
    // the branch with its name.
    void guardar_sesion(const QString &usuario, const QString &tipo, const QString &sucursal,
                        const QString &nombre_sucursal);
    // What the store holds now, read from a fresh instance on the same file.
    std::optional<QString> guardado(Clave clave) const;
    // Whether the file holds a password in the clear.
    bool password_en_archivo() const;
    QString archivo_preferencias() const;

    // A route that builds an empty page named after the route (for routes whose screens
    // are not under test).
    void registrar_pagina_vacia(const QString &ruta);
    // The text of the message dialog on top, or "" when none is open.
    QString texto_mensaje() const;

    QTemporaryDir carpeta;
    Tiempos tiempos;
    ServidorPrueba servidor;
    Configuracion configuracion;
    CredencialesFalsas credenciales;
    PlataformaFalsa plataforma;
    std::unique_ptr<Preferencias> preferencias;
    std::unique_ptr<Servicio> servicio;
    std::unique_ptr<Imagenes> imagenes;
    CicloVida ciclo_vida;
    Ventana ventana;
    Navegador navegador;
    Dialogos dialogos;
    Entorno entorno;
};
