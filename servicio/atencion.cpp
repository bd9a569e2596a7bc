/*
 * Answers the requests of the time clock's client. atender finds the route in a table, reads the
 * form when the route has fields, checks it against the client's exact form in strict mode, and
 * calls the handler; exceptions that reach it become a 503 or a 500. Handlers look the user up in
 * Almacen and build a Contestacion, which para_empresa re-encodes for companies that want Latin-1.
 * Signing in may answer later, after the password check, so it gets the Responder itself, and
 * fallos_ carries its failed attempts from one request to the next. Registering writes the photo
 * before its record.
 */
#include "atencion.h"

#include "almacen.h"
#include "calculo.h"
#include "formularios.h"
#include "imagenes.h"
#include "red/contrato.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <cstdio>

namespace servicio {

namespace {

// Joins the pieces of the sign-in answer. The client splits the text on it, so a piece must not
// contain it.
const QString separador = QStringLiteral("##");

Contestacion json(const QJsonDocument &doc)
{
    return {200, tipo_json, doc.toJson(QJsonDocument::Compact)};
}

// The site's pages share one frame, paginas/marco.html; a page brings its title, its own style
// rules and its content (paginas/<nombre>.html).
Contestacion pagina(const QString &titulo, const QString &estilo, const QString &nombre)
{
    // Both files come from the resources built into the program, not from a folder on disk, so one
    // that does not open is an internal error.
    QFile marco(QStringLiteral(":/servicio/paginas/marco.html"));
    QFile contenido(QStringLiteral(":/servicio/paginas/%1.html").arg(nombre));
    if (!marco.open(QIODevice::ReadOnly) || !contenido.open(QIODevice::ReadOnly))
        return texto(500, QStringLiteral("Error interno del servicio"));
    // One pass: a "%" in the content is left as it is.
    const QString html = QString::fromUtf8(marco.readAll())
                             .arg(titulo, estilo, QString::fromUtf8(contenido.readAll()));
    return {200, tipo_html, html.toUtf8()};
}

// Ids start at 1. "0", "-3", "12a", an empty text and a number too large for 64 bits all give
// none, which callers treat like an id that does not exist.
std::optional<qint64> id_de(const QString &texto)
{
    bool ok = false;
    const qint64 id = texto.toLongLong(&ok);
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

// A coordinate as the client writes it: a decimal number with a point, within its range.
std::optional<double> coordenada(const QString &texto, double limite)
{
    static const QRegularExpression numero(
        QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    if (!numero.match(texto).hasMatch())
        return std::nullopt;
    // An exponent can pass the pattern and still overflow, as "1e999" does, hence the test for a
    // finite value. The limit itself is allowed: with 90, "90" is taken and "90.5" is not.
    const double v = texto.toDouble();
    if (!std::isfinite(v) || std::abs(v) > limite)
        return std::nullopt;
    return v;
}

// Judged by the first bytes of the content, not by what the client calls the file. Anything that
// is neither JPEG nor PNG is kept all the same, as .bin.
QString extension(const QByteArray &foto)
{
    if (foto.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (foto.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral(".png");
    return QStringLiteral(".bin");
}

void consola(const QString &linea)
{
    // Flushed line by line: output sent to a file or a pipe would otherwise sit in the buffer, and
    // the last lines would be lost if the process were killed.
    std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

// Deletes the files in the folder that no event names, among them ".parcial" leftovers of an
// interrupted upload, and returns how many went. A photo is on disk before its record is stored,
// so this must not run in the middle of a registration. The folder has to hold nothing but photos.
int quitar_fotos_huerfanas(Almacen &almacen, const QString &carpeta)
{
    QDir dir(carpeta);
    if (!dir.exists())
        return 0;
    const QStringList guardadas = almacen.fotos_guardadas();
    // A set, so that each file is looked up without going through the whole list of photos.
    const QSet<QString> con_registro(guardadas.cbegin(), guardadas.cend());
    int quitadas = 0;
    // A file that cannot be removed is not counted and stays for the next run.
    for (const QString &nombre : dir.entryList(QDir::Files | QDir::Hidden))
        if (!con_registro.contains(nombre) && dir.remove(nombre))
            ++quitadas;
    return quitadas;
}

Contestacion texto(int estado, const QString &mensaje)
{
    return {estado, tipo_texto, mensaje.toUtf8()};
}

// Changes an answer to ISO-8859-1 for a company that asks for it. The charset is cut from the type
// and the body converted, so "ñ" goes from two bytes to one; a character outside Latin-1 is lost.
// Without a company, or when the type does not end in the UTF-8 charset, as with the PNG images,
// the answer passes unchanged.
Contestacion para_empresa(const std::optional<Empresa> &empresa, Contestacion c)
{
    static const QByteArray utf8 = "; charset=UTF-8";
    if (!empresa || !empresa->latin1 || !c.tipo_contenido.endsWith(utf8))
        return c;
    c.tipo_contenido.chop(utf8.size());
    c.cuerpo = QString::fromUtf8(c.cuerpo).toLatin1();
    return c;
}

Atencion::Atencion(Almacen &almacen, QString carpeta_fotos, Reloj reloj)
    : almacen_(almacen), carpeta_fotos_(std::move(carpeta_fotos)), reloj_(std::move(reloj))
{
    // An empty clock stands for the system's. Every time used here comes from reloj_, so a caller
    // can supply its own.
    if (!reloj_)
        reloj_ = [] { return QDateTime::currentDateTime(); };
}

namespace {

using F = Atencion::Forma;
// An empty field list also tells atender not to read a body as a form.
const QList<Atencion::CampoEsperado> sin_campos;

// Used in strict mode only, and narrower than what the handlers accept: a coordinate needs its
// decimal point here, so "19" is refused although coordenada() would take it.
bool en_su_forma(const QString &v, Atencion::Forma forma)
{
    // Anchored at the very end: "$" would also let a final line break through.
    static const QRegularExpression id(
        QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,17}")));
    // At most 18 digits, which always fit in a qint64, and no leading zero.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+\\.[0-9]+")));
    static const QRegularExpression dia(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    switch (forma) {
    case F::texto: return true;
    case F::id: return id.match(v).hasMatch();
    case F::id_o_vacio: return v.isEmpty() || id.match(v).hasMatch();
    case F::coordenada: return v.isEmpty() || decimal.match(v).hasMatch();
    case F::clase: return v == QLatin1String("1") || v == QLatin1String("2");
    case F::vacio: return v.isEmpty();
    case F::checador: return v.size() == 1 && v[0] >= QLatin1Char('1') && v[0] <= QLatin1Char('4');
    // The pattern settles the shape and QDate the calendar: the 30th of February has the right
    // shape but is no day.
    case F::dia:
        return dia.match(v).hasMatch()
               && QDate::fromString(v, QStringLiteral("yyyy-MM-dd")).isValid();
    // Whether the field really is a file is checked in fuera_de_contrato, where the whole field is
    // at hand.
    case F::archivo: return true;
    }
    return false;
}

// Completes the message "El campo ... debe ser ..." for a value that en_su_forma refused, so a new
// form needs an entry in both switches.
QString forma_esperada(Atencion::Forma forma)
{
    switch (forma) {
    case F::texto: return QStringLiteral("un texto");
    case F::id:
    case F::id_o_vacio: return QStringLiteral("un id de solo dígitos");
    case F::coordenada: return QStringLiteral("un número decimal con punto");
    case F::clase: return QStringLiteral("\"1\" o \"2\"");
    case F::vacio: return QStringLiteral("vacío");
    case F::checador: return QStringLiteral("\"1\", \"2\", \"3\" o \"4\"");
    case F::dia: return QStringLiteral("un día aaaa-mm-dd");
    case F::archivo: return QStringLiteral("un archivo");
    }
    return {};
}

}  // namespace

// Each row holds the path, the method, the fields in the order the client sends them, the status
// of a strict-mode refusal and the handler. The order of the fields matters, since
// fuera_de_contrato compares by position. Sign-in and registration refuse with 200, the status
// their handlers also use for refusals. al_momento adapts the handlers that return their answer at
// once; ingresar is entered directly because it may answer later.
const Atencion::Ruta Atencion::rutas[] = {
    {contrato::ingreso.data(),
     "POST",
     {{contrato::campo::correo.data(), F::texto},
      {contrato::campo::pass.data(), F::texto},
      {contrato::campo::idemp.data(), F::texto}},
     200,
     &Atencion::ingresar},
    {contrato::registro.data(),
     "POST",
     {{contrato::campo::registro[0].data(), F::id},
      {contrato::campo::registro[1].data(), F::coordenada},
      {contrato::campo::registro[2].data(), F::coordenada},
      {contrato::campo::registro[3].data(), F::clase},
      {contrato::campo::registro[4].data(), F::vacio},
      {contrato::campo::registro[5].data(), F::id_o_vacio},
      {contrato::campo::registro[6].data(), F::checador},
      {contrato::campo::archivo.data(), F::archivo}},
     200,
     &Atencion::al_momento<&Atencion::registrar>},
    {contrato::aviso.data(),
     "POST",
     {{contrato::campo::usuario.data(), F::id}, {contrato::campo::es.data(), F::clase}},
     400,
     &Atencion::al_momento<&Atencion::avisero>},
    {contrato::registros.data(),
     "POST",
     {{contrato::campo::usuario.data(), F::id}, {contrato::campo::fecha.data(), F::dia}},
     400,
     &Atencion::al_momento<&Atencion::registros>},
    {contrato::perfil.data(),
     "POST",
     {{contrato::campo::usuario.data(), F::id}},
     400,
     &Atencion::al_momento<&Atencion::datos_perfil>},
    {contrato::foto_perfil.data(), "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::foto_perfil>},
    {"/imagenes/login-espiga.png", "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::login_espiga>},
    {"/imagenes/logo-espiga.png", "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::logo_espiga>},
    {contrato::promociones.data(), "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::mostrar_promos>},
    {contrato::privacidad.data(), "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::privacidad>},
    {contrato::descuentos.data(), "GET", sin_campos, 400,
     &Atencion::al_momento<&Atencion::descuentos>},
};

// Every path through here ends in one answer: a refusal, the handler's own, or a failure from the
// catch blocks. The path is compared whole and before the method, so a known path with the wrong
// method gives 405 and an unknown one 404.
void Atencion::atender(const Peticion &p, Responder responder)
{
    try {
        const Ruta *ruta = nullptr;
        for (const Ruta &r : rutas)
            if (p.ruta == QLatin1String(r.camino))
                ruta = &r;
        if (!ruta)
            return responder(texto(404, QStringLiteral("No encontrado")));
        if (p.metodo != ruta->metodo)
            return responder(texto(405, QStringLiteral("Método no permitido")));
        std::optional<Formulario> f;
        // Routes without fields skip this step, and fuera_de_contrato then receives a null form.
        if (!ruta->campos.isEmpty()) {
            f = leer_formulario(p.cuerpo, p.tipo_contenido);
            if (!f)
                return responder(texto(400, QStringLiteral("La solicitud no es válida")));
        }
        if (estricto_) {
            // Comes before the handler, so a request refused in strict mode changes nothing in the
            // database or the photo folder.
            if (const auto falta = fuera_de_contrato(*ruta, p, f ? &*f : nullptr)) {
                consola(QStringLiteral("estricto: %1 %2 rechazada: %3")
                            .arg(QString::fromLatin1(p.metodo), p.ruta, *falta));
                return responder(texto(ruta->estado_rechazo, *falta));
            }
        }
        // A handler that throws has not answered yet.
        (this->*ruta->manejar)(p, f ? *f : Formulario{}, responder);
        return;
    } catch (const ErrorOcupado &) {
        // Caught before std::exception, from which it derives: a locked database is worth another
        // try and gets 503 instead of 500. It is not written to the console.
        return responder(falla("ocupado"));
    } catch (const std::exception &e) {
        // The detail goes to the console only; the client gets the general message below.
        consola(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        consola(QStringLiteral("error: excepción desconocida"));
    }
    responder(falla(nullptr));
}

// Just whether `donde` is null counts: any text means busy and gives 503, null gives 500. The text
// itself is not shown.
Contestacion Atencion::falla(const char *donde)
{
    if (donde)
        return texto(503,
                     QStringLiteral("El servicio está ocupado; inténtalo de nuevo en un momento"));
    return texto(500, QStringLiteral("Error interno del servicio"));
}

// For callers that want the answer as a return value. It is collected in a local variable, so the
// handler has to answer before the other atender returns; with no answer by then the result is a
// 500.
Contestacion Atencion::atender(const Peticion &p)
{
    std::optional<Contestacion> c;
    atender(p, [&c](Contestacion r) { c = std::move(r); });
    return c ? *c : texto(500, QStringLiteral("Error interno del servicio"));
}

// The client's own forms: its fields in its order, each value as it writes it.
std::optional<QString> Atencion::fuera_de_contrato(const Ruta &ruta, const Peticion &p,
                                                   const Formulario *f) const
{
    // A null form means the route takes no fields, so neither parameters nor a body may come with
    // it.
    if (!f) {
        if (!p.consulta.isEmpty())
            return QStringLiteral("Esta dirección no lleva parámetros");
        if (!p.cuerpo.isEmpty())
            return QStringLiteral("Esta solicitud no lleva cuerpo");
        return std::nullopt;
    }
    // The type without its parameters and in lower case: "Multipart/Form-Data; boundary=x" becomes
    // "multipart/form-data".
    const QByteArray tipo = p.tipo_contenido.split(';').value(0).trimmed().toLower();
    const bool multipart = tipo == "multipart/form-data";
    QList<CampoEsperado> esperados;
    bool con_archivo = false;
    // Builds the list for the body that arrived. A route with a file has two variants, and the
    // urlencoded one expects every field but the file.
    for (const CampoEsperado &c : ruta.campos) {
        if (c.forma == F::archivo) {
            con_archivo = true;
            if (!multipart)
                continue;  // the form variant leaves the file out
        }
        esperados.append(c);
    }
    // Multipart is accepted only on a route that has a file field; every other body must be
    // urlencoded.
    if (multipart ? !con_archivo : tipo != "application/x-www-form-urlencoded")
        return QStringLiteral("El cuerpo debe ser un formulario %1")
            .arg(con_archivo
                     ? QStringLiteral("(application/x-www-form-urlencoded o multipart/form-data)")
                     : QStringLiteral("application/x-www-form-urlencoded"));
    if (!p.consulta.isEmpty())
        return QStringLiteral("Esta dirección no lleva parámetros: los campos van en el cuerpo");

    const auto nombre = [](const CampoEsperado &c) { return QString::fromLatin1(c.nombre); };
    // Stops at the first difference. A repeated or unknown name is reported before its position is
    // looked at, so each message names the real trouble. With a, b, c expected, the form a, c
    // gives "Falta b" at index 1, while a, c, b gives "c fuera de orden".
    for (qsizetype i = 0; i < f->campos.size(); ++i) {
        const Campo &campo = f->campos[i];
        // Searches just the fields before this one; reaching position i means that the name is
        // new.
        const auto ya = std::find_if(f->campos.begin(), f->campos.begin() + i,
                                     [&](const Campo &c) { return c.nombre == campo.nombre; });
        if (ya != f->campos.begin() + i)
            return QStringLiteral("El campo \"%1\" llega repetido").arg(campo.nombre);
        const auto esperado =
            std::find_if(esperados.begin(), esperados.end(),
                         [&](const CampoEsperado &c) { return nombre(c) == campo.nombre; });
        if (esperado == esperados.end())
            return QStringLiteral("Sobra el campo \"%1\"").arg(campo.nombre);
        if (i >= esperados.size() || nombre(esperados[i]) != campo.nombre) {
            const QString en_su_lugar =
                nombre(esperados[i]);  // i < size: `campo` is expected, once
            if (!f->tiene(en_su_lugar))
                return QStringLiteral("Falta el campo \"%1\"").arg(en_su_lugar);
            return QStringLiteral("El campo \"%1\" llega fuera de orden: en su lugar va \"%2\"")
                .arg(campo.nombre, en_su_lugar);
        }
        // A file in a text field and a text in the file field are both refused, each with its own
        // message.
        if ((esperado->forma == F::archivo) != campo.es_archivo)
            return campo.es_archivo
                       ? QStringLiteral("El campo \"%1\" no es un archivo").arg(campo.nombre)
                       : QStringLiteral("El campo \"%1\" debe ser un archivo").arg(campo.nombre);
        if (!campo.es_archivo && !en_su_forma(campo.valor, esperado->forma))
            return QStringLiteral("El campo \"%1\" debe ser %2")
                .arg(campo.nombre, forma_esperada(esperado->forma));
    }
    // The fields received have matched the start of the list one by one, so the first one missing
    // stands right after them.
    if (f->campos.size() < esperados.size())
        return QStringLiteral("Falta el campo \"%1\"").arg(nombre(esperados[f->campos.size()]));
    return std::nullopt;
}

// Signs a user in. Refusals go out with status 200 and a text, because the client tells them from
// a success by the content. Company, user and waiting time are settled first; the password comes
// last, and its result reaches `luego`, at once or later.
void Atencion::ingresar(const Peticion &p, const Formulario &f, Responder responder)
{
    const QString correo = f.valor(QStringLiteral("correo")).trimmed();
    // Not trimmed like the other two: a space may be part of a password.
    const QString pass = f.valor(QStringLiteral("pass"));
    const QString idemp = f.valor(QStringLiteral("idemp")).trimmed();
    if (correo.isEmpty() || pass.isEmpty() || idemp.isEmpty())
        return responder(texto(
            200, QStringLiteral(
                     "Escribe tu correo o número de empleado, tu contraseña y el id de empresa")));
    const auto empresa = almacen_.empresa(idemp);
    if (!empresa)
        return responder(texto(200, QStringLiteral("El id de empresa no existe")));
    const auto usuario = almacen_.usuario_por_acceso(empresa->id, correo);
    if (!usuario)
        return responder(para_empresa(
            empresa, texto(200, QStringLiteral("El usuario no existe en esta empresa"))));
    // Failures are counted per user and client address together, so wrong passwords from one place
    // do not hold the same user back elsewhere.
    const Intentos quien{usuario->id, p.cliente};
    // Looked at before the password, so during the wait even the right one is turned away and no
    // hash is computed.
    if (const auto segundos = espera(quien)) {
        consola(QStringLiteral("ingreso: usuario %1 frenado desde %2, %3 s más")
                    .arg(usuario->id)
                    .arg(p.cliente.toString())
                    .arg(*segundos));
        // Rounded up, so the user is not told to come back too early: 60 s gives 1 minute and 61 s
        // gives 2.
        const qint64 minutos = (*segundos + 59) / 60;
        return responder(para_empresa(
            empresa,
            texto(200, QStringLiteral("Demasiados intentos con una contraseña incorrecta. "
                                      "Espera %1 y vuelve a intentarlo")
                           .arg(minutos <= 1 ? QStringLiteral("un minuto")
                                             : QStringLiteral("%1 minutos").arg(minutos)))));
    }
    // May run after ingresar has returned, so it holds copies of the request, company, user and
    // responder instead of references. By then the catch blocks of atender are no longer around
    // it, which is why it has its own. `this` is not copied: the Atencion must outlive a pending
    // check.
    const auto luego = [this, p, quien, empresa = *empresa, usuario = *usuario,
                        responder](bool correcta) {
        try {
            if (!correcta) {
                anotar_fallo(quien);
                return responder(para_empresa(
                    empresa, texto(200, QStringLiteral("La contraseña es incorrecta"))));
            }
            // A success ends the streak, and the next wrong password counts as the first again.
            fallos_.remove(quien);
            return responder(ingreso_aceptado(p, empresa, usuario));
        } catch (const ErrorOcupado &) {
            return responder(falla("ocupado"));
        } catch (const std::exception &e) {
            consola(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
        }
        responder(falla(nullptr));
    };
    // With a verifier set, the check is handed over together with the request's `abandonada`;
    // without one the password is checked right here and the answer is out before ingresar
    // returns.
    if (verificador_)
        verificador_(pass, usuario->clave, p.abandonada, luego);
    else
        luego(verificar_contrasena(pass, usuario->clave));
}

// `hasta` is the time of the last failure or, once there is a wait, its end. The record lapses
// when `olvido` has passed since then, so it outlasts any wait.
bool Atencion::olvidado(const Fallos &f, const QDateTime &ahora)
{
    return f.hasta.addSecs(olvido.count()) < ahora;
}

// Seconds this user still has to wait from this address, or none when a try is allowed. A lapsed
// record is erased on the way.
std::optional<qint64> Atencion::espera(const Intentos &quien)
{
    const auto it = fallos_.find(quien);
    if (it == fallos_.end())
        return std::nullopt;
    const QDateTime ahora = reloj_();
    if (olvidado(*it, ahora)) {
        fallos_.erase(it);
        return std::nullopt;
    }
    // Below max_fallos, `hasta` is only the time of the last failure and asks for no wait.
    const qint64 ms = ahora.msecsTo(it->hasta);
    if (it->seguidos < max_fallos || ms <= 0)
        return std::nullopt;
    // Rounded up to whole seconds: with 1 ms left it gives 1, and with 1500 ms it gives 2, so it
    // never says 0 while the wait lasts.
    return (ms + 999) / 1000;
}

// Adds one failure and, from max_fallos on, sets the wait. Called only after a password has really
// been checked, so tries refused during a wait do not lengthen it.
void Atencion::anotar_fallo(const Intentos &quien)
{
    const QDateTime ahora = reloj_();
    // Creates the record at the first failure.
    Fallos &f = fallos_[quien];
    if (olvidado(f, ahora))
        f.seguidos = 0;
    ++f.seguidos;
    f.hasta = ahora;
    if (f.seguidos >= max_fallos) {
        // The wait doubles with each further failure: the one that reaches max_fallos gives
        // primera_espera, the next twice that, then four times, up to espera_maxima. The shift
        // stops at 16, so a long streak cannot push it beyond the width of the number.
        const qint64 segundos = std::min<qint64>(
            primera_espera.count() << std::min(f.seguidos - max_fallos, 16), espera_maxima.count());
        f.hasta = ahora.addSecs(segundos);
        consola(QStringLiteral(
                    "ingreso: usuario %1 desde %2 con %3 contraseñas incorrectas seguidas; espera "
                    "%4 s")
                    .arg(quien.first)
                    .arg(quien.second.toString())
                    .arg(f.seguidos)
                    .arg(segundos));
    }
    // Addresses that went away leave nothing behind for long.
    if (fallos_.size() > 4096)
        fallos_.removeIf([&](const auto &par) { return olvidado(par.value(), ahora); });
}

// Builds the accepted answer: eleven pieces in a fixed order, beginning with "1". The third-last
// is the clock type, the next tells whether a list follows ("1") or a single branch ("0"), and the
// last is that list or the branch's id. A user with branches Centro (7, type 2) and Norte (9, type
// 1) gets "1", "1" and "Centro**2**7---Norte**1**9---".
Contestacion Atencion::ingreso_aceptado(const Peticion &p, const Empresa &empresa,
                                        const Usuario &usuario)
{
    QString tipo, lista, rama;
    if (usuario.elige_sucursal) {
        // Every entry is followed by "---": the client drops the text after the last one.
        for (const Sucursal &s : almacen_.sucursales_de(usuario.id))
            lista += s.nombre + QStringLiteral("**") + s.tipo_checador + QStringLiteral("**")
                     + QString::number(s.id) + QStringLiteral("---");
        // The user has not picked a branch yet, so this is no branch's own type; each entry of the
        // list carries its own.
        tipo = QStringLiteral("1");
        rama = QStringLiteral("1");
    } else {
        const auto s = usuario.sucursal ? almacen_.sucursal(*usuario.sucursal) : std::nullopt;
        // Covers both a user without a branch and an id that finds no row. The password was right,
        // but the sign-in is still refused.
        if (!s)
            return para_empresa(
                empresa, texto(200, QStringLiteral("El usuario no tiene una sucursal asignada")));
        tipo = s->tipo_checador;
        lista = QString::number(s->id);
        rama = QStringLiteral("0");
    }
    // An image of this service's own is named by its path; the client needs the whole address.
    const auto direccion = [&](const QString &imagen) {
        return imagen.startsWith(QLatin1Char('/')) ? p.base + imagen : imagen;
    };
    const QStringList piezas = {QStringLiteral("1"),
                                QString::number(usuario.id),
                                empresa.cfondo,
                                empresa.cboton,
                                empresa.ctxtboton,
                                empresa.ciconos,
                                direccion(empresa.imglogin),
                                direccion(empresa.imglogo),
                                tipo,
                                rama,
                                lista};
    return para_empresa(empresa, texto(200, piezas.join(separador)));
}

// Stores one clock-in or clock-out. Everything is checked before anything is written: user, kind,
// clock type, branch, location and photo, in that order. Then the photo is saved and after it the
// event. The client reads "1" as success and any other text as the reason for the refusal, so both
// have status 200; a photo that cannot be saved gives 500.
Contestacion Atencion::registrar(const Peticion &p, const Formulario &f)
{
    const auto id = id_de(f.valor(QStringLiteral("value1")));
    const auto usuario = id ? almacen_.usuario(*id) : std::nullopt;
    if (!usuario)
        return texto(200, QStringLiteral("El usuario no existe"));
    // The form variants decode the answer by its charset; the photo upload always reads UTF-8.
    const bool multipart = p.tipo_contenido.trimmed().toLower().startsWith("multipart/");
    // Left empty for a multipart upload, which makes para_empresa return the answer in UTF-8.
    const auto empresa = multipart ? std::nullopt : empresa_de(usuario);
    const auto rechazo = [&](const QString &mensaje) {
        return para_empresa(empresa, texto(200, mensaje));
    };

    const QString tipo = f.valor(QStringLiteral("value4"));
    if (tipo != QLatin1String("1") && tipo != QLatin1String("2"))
        return rechazo(QStringLiteral("El tipo de registro no es válido"));
    const QString checador = f.valor(QStringLiteral("value7"));
    if (checador.size() != 1 || checador[0] < QLatin1Char('1') || checador[0] > QLatin1Char('4'))
        return rechazo(QStringLiteral("El tipo de checador no es válido"));

    // The stored branch decides what the registration carries, never the clock type the client
    // sent.
    std::optional<qint64> sucursal;
    QString tipo_sucursal;
    const QString texto_sucursal = f.valor(QStringLiteral("value6"));
    if (texto_sucursal.isEmpty()) {
        // "Ninguna": the client's entry for clocking in without a branch, with clock type 1, so
        // with photo and location, the most that any branch asks.
        tipo_sucursal = QStringLiteral("1");
    } else {
        const auto sid = id_de(texto_sucursal);
        const auto s = sid ? almacen_.sucursal(*sid) : std::nullopt;
        // A branch of another company gets the same message as one that does not exist.
        if (!s || s->empresa != usuario->empresa)
            return rechazo(QStringLiteral("La sucursal no existe"));
        const QList<Sucursal> elegibles =
            usuario->elige_sucursal ? almacen_.sucursales_de(usuario->id) : QList<Sucursal>{};
        // A user who picks may use any branch assigned in usuario_sucursales, and the others only
        // their own. An empty usuario->sucursal equals no id, so a user without a branch is
        // refused here.
        const bool suya = usuario->elige_sucursal
                              ? std::any_of(elegibles.cbegin(), elegibles.cend(),
                                            [&](const Sucursal &x) { return x.id == s->id; })
                              : usuario->sucursal == s->id;
        if (!suya)
            return rechazo(QStringLiteral("La sucursal no es del usuario"));
        sucursal = s->id;
        tipo_sucursal = s->tipo_checador;
    }
    // The client's clock type has to agree with the stored one. From here on `checador` can be
    // relied on to decide what is required.
    if (checador != tipo_sucursal)
        return rechazo(QStringLiteral("El tipo de checador no corresponde a la sucursal"));

    // Type 1 asks for location and photo, 2 for location, 3 for photo and 4 for neither.
    const bool pide_ubicacion = checador == QLatin1String("1") || checador == QLatin1String("2");
    const bool pide_foto = checador == QLatin1String("1") || checador == QLatin1String("3");
    const QString texto_lat = f.valor(QStringLiteral("value2"));
    const QString texto_lon = f.valor(QStringLiteral("value3"));
    std::optional<double> latitud, longitud;
    // Coordinates that were not asked for are still checked and stored when sent. They count as a
    // pair: with type 3, a latitude without a longitude is refused.
    if (pide_ubicacion || !texto_lat.isEmpty() || !texto_lon.isEmpty()) {
        latitud = coordenada(texto_lat, 90);
        longitud = coordenada(texto_lon, 180);
        if (!latitud || !longitud)
            return rechazo(pide_ubicacion ? QStringLiteral("Falta la ubicación del registro")
                                          : QStringLiteral("La ubicación no es válida"));
    }

    const Campo *archivo = f.campo(QStringLiteral("file"));
    // An empty file counts as no photo. A photo that the clock type does not ask for is kept all
    // the same.
    const bool con_foto = archivo && archivo->es_archivo && !archivo->contenido.isEmpty();
    if (pide_foto && !con_foto)
        return rechazo(QStringLiteral("Falta la foto del registro"));

    Evento e;
    e.usuario = usuario->id;
    e.tipo = tipo;
    // The time is the service's, not one sent by the client. It is cut to whole seconds, the
    // precision at which the database keeps it.
    e.momento = reloj_();
    e.momento.setTime(
        QTime(e.momento.time().hour(), e.momento.time().minute(), e.momento.time().second()));
    e.latitud = latitud;
    e.longitud = longitud;
    e.sucursal = sucursal;
    e.tipo_checador = checador;

    // The photo first, under a name of our own; the record only once the photo is on disk.
    QString ruta_foto;
    if (con_foto) {
        // The random name keeps uploads from colliding, and nothing the client sent becomes part
        // of a path.
        e.foto = QUuid::createUuid().toString(QUuid::WithoutBraces) + extension(archivo->contenido);
        if (!QDir().mkpath(carpeta_fotos_))
            return texto(500, QStringLiteral("No se pudo guardar la foto"));
        ruta_foto = QDir(carpeta_fotos_).filePath(e.foto);
        // Written under a temporary name and renamed: a photo is whole or absent. Not synced to
        // the disk (as the database's commits are not): it survives the process, not a power cut.
        QFile archivo_foto(ruta_foto + QStringLiteral(".parcial"));
        // NewOnly refuses to write over an existing file. A short write, as on a full disk, counts
        // as a failure, and flush brings out errors that buffering would hide until the file is
        // closed.
        const bool escrita = archivo_foto.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                             && archivo_foto.write(archivo->contenido) == archivo->contenido.size()
                             && archivo_foto.flush();
        archivo_foto.close();
        // Closed before renaming, as some systems will not rename an open file. QFile::rename does
        // not replace an existing file either.
        if (!escrita || !QFile::rename(archivo_foto.fileName(), ruta_foto)) {
            QFile::remove(archivo_foto.fileName());
            return texto(500, QStringLiteral("No se pudo guardar la foto"));
        }
    }
    try {
        almacen_.guardar_evento(e);
    } catch (...) {
        // Without its event nobody would refer to the photo, so it is removed. The exception goes
        // on to atender, which answers 503 or 500.
        if (!ruta_foto.isEmpty())
            QFile::remove(ruta_foto);
        throw;
    }
    return para_empresa(empresa, texto(200, QStringLiteral("1")));
}

// An unknown user, a wrong kind and a company without an active notice all give the same answer,
// "respuesta" set to "0" and nothing else, so the client simply shows no notice.
Contestacion Atencion::avisero(const Peticion &, const Formulario &f)
{
    QJsonObject respuesta{{QStringLiteral("respuesta"), QStringLiteral("0")}};
    const auto id = id_de(f.valor(QStringLiteral("usuario")));
    const auto usuario = id ? almacen_.usuario(*id) : std::nullopt;
    const QString es = f.valor(QStringLiteral("es"));
    if (usuario && (es == QLatin1String("1") || es == QLatin1String("2"))) {
        if (const auto aviso = almacen_.aviso(usuario->empresa, es)) {
            respuesta = {{QStringLiteral("respuesta"), QStringLiteral("1")},
                         {QStringLiteral("titulo"), aviso->titulo},
                         {QStringLiteral("coltit"), aviso->coltit},
                         {QStringLiteral("fondotit"), aviso->fondotit},
                         {QStringLiteral("mensaje"), aviso->mensaje}};
        }
    }
    return para_empresa(empresa_de(usuario), json(QJsonDocument(respuesta)));
}

// Lists one day's events of a user. Unlike in registrar, errors carry status 400, and a day
// without events is the JSON value null instead of an empty list.
Contestacion Atencion::registros(const Peticion &, const Formulario &f)
{
    const auto id = id_de(f.valor(QStringLiteral("usuario")));
    const auto usuario = id ? almacen_.usuario(*id) : std::nullopt;
    if (!usuario)
        return texto(400, QStringLiteral("El usuario no existe"));
    static const QRegularExpression formato(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString texto_fecha = f.valor(QStringLiteral("fecha"));
    const QDate dia = QDate::fromString(texto_fecha, QStringLiteral("yyyy-MM-dd"));
    // The pattern asks for exactly four, two and two digits, and isValid turns down days that are
    // not in the calendar.
    if (!formato.match(texto_fecha).hasMatch() || !dia.isValid())
        return para_empresa(empresa_de(usuario),
                            texto(400, QStringLiteral("La fecha no es válida")));

    const QList<Evento> eventos = almacen_.eventos_del_dia(usuario->id, dia);
    if (eventos.isEmpty())
        return para_empresa(empresa_de(usuario), {200, tipo_json, "null"});

    QJsonArray lista;
    // Branches that were not found are kept here too, as empty entries, so they are not looked up
    // again for each event.
    QHash<qint64, std::optional<Sucursal>> sucursales;  // a day's records name one or two
    for (const Evento &e : eventos) {
        const bool entrada = e.tipo == QLatin1String("1");
        // An entry is measured against the user's starting hour and an exit against the finishing
        // one; either may be missing. The schedule is the user's present one, so changing it also
        // changes the differences shown for past days.
        const Diferencia d = calcular_diferencia(
            e.momento, entrada ? usuario->entrada : usuario->salida, entrada, usuario->tolerancia);
        std::optional<Sucursal> s;
        if (e.sucursal) {
            auto it = sucursales.find(*e.sucursal);
            if (it == sucursales.end())
                it = sucursales.insert(*e.sucursal, almacen_.sucursal(*e.sucursal));
            s = *it;
        }
        QString direccion = s ? s->direccion : QString();
        // The branch's address comes first, then the event's coordinates with six decimals, so
        // 19.4326 appears as 19.432600, and last a fixed text. The field is never empty.
        if (direccion.isEmpty() && e.latitud && e.longitud)
            direccion =
                QStringLiteral("%1, %2").arg(*e.latitud, 0, 'f', 6).arg(*e.longitud, 0, 'f', 6);
        if (direccion.isEmpty())
            direccion = QStringLiteral("Sin ubicación");
        // All values are texts, the id included.
        lista.append(QJsonObject{
            {QStringLiteral("id"), QString::number(e.id)},
            {QStringLiteral("nombre"), usuario->nombre},
            {QStringLiteral("fecha"), e.momento.date().toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("colre"),
             entrada ? QStringLiteral("#1565c0") : QStringLiteral("#6a1b9a")},
            {QStringLiteral("registro"),
             entrada ? QStringLiteral("Entrada") : QStringLiteral("Salida")},
            {QStringLiteral("hora"), e.momento.time().toString(QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("coldif"), d.color},
            {QStringLiteral("diferencia"), d.texto},
            {QStringLiteral("sucursal"), s ? s->nombre : QStringLiteral("Ninguna")},
            {QStringLiteral("direccion"), direccion},
        });
    }
    return para_empresa(empresa_de(usuario), json(QJsonDocument(lista)));
}

// Sends the eleven texts of the profile. The picture's address is made from the request's base and
// is the same for every user.
Contestacion Atencion::datos_perfil(const Peticion &p, const Formulario &f)
{
    const auto id = id_de(f.valor(QStringLiteral("usuario")));
    const auto u = id ? almacen_.usuario(*id) : std::nullopt;
    if (!u)
        return texto(400, QStringLiteral("El usuario no existe"));
    return para_empresa(empresa_de(u),
                        json(QJsonDocument(QJsonObject{
                            {QStringLiteral("imagen"), QString(p.base + contrato::foto_perfil)},
                            {QStringLiteral("nombre"), u->nombre},
                            {QStringLiteral("idtikora"), u->idtikora},
                            {QStringLiteral("puesto"), u->puesto},
                            {QStringLiteral("correo"), u->correo},
                            {QStringLiteral("telmovil"), u->telmovil},
                            {QStringLiteral("telfijo"), u->telfijo},
                            {QStringLiteral("pais"), u->pais},
                            {QStringLiteral("estado"), u->estado},
                            {QStringLiteral("ciudad"), u->ciudad},
                            {QStringLiteral("direccion"), u->direccion},
                        })));
}

// Company whose encoding an answer should follow. It is empty for an unknown user, and
// para_empresa then leaves the answer in UTF-8.
std::optional<Empresa> Atencion::empresa_de(const std::optional<Usuario> &usuario)
{
    return usuario ? almacen_.empresa(usuario->empresa) : std::nullopt;
}

Contestacion Atencion::foto_perfil(const Peticion &, const Formulario &)
{
    return {200, "image/png", foto_perfil_png()};
}

Contestacion Atencion::login_espiga(const Peticion &, const Formulario &)
{
    return {200, "image/png", login_espiga_png()};
}

Contestacion Atencion::logo_espiga(const Peticion &, const Formulario &)
{
    return {200, "image/png", logo_espiga_png()};
}

Contestacion Atencion::privacidad(const Peticion &, const Formulario &)
{
    // The title and the style rules fill the first two places of the frame, and the named page
    // fills the third.
    return pagina(QStringLiteral("Aviso de privacidad"), QStringLiteral("h1 { color: #033f75; }\n"),
                  QStringLiteral("privacidad"));
}

Contestacion Atencion::descuentos(const Peticion &, const Formulario &)
{
    return pagina(QStringLiteral("Descuentos para trabajadores"),
                  QStringLiteral("h1 { color: #f26522; }\nli { margin: 0.4em 0; }\n"),
                  QStringLiteral("descuentos_trabajadores"));
}

Contestacion Atencion::mostrar_promos(const Peticion &, const Formulario &)
{
    // Only a stored "1" turns the promotions on; a missing setting or any other value is answered
    // as "0", so the client sees one of these two texts.
    return texto(200, almacen_.ajuste(QStringLiteral("promos"), QStringLiteral("0"))
                              == QLatin1String("1")
                          ? QStringLiteral("1")
                          : QStringLiteral("0"));
}

}  // namespace servicio
