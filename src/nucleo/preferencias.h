#pragma once

#include "nucleo/claves.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class Credenciales;
struct Tiempos;

// The persistent map of the keys of tabla_claves (claves.h) to text values, an INI file in the
// user's config folder. Absent and "" are different states. The file is read, without suspending,
// on the first access; reads are answered from memory; a write is visible at once and has reached
// the file when it returns (a failed persist keeps the value in memory), except inside juntar().
// The file is only ever replaced whole (temporary file and rename). The remembered password never
// lives in the file: it is the credential store's entry "password", the one asynchronous part.
class Preferencias : public QObject {
    Q_OBJECT
public:
    Preferencias(QString archivo, Credenciales &credenciales, const Tiempos &tiempos,
                 QObject *parent = nullptr);
    ~Preferencias() override;

    // The file of this user: <config folder>/Tikora/tikora.ini (follows XDG_CONFIG_HOME on Linux).
    static QString archivo_por_defecto();

    std::optional<QString> leer(Clave clave) const;
    // The stored text, or the table's default when the key is absent or "".
    QString valor(Clave clave) const;
    void escribir(Clave clave, QString valor);
    void quitar(Clave clave);

    // While the handle lives, writes and removals are kept in memory and reach the file together,
    // in one rewrite, when the last such handle ends. What belongs together (a sign-in's user, its
    // design and its branch) so never reaches the file in part: a program that is stopped midway
    // (killed, or closed during the credential store's wait) leaves the file as it was before.
    class Juntas {
    public:
        Juntas(Juntas &&otra) noexcept : prefs_(std::exchange(otra.prefs_, nullptr)) {}
        Juntas(const Juntas &) = delete;
        Juntas &operator=(const Juntas &) = delete;
        Juntas &operator=(Juntas &&) = delete;
        ~Juntas();

    private:
        friend class Preferencias;
        explicit Juntas(Preferencias *prefs);
        QPointer<Preferencias> prefs_;
    };
    [[nodiscard]] Juntas juntar();

    // The remembered password: moves a legacy plain "password" key to the credential store first.
    // A credential store that fails or does not answer in time means "not remembered".
    QCoro::Task<std::optional<QString>> leer_password();
    QCoro::Task<> escribir_password(QString valor);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};
