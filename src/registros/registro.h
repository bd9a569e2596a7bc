#pragma once

#include "base/intento.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One clock event of the signed-in user, as the service lists it for a day. Built only by
// from_json and never changed afterwards. The texts stay as the service sent them, except that
// the two colour texts lose every "#" and a text longer than an entry can show is kept cut
// (acotar_mostrado, acotar_color).
struct Registro {
    std::optional<QString> id;  // carried, shown nowhere
    std::optional<QString> nombre;
    std::optional<QString> fecha;
    QString colre;  // colour of `registro`; always present (from_json refuses a record without it)
    std::optional<QString> registro;
    std::optional<QString> hora;
    QString coldif;  // colour of `diferencia`; always present
    std::optional<QString> diferencia;
    std::optional<QString> sucursal;
    std::optional<QString> direccion;

    // The shown texts must be a string or null (a missing key is null); the colours must be
    // strings. Any other JSON type is an error, so an "id" sent as a number is refused.
    static Intento<Registro> from_json(const QJsonObject &json);
};

// The most characters of a shown text that a record keeps. An entry's widest line (the window is
// at most 950 px wide) holds some 230 of the narrowest characters, its address box a few lines,
// and its tool tip shows a word without a space on one line no wider than the screen; laying
// out the whole of a longer text would cost the window seconds and gigabytes (the shaping of a
// line grows with all of its text, not with what fits).
inline constexpr qsizetype largo_mostrado = 1024;
// A shown text as the record keeps it: unchanged up to largo_mostrado characters; a longer one
// cut there, never inside a character, with "…" after it.
QString acotar_mostrado(const QString &texto);
// A colour text as the record keeps it: unchanged up to 16 characters (more than any colour
// has); a longer one reduced to what decides its colour by color_registro, its last eight digits
// when it is all hexadecimal digits, else the first character that is not one. Every colour is
// read each time its entry is drawn, so a long one would be read again on every paint.
QString acotar_color(QString texto);

// The colour of a record's colour text: "0xff" + the text read as one hexadecimal number, whose
// lowest 32 bits are alpha, red, green, blue. Eight digits keep their own alpha; "" gives a fully
// transparent colour. Absent when the text holds anything but hexadecimal digits.
std::optional<QColor> color_registro(const QString &texto);

// Whether the entry of a record can be drawn: the seven shown texts present, both colours readable.
bool dibujable(const Registro &registro);

// The records of a day as the service answers them: no list for exactly "null" (no records that
// day), else the records of a JSON array of objects, in its order. Anything else is an error.
using Historia = std::optional<QList<Registro>>;
// Takes the text, so that it goes as soon as it has been read.
Intento<Historia> leer_historial(QString texto);
