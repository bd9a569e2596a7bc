/*
 * Turns a JSON seed into rows of the store and builds a made-up clock-in history that ends
 * yesterday. Small readers take one field each from a JSON object and throw ErrorSemilla, with the
 * place and the broken rule, when it does not fit. The company loader uses them to insert a
 * company, then its branches, its users and its notices, because users are checked against the
 * branches just read. The whole load runs in one transaction, and the history settings are saved
 * before the history is made. The history step reads them back from the store, so it can run again
 * later without the seed.
 */
#include "semilla.h"

#include "almacen.h"
#include "calculo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

namespace servicio {

bool texto_separable(const QString &texto)
{
    return !texto.contains(QLatin1Char('#')) && !texto.contains(QLatin1Char('*'))
           && !texto.contains(QLatin1String("---"));
}

namespace {

// The seed's "historial" object is kept under this key as compact JSON. It is written on load and
// read at each renewal, so both sides must use the same key.
const QString clave_historial = QStringLiteral("historial");

// It does not return, so the readers can use a value right after its check without an else branch.
[[noreturn]] void fallar(const QString &donde, const QString &que)
{
    throw ErrorSemilla(QString(donde + QStringLiteral(": ") + que).toStdString());
}

QString texto(const QJsonObject &o, const QString &clave, const QString &donde,
              bool requerido = true)
{
    const QJsonValue v = o.value(clave);
    // Only an absent key counts as missing. A null or a number under an optional key is still
    // refused by the next check.
    if (v.isUndefined() && !requerido)
        return {};
    if (!v.isString())
        fallar(donde, QStringLiteral("\"%1\" debe ser un texto").arg(clave));
    return v.toString();
}

QString separable(const QJsonObject &o, const QString &clave, const QString &donde)
{
    const QString t = texto(o, clave, donde);
    if (!texto_separable(t))
        fallar(donde,
               QStringLiteral("\"%1\" no puede contener \"#\", \"*\" ni \"---\"").arg(clave));
    return t;
}

qint64 entero(const QJsonObject &o, const QString &clave, const QString &donde)
{
    const QJsonValue v = o.value(clave);
    // JSON numbers are read as doubles, so the trip through qint64 and back finds fractions: 2.5
    // becomes 2 and no longer matches. Zero and negative numbers fail the last test.
    if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())) || v.toDouble() < 1)
        fallar(donde, QStringLiteral("\"%1\" debe ser un entero positivo").arg(clave));
    return qint64(v.toDouble());
}

QString color(const QJsonObject &o, const QString &clave, const QString &donde)
{
    const auto c = normalizar_color(texto(o, clave, donde));
    if (!c)
        fallar(donde,
               QStringLiteral("\"%1\" debe ser un color de seis cifras hexadecimales").arg(clave));
    return *c;
}

QString tipo_checador(const QJsonObject &o, const QString &donde)
{
    const QString t = texto(o, QStringLiteral("tipo_checador"), donde);
    // The length is tested first, so t[0] is not read from an empty text.
    if (t.size() != 1 || t[0] < QLatin1Char('1') || t[0] > QLatin1Char('4'))
        fallar(donde, QStringLiteral("\"tipo_checador\" debe ser \"1\", \"2\", \"3\" o \"4\""));
    return t;
}

std::optional<double> coordenada(const QJsonObject &o, const QString &clave, double limite,
                                 const QString &donde)
{
    const QJsonValue v = o.value(clave);
    // Absent and null both mean "no position". Anything else must be a number, and the limit
    // itself is accepted, so a latitude of 90 or -90 passes.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble() || std::abs(v.toDouble()) > limite)
        fallar(donde, QStringLiteral("\"%1\" no es una coordenada").arg(clave));
    return v.toDouble();
}

std::optional<QTime> hora(const QJsonObject &o, const QString &clave, const QString &donde)
{
    const QString t = texto(o, clave, donde);
    // A text that does not fit the format or names no real time, such as "24:00", gives an invalid
    // QTime and is refused below.
    const QTime h = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!h.isValid())
        fallar(donde, QStringLiteral("\"%1\" debe ser una hora HH:mm").arg(clave));
    return h;
}

// Reads the id of an entry in one of the company's lists ("sucursal", "usuario") and returns where
// the entry stands, for the messages about its other fields.
QString identificar(const QJsonObject &o, const QString &donde, const QString &que, qint64 &id)
{
    // Until the id is known, a message can name only the company and the kind of entry.
    id = entero(o, QStringLiteral("id"), donde + QStringLiteral(", ") + que);
    // The arg calls apply to the literal alone, so a "%1" inside the company's id is not replaced.
    return donde + QStringLiteral(", %1 %2").arg(que).arg(id);
}

void cargar_empresa(Almacen &almacen, const QJsonObject &o, int iteraciones)
{
    Empresa e;
    e.id = texto(o, QStringLiteral("id"), QStringLiteral("empresa"));
    const QString donde = QStringLiteral("empresa ") + e.id;
    // Outer spaces are refused rather than trimmed, so the stored id is exactly the one written in
    // the seed.
    if (e.id.trimmed().isEmpty() || e.id != e.id.trimmed())
        fallar(donde, QStringLiteral("\"id\" vacío o con espacios"));
    e.nombre = texto(o, QStringLiteral("nombre"), donde);
    // Colours are stored as they are sent: six digits, or with "#" in front for a company whose
    // answers exercise the client's "#" removal.
    const QString numeral =
        o.value(QStringLiteral("colores_con_numeral")).toBool() ? QStringLiteral("#") : QString();
    e.cfondo = numeral + color(o, QStringLiteral("cfondo"), donde);
    e.cboton = numeral + color(o, QStringLiteral("cboton"), donde);
    e.ctxtboton = numeral + color(o, QStringLiteral("ctxtboton"), donde);
    e.ciconos = numeral + color(o, QStringLiteral("ciconos"), donde);
    e.imglogin = separable(o, QStringLiteral("imglogin"), donde);
    e.imglogo = separable(o, QStringLiteral("imglogo"), donde);
    e.latin1 = o.value(QStringLiteral("latin1")).toBool();
    almacen.insertar_empresa(e);

    QHash<qint64, Sucursal> sucursales;
    // A missing list reads as an empty array and adds nothing. An element that is not an object
    // reads as an empty object and fails on its "id".
    for (const QJsonValue &v : o.value(QStringLiteral("sucursales")).toArray()) {
        const QJsonObject so = v.toObject();
        Sucursal s;
        const QString ds = identificar(so, donde, QStringLiteral("sucursal"), s.id);
        s.empresa = e.id;
        s.nombre = separable(so, QStringLiteral("nombre"), ds);
        s.tipo_checador = tipo_checador(so, ds);
        s.direccion = texto(so, QStringLiteral("direccion"), ds);
        s.latitud = coordenada(so, QStringLiteral("latitud"), 90, ds);
        s.longitud = coordenada(so, QStringLiteral("longitud"), 180, ds);
        almacen.insertar_sucursal(s);
        sucursales.insert(s.id, s);
    }
    // Looks only among the branches of this company, so a user cannot be tied to another company's
    // branch.
    const auto buscar = [&](qint64 id, const QString &du) {
        if (!sucursales.contains(id))
            fallar(du, QStringLiteral("la sucursal %1 no es de la empresa").arg(id));
        return sucursales.value(id);
    };

    for (const QJsonValue &v : o.value(QStringLiteral("usuarios")).toArray()) {
        const QJsonObject uo = v.toObject();
        Usuario u;
        const QString du = identificar(uo, donde, QStringLiteral("usuario"), u.id);
        u.empresa = e.id;
        u.correo = texto(uo, QStringLiteral("correo"), du, false);
        u.numero = texto(uo, QStringLiteral("numero"), du, false);
        // Either of the two may be absent, but not both.
        if (u.correo.isEmpty() && u.numero.isEmpty())
            fallar(du, QStringLiteral("hace falta \"correo\" o \"numero\""));
        const QString contrasena = texto(uo, QStringLiteral("password"), du);
        if (contrasena.isEmpty())
            fallar(du, QStringLiteral("\"password\" vacío"));
        u.clave = hash_contrasena(contrasena, iteraciones);
        u.nombre = texto(uo, QStringLiteral("nombre"), du);
        u.idtikora = texto(uo, QStringLiteral("idtikora"), du);
        u.puesto = texto(uo, QStringLiteral("puesto"), du);
        u.telmovil = texto(uo, QStringLiteral("telmovil"), du);
        u.telfijo = texto(uo, QStringLiteral("telfijo"), du);
        u.pais = texto(uo, QStringLiteral("pais"), du);
        u.estado = texto(uo, QStringLiteral("estado"), du);
        u.ciudad = texto(uo, QStringLiteral("ciudad"), du);
        u.direccion = texto(uo, QStringLiteral("direccion"), du);

        QList<qint64> elegibles;
        const QJsonValue lista = uo.value(QStringLiteral("sucursales"));
        // A list, even an empty one, makes the user choose among branches, and a "sucursal" key is
        // then ignored. Without a list, one "sucursal" is required.
        if (lista.isArray()) {
            u.elige_sucursal = true;
            // An element that is not a number reads as 0, which no branch has because ids start at
            // 1, so it is refused.
            for (const QJsonValue &id : lista.toArray())
                elegibles.append(buscar(qint64(id.toDouble()), du).id);
        } else {
            u.sucursal = entero(uo, QStringLiteral("sucursal"), du);
            // Called only for its check; the branch it returns is not needed.
            buscar(*u.sucursal, du);
        }
        const QJsonValue horario = uo.value(QStringLiteral("horario"));
        // Without this object the user has no shift. With it both hours are required, while a
        // missing "tolerancia" counts as 0.
        if (horario.isObject()) {
            const QJsonObject ho = horario.toObject();
            u.entrada = hora(ho, QStringLiteral("entrada"), du);
            u.salida = hora(ho, QStringLiteral("salida"), du);
            u.tolerancia = ho.value(QStringLiteral("tolerancia")).toInt(0);
        }
        almacen.insertar_usuario(u);
        // The assignments wait until the user is inserted, since they refer to its id. The index
        // passes on the order of the seed's list.
        for (int i = 0; i < elegibles.size(); ++i)
            almacen.asignar_sucursal(u.id, elegibles[i], i);
    }

    for (const QJsonValue &v : o.value(QStringLiteral("avisos")).toArray()) {
        const QJsonObject ao = v.toObject();
        const QString da = donde + QStringLiteral(", aviso");
        Aviso a;
        a.empresa = e.id;
        a.es = texto(ao, QStringLiteral("es"), da);
        if (a.es != QLatin1String("1") && a.es != QLatin1String("2"))
            fallar(da, QStringLiteral("\"es\" debe ser \"1\" o \"2\""));
        a.titulo = texto(ao, QStringLiteral("titulo"), da);
        // Notice colours get the "#" whatever "colores_con_numeral" says.
        a.coltit = QLatin1Char('#') + color(ao, QStringLiteral("coltit"), da);
        a.fondotit = QLatin1Char('#') + color(ao, QStringLiteral("fondotit"), da);
        a.mensaje = texto(ao, QStringLiteral("mensaje"), da);
        almacen.insertar_aviso(a);
    }
}

}  // namespace

// Working days of the last weeks up to yesterday, Monday to Saturday, for every user with a shift,
// with offsets that cycle through the seed's list. A day on which the user wrote a record of their
// own is left to those records.
void renovar_historial(Almacen &almacen, const QDateTime &ahora)
{
    const QJsonObject h =
        QJsonDocument::fromJson(almacen.ajuste(clave_historial).toUtf8()).object();
    // 14 days when the setting is missing, and otherwise held between 0 and 366: 500 becomes 366,
    // and -3 becomes 0, which makes no days.
    const int dias = qBound(0, h.value(QStringLiteral("dias")).toInt(14), 366);
    QList<int> desfases;
    for (const QJsonValue &v : h.value(QStringLiteral("desfases_minutos")).toArray())
        desfases.append(v.toInt());
    // Keeps the list from being empty, since its size is a divisor below.
    if (desfases.isEmpty())
        desfases = {0};

    // The old generated records go first, even for users or days that get no new ones.
    almacen.borrar_eventos_generados();
    // Counts entries and exits across all users and days without starting over, so neighbouring
    // records take different offsets.
    int k = 0;
    for (const Usuario &u : almacen.usuarios_con_horario()) {
        QList<Sucursal> sucursales;
        if (u.elige_sucursal)
            sucursales = almacen.sucursales_de(u.id);
        else if (const auto s = u.sucursal ? almacen.sucursal(*u.sucursal) : std::nullopt)
            sucursales.append(*s);
        if (sucursales.isEmpty())
            continue;
        for (int d = dias; d >= 1; --d) {
            const QDate dia = ahora.date().addDays(-d);
            const QList<Evento> propios = almacen.eventos_del_dia(u.id, dia);
            // Only records not marked as generated make the day be skipped. This loop saves
            // records as it goes, and the exit of a night shift falls on the following date, so
            // without the filter it could suppress that day.
            if (dia.dayOfWeek() == 7
                || std::any_of(propios.begin(), propios.end(),
                               [](const Evento &e) { return !e.generado; }))
                continue;
            // Moves through the branches day by day, shifted by the user's id. With 3 branches and
            // id 5, d = 14 gives 19 % 3 = 1 and d = 13 gives 18 % 3 = 0.
            const Sucursal &s = sucursales[int((d + u.id) % sucursales.size())];
            // Both hours are read unchecked here and below, so usuarios_con_horario must return
            // only users who have the two.
            const QDateTime entrada(dia, *u.entrada);
            QDateTime salida(dia, *u.salida);
            if (salida <= entrada)
                salida = salida.addDays(1);  // night shift
            for (const auto &[tipo, base] : {std::pair{QStringLiteral("1"), entrada},
                                             std::pair{QStringLiteral("2"), salida}}) {
                // The offset is in minutes, plus some seconds that vary with k. With offsets {0,
                // 5, -3} and k = 4, it is 5 * 60 + 68 % 60 = 308 seconds, so 08:00:00 becomes
                // 08:05:08.
                const QDateTime momento =
                    base.addSecs(qint64(desfases[k % desfases.size()]) * 60 + (k * 17) % 60);
                ++k;
                // Yesterday's night shift may end later today: its entry is kept and its exit is
                // left out. k has already advanced, so the skipped record still uses up an offset.
                if (momento >= ahora)
                    continue;
                Evento e;
                e.usuario = u.id;
                e.tipo = tipo;
                e.momento = momento;
                e.sucursal = s.id;
                e.tipo_checador = s.tipo_checador;
                // This mark is what tells these records apart from the clients' own at the next
                // renewal.
                e.generado = true;
                if (s.tipo_checador == QLatin1String("1")
                    || s.tipo_checador == QLatin1String("2")) {
                    e.latitud = s.latitud;
                    e.longitud = s.longitud;
                }
                almacen.guardar_evento(e);
            }
        }
    }
}

void cargar_semilla(Almacen &almacen, const QByteArray &json, const QDateTime &ahora,
                    int iteraciones_hash)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Broken JSON leaves no object, and neither does valid JSON of another kind, such as an array.
    // The parser's error tells the two cases apart for the message.
    if (!doc.isObject())
        fallar(QStringLiteral("semilla"), error.error != QJsonParseError::NoError
                                              ? error.errorString()
                                              : QStringLiteral("se esperaba un objeto JSON"));
    const QJsonObject raiz = doc.object();
    // When absent this is an empty object, which later gives the defaults of 14 days and a zero
    // offset.
    const QJsonObject historial = raiz.value(QStringLiteral("historial")).toObject();
    // Only the store's errors are translated here; an ErrorSemilla thrown by the readers already
    // names its place.
    try {
        almacen.transaccion([&] {
            for (const QJsonValue &v : raiz.value(QStringLiteral("empresas")).toArray())
                cargar_empresa(almacen, v.toObject(), iteraciones_hash);
            const QJsonObject ajustes = raiz.value(QStringLiteral("ajustes")).toObject();
            for (auto it = ajustes.begin(); it != ajustes.end(); ++it)
                almacen.fijar_ajuste(it.key(), it.value().toString());
            // Kept for the history made again at every start.
            almacen.fijar_ajuste(clave_historial, QString::fromUtf8(QJsonDocument(historial).toJson(
                                                      QJsonDocument::Compact)));
            // Has to come after the setting is saved, because it takes the days and offsets from
            // the store, and after the users are inserted, because it makes records for them.
            renovar_historial(almacen, ahora);
        });
    } catch (const ErrorAlmacen &e) {
        // A duplicate id or a broken reference in the seed.
        throw ErrorSemilla(std::string("semilla: ") + e.what());
    }
}

}  // namespace servicio
