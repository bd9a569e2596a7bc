// Request-body readers, the shift difference and the password hash.

#include "calculo.h"
#include "formularios.h"

#include <QTest>

using namespace servicio;

// Checks three independent pieces of the service without starting it: the form reader for both
// body encodings, the difference between a clock-in and its shift, and the password hash. The
// table tests run once per row of their _data slot, so a new case is usually just a new row.
// leer_formulario() gives an empty optional for a body it refuses, and the tests keep that apart
// from a field that is merely absent or empty. No state passes from one test to another.
class PruebaPiezas : public QObject {
    Q_OBJECT
private slots:
    void multipart_data();
    void multipart();
    void urlencoded_data();
    void urlencoded();
    void demasiados_campos();
    void diferencia_data();
    void diferencia();
    void contrasena();
};

void PruebaPiezas::multipart_data()
{
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("valido");
    // Field names in the order of the body, not sorted.
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QByteArray>("archivo");  // content of "file", if any

    // Bytes that look like delimiters inside the file must survive.
    const QByteArray foto = QByteArray("\xFF\xD8\xFF\r\n--b\r\n-- \0x", 14);
    // Three parts: a plain value, an empty value and a file. The file holds "\r\n--b", the start
    // of the real delimiter "\r\n--b_.oOo._X", so a reader that stops at a partial match would cut
    // it. Its Content-Type comes before the disposition, and the semicolon in the quoted file name
    // must not split the header. foto is built with an explicit length because a zero byte would
    // end a plain C string.
    const QByteArray completo =
        "--b_.oOo._X\r\n"
        "Content-Disposition: form-data; name=\"value1\"\r\n\r\n"
        "101\r\n"
        "--b_.oOo._X\r\n"
        "Content-Disposition: form-data; name=\"value5\"\r\n\r\n"
        "\r\n"
        "--b_.oOo._X\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a;b.jpg\"\r\n\r\n"
        + foto + "\r\n--b_.oOo._X--\r\n";
    QTest::newRow("frontera entre comillas, archivo con bytes de frontera")
        << QByteArray("multipart/form-data; boundary=\"b_.oOo._X\"") << completo << true
        << QStringList{"value1", "value5", "file"} << foto;
    // The same body as above, so both ways of writing the boundary must lead to the same fields.
    QTest::newRow("frontera sin comillas")
        << QByteArray("multipart/form-data; boundary=b_.oOo._X") << completo << true
        << QStringList{"value1", "value5", "file"} << foto;
    // Text before the first delimiter is skipped, and the closing delimiter needs no line break
    // after it.
    QTest::newRow("preámbulo antes de la primera frontera")
        << QByteArray("multipart/form-data; boundary=z")
        << QByteArray(
               "ignorar\r\n--z\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--z--")
        << true << QStringList{"a"} << QByteArray();
    // The whole body is refused although the field "a" could be read: without the closing
    // delimiter it may have been cut short.
    QTest::newRow("sin frontera de cierre")
        << QByteArray("multipart/form-data; boundary=z")
        << QByteArray("--z\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx") << false
        << QStringList{} << QByteArray();
    QTest::newRow("parte sin nombre")
        << QByteArray("multipart/form-data; boundary=z")
        << QByteArray("--z\r\nContent-Disposition: form-data\r\n\r\nx\r\n--z--") << false
        << QStringList{} << QByteArray();
    QTest::newRow("parte sin Content-Disposition")
        << QByteArray("multipart/form-data; boundary=z")
        << QByteArray("--z\r\nContent-Type: text/plain\r\n\r\nx\r\n--z--") << false << QStringList{}
        << QByteArray();
    // There is no blank line to end the headers, so the part has no content and the delimiter must
    // not be taken for a header.
    QTest::newRow("cabeceras sin fin")
        << QByteArray("multipart/form-data; boundary=z")
        << QByteArray("--z\r\nContent-Disposition: form-data; name=\"a\"\r\n--z--") << false
        << QStringList{} << QByteArray();
    // The body is a good one here and in the next row, so only the content type can cause the
    // refusal.
    QTest::newRow("tipo sin frontera")
        << QByteArray("multipart/form-data") << completo << false << QStringList{} << QByteArray();
    QTest::newRow("comillas sin cerrar") << QByteArray("multipart/form-data; boundary=\"z")
                                         << completo << false << QStringList{} << QByteArray();
    // An empty body is refused, not read as a form without fields.
    QTest::newRow("cuerpo vacío") << QByteArray("multipart/form-data; boundary=z") << QByteArray()
                                  << false << QStringList{} << QByteArray();
}

void PruebaPiezas::multipart()
{
    QFETCH(QByteArray, tipo);
    QFETCH(QByteArray, cuerpo);
    QFETCH(bool, valido);
    QFETCH(QStringList, nombres);
    QFETCH(QByteArray, archivo);

    const auto f = leer_formulario(cuerpo, tipo);
    // Compared before the early return, so a body wrongly refused or wrongly accepted fails here.
    // Refused rows have nothing further to compare.
    QCOMPARE(f.has_value(), valido);
    if (!f)
        return;
    QStringList leidos;
    for (const Campo &c : f->campos)
        leidos << c.nombre;
    QCOMPARE(leidos, nombres);
    // Only the rows built on completo have a "file" part, which is why the fixed values below can
    // be checked inside this branch.
    if (const Campo *c = f->campo(QStringLiteral("file"))) {
        QVERIFY(c->es_archivo);
        QCOMPARE(c->contenido, archivo);
        QCOMPARE(f->valor(QStringLiteral("value1")), QStringLiteral("101"));
        // valor() gives empty text for an absent field too; the comparison of names above is what
        // proves that value5 was read.
        QCOMPARE(f->valor(QStringLiteral("value5")), QString());
        QVERIFY(!f->campo(QStringLiteral("value1"))->es_archivo);
    }
}

void PruebaPiezas::urlencoded_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("más es espacio") << QByteArray("correo=a+b") << "correo"
                                    << "a b";
    // The plus signs must become spaces before the percent codes are decoded. The other way round,
    // "a%2Bb" would turn into "a+b" and then into "a b".
    QTest::newRow("%2B es más") << QByteArray("pass=a%2Bb") << "pass"
                                << "a+b";
    QTest::newRow("UTF-8") << QByteArray("pass=Contrase%C3%B1a") << "pass"
                           << QStringLiteral("Contraseña");
    QTest::newRow("campo repetido: el último") << QByteArray("a=1&a=2") << "a"
                                               << "2";
    // Gives the same empty text as the absent field in the last row, so valor() alone cannot tell
    // the two apart.
    QTest::newRow("campo sin igual") << QByteArray("a&b=2") << "a"
                                     << "";
    // Only the first equals sign separates name from value.
    QTest::newRow("igual dentro del valor") << QByteArray("a=x=y") << "a"
                                            << "x=y";
    QTest::newRow("campo ausente") << QByteArray("b=2") << "a"
                                   << "";
}

void PruebaPiezas::urlencoded()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, campo);
    QFETCH(QString, esperado);
    // The charset parameter after the type must not keep the body from being recognised.
    const auto f = leer_formulario(cuerpo, "application/x-www-form-urlencoded; charset=UTF-8");
    QVERIFY(f);
    QCOMPARE(f->valor(campo), esperado);
    // The declared type decides, not the look of the body: the same bytes are refused as JSON.
    QVERIFY(!leer_formulario(cuerpo, "application/json"));
}

void PruebaPiezas::demasiados_campos()
{
    // Joins n copies with "&": campos(3, "a=1") gives "a=1&a=1&a=1".
    const auto campos = [](int n, const QByteArray &uno) {
        QByteArray cuerpo;
        for (int i = 0; i < n; ++i)
            cuerpo += (i ? "&" : "") + uno;
        return cuerpo;
    };
    const QByteArray tipo = "application/x-www-form-urlencoded";
    // Exactly max_campos fields still pass. Repeated names are kept as separate fields, otherwise
    // the size would be 1.
    QCOMPARE(leer_formulario(campos(int(max_campos), "a=1"), tipo)->campos.size(), max_campos);
    QVERIFY(!leer_formulario(campos(int(max_campos) + 1, "a=1"), tipo));
    QVERIFY(!leer_formulario(campos(1'000'000, "a"), tipo));  // stops at the first field too many
    QCOMPARE(leer_formulario(QByteArray(1'000'000, '&') + "a=1", tipo)->valor(QStringLiteral("a")),
             QStringLiteral("1"));  // empty pairs are nothing

    QByteArray multi;
    // Runs up to and including max_campos, which makes one part too many.
    for (int i = 0; i <= max_campos; ++i)
        multi += "--z\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    // The body is well formed and closed, so the number of parts is the only reason to refuse it.
    QVERIFY(!leer_formulario(multi + "--z--", "multipart/form-data; boundary=z"));
}

void PruebaPiezas::diferencia_data()
{
    QTest::addColumn<QDateTime>("momento");
    QTest::addColumn<QString>("programada");  // "" = no shift
    QTest::addColumn<bool>("entrada");
    QTest::addColumn<int>("tolerancia");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("color");

    const QString verde = QString::fromLatin1(color_a_tiempo);
    const QString rojo = QString::fromLatin1(color_tarde);
    // A moment in March 2024. Days 13 and 14 are neighbours, which the night shift rows rely on.
    const auto en = [](int d, int h, int m, int s = 0) {
        return QDateTime(QDate(2024, 3, d), QTime(h, m, s));
    };

    QTest::newRow("entrada antes de hora")
        << en(13, 8, 55) << "09:00" << true << 10 << "-00:05" << verde;
    // The tolerance is inclusive: with 10 minutes allowed, +00:10 is green and the next row's
    // +00:11 is red.
    QTest::newRow("entrada en la tolerancia")
        << en(13, 9, 10) << "09:00" << true << 10 << "+00:10" << verde;
    QTest::newRow("entrada tarde") << en(13, 9, 11) << "09:00" << true << 10 << "+00:11" << rojo;
    // Seconds are dropped, not rounded; 09:10:59 rounded up would give +00:11 and turn red.
    QTest::newRow("segundos no cuentan")
        << en(13, 9, 10, 59) << "09:00" << true << 10 << "+00:10" << verde;
    // A difference of zero carries no sign.
    QTest::newRow("entrada a la hora exacta")
        << en(13, 9, 0) << "09:00" << true << 0 << "00:00" << verde;
    // The colours turn round for an exit: leaving early is red, and leaving after the hour, as in
    // the next row, is green.
    QTest::newRow("salida temprano")
        << en(13, 17, 30) << "18:00" << false << 10 << "-00:30" << rojo;
    QTest::newRow("salida después de hora")
        << en(13, 18, 20) << "18:00" << false << 10 << "+00:20" << verde;
    QTest::newRow("nocturno: entrada antes de medianoche")
        << en(13, 21, 50) << "22:00" << true << 10 << "-00:10" << verde;
    // Taken within one day, 00:15 minus 22:00 is -1305 minutes. Adding a day of 1440 gives 135,
    // that is +02:15.
    QTest::newRow("nocturno: entrada pasada la medianoche")
        << en(14, 0, 15) << "22:00" << true << 10 << "+02:15" << rojo;
    QTest::newRow("nocturno: salida al día siguiente")
        << en(14, 6, 10) << "06:00" << false << 10 << "+00:10" << verde;
    QTest::newRow("nocturno: salida antes de hora")
        << en(14, 5, 30) << "06:00" << false << 10 << "-00:30" << rojo;
    // The opposite wrap: 23:55 minus 00:05 is 1430 minutes, and taking off 1440 leaves -10, early
    // for a shift that starts after midnight.
    QTest::newRow("turno de 00:05: entrada la víspera")
        << en(13, 23, 55) << "00:05" << true << 0 << "-00:10" << verde;
    // The scheduled 00:10 belongs to 1 March, twelve minutes after 23:58 on the leap day.
    QTest::newRow("fin de mes") << QDateTime(QDate(2024, 2, 29), QTime(23, 58)) << "00:10" << true
                                << 0 << "-00:12" << verde;
    // Without a shift there is no difference to show, so a fixed text and a colour of its own take
    // its place.
    QTest::newRow("sin horario") << en(13, 9, 0) << "" << true << 10 << "Sin horario"
                                 << QString::fromLatin1(color_sin_horario);
}

void PruebaPiezas::diferencia()
{
    QFETCH(QDateTime, momento);
    QFETCH(QString, programada);
    QFETCH(bool, entrada);
    QFETCH(int, tolerancia);
    QFETCH(QString, texto);
    QFETCH(QString, color);

    // Empty text has to become nullopt; parsing it would give an invalid QTime inside a filled
    // optional, which is not the same as having no shift.
    const std::optional<QTime> hora =
        programada.isEmpty()
            ? std::nullopt
            : std::optional(QTime::fromString(programada, QStringLiteral("HH:mm")));
    const Diferencia d = calcular_diferencia(momento, hora, entrada, tolerancia);
    QCOMPARE(d.texto, texto);
    QCOMPARE(d.color, color);
}

// The broken texts at the end are an empty one, the bare password, a count that is not a number,
// empty last fields, and a good text whose section 0 to 2 keeps three fields and loses the rest.
// Each must give false.
void PruebaPiezas::contrasena()
{
    const QString guardado = hash_contrasena(QStringLiteral("Contraseña 1"), 1000);
    QVERIFY(!guardado.contains(QStringLiteral("Contraseña")));
    // The check gets only the password and the stored text, so whatever is needed to repeat the
    // hash has to be in that text.
    QVERIFY(verificar_contrasena(QStringLiteral("Contraseña 1"), guardado));
    // Differs only in the case of the first letter.
    QVERIFY(!verificar_contrasena(QStringLiteral("contraseña 1"), guardado));
    QVERIFY(!verificar_contrasena(QString(), guardado));
    // Salted: the same password never gives the same text twice.
    QVERIFY(hash_contrasena(QStringLiteral("Contraseña 1"), 1000) != guardado);
    // Broken stored texts never verify.
    for (const QString &roto :
         {QString(), QStringLiteral("Contraseña 1"), QStringLiteral("pbkdf2-sha256$x$a$b"),
          QStringLiteral("pbkdf2-sha256$1000$$"), guardado.section(QLatin1Char('$'), 0, 2)})
        QVERIFY2(!verificar_contrasena(QStringLiteral("Contraseña 1"), roto), qPrintable(roto));
}

// Nothing here needs a window, so the tests run with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(PruebaPiezas)
#include "prueba_piezas.moc"
