#include "almacen.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace servicio {

namespace {

// Run in this order at each start: an index needs its table to exist already. IF NOT EXISTS leaves
// an existing table as it is, so a column added to one of these texts would not reach an older
// database; such columns go in columnas_nuevas. The two unique indexes skip empty texts, so many
// users of a company may lack an e-mail or a number, but no two may share one.
const char *const esquema[] = {
    "CREATE TABLE IF NOT EXISTS empresas ("
    " id TEXT PRIMARY KEY, nombre TEXT NOT NULL,"
    " cfondo TEXT NOT NULL, cboton TEXT NOT NULL, ctxtboton TEXT NOT NULL, ciconos TEXT NOT NULL,"
    " imglogin TEXT NOT NULL, imglogo TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sucursales ("
    " id INTEGER PRIMARY KEY, empresa_id TEXT NOT NULL REFERENCES empresas(id),"
    " nombre TEXT NOT NULL, tipo_checador TEXT NOT NULL CHECK (tipo_checador IN ('1','2','3','4')),"
    " direccion TEXT NOT NULL, latitud REAL, longitud REAL)",
    "CREATE TABLE IF NOT EXISTS usuarios ("
    " id INTEGER PRIMARY KEY, empresa_id TEXT NOT NULL REFERENCES empresas(id),"
    " correo TEXT NOT NULL, numero TEXT NOT NULL, clave TEXT NOT NULL,"
    " nombre TEXT NOT NULL, idtikora TEXT NOT NULL, puesto TEXT NOT NULL, telmovil TEXT NOT NULL,"
    " telfijo TEXT NOT NULL, pais TEXT NOT NULL, estado TEXT NOT NULL, ciudad TEXT NOT NULL,"
    " direccion TEXT NOT NULL,"
    " sucursal_id INTEGER REFERENCES sucursales(id), elige_sucursal INTEGER NOT NULL DEFAULT 0,"
    " entrada TEXT, salida TEXT, tolerancia INTEGER NOT NULL DEFAULT 0)",
    "CREATE UNIQUE INDEX IF NOT EXISTS usuarios_correo ON usuarios(empresa_id, lower(correo))"
    " WHERE correo <> ''",
    "CREATE UNIQUE INDEX IF NOT EXISTS usuarios_numero ON usuarios(empresa_id, numero)"
    " WHERE numero <> ''",
    "CREATE TABLE IF NOT EXISTS usuario_sucursales ("
    " usuario_id INTEGER NOT NULL REFERENCES usuarios(id),"
    " sucursal_id INTEGER NOT NULL REFERENCES sucursales(id), orden INTEGER NOT NULL,"
    " PRIMARY KEY (usuario_id, sucursal_id))",
    "CREATE TABLE IF NOT EXISTS eventos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, usuario_id INTEGER NOT NULL REFERENCES usuarios(id),"
    " tipo TEXT NOT NULL CHECK (tipo IN ('1','2')), momento TEXT NOT NULL,"
    " latitud REAL, longitud REAL, sucursal_id INTEGER REFERENCES sucursales(id),"
    " tipo_checador TEXT NOT NULL, foto TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS eventos_dia ON eventos(usuario_id, momento)",
    "CREATE TABLE IF NOT EXISTS avisos ("
    " id INTEGER PRIMARY KEY, empresa_id TEXT NOT NULL REFERENCES empresas(id),"
    " es TEXT NOT NULL CHECK (es IN ('1','2')), titulo TEXT NOT NULL, coltit TEXT NOT NULL,"
    " fondotit TEXT NOT NULL, mensaje TEXT NOT NULL, activo INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS ajustes (clave TEXT PRIMARY KEY, valor TEXT NOT NULL)",
};

// Columns added after the first release: a database made before gets them at start.
const char *const columnas_nuevas[][3] = {
    {"empresas", "latin1", "INTEGER NOT NULL DEFAULT 0"},
    {"eventos", "generado", "INTEGER NOT NULL DEFAULT 0"},
};

// Fixed width, largest unit first: comparing two of these texts gives their order in time, which
// the range and the sorting in eventos_del_dia depend on. It carries no time zone.
const QString formato_momento = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// An empty optional becomes a null of the column's type, which binds as SQL NULL, so "no value"
// stays apart from 0.
QVariant opcional(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

QVariant opcional(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<qint64>());
}

// Stored to the minute: 08:30:45 is kept as "08:30", the same form in which poner reads it back.
QVariant opcional(const std::optional<QTime> &v)
{
    return v ? QVariant(v->toString(QStringLiteral("HH:mm")))
             : QVariant(QMetaType::fromType<QString>());
}

// A null QString binds as SQL NULL; texts are never NULL here.
QVariant texto_sql(const QString &s)
{
    // The text columns are mostly NOT NULL, so a QString that was never set would make the insert
    // fail; it is stored as an empty text instead.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// A column's value as its field holds it; NULL is an empty optional.
void poner(QString &campo, const QVariant &v)
{
    campo = v.toString();
}

void poner(qint64 &campo, const QVariant &v)
{
    campo = v.toLongLong();
}

void poner(int &campo, const QVariant &v)
{
    campo = v.toInt();
}

void poner(bool &campo, const QVariant &v)
{
    // SQLite has no boolean type: 0 is false and any other number true.
    campo = v.toInt() != 0;
}

void poner(QDateTime &campo, const QVariant &v)
{
    campo = QDateTime::fromString(v.toString(), Qt::ISODate);  // formato_momento, parsed faster
}

void poner(std::optional<QTime> &campo, const QVariant &v)
{
    // A text that is not a valid HH:mm time counts as no time, just like NULL. This overload is
    // preferred to the template below, which would not parse the text.
    const QTime t = QTime::fromString(v.toString(), QStringLiteral("HH:mm"));
    campo = !v.isNull() && t.isValid() ? std::optional(t) : std::nullopt;
}

template <typename T>
void poner(std::optional<T> &campo, const QVariant &v)
{
    // NULL has to be tested before converting: value<T>() on a null would give 0, and a missing
    // latitude would become the equator.
    campo = v.isNull() ? std::nullopt : std::optional<T>(v.value<T>());
}

// Reads the current row into the fields, one column each, in the order of the SELECT list.
template <typename... Campos>
void leer_fila(const QSqlQuery &q, Campos &...campos)
{
    // The fold over the comma operator runs from left to right, so the first field gets column 0,
    // the second column 1 and so on. Nothing compares the number of fields with the number of
    // columns.
    int i = 0;
    (poner(campos, q.value(i++)), ...);
}

// The one list of user columns, shared by the SELECTs that read a Usuario and by insertar_usuario.
// Its 19 names must keep the order of the fields in leer_usuario and of the values bound in
// insertar_usuario; a new column has to be added in all three places, with one more placeholder.
const QString columnas_usuario = QStringLiteral(
    "id, empresa_id, correo, numero, clave, nombre, idtikora, puesto, telmovil, telfijo, pais,"
    " estado, ciudad, direccion, sucursal_id, elige_sucursal, entrada, salida, tolerancia");

Usuario leer_usuario(const QSqlQuery &q)
{
    Usuario u;
    leer_fila(q, u.id, u.empresa, u.correo, u.numero, u.clave, u.nombre, u.idtikora, u.puesto,
              u.telmovil, u.telfijo, u.pais, u.estado, u.ciudad, u.direccion, u.sucursal,
              u.elige_sucursal, u.entrada, u.salida, u.tolerancia);
    return u;
}

// Same order as the fields in leer_sucursal. sucursales_de writes the list out again with a table
// prefix, because its join needs one, and must follow any change made here.
const QString columnas_sucursal =
    QStringLiteral("id, empresa_id, nombre, tipo_checador, direccion, latitud, longitud");

Sucursal leer_sucursal(const QSqlQuery &q)
{
    Sucursal s;
    leer_fila(q, s.id, s.empresa, s.nombre, s.tipo_checador, s.direccion, s.latitud, s.longitud);
    return s;
}

}  // namespace

Almacen::Almacen(const QString &archivo)
{
    // Qt keeps connections in a global registry by name, and adding a name again replaces the
    // earlier connection. The counter gives each Almacen its own.
    static QAtomicInt contador;
    conexion_ = QStringLiteral("tikora-servicio-%1").arg(contador.fetchAndAddRelaxed(1));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
    db_.setDatabaseName(archivo);
    // Connection options take effect when the database is opened, so they are set before open().
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(espera_ocupado_ms));
    if (!db_.open())
        throw ErrorAlmacen("no se pudo abrir la base de datos " + archivo.toStdString() + ": "
                           + db_.lastError().text().toStdString());
    // Not inside a transaction. WAL: readers never wait for the writer; NORMAL: a commit is in the
    // log file before it returns, so it survives the process being killed (not a power cut).
    // A lock held elsewhere is waited for a moment only: a quick 503 beats a stalled service.
    for (const char *pragma :
         {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
        // SQLite ignores foreign_keys inside a transaction and forgets it when the connection
        // closes, so it is set here on each opening.
        QSqlQuery q = preparar(QString::fromLatin1(pragma));
        ejecutar(q);
    }
    // One transaction for the whole schema: a failure halfway leaves the file as it was before the
    // start.
    transaccion([this] {
        for (const char *sql : esquema) {
            QSqlQuery q = preparar(QString::fromLatin1(sql));
            ejecutar(q);
        }
        // The CREATE TABLE texts do not have these columns, so a new database gets them here too.
        // On later starts the count is 1 and the step is skipped.
        for (const auto &[tabla, columna, definicion] : columnas_nuevas) {
            QSqlQuery info = preparar(
                QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"));
            info.addBindValue(QString::fromLatin1(tabla));
            info.addBindValue(QString::fromLatin1(columna));
            ejecutar(info);
            if (info.next() && info.value(0).toInt() == 0) {
                // Names and definitions cannot be bound as values, so the statement is put
                // together from the constants above, for example "ALTER TABLE eventos ADD COLUMN
                // generado INTEGER NOT NULL DEFAULT 0". SQLite adds a NOT NULL column only with a
                // default, which the existing rows then take.
                QSqlQuery q =
                    preparar(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                 .arg(QString::fromLatin1(tabla), QString::fromLatin1(columna),
                                      QString::fromLatin1(definicion)));
                ejecutar(q);
            }
        }
    });
}

Almacen::~Almacen()
{
    // The member has to let go of the connection before its name is removed: Qt warns when a
    // connection is removed while a QSqlDatabase still refers to it.
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(conexion_);
}

// A statement that does not compile, such as one naming an unknown column, throws here, before any
// value is bound.
QSqlQuery Almacen::preparar(const QString &sql)
{
    QSqlQuery q(db_);
    if (!q.prepare(sql))
        throw ErrorAlmacen("SQL: " + q.lastError().text().toStdString());
    return q;
}

void Almacen::ejecutar(QSqlQuery &q)
{
    if (!q.exec())
        fallar(q.lastError());
}

// Sorts a failure by SQLite's own result code, which Qt hands over as text. ErrorOcupado derives
// from ErrorAlmacen, so a caller that tells them apart must catch it first.
void Almacen::fallar(const QSqlError &error)
{
    // SQLITE_BUSY, SQLITE_LOCKED
    if (error.nativeErrorCode() == QLatin1String("5")
        || error.nativeErrorCode() == QLatin1String("6"))
        throw ErrorOcupado("SQL: " + error.text().toStdString());
    throw ErrorAlmacen("SQL: " + error.text().toStdString());
}

// For queries where one row is enough: by primary key or with LIMIT 1. No row is an ordinary
// result and gives an empty optional; a failed query throws. `leer` gets the query already placed
// on its row.
template <typename Leer>
auto Almacen::primera_fila(QSqlQuery &q, Leer leer) -> std::optional<decltype(leer(q))>
{
    ejecutar(q);
    if (!q.next())
        return std::nullopt;
    return leer(q);
}

bool Almacen::vacio()
{
    QSqlQuery q = preparar(QStringLiteral("SELECT count(*) FROM empresas"));
    ejecutar(q);
    return q.next() && q.value(0).toLongLong() == 0;
}

std::optional<Empresa> Almacen::empresa(const QString &id)
{
    QSqlQuery q = preparar(QStringLiteral(
        "SELECT id, nombre, cfondo, cboton, ctxtboton, ciconos, imglogin, imglogo, latin1"
        " FROM empresas WHERE id = ?"));
    q.addBindValue(id);
    return primera_fila(q, [](const QSqlQuery &r) {
        Empresa e;
        leer_fila(r, e.id, e.nombre, e.cfondo, e.cboton, e.ctxtboton, e.ciconos, e.imglogin,
                  e.imglogo, e.latin1);
        return e;
    });
}

std::optional<Usuario> Almacen::usuario(qint64 id)
{
    QSqlQuery q = preparar(QStringLiteral("SELECT ") + columnas_usuario
                           + QStringLiteral(" FROM usuarios WHERE id = ?"));
    q.addBindValue(id);
    return primera_fila(q, leer_usuario);
}

// One text is tried both as e-mail, without regard to case, and as employee number, so it is bound
// twice. The tests against '' keep users who lack one of the two from matching an empty text. When
// the text is one user's e-mail and another's number, the lower id wins.
std::optional<Usuario> Almacen::usuario_por_acceso(const QString &empresa,
                                                   const QString &correo_o_numero)
{
    QSqlQuery q = preparar(QStringLiteral("SELECT ") + columnas_usuario
                           + QStringLiteral(" FROM usuarios WHERE empresa_id = ? AND"
                                            " ((correo <> '' AND lower(correo) = lower(?))"
                                            "  OR (numero <> '' AND numero = ?))"
                                            " ORDER BY id LIMIT 1"));
    q.addBindValue(empresa);
    q.addBindValue(correo_o_numero);
    q.addBindValue(correo_o_numero);
    return primera_fila(q, leer_usuario);
}

std::optional<Sucursal> Almacen::sucursal(qint64 id)
{
    QSqlQuery q = preparar(QStringLiteral("SELECT ") + columnas_sucursal
                           + QStringLiteral(" FROM sucursales WHERE id = ?"));
    q.addBindValue(id);
    return primera_fila(q, leer_sucursal);
}

// Branches with the same `orden` come by id, so the list does not change from one call to the
// next.
QList<Sucursal> Almacen::sucursales_de(qint64 usuario)
{
    QSqlQuery q = preparar(QStringLiteral(
        "SELECT s.id, s.empresa_id, s.nombre, s.tipo_checador, s.direccion, s.latitud, s.longitud"
        " FROM usuario_sucursales us JOIN sucursales s ON s.id = us.sucursal_id"
        " WHERE us.usuario_id = ? ORDER BY us.orden, s.id"));
    q.addBindValue(usuario);
    ejecutar(q);
    QList<Sucursal> lista;
    while (q.next())
        lista.append(leer_sucursal(q));
    return lista;
}

// With several active notices of the same kind, the one with the lowest id is shown.
std::optional<Aviso> Almacen::aviso(const QString &empresa, const QString &es)
{
    QSqlQuery q = preparar(
        QStringLiteral("SELECT empresa_id, es, titulo, coltit, fondotit, mensaje FROM avisos"
                       " WHERE empresa_id = ? AND es = ? AND activo <> 0 ORDER BY id LIMIT 1"));
    q.addBindValue(empresa);
    q.addBindValue(es);
    return primera_fila(q, [](const QSqlQuery &r) {
        Aviso a;
        leer_fila(r, a.empresa, a.es, a.titulo, a.coltit, a.fondotit, a.mensaje);
        return a;
    });
}

// The day is the range from its midnight up to, but not including, the next one: 23:59:59 belongs
// to it and the following 00:00:00 does not. Events within the same second come in the order they
// were stored. The index on user and moment serves this range.
QList<Evento> Almacen::eventos_del_dia(qint64 usuario, QDate dia)
{
    QSqlQuery q = preparar(QStringLiteral(
        "SELECT id, usuario_id, tipo, momento, latitud, longitud, sucursal_id, tipo_checador, foto,"
        " generado FROM eventos WHERE usuario_id = ? AND momento >= ? AND momento < ?"
        " ORDER BY momento, id"));
    q.addBindValue(usuario);
    q.addBindValue(QDateTime(dia, QTime(0, 0)).toString(formato_momento));
    q.addBindValue(QDateTime(dia.addDays(1), QTime(0, 0)).toString(formato_momento));
    ejecutar(q);
    QList<Evento> lista;
    while (q.next()) {
        Evento e;
        leer_fila(q, e.id, e.usuario, e.tipo, e.momento, e.latitud, e.longitud, e.sucursal,
                  e.tipo_checador, e.foto, e.generado);
        lista.append(e);
    }
    return lista;
}

// A user with just one of the two hours is left out.
QList<Usuario> Almacen::usuarios_con_horario()
{
    QSqlQuery q =
        preparar(QStringLiteral("SELECT ") + columnas_usuario
                 + QStringLiteral(" FROM usuarios WHERE entrada IS NOT NULL AND salida IS NOT NULL"
                                  " ORDER BY id"));
    ejecutar(q);
    QList<Usuario> lista;
    while (q.next())
        lista.append(leer_usuario(q));
    return lista;
}

// Names of the photos that some event refers to; quitar_fotos_huerfanas deletes the files that are
// not among them.
QStringList Almacen::fotos_guardadas()
{
    QSqlQuery q = preparar(QStringLiteral("SELECT foto FROM eventos WHERE foto <> ''"));
    ejecutar(q);
    QStringList lista;
    while (q.next())
        lista.append(q.value(0).toString());
    return lista;
}

void Almacen::borrar_eventos_generados()
{
    QSqlQuery q = preparar(QStringLiteral("DELETE FROM eventos WHERE generado <> 0"));
    ejecutar(q);
}

// The default stands in for a missing row only: a setting stored as an empty text is returned
// empty.
QString Almacen::ajuste(const QString &clave, const QString &por_defecto)
{
    QSqlQuery q = preparar(QStringLiteral("SELECT valor FROM ajustes WHERE clave = ?"));
    q.addBindValue(texto_sql(clave));
    ejecutar(q);
    return q.next() ? q.value(0).toString() : por_defecto;
}

// The id in `e` is not used: SQLite assigns one, and that is the value returned. An unknown user
// or branch breaks a foreign key and throws.
qint64 Almacen::guardar_evento(const Evento &e)
{
    QSqlQuery q = preparar(QStringLiteral(
        "INSERT INTO eventos (usuario_id, tipo, momento, latitud, longitud, sucursal_id,"
        " tipo_checador, foto, generado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(e.usuario);
    q.addBindValue(texto_sql(e.tipo));
    // Written in the fixed form that eventos_del_dia compares as text; milliseconds are dropped.
    q.addBindValue(e.momento.toString(formato_momento));
    q.addBindValue(opcional(e.latitud));
    q.addBindValue(opcional(e.longitud));
    q.addBindValue(opcional(e.sucursal));
    q.addBindValue(texto_sql(e.tipo_checador));
    q.addBindValue(texto_sql(e.foto));
    q.addBindValue(e.generado ? 1 : 0);
    ejecutar(q);
    return q.lastInsertId().toLongLong();
}

// Inserts the key or replaces its value in one statement, so there is no need to look first
// whether it exists.
void Almacen::fijar_ajuste(const QString &clave, const QString &valor)
{
    QSqlQuery q =
        preparar(QStringLiteral("INSERT INTO ajustes (clave, valor) VALUES (?, ?)"
                                " ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor"));
    q.addBindValue(texto_sql(clave));
    q.addBindValue(texto_sql(valor));
    ejecutar(q);
}

// Plain insert: an id already in use throws and the stored company stays as it is.
void Almacen::insertar_empresa(const Empresa &e)
{
    QSqlQuery q = preparar(QStringLiteral("INSERT INTO empresas (id, nombre, cfondo, cboton, "
                                          "ctxtboton, ciconos, imglogin, imglogo, latin1)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // This list must follow the column list of the statement, since the placeholders are filled by
    // position.
    for (const QString *v : {&e.id, &e.nombre, &e.cfondo, &e.cboton, &e.ctxtboton, &e.ciconos,
                             &e.imglogin, &e.imglogo})
        q.addBindValue(texto_sql(*v));
    q.addBindValue(e.latin1 ? 1 : 0);
    ejecutar(q);
}

void Almacen::insertar_sucursal(const Sucursal &s)
{
    QSqlQuery q = preparar(QStringLiteral("INSERT INTO sucursales (id, empresa_id, nombre, "
                                          "tipo_checador, direccion, latitud, longitud)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(s.id);
    q.addBindValue(texto_sql(s.empresa));
    q.addBindValue(texto_sql(s.nombre));
    q.addBindValue(texto_sql(s.tipo_checador));
    q.addBindValue(texto_sql(s.direccion));
    q.addBindValue(opcional(s.latitud));
    q.addBindValue(opcional(s.longitud));
    ejecutar(q);
}

void Almacen::insertar_usuario(const Usuario &u)
{
    QSqlQuery q = preparar(
        QStringLiteral("INSERT INTO usuarios (") + columnas_usuario
        + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The id comes from the caller here, unlike in guardar_evento. The values follow
    // columnas_usuario: id, thirteen texts, then branch, choice, hours and tolerance.
    q.addBindValue(u.id);
    for (const QString *v :
         {&u.empresa, &u.correo, &u.numero, &u.clave, &u.nombre, &u.idtikora, &u.puesto,
          &u.telmovil, &u.telfijo, &u.pais, &u.estado, &u.ciudad, &u.direccion})
        q.addBindValue(texto_sql(*v));
    q.addBindValue(opcional(u.sucursal));
    q.addBindValue(u.elige_sucursal ? 1 : 0);
    q.addBindValue(opcional(u.entrada));
    q.addBindValue(opcional(u.salida));
    q.addBindValue(u.tolerancia);
    ejecutar(q);
}

// The pair is the primary key, so assigning the same branch to a user twice throws, even with
// another `orden`.
void Almacen::asignar_sucursal(qint64 usuario, qint64 sucursal, int orden)
{
    QSqlQuery q = preparar(QStringLiteral(
        "INSERT INTO usuario_sucursales (usuario_id, sucursal_id, orden) VALUES (?, ?, ?)"));
    q.addBindValue(usuario);
    q.addBindValue(sucursal);
    q.addBindValue(orden);
    ejecutar(q);
}

// `activo` is not in the list, so a new notice takes the column's default of 1 and can be shown at
// once.
void Almacen::insertar_aviso(const Aviso &a)
{
    QSqlQuery q = preparar(QStringLiteral("INSERT INTO avisos (empresa_id, es, titulo, coltit, "
                                          "fondotit, mensaje) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QString *v : {&a.empresa, &a.es, &a.titulo, &a.coltit, &a.fondotit, &a.mensaje})
        q.addBindValue(texto_sql(*v));
    ejecutar(q);
}

// SQLite does not nest transactions, so `pasos` must not call this method again.
void Almacen::transaccion(const std::function<void()> &pasos)
{
    if (!db_.transaction())
        fallar(db_.lastError());
    try {
        pasos();
    } catch (...) {
        // Undone first and rethrown unchanged, so the caller still sees whether it was
        // ErrorOcupado.
        db_.rollback();
        throw;
    }
    if (!db_.commit()) {
        // The error is copied before the rollback, which could replace it. After a failed commit
        // the transaction may still be open and would get in the way of the next one.
        const QSqlError error = db_.lastError();
        db_.rollback();
        fallar(error);
    }
}

}  // namespace servicio
