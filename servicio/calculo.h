#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace servicio {

inline constexpr auto color_a_tiempo = "#2e7d32";  // green
inline constexpr auto color_tarde = "#d32f2f";     // red
inline constexpr auto color_sin_horario = "#757575";

struct Diferencia {
    QString texto;  // "+01:05", "-00:05", "00:00", or "Sin horario"
    QString color;
};

// The clock event against the nearest occurrence of the scheduled time of day (the day before,
// the same day or the day after), so that night shifts compare across midnight. Seconds are
// ignored. An entry later than the tolerance, or an exit earlier than it, is late (red).
Diferencia calcular_diferencia(const QDateTime &momento, std::optional<QTime> programada,
                               bool es_entrada, int tolerancia_minutos);

// Salted PBKDF2-SHA256 in one text: "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
QString hash_contrasena(const QString &contrasena, int iteraciones = 60000);
bool verificar_contrasena(const QString &contrasena, const QString &guardado);

// Colour text as six hexadecimal digits without "#", or nothing.
std::optional<QString> normalizar_color(const QString &texto);

}  // namespace servicio
