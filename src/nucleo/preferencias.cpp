#include "nucleo/preferencias.h"

#include "base/consola.h"
#include "base/promesa.h"
#include "base/tiempos.h"
#include "plataforma/credenciales.h"

#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <exception>
#include <memory>

namespace {

const QString clave_password = nombre_password_antigua.toString();

// Owns the task so that it may outlive the one that gave up waiting for it.
template <typename T>
QCoro::Task<> entregar(QCoro::Task<T> tarea, std::shared_ptr<Promesa<T>> promesa)
{
    try {
        promesa->cumplir(co_await std::move(tarea));
    } catch (const std::exception &error) {
        consola(u"Credential store: " + QString::fromUtf8(error.what()));
    }
}

// The credential store may never answer (an unlock prompt nobody sees): its answer, or nothing
// once the limit passed.
template <typename T>
QCoro::Task<std::optional<T>> con_limite(QCoro::Task<T> tarea, std::chrono::milliseconds limite)
{
    auto promesa = std::make_shared<Promesa<T>>();
    entregar(std::move(tarea), promesa);
    const std::optional<T> valor = co_await promesa->esperar(limite);
    if (!valor)
        consola(QStringLiteral("Credential store: no answer in time"));
    co_return valor;
}

QString como_texto(const QVariant &valor)
{
    if (valor.metaType().id() == QMetaType::QStringList)
        return valor.toStringList().join(u',');
    return valor.toString();
}

}  // namespace

struct Preferencias::Datos {
    QString archivo;
    Credenciales &credenciales;
    const Tiempos &tiempos;
    bool cargado = false;
    std::array<std::optional<QString>, std::size(tabla_claves)> valores;
    std::optional<QString> password_antigua;  // left in the file by an older installation
    int juntas = 0;                           // handles of juntar() alive
    QList<std::pair<QString, std::optional<QString>>> pendientes;  // kept for them, in order

    void persistir(const QString &clave, const std::optional<QString> &valor)
    {
        pendientes.append({clave, valor});
        if (juntas == 0)
            escribir_pendientes();
    }

    // One QSettings per rewrite: its status() reports the first error it ever met, so a fresh
    // one tells whether this very rewrite reached the disk. Its sync() replaces the file whole.
    void escribir_pendientes()
    {
        const auto cambios = std::exchange(pendientes, {});
        if (cambios.isEmpty())
            return;
        QSettings ini(archivo, QSettings::IniFormat);
        QStringList claves;
        for (const auto &[clave, valor] : cambios) {
            if (valor)
                ini.setValue(clave, *valor);
            else
                ini.remove(clave);
            if (!claves.contains(clave))
                claves << clave;
        }
        ini.sync();
        if (ini.status() != QSettings::NoError)
            consola(QStringLiteral("Preference \"%1\" could not be saved to %2")
                        .arg(claves.join(QStringLiteral("\", \"")), archivo));
    }

    std::optional<QString> &valor(Clave clave)
    {
        cargar();
        return valores[std::size_t(clave)];
    }

    void cargar()
    {
        if (cargado)
            return;
        cargado = true;
        QSettings ini(archivo, QSettings::IniFormat);
        for (const DefinicionClave &definicion : tabla_claves) {
            const QString clave = definicion.nombre.toString();
            if (ini.contains(clave))
                valores[std::size_t(definicion.clave)] = como_texto(ini.value(clave));
        }
        if (ini.contains(clave_password))
            password_antigua = como_texto(ini.value(clave_password));
        if (ini.status() != QSettings::NoError)
            consola(QStringLiteral("Preferences could not be read from %1").arg(archivo));
    }

    // The store holds the password now: the copy in the clear goes.
    void olvidar_password_antigua()
    {
        if (!password_antigua)
            return;
        password_antigua.reset();
        persistir(clave_password, std::nullopt);
    }
};

Preferencias::Preferencias(QString archivo, Credenciales &credenciales, const Tiempos &tiempos,
                           QObject *parent)
    : QObject(parent), d(new Datos{std::move(archivo), credenciales, tiempos})
{}

Preferencias::~Preferencias() = default;

Preferencias::Juntas::Juntas(Preferencias *prefs) : prefs_(prefs)
{
    ++prefs->d->juntas;
}

Preferencias::Juntas::~Juntas()
{
    if (prefs_ && --prefs_->d->juntas == 0)
        prefs_->d->escribir_pendientes();
}

Preferencias::Juntas Preferencias::juntar()
{
    return Juntas(this);
}

QString Preferencias::archivo_por_defecto()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tikora/tikora.ini");
}

std::optional<QString> Preferencias::leer(Clave clave) const
{
    return d->valor(clave);
}

QString Preferencias::valor(Clave clave) const
{
    const std::optional<QString> &guardado = d->valor(clave);
    if (!guardado || guardado->isEmpty())
        return definicion(clave).defecto.toString();
    return *guardado;
}

void Preferencias::escribir(Clave clave, QString valor)
{
    d->valor(clave) = valor;
    d->persistir(nombre(clave), std::move(valor));
}

void Preferencias::quitar(Clave clave)
{
    d->valor(clave).reset();
    d->persistir(nombre(clave), std::nullopt);
}

QCoro::Task<std::optional<QString>> Preferencias::leer_password()
{
    d->cargar();
    QPointer self(this);
    if (d->password_antigua) {
        const QString valor = *d->password_antigua;
        const auto tomada =
            co_await con_limite(d->credenciales.escribir(valor), d->tiempos.limite_credenciales);
        if (!self)
            co_return std::nullopt;
        if (!tomada.value_or(false)) {
            consola(QStringLiteral("The remembered password stays where it was: the credential "
                                   "store did not take it"));
            co_return std::nullopt;
        }
        d->olvidar_password_antigua();
        co_return valor;
    }
    // The entry is written together with "correo" and "idempresa". While neither holds remembered
    // data it can only be "" or a leftover of a removed store, so it is not read: a first start
    // does not wait for (or load) the credential store.
    if (d->valor(Clave::correo).value_or(QString()).isEmpty()
        && d->valor(Clave::idempresa).value_or(QString()).isEmpty())
        co_return std::nullopt;
    const auto leida = co_await con_limite(d->credenciales.leer(), d->tiempos.limite_credenciales);
    co_return leida.value_or(std::nullopt);
}

QCoro::Task<> Preferencias::escribir_password(QString valor)
{
    d->cargar();
    QPointer self(this);
    const auto tomada = co_await con_limite(d->credenciales.escribir(std::move(valor)),
                                            d->tiempos.limite_credenciales);
    if (!self)
        co_return;
    if (!tomada.value_or(false)) {
        consola(QStringLiteral(
            "The password could not be remembered: the credential store did not take it"));
        co_return;
    }
    // A newer password supersedes one an older installation left in the file.
    d->olvidar_password_antigua();
}
