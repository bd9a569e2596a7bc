/*
 * Holds the calculations that need neither the database nor the network: how far a clock event
 * lies from its schedule, password hashing and checking, and colour clean-up. The functions keep
 * no state between calls beyond a compiled pattern. Hashing and checking go through one
 * derivation, and the stored text carries its own salt and iteration count, so a check needs
 * nothing but that text and the password.
 */
#include "calculo.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

namespace servicio {

Diferencia calcular_diferencia(const QDateTime &momento, std::optional<QTime> programada,
                               bool es_entrada, int tolerancia_minutos)
{
    if (!programada || !programada->isValid())
        return {QStringLiteral("Sin horario"), QString::fromLatin1(color_sin_horario)};

    // Wall-clock minutes, so that a change of daylight saving time does not shift the shift.
    const auto minutos = [](QDate fecha, QTime hora) {
        // The Julian day makes minutes comparable across midnight, month and year ends.
        return fecha.toJulianDay() * 24 * 60 + hora.hour() * 60 + hora.minute();
    };
    const qint64 evento = minutos(momento.date(), momento.time());
    qint64 mejor = 0;
    bool primero = true;
    // For an event at 00:10 and a schedule of 23:50 the three distances are +20, -1420 and -2860,
    // so +20 wins. The comparison is strict, so at exactly twelve hours the earlier occurrence
    // stays and the result is +12:00.
    for (int dias : {-1, 0, 1}) {
        const qint64 d = evento - minutos(momento.date().addDays(dias), *programada);
        if (primero || std::llabs(d) < std::llabs(mejor)) {
            mejor = d;
            primero = false;
        }
    }

    // The limit itself is still on time: with a tolerance of 10 an entry at +10 is green and one
    // at +11 red, and an exit turns red at -11.
    const bool tarde = es_entrada ? mejor > tolerancia_minutos : mejor < -tolerancia_minutos;
    const qint64 absoluto = std::llabs(mejor);
    const QString signo = mejor > 0   ? QStringLiteral("+")
                          : mejor < 0 ? QStringLiteral("-")
                                      : QString();
    // The sign is kept apart and the digits come from the absolute value: -65 gives 1 and 5, hence
    // "-01:05".
    const QString texto = signo
                          % QStringLiteral("%1:%2")
                                .arg(absoluto / 60, 2, 10, QLatin1Char('0'))
                                .arg(absoluto % 60, 2, 10, QLatin1Char('0'));
    return {texto, QString::fromLatin1(tarde ? color_tarde : color_a_tiempo)};
}

// Both the creation and the check of a hash depend on this giving the same 32 bytes for the same
// input; changing the digest or the length makes stored hashes fail.
static QByteArray derivar(const QString &contrasena, const QByteArray &sal, int iteraciones)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, contrasena.toUtf8(), sal,
                                              iteraciones, 32);
}

QString hash_contrasena(const QString &contrasena, int iteraciones)
{
    QByteArray sal(16, Qt::Uninitialized);
    // Fills four 32-bit words. The buffer starts uninitialized, so its size must stay a multiple
    // of 4 for every byte to be random.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(sal.data()), sal.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iteraciones)
        .arg(QString::fromLatin1(sal.toBase64()),
             QString::fromLatin1(derivar(contrasena, sal, iteraciones).toBase64()));
}

bool verificar_contrasena(const QString &contrasena, const QString &guardado)
{
    // Base64 has no "$", so a well-formed text splits into exactly four parts.
    const QStringList partes = guardado.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iteraciones = partes[1].toInt(&ok);
    // The count comes from the stored text, so it is bounded before it decides how long the
    // derivation runs.
    if (!ok || iteraciones < 1 || iteraciones > 10'000'000)
        return false;
    const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
    const QByteArray calculado = derivar(contrasena, sal, iteraciones);
    // The loop below indexes both arrays by one length, so they must be equally long.
    if (esperado.size() != calculado.size() || esperado.isEmpty())
        return false;
    // Constant time: the comparison does not stop at the first differing byte.
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < esperado.size(); ++i)
        diferencia |= static_cast<unsigned char>(esperado[i] ^ calculado[i]);
    return diferencia == 0;
}

std::optional<QString> normalizar_color(const QString &texto)
{
    // "#2E7D32" becomes "2e7d32"; three-digit short forms are refused.
    static const QRegularExpression seis(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const auto m = seis.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLower();
}

}  // namespace servicio
