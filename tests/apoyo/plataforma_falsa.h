#pragma once

// Scriptable stand-ins for the platform facilities, so that screen tests can play every path:
// no camera, a camera that fails to start or to take a picture, the location service off,
// denied, a fix or a failing fix, and a launcher that records what it was asked to open.

#include "plataforma/camaras.h"
#include "plataforma/lanzador.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

#include "base/promesa.h"

// A gate that holds an operation until the test lets it go.
class Retencion {
public:
    bool activa = false;  // set before the operation starts
    void soltar();        // lets every held operation go on
    int retenidas() const { return int(esperas_.size()); }
    QCoro::Task<> pasar();

private:
    QList<QPointer<Promesa<>>> esperas_;
};

class CamarasFalsas;

class CamaraFalsa : public Camara {
    Q_OBJECT
public:
    CamaraFalsa(CamarasFalsas &camaras, DescripcionCamara descripcion);

    DescripcionCamara descripcion() const override { return descripcion_; }
    QCoro::Task<Intento<>> inicializar() override;
    bool inicializada() const override { return inicializada_ && !liberada_; }
    bool liberada() const override { return liberada_; }
    QImage cuadro() const override;
    QCoro::Task<Intento<QString>> tomar_foto(std::chrono::milliseconds limite) override;
    QCoro::Task<> liberar() override;

    void cerrar();

private:
    QPointer<CamarasFalsas> camaras_;
    DescripcionCamara descripcion_;
    bool inicializada_ = false;
    bool liberada_ = false;
};

class CamarasFalsas : public QObject, public Camaras {
    Q_OBJECT
public:
    CamarasFalsas();

    // The script.
    QList<DescripcionCamara> camaras{{"trasera", QStringLiteral("Trasera"), Lente::trasera},
                                     {"frontal", QStringLiteral("Frontal"), Lente::frontal}};
    QString fallo_inicio;    // "" = the start succeeds
    QString fallo_foto;      // "" = the picture is written
    QString excepcion_foto;  // "" = the take throws nothing, else its text
    bool rechazado = false;
    Retencion retener_inicio;
    Retencion retener_foto;
    QColor color{0x33, 0x66, 0x99};  // the colour of every preview frame and picture

    // What happened.
    QList<DescripcionCamara> abiertas;  // every camera asked for, in order
    int liberaciones = 0;               // releases of a camera that was open
    int cierres_forzados = 0;           // opens that had to close a camera left open
    QStringList fotos;                  // the files written
    int abiertas_ahora() const;         // cameras open and not released: never more than one
    QString carpeta() const { return carpeta_.path(); }

    QList<DescripcionCamara> listar() override { return camaras; }
    std::shared_ptr<Camara> abrir(const DescripcionCamara &camara) override;
    bool acceso_rechazado() const override { return rechazado; }
    QString carpeta_fotos() const override { return carpeta(); }

private:
    friend class CamaraFalsa;
    QTemporaryDir carpeta_;
    QList<QPointer<CamaraFalsa>> todas_;
};

class UbicacionFalsa : public Ubicacion {
public:
    bool activo = true;
    Intento<PermisoUbicacion> permiso_actual{PermisoUbicacion::mientras_se_usa};
    Intento<Posicion> posicion{Posicion{20.6767, -103.3475}};
    int agotar_posiciones = 0;  // this many requests end without a fix before `posicion`
    Retencion retener_posicion;

    int consultas_servicio = 0;
    int consultas_permiso = 0;
    int pedidos_posicion = 0;

    QCoro::Task<bool> servicio_activo() override;
    QCoro::Task<Intento<PermisoUbicacion>> permiso() override;
    QCoro::Task<Intento<Posicion>> posicion_actual(std::chrono::milliseconds limite) override;
};

class PermisosFalsos : public Permisos {
public:
    EstadoPermiso camara = EstadoPermiso::concedido;
    EstadoPermiso almacenamiento = EstadoPermiso::concedido;
    // What a request turns the state into.
    EstadoPermiso camara_tras_pedir = EstadoPermiso::concedido;
    EstadoPermiso almacenamiento_tras_pedir = EstadoPermiso::concedido;

    int pedidos_camara = 0;
    int pedidos_almacenamiento = 0;

    QCoro::Task<EstadoPermiso> estado_camara() override;
    QCoro::Task<EstadoPermiso> pedir_camara() override;
    QCoro::Task<EstadoPermiso> estado_almacenamiento() override;
    QCoro::Task<EstadoPermiso> pedir_almacenamiento() override;
};

class LanzadorFalso : public Lanzador {
public:
    bool puede = true;       // what puede_abrir answers for http/https addresses
    bool abre = true;        // what abrir answers for an address it may open (false: no browser)
    bool ajustes_ok = true;  // what abrir_ajustes answers

    mutable QList<QUrl> consultadas;  // every address asked about
    QList<QUrl> abiertas;             // every address opened
    QStringList ajustes;              // every settings address opened

    bool puede_abrir(const QUrl &direccion) const override;
    QCoro::Task<bool> abrir(QUrl direccion) override;
    QCoro::Task<bool> abrir_ajustes(QString direccion) override;
};

// All four, for building an Entorno in a test.
struct PlataformaFalsa {
    CamarasFalsas camaras;
    UbicacionFalsa ubicacion;
    PermisosFalsos permisos;
    LanzadorFalso lanzador;

    // Lets every held operation go on (the end of a test: none stays suspended).
    void soltar();
};
