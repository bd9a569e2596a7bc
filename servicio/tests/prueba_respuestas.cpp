// Every endpoint's answer in the form the client reads it, refusals, and what is stored.

#include "banco.h"
#include "calculo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace servicio;

namespace {

const QString ingresar = QStringLiteral("/pontix/php/ingresar.php");
const QString subir = QStringLiteral("/tikoradesktop/php/subir_media.php");
const QString avisero = QStringLiteral("/tikoradesktop/php/avisero.php");
const QString registros = QStringLiteral("/tikoradesktop/php/registros.php");
const QString perfil = QStringLiteral("/pontix/php/datos_perfil.php");

// Numbers the values by position, so the index in the list is one less than the field number: 0
// user id, 1 latitude, 2 longitude, 3 entry or exit, 4 left empty by the client, 5 branch, 6 clock
// type. A short list is filled up with empty texts.
QList<std::pair<QString, QString>> campos_registro(const QStringList &valores)
{
    QList<std::pair<QString, QString>> campos;
    for (int i = 0; i < 7; ++i)
        campos.append({QStringLiteral("value%1").arg(i + 1), valores.value(i)});
    return campos;
}

// As the client reads a colour text: "#" removed, "0xff" in front, hexadecimal.
bool color_legible(const QString &texto)
{
    const QString digitos = QString(texto).remove(QLatin1Char('#'));
    bool ok = false;
    // The two leading letters also rule out a sign or a second "0x" that the number parser would
    // accept at the start. "#f2a900" becomes "fff2a900" and parses; "naranja" does not.
    QString(QStringLiteral("ff") + digitos).toULongLong(&ok, 16);
    // The length has to be checked as well: "#fff" would parse as "fffff" but has only three
    // digits.
    return ok && digitos.size() == 6;
}

// A data table whose columns are all texts. A row is its name, then its values; the values
// missing at its end are empty.
void tabla_de_textos(std::initializer_list<const char *> columnas,
                     std::initializer_list<std::initializer_list<const char *>> filas)
{
    for (const char *columna : columnas)
        QTest::addColumn<QString>(columna);
    for (const auto &fila : filas) {
        // A row of the wrong length is an error in the table itself, so the whole run stops
        // instead of testing shifted values. The name is one entry more than the columns, hence
        // the + 1.
        if (fila.size() < 1 || fila.size() > columnas.size() + 1)
            qFatal("fila de datos con %d valores para %d columnas", int(fila.size()) - 1,
                   int(columnas.size()));
        QTestData &datos = QTest::newRow(fila.begin()[0]);
        // Qt Test needs a value for each column. i starts at 1 because entry 0 is the name: a row
        // with a name and four values in a table of eight columns gets empty texts for i = 5 to 8.
        for (qsizetype i = 1; i <= qsizetype(columnas.size()); ++i)
            datos << QString::fromUtf8(i < qsizetype(fila.size()) ? fila.begin()[i] : "");
    }
}

// Gives an empty array when the answer is no array, which includes the "null" of a day without
// records. The warning does not fail the test; the caller's check of the size does.
QJsonArray leer_registros(Banco &b, const QString &usuario, const QString &fecha)
{
    const Contestacion c = b.post(registros, {{"usuario", usuario}, {"fecha", fecha}});
    const QJsonDocument doc = QJsonDocument::fromJson(c.cuerpo);
    if (!doc.isArray())
        qWarning("no es un arreglo: %s", c.cuerpo.constData());
    return doc.array();
}

}  // namespace

// Tests the answers without a separate process. Each test, and each data row, builds its own
// Banco, sends requests through post(), multipart() or pedir(), and compares status, content type
// and body. b.ahora is the clock that the service sees and may be moved between requests;
// b.almacen gives a direct view of what was stored. A function ending in _data supplies the rows
// for the test of the same name.
class PruebaRespuestas : public QObject {
    Q_OBJECT
private slots:
    void ingreso_data();
    void ingreso();
    void lista_de_sucursales();
    void contrasenas_frenadas_por_direccion();
    void registro_data();
    void registro();
    void aviso_data();
    void aviso();
    void registros_de_un_dia();
    void diferencia_tras_medianoche();
    void registros_rechazados_data();
    void registros_rechazados();
    void datos_del_perfil();
    void promociones();
    void rutas_data();
    void rutas();
    void paginas_del_sitio();
    void campo_repetido_el_ultimo();
    void persiste_al_reabrir();
    void estricto_data();
    void estricto();
    void empresa_en_latin1();
    void historial_que_rueda();
    void semilla_demo_completa();
    void semilla_rechazada_data();
    void semilla_rechazada();
};

// The rows also fix the order of the checks: empty fields first, then the company, then the user,
// then the password. That is why the injection row is answered with the unknown company. Mail
// addresses ignore case and surrounding spaces, passwords do not ignore case. In rama, "0" means
// that sucursal holds the user's one branch, and "1" that a list comes in its place.
void PruebaRespuestas::ingreso_data()
{
    const char *const incorrecta = "La contraseña es incorrecta";
    const char *const sin_empresa = "El id de empresa no existe";
    const char *const sin_usuario = "El usuario no existe en esta empresa";
    const char *const faltan =
        "Escribe tu correo o número de empleado, tu contraseña y el id de empresa";
    // pieza0 is "1" or the message; the rest only when it is "1".
    tabla_de_textos(
        {"correo", "pass", "idemp", "pieza0", "usuario", "tipo", "rama", "sucursal"},
        {
            {"correo, checador completo", "ana@tikora.demo", "ana1234", "1000", "1", "101", "1",
             "0", "11"},
            {"número de empleado, sin foto", "1002", "bruno1234", "1000", "1", "102", "2", "0",
             "12"},
            {"correo en mayúsculas, sin ubicación", "CARLA@Tikora.Demo", "carla1234", "1000", "1",
             "103", "3", "0", "13"},
            {"espacios alrededor, sin nada", " diego@tikora.demo ", "diego1234", " 1000", "1",
             "104", "4", "0", "14"},
            {"con lista de sucursales", "elena@tikora.demo", "elena1234", "1000", "1", "105", "1",
             "1", ""},
            {"contraseña incorrecta", "ana@tikora.demo", "ana12345", "1000", incorrecta},
            {"contraseña en otro caso", "ana@tikora.demo", "ANA1234", "1000", incorrecta},
            {"empresa desconocida", "ana@tikora.demo", "ana1234", "9999", sin_empresa},
            {"usuario desconocido", "nadie@tikora.demo", "ana1234", "1000", sin_usuario},
            {"campos vacíos", "", "", "", faltan},
            {"inyección SQL", "' OR '1'='1", "' OR '1'='1", "1000' OR '1'='1", sin_empresa},
        });
}

void PruebaRespuestas::ingreso()
{
    QFETCH(QString, correo);
    QFETCH(QString, pass);
    QFETCH(QString, idemp);
    QFETCH(QString, pieza0);
    QFETCH(QString, usuario);
    QFETCH(QString, tipo);
    QFETCH(QString, rama);
    QFETCH(QString, sucursal);

    Banco b;
    const Contestacion c = b.post(ingresar, {{"correo", correo}, {"pass", pass}, {"idemp", idemp}});
    // Refusals come with status 200 too; the client tells them apart by the first piece.
    QCOMPARE(c.estado, 200);
    QCOMPARE(c.tipo_contenido, QByteArray(tipo_texto));
    const QStringList piezas = QString::fromUtf8(c.cuerpo).split(QStringLiteral("##"));
    QCOMPARE(piezas.value(0), pieza0);
    if (pieza0 != QLatin1String("1")) {
        QCOMPARE(piezas.size(), 1);  // a failure is shown whole
        return;
    }
    // The pieces are, by index: 0 the "1", 1 the user id, 2 to 5 colours, 6 and 7 the pictures, 8
    // the clock type, 9 whether a list follows, 10 the branch or the list.
    QCOMPARE(piezas.size(), 11);
    QCOMPARE(piezas[1], usuario);
    for (int i = 2; i <= 5; ++i)
        QVERIFY2(color_legible(piezas[i]), qPrintable(piezas[i]));
    QCOMPARE(piezas[6], QStringLiteral("imagenes/login.png"));
    QCOMPARE(piezas[7], QStringLiteral("imagenes/logo.png"));
    QCOMPARE(piezas[8], tipo);
    QCOMPARE(piezas[9], rama);
    // With a list, piece 10 has a form of its own, which lista_de_sucursales() takes apart.
    if (rama != QLatin1String("1"))
        QCOMPARE(piezas[10], sucursal);
}

// Follows one address through the waits after wrong passwords while a second address uses the same
// account. Time passes only by moving b.ahora, so waits of an hour cost nothing, but the steps
// depend on each other and cannot be reordered.
void PruebaRespuestas::contrasenas_frenadas_por_direccion()
{
    Banco b;
    // Account and company are fixed here, so the address and the password are all that differs
    // between attempts.
    const auto intento = [&b](const char *direccion, const char *pass) {
        b.cliente = QHostAddress(QString::fromLatin1(direccion));
        return b
            .post(ingresar, {{"correo", "carla@tikora.demo"}, {"pass", pass}, {"idemp", "1000"}})
            .cuerpo;
    };
    const auto entra = [&](const char *direccion) {
        return intento(direccion, "carla1234").startsWith("1##103##");
    };
    const auto espera = [](const QByteArray &cuanto) -> QByteArray {
        return "Demasiados intentos con una contraseña incorrecta. Espera " + cuanto
               + " y vuelve a intentarlo";
    };
    const QByteArray incorrecta = "La contraseña es incorrecta";
    const char *const adivino = "10.0.0.66";
    const char *const duena = "10.0.0.7";

    // Five wrong passwords still get the ordinary answer. From the sixth attempt on the address
    // has to wait, even with the right password.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(intento(adivino, "adivina"), incorrecta);
    QCOMPARE(intento(adivino, "carla1234"), espera("un minuto"));  // not even checked
    // The wait belongs to the address and not to the account: the owner can still get in from
    // another one.
    QVERIFY(entra(duena));

    // Each wrong one after a wait doubles the next wait, up to an hour.
    int minutos = 1;
    // The expected waits after the first minute. The step after 32 would be 64 and is cut to 60;
    // the second 60 shows that it stays there.
    for (int siguiente : {2, 4, 8, 16, 32, 60, 60}) {
        // One second past the end of the current wait, 61 seconds in the first round and 121 in
        // the second.
        b.ahora = b.ahora.addSecs(minutos * 60 + 1);
        QCOMPARE(intento(adivino, "adivina"), incorrecta);
        // The right password is used to show that the single wrong one before it was enough to
        // start the next wait.
        QCOMPARE(intento(adivino, "carla1234"), espera(QByteArray::number(siguiente) + " minutos"));
        minutos = siguiente;
    }
    QVERIFY(entra(duena));

    // The right password once the wait is over starts the count again ...
    b.ahora = b.ahora.addSecs(3600);
    QVERIFY(entra(adivino));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(intento(adivino, "adivina"), incorrecta);
    // "un minuto" and not an hour: the successful entry cleared the length of the wait together
    // with the count.
    QCOMPARE(intento(adivino, "adivina"), espera("un minuto"));
    // ... and so does a quarter of an hour without a wrong one after the wait.
    b.ahora = b.ahora.addSecs(60 + 15 * 60 + 1);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(intento(adivino, "adivina"), incorrecta);
}

void PruebaRespuestas::lista_de_sucursales()
{
    Banco b;
    const Contestacion c =
        b.post(ingresar, {{"correo", "1005"}, {"pass", "elena1234"}, {"idemp", "1000"}});
    const QStringList piezas = QString::fromUtf8(c.cuerpo).split(QStringLiteral("##"));
    // The list uses "---" and "**" inside one piece, so it does not change the number of pieces.
    // This holds only because the seed refuses names that contain these marks, see
    // semilla_rechazada_data().
    QCOMPARE(piezas.size(), 11);
    // The client drops the text after the last "---": every entry must be followed by one.
    QStringList entradas = piezas[10].split(QStringLiteral("---"));
    // Splitting "a---b---" gives "a", "b" and an empty text. takeLast() checks that remainder and
    // also removes it before the entries are compared.
    QCOMPARE(entradas.takeLast(), QString());
    // Each entry holds the name, a number counting from 1, and the branch id that value6 sends
    // back in a registration.
    QCOMPARE(entradas, (QStringList{"Matriz Centro**1**11", "Sucursal Norte**2**12",
                                    "Sucursal Sur**3**13", "Bodega Oriente**4**14"}));
    for (const QString &e : entradas)
        QCOMPARE(e.split(QStringLiteral("**")).size(), 3);
}

// Each row is one registration and its exact answer. The valid clock types differ in what they ask
// for: 1 photo and location, 2 location, 3 photo, 4 neither.
void PruebaRespuestas::registro_data()
{
    QTest::addColumn<QString>("forma");  // "formulario", "multipart", "roto"
    QTest::addColumn<QStringList>("valores");
    QTest::addColumn<QByteArray>("foto");  // sent as "file" when not null
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("respuesta");

    // The length 20 takes in the zero byte that closes the literal: 4 escaped bytes, 15 characters
    // and the zero. The stored photo is compared with all of it, so a change of the text needs a
    // change of the number.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 foto de prueba", 20);
    // Null and empty are different here. A null photo sends no "file" part at all, while the row
    // "foto vacía" sends a part without bytes; both must be refused when a photo is required.
    const QByteArray nada;
    const QString ubic = QStringLiteral("Falta la ubicación del registro");
    const QString sin_foto = QStringLiteral("Falta la foto del registro");
    // The client sends a photo by multipart and none by a form, always with status 200.
    const auto caso = [&](const char *nombre, const char *forma, const QStringList &valores,
                          const QString &respuesta) {
        // Ties the photo to the form of sending, as the client does. Rows that break this pairing
        // call newRow() themselves.
        const bool con_foto = qstrcmp(forma, "multipart") == 0;
        QTest::newRow(nombre) << QString::fromLatin1(forma) << valores << (con_foto ? jpeg : nada)
                              << 200 << respuesta;
    };
    caso("completo: foto y ubicación", "multipart",
         {"101", "19.4326", "-99.1332", "1", "", "11", "1"}, "1");
    // An empty value6 means no branch. The record is accepted because both photo and location are
    // there, which is what clock type 1 asks for.
    caso("sucursal Ninguna", "multipart", {"105", "19.5", "-99.0", "2", "", "", "1"}, "1");
    caso("sin foto, por formulario", "formulario",
         {"102", "19.4869", "-99.1544", "1", "", "12", "2"}, "1");
    caso("coordenada entera con .0", "formulario", {"102", "19.0", "-99.0", "2", "", "12", "2"},
         "1");
    // Both coordinates are empty and that is no error, because branch 13 asks only for the photo.
    caso("sin ubicación, con foto", "multipart", {"103", "", "", "2", "", "13", "3"}, "1");
    caso("sin nada, por formulario", "formulario", {"104", "", "", "1", "", "14", "4"}, "1");
    caso("usuario desconocido", "formulario", {"999", "", "", "1", "", "14", "4"},
         "El usuario no existe");
    caso("usuario que no es número", "formulario", {"1 OR 1=1", "", "", "1", "", "", "4"},
         "El usuario no existe");
    // Entry is "1" and exit is "2", so 3 is the first value past the end; likewise 5 in the next
    // row, after the clock types 1 to 4.
    caso("tipo de registro 3", "formulario", {"104", "", "", "3", "", "14", "4"},
         "El tipo de registro no es válido");
    caso("checador 5", "formulario", {"104", "", "", "1", "", "14", "5"},
         "El tipo de checador no es válido");
    QTest::newRow("completo sin foto")
        << "multipart" << QStringList{"101", "19.4", "-99.1", "1", "", "11", "1"} << nada << 200
        << sin_foto;
    // A form has no way to carry the photo, so a branch that needs one refuses it even with
    // everything else right.
    caso("completo por formulario", "formulario", {"101", "19.4", "-99.1", "1", "", "11", "1"},
         sin_foto);
    QTest::newRow("foto vacía") << "multipart" << QStringList{"103", "", "", "1", "", "13", "3"}
                                << QByteArray("") << 200 << sin_foto;
    caso("sin coordenadas", "formulario", {"102", "", "", "1", "", "12", "2"}, ubic);
    // 91 is just over the 90 degrees that a latitude can reach. Where the location is required, an
    // unusable one is answered like an absent one, as in the next two rows.
    caso("latitud fuera de rango", "formulario", {"102", "91", "-99.1", "1", "", "12", "2"}, ubic);
    caso("coordenada con coma", "formulario", {"102", "19,4", "-99.1", "1", "", "12", "2"}, ubic);
    caso("coordenada no finita", "formulario", {"102", "nan", "inf", "1", "", "12", "2"}, ubic);
    // Branch 14 does not ask for a location, so an absent one is accepted, but a text that cannot
    // be read is still refused, with a message of its own.
    caso("ubicación ilegible donde no se pide", "formulario", {"104", "x", "", "1", "", "14", "4"},
         "La ubicación no es válida");
    caso("sucursal desconocida", "formulario", {"104", "", "", "1", "", "99", "4"},
         "La sucursal no existe");
    // The stored branch decides what is required, not the clock type sent.
    const QString otro_checador =
        QStringLiteral("El tipo de checador no corresponde a la sucursal");
    // User and branch are right, but branch 11 is of type 1. Accepting the type as sent would let
    // the client drop photo and location by claiming type 4.
    caso("checador 4 en una sucursal de foto y ubicación", "formulario",
         {"101", "", "", "1", "", "11", "4"}, otro_checador);
    caso("checador 2 en una sucursal de foto", "formulario",
         {"103", "19.4", "-99.1", "1", "", "13", "2"}, otro_checador);
    // Without a branch there is no stored type to compare with, and only type 1 is accepted. The
    // rows below show that it then needs both photo and location.
    caso("Ninguna con checador 4", "formulario", {"105", "", "", "1", "", "", "4"}, otro_checador);
    caso("Ninguna sin foto", "formulario", {"105", "19.5", "-99.0", "1", "", "", "1"}, sin_foto);
    caso("Ninguna sin ubicación", "multipart", {"105", "", "", "1", "", "", "1"}, ubic);
    // The user's own branch asks for nothing, but that does not carry over to a registration
    // without a branch.
    caso("Ninguna de quien checa sin nada", "formulario", {"104", "", "", "1", "", "", "1"}, ubic);
    caso("Ninguna de quien tiene una sola sucursal", "multipart",
         {"101", "19.4", "-99.1", "1", "", "", "1"}, "1");
    // Branch 22 does exist, but in the other company, and the answer does not tell it apart from
    // an unknown id. The next row uses a branch of the same company and gets a different message.
    caso("sucursal de otra empresa", "formulario", {"104", "", "", "1", "", "22", "2"},
         "La sucursal no existe");
    caso("sucursal ajena de la misma empresa", "formulario", {"102", "", "", "1", "", "14", "4"},
         "La sucursal no es del usuario");
    // A user with a list may name any branch of it, and the clock type to send is then that of the
    // chosen branch.
    caso("sucursal elegida de la lista", "formulario",
         {"105", "19.49", "-99.15", "2", "", "12", "2"}, "1");
    QTest::newRow("multipart roto") << "roto" << QStringList{"104", "", "", "1", "", "14", "4"}
                                    << nada << 400 << "La solicitud no es válida";
}

void PruebaRespuestas::registro()
{
    QFETCH(QString, forma);
    QFETCH(QStringList, valores);
    QFETCH(QByteArray, foto);
    QFETCH(int, estado);
    QFETCH(QString, respuesta);

    Banco b;
    b.ahora = QDateTime(QDate(2024, 3, 13), QTime(9, 4, 30));
    bool ok = false;
    // The id is read here only to look into the store afterwards. For an id that is no number
    // del_dia() returns nothing, so the counts before and after are both 0.
    const qint64 usuario = valores[0].toLongLong(&ok);
    const auto del_dia = [&] {
        return ok ? b.almacen->eventos_del_dia(usuario, b.ahora.date()) : QList<Evento>();
    };
    // Taken before the request, since the checks below look at the difference and not at a fixed
    // number of records.
    const QList<Evento> antes = del_dia();  // a night shift may have ended this morning
    Contestacion c;
    // A null photo becomes an absent "file" part, while an empty one is still sent. The broken
    // body stops in the middle of a part header and has no closing boundary, so there are no
    // fields to read.
    if (forma == QLatin1String("formulario"))
        c = b.post(subir, campos_registro(valores));
    else if (forma == QLatin1String("multipart"))
        c = b.multipart(subir, campos_registro(valores),
                        foto.isNull() ? std::nullopt : std::optional(foto),
                        QStringLiteral("../../otra.jpg"));
    else
        c = b.pedir("POST", subir, "multipart/form-data; boundary=z",
                    "--z\r\nContent-Disposition: form-data");
    QCOMPARE(c.estado, estado);
    QCOMPARE(c.tipo_contenido, QByteArray(tipo_texto));
    QCOMPARE(QString::fromUtf8(c.cuerpo), respuesta);

    const QList<Evento> hoy = del_dia();
    if (respuesta != QLatin1String("1")) {
        // A refusal writes nothing: no record, no photo.
        QCOMPARE(hoy.size(), antes.size());
        QVERIFY(b.fotos().isEmpty());
        return;
    }
    QCOMPARE(hoy.size(), antes.size() + 1);
    // The new record can be looked for at the end because events come in time order and those
    // already there belong to the early morning, before 09:04:30.
    const Evento &e = hoy.last();
    QCOMPARE(e.tipo, valores[3]);
    QCOMPARE(e.momento, b.ahora);
    QCOMPARE(e.tipo_checador, valores[6]);
    // An empty text must be stored as no value. Stored as 0, an absent location would look like a
    // real point and an absent branch like an id.
    QCOMPARE(e.sucursal.has_value(), !valores[5].isEmpty());
    QCOMPARE(e.latitud.has_value(), !valores[1].isEmpty());
    if (e.latitud)
        QCOMPARE(*e.latitud, valores[1].toDouble());
    if (foto.isNull()) {
        QCOMPARE(e.foto, QString());
        QVERIFY(b.fotos().isEmpty());
    } else {
        // Stored under the service's own name inside its folder, never the client's file name.
        QCOMPARE(b.fotos(), QStringList{e.foto});
        QVERIFY(e.foto.endsWith(QLatin1String(".jpg")));
        QVERIFY(!e.foto.contains(QLatin1String("otra")));
        // The name in the record is relative to the photo folder, so the two have to be joined to
        // reach the file. The comparison is byte for byte.
        QFile f(QDir(b.carpeta_fotos()).filePath(e.foto));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), foto);
    }
}

void PruebaRespuestas::aviso_data()
{
    tabla_de_textos({"usuario", "es", "respuesta"}, {{"entrada con aviso", "101", "1", "1"},
                                                     {"salida sin aviso", "101", "2", "0"},
                                                     {"usuario desconocido", "999", "1", "0"},
                                                     {"tipo desconocido", "101", "3", "0"},
                                                     {"sin usuario", "", "1", "0"}});
}

// Only the entry has a notice in the seed. Everything else, an unknown user or type included, is
// answered with "0" and status 200, so the client has one form to read.
void PruebaRespuestas::aviso()
{
    QFETCH(QString, usuario);
    QFETCH(QString, es);
    QFETCH(QString, respuesta);

    Banco b;
    const Contestacion c = b.post(avisero, {{"usuario", usuario}, {"es", es}});
    QCOMPARE(c.estado, 200);
    QCOMPARE(c.tipo_contenido, QByteArray(tipo_json));
    const QJsonDocument doc = QJsonDocument::fromJson(c.cuerpo);
    QVERIFY(doc.isObject());
    const QJsonObject o = doc.object();
    QVERIFY(o.value(QStringLiteral("respuesta")).isString());  // a string, never the number 1
    QCOMPARE(o.value(QStringLiteral("respuesta")).toString(), respuesta);
    // A "0" promises no other fields, so the texts and colours are checked only when there is a
    // notice to show.
    if (respuesta != QLatin1String("1"))
        return;
    for (const char *clave : {"titulo", "coltit", "fondotit", "mensaje"})
        QVERIFY2(o.value(QLatin1String(clave)).isString(), clave);
    QVERIFY(color_legible(o.value(QStringLiteral("coltit")).toString()));
    QVERIFY(color_legible(o.value(QStringLiteral("fondotit")).toString()));
    QVERIFY(o.value(QStringLiteral("mensaje")).toString().contains(QLatin1String("<p>")));
}

void PruebaRespuestas::registros_de_un_dia()
{
    Banco b;
    // Nothing yet on the clock's own day: exactly "null".
    const Contestacion vacio = b.post(registros, {{"usuario", "101"}, {"fecha", "2024-03-13"}});
    // A day without records is a success and has to stay distinct from the refused requests in
    // registros_rechazados(), which get status 400.
    QCOMPARE(vacio.estado, 200);
    QCOMPARE(vacio.cuerpo, QByteArray("null"));

    // The entry names branch 11 and the later exit names none, so that the list shows both ways of
    // filling in the branch and the address.
    b.ahora = QDateTime(QDate(2024, 3, 13), QTime(9, 25, 7));
    QCOMPARE(b.multipart(subir, campos_registro({"101", "19.4326", "-99.1332", "1", "", "11", "1"}),
                         QByteArray("\xFF\xD8\xFF", 3), QStringLiteral("f.jpg"))
                 .cuerpo,
             QByteArray("1"));
    b.ahora = QDateTime(QDate(2024, 3, 13), QTime(18, 2, 0));
    QCOMPARE(b.multipart(subir, campos_registro({"101", "19.5", "-99.2", "2", "", "", "1"}),
                         QByteArray("\xFF\xD8\xFF", 3), QStringLiteral("f.jpg"))
                 .cuerpo,
             QByteArray("1"));

    const Contestacion c = b.post(registros, {{"usuario", "101"}, {"fecha", "2024-03-13"}});
    QCOMPARE(c.tipo_contenido, QByteArray(tipo_json));
    const QJsonArray lista = QJsonDocument::fromJson(c.cuerpo).array();
    QCOMPARE(lista.size(), 2);
    for (const QJsonValue &v : lista) {
        const QJsonObject o = v.toObject();
        // Every field the client reads is a string; "id" too.
        for (const char *clave : {"id", "nombre", "fecha", "colre", "registro", "hora", "coldif",
                                  "diferencia", "sucursal", "direccion"})
            QVERIFY2(o.value(QLatin1String(clave)).isString(), clave);
        QVERIFY(color_legible(o.value(QStringLiteral("colre")).toString()));
        QVERIFY(color_legible(o.value(QStringLiteral("coldif")).toString()));
        QCOMPARE(o.value(QStringLiteral("nombre")).toString(), QStringLiteral("Ana López Ramírez"));
        QCOMPARE(o.value(QStringLiteral("fecha")).toString(), QStringLiteral("13/03/2024"));
    }
    const QJsonObject entrada = lista[0].toObject();
    QCOMPARE(entrada.value(QStringLiteral("registro")).toString(), QStringLiteral("Entrada"));
    QCOMPARE(entrada.value(QStringLiteral("hora")).toString(), QStringLiteral("09:25:07"));
    // The shift starts at 09:00, so 09:25:07 is 25 minutes late; the seconds are dropped. This is
    // over the tolerance of 10 and takes the late colour.
    QCOMPARE(entrada.value(QStringLiteral("diferencia")).toString(),
             QStringLiteral("+00:25"));  // tolerance 10
    QCOMPARE(entrada.value(QStringLiteral("coldif")).toString(), QString::fromLatin1(color_tarde));
    QCOMPARE(entrada.value(QStringLiteral("sucursal")).toString(), QStringLiteral("Matriz Centro"));
    QCOMPARE(entrada.value(QStringLiteral("direccion")).toString(),
             QStringLiteral("Av. Juárez 100, Centro, Ciudad de México"));
    const QJsonObject salida = lista[1].toObject();
    QCOMPARE(salida.value(QStringLiteral("registro")).toString(), QStringLiteral("Salida"));
    // 18:02 against an end at 18:00 gives two minutes, inside the tolerance, so the colour is the
    // one for being on time.
    QCOMPARE(salida.value(QStringLiteral("diferencia")).toString(), QStringLiteral("+00:02"));
    QCOMPARE(salida.value(QStringLiteral("coldif")).toString(),
             QString::fromLatin1(color_a_tiempo));
    // Without a branch: "Ninguna", and the coordinates stand for the address.
    QCOMPARE(salida.value(QStringLiteral("sucursal")).toString(), QStringLiteral("Ninguna"));
    // Coordinates are written with six decimals, so the 19.5 that was sent comes back as
    // 19.500000.
    QCOMPARE(salida.value(QStringLiteral("direccion")).toString(),
             QStringLiteral("19.500000, -99.200000"));
    QVERIFY(entrada.value(QStringLiteral("id")).toString()
            != salida.value(QStringLiteral("id")).toString());
}

void PruebaRespuestas::diferencia_tras_medianoche()
{
    // The night shift (22:00 to 06:00, tolerance 10): each event is measured against its own shift,
    // on whichever calendar day it falls.
    Banco b;
    // Moves the clock first, since the service takes the time of a record from it and not from the
    // request. Clock type 4 needs neither photo nor location, which keeps the request short.
    const auto registrar = [&](QDateTime cuando, const char *tipo) {
        b.ahora = cuando;
        return b
            .post(subir, campos_registro({"104", "", "", QString::fromLatin1(tipo), "", "14", "4"}))
            .cuerpo;
    };
    // Fourteen minutes after 22:00, over the tolerance and therefore late.
    QCOMPARE(registrar(QDateTime(QDate(2024, 4, 10), QTime(22, 14)), "1"), QByteArray("1"));
    // Ten minutes before 06:00, exactly the tolerance, which still counts as on time.
    QCOMPARE(registrar(QDateTime(QDate(2024, 4, 11), QTime(5, 50)), "2"), QByteArray("1"));
    // Sent after the 05:50 exit although it is earlier, so the order checked below cannot come
    // from the order of insertion.
    QCOMPARE(registrar(QDateTime(QDate(2024, 4, 11), QTime(0, 5)), "1"), QByteArray("1"));

    const QJsonArray dia10 = leer_registros(b, "104", "2024-04-10");
    QCOMPARE(dia10.size(), 1);
    QCOMPARE(dia10[0][QStringLiteral("diferencia")].toString(), QStringLiteral("+00:14"));
    QCOMPARE(dia10[0][QStringLiteral("coldif")].toString(), QString::fromLatin1(color_tarde));

    const QJsonArray dia11 = leer_registros(b, "104", "2024-04-11");
    QCOMPARE(dia11.size(), 2);  // in time order
    QCOMPARE(dia11[0][QStringLiteral("registro")].toString(), QStringLiteral("Entrada"));
    // 00:05 is measured against 22:00 of the day before, which gives 2 hours 5 minutes. Against
    // 22:00 of its own date it would come out as almost 22 hours early.
    QCOMPARE(dia11[0][QStringLiteral("diferencia")].toString(), QStringLiteral("+02:05"));
    QCOMPARE(dia11[0][QStringLiteral("coldif")].toString(), QString::fromLatin1(color_tarde));
    QCOMPARE(dia11[1][QStringLiteral("registro")].toString(), QStringLiteral("Salida"));
    QCOMPARE(dia11[1][QStringLiteral("diferencia")].toString(), QStringLiteral("-00:10"));
    QCOMPARE(dia11[1][QStringLiteral("coldif")].toString(), QString::fromLatin1(color_a_tiempo));
    QCOMPARE(dia11[1][QStringLiteral("direccion")].toString(),
             QStringLiteral("Eje 6 Sur 210, Iztapalapa, Ciudad de México"));
}

void PruebaRespuestas::registros_rechazados_data()
{
    tabla_de_textos({"usuario", "fecha"}, {{"usuario desconocido", "999", "2024-03-12"},
                                           {"sin usuario", "", "2024-03-12"},
                                           {"fecha sin ceros", "101", "2024-3-12"},
                                           {"fecha imposible", "101", "2024-02-30"},
                                           {"fecha con hora", "101", "2024-03-12T00:00"}});
}

// The day has to be a real date written as yyyy-MM-dd with both zeros and nothing after it. An
// unknown user is refused here, unlike in aviso(), where it is simply answered with "0".
void PruebaRespuestas::registros_rechazados()
{
    QFETCH(QString, usuario);
    QFETCH(QString, fecha);
    Banco b;
    const Contestacion c = b.post(registros, {{"usuario", usuario}, {"fecha", fecha}});
    QCOMPARE(c.estado, 400);
    // Neither "null" nor an array: the client keeps its busy indicator and logs the failure.
    QVERIFY(c.cuerpo != "null");
    QVERIFY(!QJsonDocument::fromJson(c.cuerpo).isArray());
}

void PruebaRespuestas::datos_del_perfil()
{
    Banco b;
    const Contestacion c = b.post(perfil, {{"usuario", "102"}});
    QCOMPARE(c.estado, 200);
    QCOMPARE(c.tipo_contenido, QByteArray(tipo_json));
    const QJsonObject o = QJsonDocument::fromJson(c.cuerpo).object();
    const QStringList claves{"imagen",  "nombre", "idtikora", "puesto", "correo",   "telmovil",
                             "telfijo", "pais",   "estado",   "ciudad", "direccion"};
    // isString() and not just a comparison of texts: toString() gives an empty text for a number,
    // null or absent key, so an empty row such as telfijo would look right without it.
    for (const QString &clave : claves)
        QVERIFY2(o.value(clave).isString(), qPrintable(clave));
    // The picture is given as a whole address built on the one the service answers at, while the
    // login of this company sends relative paths.
    QCOMPARE(o.value(QStringLiteral("imagen")).toString(),
             QStringLiteral("http://127.0.0.1:8765/imagenes/foto-perfil.png"));
    QCOMPARE(o.value(QStringLiteral("nombre")).toString(), QStringLiteral("Bruno Díaz Fernández"));
    QCOMPARE(o.value(QStringLiteral("telfijo")).toString(),
             QString());  // an empty row, still a string

    QCOMPARE(b.post(perfil, {{"usuario", "999"}}).estado, 400);
}

void PruebaRespuestas::promociones()
{
    Banco b;
    const auto promos = [&] { return b.pedir("GET", QStringLiteral("/php/mostrar_promos.php")); };
    QCOMPARE(promos().cuerpo, QByteArray("1"));  // exactly, no line break
    // Changes the stored setting behind the service's back. The next request must already show it,
    // so the answer cannot be one kept from before.
    b.almacen->fijar_ajuste(QStringLiteral("promos"), QStringLiteral("0"));
    QCOMPARE(promos().cuerpo, QByteArray("0"));
    QCOMPARE(promos().tipo_contenido, QByteArray(tipo_texto));
}

void PruebaRespuestas::rutas_data()
{
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<QByteArray>("contiene");

    // Served by a GET with status 200, as the type named, holding a known part.
    const auto servida = [](const char *nombre, const char *ruta, const char *tipo,
                            const QByteArray &contiene) {
        // Rows of this kind expect the type named in the row, which for pictures also proves that
        // they are not sent as text.
        QTest::newRow(nombre) << QByteArray("GET") << QString::fromLatin1(ruta) << 200
                              << QByteArray(tipo) << contiene;
    };
    // Refused with a status and a plain-text message.
    const auto rechazada = [](const char *nombre, const char *metodo, const char *ruta,
                              int estado) {
        // An empty contiene is found in any body, so refusals are judged by status and content
        // type alone.
        QTest::newRow(nombre) << QByteArray(metodo) << QString::fromLatin1(ruta) << estado
                              << QByteArray(tipo_texto) << QByteArray();
    };
    servida("privacidad", "/privacidad.php", tipo_html, "Aviso de privacidad");
    servida("descuentos", "/descuentos_trabajadores.php", tipo_html,
            "Descuentos para trabajadores");
    servida("foto de perfil", "/imagenes/foto-perfil.png", "image/png", "\x89PNG");
    servida("imagen de inicio de otra empresa", "/imagenes/login-espiga.png", "image/png",
            "\x89PNG");
    servida("logo de otra empresa", "/imagenes/logo-espiga.png", "image/png", "\x89PNG");
    rechazada("ruta desconocida", "GET", "/pontix/php/otra.php", 404);
    // A route has to match as a whole. Here a slash is added at the end, and in the next row the
    // dot is replaced by another letter, which would match if the route were used as a pattern.
    rechazada("barra final", "POST", "/pontix/php/ingresar.php/", 404);
    rechazada("punto no es comodín", "POST", "/pontix/php/ingresarXphp", 404);
    // 405 and not 404: the path is known and only the method is wrong. The next row is the same
    // the other way round.
    rechazada("GET a un POST", "GET", "/pontix/php/ingresar.php", 405);
    rechazada("POST a un GET", "POST", "/php/mostrar_promos.php", 405);
    // Path and method are right, so this row alone gets as far as the body, which is JSON and not
    // a form.
    rechazada("cuerpo JSON", "POST", "/pontix/php/ingresar.php", 400);
}

void PruebaRespuestas::rutas()
{
    QFETCH(QByteArray, metodo);
    QFETCH(QString, ruta);
    QFETCH(int, estado);
    QFETCH(QByteArray, tipo);
    QFETCH(QByteArray, contiene);

    Banco b;
    // The same JSON body goes with each row. The pages and pictures must be served in spite of it,
    // and a wrong path or method must be reported before the body is judged.
    const Contestacion c = b.pedir(metodo, ruta, "application/json", "{}");
    QCOMPARE(c.estado, estado);
    QCOMPARE(c.tipo_contenido, tipo);
    QVERIFY(c.cuerpo.contains(contiene));
}

void PruebaRespuestas::paginas_del_sitio()
{
    Banco b;
    // Both pages are one frame filled in: whole documents, the title in its two places, no
    // placeholder left, and a "%" of the content kept.
    QString todas;
    for (const auto &[ruta, titulo] :
         {std::pair{"/privacidad.php", "Aviso de privacidad"},
          std::pair{"/descuentos_trabajadores.php", "Descuentos para trabajadores"}}) {
        const QString html = QString::fromUtf8(b.pedir("GET", QString::fromLatin1(ruta)).cuerpo);
        QVERIFY2(html.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n"
                                                "<meta charset=\"utf-8\">\n")),
                 ruta);
        QVERIFY2(html.endsWith(QStringLiteral("</body>\n</html>\n")), ruta);
        QVERIFY2(html.contains(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(titulo))),
                 ruta);
        QVERIFY2(html.contains(QStringLiteral("<h1>%1</h1>").arg(QString::fromUtf8(titulo))), ruta);
        todas += html;
    }
    // Looks for a percent sign followed by a digit, such as a "%1" that was not filled in. The "%"
    // of the discount is followed by a space and does not match.
    QVERIFY(!todas.contains(QRegularExpression(QStringLiteral("%\\d"))));
    QVERIFY(todas.contains(QStringLiteral("15&nbsp;% de descuento")));
}

void PruebaRespuestas::campo_repetido_el_ultimo()
{
    Banco b;
    // A clock type sent twice: the last one counts, as on common web back ends.
    auto campos = campos_registro({"104", "", "", "1", "", "14", "1"});
    campos.append({QStringLiteral("value7"), QStringLiteral("4")});
    QCOMPARE(b.post(subir, campos).cuerpo, QByteArray("1"));
    campos.append({QStringLiteral("value7"), QStringLiteral("1")});
    QCOMPARE(b.post(subir, campos).cuerpo,
             QByteArray("El tipo de checador no corresponde a la sucursal"));
}

void PruebaRespuestas::persiste_al_reabrir()
{
    Banco b;
    b.ahora = QDateTime(QDate(2024, 3, 13), QTime(8, 59));
    QCOMPARE(b.post(subir, campos_registro({"102", "19.4", "-99.1", "1", "", "12", "2"})).cuerpo,
             QByteArray("1"));
    // From here on the answers come from the reopened store. The record must be there once, with
    // its time, and the login must still work.
    b.abrir();
    const QJsonArray lista = leer_registros(b, "102", "2024-03-13");
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0][QStringLiteral("hora")].toString(), QStringLiteral("08:59:00"));
    // The seed, the design and the passwords survive too.
    QVERIFY(b.post(ingresar, {{"correo", "1002"}, {"pass", "bruno1234"}, {"idemp", "1000"}})
                .cuerpo.startsWith("1##102##"));
}

void PruebaRespuestas::estricto_data()
{
    QTest::addColumn<QString>("forma");  // "formulario", "multipart" (with a photo) or "sin tipo"
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QStringList>("campos");  // "name=value", in the order sent
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("respuesta");  // the whole answer; with "…" at its end, how it begins

    // A registration that strict mode accepts. Most rows below change one thing in it, so the
    // answer can only be about that change.
    const QStringList registro{"value1=101", "value2=19.4326", "value3=-99.1332", "value4=1",
                               "value5=",    "value6=11",      "value7=1"};
    // Replaces a whole "name=value" entry and keeps its place. The index counts from 0: con(1,
    // ...) changes value2.
    const auto con = [&](int i, const QString &campo) {
        QStringList c = registro;
        c[i] = campo;
        return c;
    };
    const auto decimal = [](const char *campo) {
        return QStringLiteral("El campo \"%1\" debe ser un número decimal con punto")
            .arg(QLatin1String(campo));
    };
    const QString id_v1 = QStringLiteral("El campo \"value1\" debe ser un id de solo dígitos");

    QTest::newRow("ingreso como el cliente")
        << "formulario" << ingresar
        << QStringList{"correo=ana@tikora.demo", "pass=ana1234", "idemp=1000"} << 200
        << "1##101##…";
    // The spaces in front and the wrong password pass the strict checks, because they are what a
    // person typed and not the form of the request. The answer is that of the ordinary login.
    QTest::newRow("ingreso: lo tecleado no se juzga")
        << "formulario" << ingresar
        << QStringList{"correo= ana@tikora.demo", "pass=x", "idemp= 1000"} << 200
        << "La contraseña es incorrecta";
    QTest::newRow("ingreso sin idemp")
        << "formulario" << ingresar << QStringList{"correo=ana@tikora.demo", "pass=ana1234"} << 200
        << "Falta el campo \"idemp\"";
    // All the expected fields are there and in order, so the additional one is what gets named.
    QTest::newRow("ingreso con un campo de más")
        << "formulario" << ingresar << QStringList{"correo=a", "pass=b", "idemp=1000", "recordar=1"}
        << 200 << "Sobra el campo \"recordar\"";
    // The message names the first field out of place and the one expected there, not each field
    // that moved.
    QTest::newRow("ingreso fuera de orden")
        << "formulario" << ingresar << QStringList{"pass=b", "correo=a", "idemp=1000"} << 200
        << "El campo \"pass\" llega fuera de orden: en su lugar va \"correo\"";
    // Sends the right fields but no content type, so the refusal comes before any field is looked
    // at.
    QTest::newRow("ingreso sin Content-Type")
        << "sin tipo" << ingresar << QStringList{"correo=a", "pass=b", "idemp=1000"} << 200
        << "El cuerpo debe ser un formulario application/x-www-form-urlencoded";
    QTest::newRow("registro con foto como el cliente")
        << "multipart" << subir << registro << 200 << "1";
    QTest::newRow("registro por formulario como el cliente")
        << "formulario" << subir << QStringList{"value1=104", "value2=",   "value3=", "value4=2",
                                                "value5=",    "value6=14", "value7=4"}
        << 200 << "1";
    // Strict mode wants the form the client writes, with a point even for whole degrees: "19.0"
    // passes in registro_data(), but "19" is refused here, although it is the same number.
    QTest::newRow("coordenada entera")
        << "multipart" << subir << con(1, "value2=19") << 200 << decimal("value2");
    // The value is a valid number for most parsers, so this holds the check to plain digits and a
    // point.
    QTest::newRow("coordenada con exponente")
        << "multipart" << subir << con(2, "value3=1e-05") << 200 << decimal("value3");
    QTest::newRow("coordenada con coma")
        << "multipart" << subir << con(1, "value2=19,4") << 200 << decimal("value2");
    // A conversion to a number would accept this and give 101. The id is judged as text, so the
    // zero in front, the space and the sign are refused.
    QTest::newRow("id con cero delante")
        << "multipart" << subir << con(0, "value1=0101") << 200 << id_v1;
    QTest::newRow("id con espacio")
        << "multipart" << subir << con(0, "value1= 101") << 200 << id_v1;
    QTest::newRow("id con signo") << "multipart" << subir << con(0, "value1=+101") << 200 << id_v1;
    // In many regular expressions "$" also matches just before a final line break, and such a
    // check would let "101\n" pass. The coordinate has the same row for its own check.
    QTest::newRow("id con salto de línea")
        << "multipart" << subir << con(0, "value1=101\n") << 200 << id_v1;
    QTest::newRow("coordenada con salto de línea")
        << "multipart" << subir << con(1, "value2=19.4\n") << 200 << decimal("value2");
    QTest::newRow("value5 con algo") << "multipart" << subir << con(4, "value5=x") << 200
                                     << "El campo \"value5\" debe ser vacío";
    // value6 comes where value5 belongs. Since value5 does not come at all, the message speaks of
    // an absent field and not of a wrong order.
    QTest::newRow("sin value5") << "multipart" << subir
                                << QStringList{"value1=101", "value2=19.4", "value3=-99.1",
                                               "value4=1",   "value6=11",   "value7=1"}
                                << 200 << "Falta el campo \"value5\"";
    // The second value1 takes the place of value2. The repetition has to win over the other two
    // things that could be said, the absent value2 and the wrong order.
    QTest::newRow("campo repetido")
        << "formulario" << subir << QStringList{"value1=104", "value1=104", "value3=", "value4=2",
                                                "value5=",    "value6=14",  "value7=4"}
        << 200 << "El campo \"value1\" llega repetido";
    // "file" is known only as an upload; in a form it is one field too many.
    QTest::newRow("archivo en un formulario")
        << "formulario" << subir << (registro + QStringList{"file=x"}) << 200
        << "Sobra el campo \"file\"";
    // This form is not in the list at the top: estricto() sends any other word than the first two
    // as multipart, and adds the photo only for exactly "multipart".
    QTest::newRow("multipart sin archivo")
        << "multipart sin foto" << subir << registro << 200 << "Falta el campo \"file\"";
    // Outside strict mode this value is answered with status 200 and "0". Strict mode refuses it,
    // with 400 here and in the day and profile requests, while login and registration refuse with
    // 200.
    QTest::newRow("aviso con es 3") << "formulario" << avisero << QStringList{"usuario=101", "es=3"}
                                    << 400 << "El campo \"es\" debe ser \"1\" o \"2\"";
    QTest::newRow("día sin ceros")
        << "formulario" << registros << QStringList{"usuario=101", "fecha=2024-3-12"} << 400
        << "El campo \"fecha\" debe ser un día aaaa-mm-dd";
    QTest::newRow("día como el cliente")
        << "formulario" << registros << QStringList{"usuario=101", "fecha=2024-03-12"} << 200
        << "[{…";
    QTest::newRow("perfil con id de texto")
        << "formulario" << perfil << QStringList{"usuario=ana"} << 400
        << "El campo \"usuario\" debe ser un id de solo dígitos";
}

void PruebaRespuestas::estricto()
{
    QFETCH(QString, forma);
    QFETCH(QString, ruta);
    QFETCH(QStringList, campos);
    QFETCH(int, estado);
    QFETCH(QString, respuesta);

    Banco b;
    // The mode is switched on for this Banco only, so the other tests keep the ordinary rules.
    b.atencion->fijar_estricto(true);
    QList<std::pair<QString, QString>> pares;
    // Only the first "=" separates. The second call takes everything after it, so a value may hold
    // further signs, and "value5=" gives an empty value and not an absent field.
    for (const QString &c : campos)
        pares.append({c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1)});
    Contestacion c;
    if (forma == QLatin1String("formulario")) {
        c = b.post(ruta, pares);
    } else if (forma == QLatin1String("sin tipo")) {
        // The body is written out here and pares is not used, because post() would add the content
        // type that this row has to leave out.
        c = b.pedir("POST", ruta, {}, "correo=a&pass=b&idemp=1000");
    } else {
        const bool foto = forma == QLatin1String("multipart");
        c = b.multipart(ruta, pares,
                        foto ? std::optional(QByteArray("\xFF\xD8\xFF", 3)) : std::nullopt,
                        QStringLiteral("foto.jpg"));
    }
    QCOMPARE(c.estado, estado);
    const QString cuerpo = QString::fromUtf8(c.cuerpo);
    // chopped(1) takes off the mark itself, so "1##101##…" asks for an answer that begins with
    // "1##101##".
    if (respuesta.endsWith(QStringLiteral("…")))
        QVERIFY2(cuerpo.startsWith(respuesta.chopped(1)), qPrintable(cuerpo));
    else
        QCOMPARE(cuerpo, respuesta);  // a refusal is the message alone
}

void PruebaRespuestas::empresa_en_latin1()
{
    Banco b;
    // The second demo company: colours with "#", pictures served here, answers in Latin-1 with no
    // charset named.
    const Contestacion c =
        b.post(ingresar, {{"correo", "2002"}, {"pass", "begona1234"}, {"idemp", "2000"}});
    QCOMPARE(c.tipo_contenido, QByteArray("text/plain"));
    // Has to be decoded as Latin-1. Read as UTF-8, the accented letters would be invalid bytes and
    // the names below would not match.
    const QStringList piezas = QString::fromLatin1(c.cuerpo).split(QStringLiteral("##"));
    QCOMPARE(piezas.size(), 11);
    for (int i = 2; i <= 5; ++i) {
        // The colours begin with the same sign that the separator is made of. A separator followed
        // by a colour gives three in a row; the split takes the first two and leaves the third
        // with the colour.
        QVERIFY2(piezas[i].startsWith(QLatin1Char('#')), qPrintable(piezas[i]));
        QVERIFY(color_legible(piezas[i]));
    }
    QCOMPARE(piezas[6], QStringLiteral("http://127.0.0.1:8765/imagenes/login-espiga.png"));
    QCOMPARE(piezas[7], QStringLiteral("http://127.0.0.1:8765/imagenes/logo-espiga.png"));
    QCOMPARE(piezas[10], QStringLiteral("Panadería Peñón**1**21---Obrador Año Nuevo**2**22---"));
    QVERIFY(c.cuerpo.contains("Pe\xF1\xF3n"));  // one byte per letter

    const Contestacion mal =
        b.post(ingresar, {{"correo", "2001"}, {"pass", "x"}, {"idemp", "2000"}});
    // The literal is cut in two because "a" is a hexadecimal digit: written together, the escape
    // would swallow it and no longer mean a single byte.
    QCOMPARE(mal.cuerpo, QByteArray("La contrase\xF1"
                                    "a es incorrecta"));
    QCOMPARE(mal.tipo_contenido, QByteArray("text/plain"));

    const Contestacion p = b.post(perfil, {{"usuario", "201"}});
    QCOMPARE(p.tipo_contenido, QByteArray("application/json"));
    // Qt's JSON parser reads UTF-8 only, so the bytes are decoded as Latin-1 and encoded again
    // before they are parsed.
    const QJsonObject o = QJsonDocument::fromJson(QString::fromLatin1(p.cuerpo).toUtf8()).object();
    QCOMPARE(o.value(QStringLiteral("nombre")).toString(), QStringLiteral("Íñigo Peña Núñez"));

    const Contestacion r = b.post(registros, {{"usuario", "202"}, {"fecha", "2024-03-12"}});
    QCOMPARE(r.tipo_contenido, QByteArray("application/json"));
    QVERIFY(QJsonDocument::fromJson(QString::fromLatin1(r.cuerpo).toUtf8()).isArray());
    // A refused form registration too; the photo upload, which the client reads as UTF-8, names it.
    const Contestacion sin_ubicacion =
        b.post(subir, campos_registro({"202", "", "", "1", "", "22", "2"}));
    // The same message is expected as UTF-8 from registro_data(); here the accented letter is the
    // single byte F3. No cut is needed, since "n" is not a hexadecimal digit.
    QCOMPARE(sin_ubicacion.cuerpo, QByteArray("Falta la ubicaci\xF3n del registro"));
    QCOMPARE(sin_ubicacion.tipo_contenido, QByteArray("text/plain"));
    const Contestacion sin_foto = b.multipart(
        subir, campos_registro({"201", "19.4", "-99.1", "1", "", "21", "1"}), std::nullopt, {});
    QCOMPARE(sin_foto.tipo_contenido, QByteArray(tipo_texto));
    QCOMPARE(QString::fromUtf8(sin_foto.cuerpo), QStringLiteral("Falta la foto del registro"));
    // The first company keeps naming UTF-8.
    QCOMPARE(b.post(perfil, {{"usuario", "101"}}).tipo_contenido, QByteArray(tipo_json));
}

// Checks what happens to the demo history when the service starts on a later day: generated
// records move along with the calendar, and those made through the service stay.
void PruebaRespuestas::historial_que_rueda()
{
    Banco b;
    const auto dias_con_registros = [&](qint64 usuario, QDate hasta) {
        int dias = 0;
        // Counts days with at least one record, from the day before hasta back to fourteen days
        // before it. hasta itself is left out, as no history is generated for the current day.
        for (int d = 1; d <= 14; ++d)
            dias += b.almacen->eventos_del_dia(usuario, hasta.addDays(-d)).isEmpty() ? 0 : 1;
        return dias;
    };
    // A registration of the client's own, on the seed's day.
    b.ahora = QDateTime(QDate(2024, 3, 13), QTime(9, 1));
    QCOMPARE(b.post(subir, campos_registro({"104", "", "", "1", "", "14", "4"})).cuerpo,
             QByteArray("1"));

    // Five weeks later the service starts again: the last two weeks are filled, the client's record
    // stays.
    const QDateTime luego(QDate(2024, 4, 17), QTime(8, 0));
    b.almacen->transaccion([&] { renovar_historial(*b.almacen, luego); });
    // Covers the users of both companies. Fourteen days in a row always hold ten weekdays.
    for (qint64 id : {101, 102, 103, 104, 105, 201, 202})
        QVERIFY2(dias_con_registros(id, luego.date()) >= 10, qPrintable(QString::number(id)));
    QCOMPARE(b.almacen->eventos_del_dia(104, QDate(2024, 3, 13)).size(), 1);
    // generado tells the two kinds of record apart. Without it the renewal could not remove the
    // old demo days and leave this one.
    QVERIFY(!b.almacen->eventos_del_dia(104, QDate(2024, 3, 13)).first().generado);
    QVERIFY(
        b.almacen->eventos_del_dia(101, QDate(2024, 3, 12)).isEmpty());  // the old demo days went
    QVERIFY(b.almacen->eventos_del_dia(101, luego.date()).isEmpty());    // today is the user's

    // Started twice the same day: the same history, not twice as much.
    const int antes = b.almacen->eventos_del_dia(102, QDate(2024, 4, 16)).size();
    // A renewal that only added would double the day; it has to replace what it generated before.
    b.almacen->transaccion([&] { renovar_historial(*b.almacen, luego); });
    QCOMPARE(b.almacen->eventos_del_dia(102, QDate(2024, 4, 16)).size(), antes);
}

void PruebaRespuestas::semilla_demo_completa()
{
    Banco b;
    // Every clock type is reached by a user's one branch, and one user picks from a list.
    QStringList tipos;
    int con_lista = 0;
    for (qint64 id = 101; id <= 105; ++id) {
        const auto u = b.almacen->usuario(id);
        // Checked before the first use, since the lines below read through the optional value.
        QVERIFY(u);
        QVERIFY2(u->entrada && u->salida, "every demo user has a shift");
        // Users with a list have no one branch to look up, so only the others add a clock type.
        if (u->elige_sucursal)
            ++con_lista;
        else
            tipos << b.almacen->sucursal(*u->sucursal)->tipo_checador;
        // Records on most working days of the last two weeks.
        int dias = 0;
        for (int d = 1; d <= 14; ++d)
            dias += b.almacen->eventos_del_dia(id, b.ahora.date().addDays(-d)).isEmpty() ? 0 : 1;
        QVERIFY2(dias >= 10, qPrintable(QStringLiteral("usuario %1: %2 días").arg(id).arg(dias)));
    }
    tipos.sort();
    // Sorted first, because the order of the users is of no interest. The exact list also shows
    // that no type comes twice: four users with one branch each, one for every type.
    QCOMPARE(tipos, (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(con_lista, 1);
    // aviso() expects a notice for the entry in company 1000, so the seed must provide it.
    QVERIFY(b.almacen->aviso(QStringLiteral("1000"), QStringLiteral("1")));
}

// The first three rows put the marks of the login answer into a name: "Norte---Centro", for
// example, would be read as two entries of the branch list. The others break a colour, a
// reference, a unique id, a permitted range, and in the last row the JSON itself, by taking the
// quotes off a key.
void PruebaRespuestas::semilla_rechazada_data()
{
    // What to change in the demo seed: a text to look for, and what to put in its place.
    tabla_de_textos(
        {"buscar", "poner"},
        {
            {"nombre con ---", R"("Sucursal Norte")", R"("Norte---Centro")"},
            {"nombre con **", R"("Sucursal Norte")", R"("Norte**2")"},
            {"nombre con #", R"("Sucursal Norte")", R"("Norte #2")"},
            {"color que no es hexadecimal", R"("#f2a900")", R"("naranja")"},
            {"sucursal inexistente", R"("sucursal": 12)", R"("sucursal": 77)"},
            {"id de usuario repetido", R"("id": 102)", R"("id": 101)"},
            {"tipo de checador 5", R"("tipo_checador": "4")", R"("tipo_checador": "5")"},
            {"JSON roto", R"("historial")", "historial"},
        });
}

void PruebaRespuestas::semilla_rechazada()
{
    QFETCH(QString, buscar);
    QFETCH(QString, poner);

    QFile f(QStringLiteral(SEMILLA_DEMO));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString json = QString::fromUtf8(f.readAll());
    // Makes sure that the change takes place. If the demo seed were reworded, the text would not
    // be found and the test would go on with a seed that is perfectly valid.
    QVERIFY(json.contains(buscar));
    json.replace(buscar, poner);

    // false leaves the store without the demo data, so that whatever is found in it afterwards can
    // only come from the refused seed.
    Banco b(false);
    QVERIFY_THROWS_EXCEPTION(ErrorSemilla, cargar_semilla(*b.almacen, json.toUtf8(), b.ahora, 1));
    // Several rows fail at a point where other entries of the seed are fine, so loading has to be
    // undone as a whole. The events are looked at separately, on a day that the demo history would
    // have filled.
    QVERIFY(b.almacen->vacio());  // nothing of a refused seed stays
    QVERIFY(b.almacen->eventos_del_dia(101, b.ahora.date().addDays(-1)).isEmpty());
}

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(PruebaRespuestas)
#include "prueba_respuestas.moc"
