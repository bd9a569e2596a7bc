#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>
#include <stdexcept>

class QSqlError;
class QSqlQuery;

namespace servicio {

struct Empresa {
    QString id;  // the company id the employee types
    QString nombre;
    QString cfondo, cboton, ctxtboton, ciconos;  // six hexadecimal digits
    QString imglogin, imglogo;  // addresses, the client's placeholders, or "/..." served here
    bool latin1 = false;        // answers in ISO-8859-1 without a charset, as older back ends do
};

struct Sucursal {
    qint64 id = 0;
    QString empresa;
    QString nombre;
    QString tipo_checador;  // "1" to "4"
    QString direccion;
    std::optional<double> latitud, longitud;
};

struct Usuario {
    qint64 id = 0;
    QString empresa;
    QString correo, numero;  // either one signs in
    QString clave;           // salted hash, never the password
    QString nombre, idtikora, puesto, telmovil, telfijo, pais, estado, ciudad, direccion;
    std::optional<qint64> sucursal;  // the one branch, unless elige_sucursal
    bool elige_sucursal = false;     // picks from usuario_sucursales at sign-in
    std::optional<QTime> entrada, salida;
    int tolerancia = 0;  // minutes
};

struct Evento {
    qint64 id = 0;
    qint64 usuario = 0;
    QString tipo;       // "1" Entrada, "2" Salida
    QDateTime momento;  // the service's wall clock
    std::optional<double> latitud, longitud;
    std::optional<qint64> sucursal;
    QString tipo_checador;
    QString foto;           // file name in the photo folder, "" without photo
    bool generado = false;  // demo history, made again at each start
};

struct Aviso {
    QString empresa, es, titulo, coltit, fondotit, mensaje;
};

class ErrorAlmacen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database is locked by another process longer than the short busy time-out.
class ErrorOcupado : public ErrorAlmacen {
public:
    using ErrorAlmacen::ErrorAlmacen;
};

// The service's data in one SQLite file, in WAL mode. Every statement binds its values; every
// failure throws ErrorAlmacen, a lock held elsewhere for longer than `espera_ocupado_ms`
// ErrorOcupado. Used from the server's thread only.
class Almacen {
public:
    // Opens (creating when needed) the file and its schema. Throws ErrorAlmacen.
    static constexpr int espera_ocupado_ms = 200;
    explicit Almacen(const QString &archivo);
    ~Almacen();
    Almacen(const Almacen &) = delete;
    Almacen &operator=(const Almacen &) = delete;

    bool vacio();  // no company yet

    std::optional<Empresa> empresa(const QString &id);
    std::optional<Usuario> usuario(qint64 id);
    std::optional<Usuario> usuario_por_acceso(const QString &empresa,
                                              const QString &correo_o_numero);
    std::optional<Sucursal> sucursal(qint64 id);
    QList<Sucursal> sucursales_de(qint64 usuario);  // the branches a user picks from, in order
    std::optional<Aviso> aviso(const QString &empresa, const QString &es);
    QList<Evento> eventos_del_dia(qint64 usuario, QDate dia);
    QString ajuste(const QString &clave, const QString &por_defecto = {});
    QList<Usuario> usuarios_con_horario();
    QStringList fotos_guardadas();

    void borrar_eventos_generados();
    qint64 guardar_evento(const Evento &evento);
    void fijar_ajuste(const QString &clave, const QString &valor);
    void insertar_empresa(const Empresa &e);
    void insertar_sucursal(const Sucursal &s);
    void insertar_usuario(const Usuario &u);
    void asignar_sucursal(qint64 usuario, qint64 sucursal, int orden);
    void insertar_aviso(const Aviso &a);

    // Runs `pasos` in one transaction: all of it is stored, or nothing when it throws.
    void transaccion(const std::function<void()> &pasos);

private:
    QSqlQuery preparar(const QString &sql);
    void ejecutar(QSqlQuery &q);
    [[noreturn]] void fallar(const QSqlError &error);
    template <typename Leer>
    auto primera_fila(QSqlQuery &q, Leer leer) -> std::optional<decltype(leer(q))>;
    QString conexion_;
    QSqlDatabase db_;
};

}  // namespace servicio
