#pragma once

#include "base/intento.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One clock event of the signed-in user, as the service lists it for a day. The texts stay as the
// service sent them, except that the two colour texts lose every "#" and a text longer than an
// entry can show is kept cut (acotar_mostrado, acotar_color). A day's records are kept together
// in Registros, which gives each one out as this value.
struct Registro {
    std::optional<QString> id;  // carried, shown nowhere
    std::optional<QString> nombre;
    std::optional<QString> fecha;
    QString colre;  // colour of `registro`; always present (a record without it is refused)
    std::optional<QString> registro;
    std::optional<QString> hora;
    QString coldif;  // colour of `diferencia`; always present
    std::optional<QString> diferencia;
    std::optional<QString> sucursal;
    std::optional<QString> direccion;
};

// The records of a day, in the service's order, kept compactly: the texts of all of them one
// after another in one buffer, and where each ends. A day of 60,000 records takes some 16 MiB
// this way, where one string per text took 120 MiB. Copies share the buffers. Built only by
// leer_historial and never changed afterwards, but for appending another day's.
class Registros {
public:
    qsizetype size() const { return ausentes_.size(); }
    bool isEmpty() const { return ausentes_.isEmpty(); }
    // The record at `fila`, its texts copied out (a few hundred characters at most but for an
    // id, which is shared).
    Registro at(qsizetype fila) const;
    void append(const Registros &otros);

    // For a range-for: the records as values, in order.
    class const_iterator {
    public:
        const_iterator(const Registros *registros, qsizetype fila) : r_(registros), fila_(fila) {}
        Registro operator*() const { return r_->at(fila_); }
        const_iterator &operator++()
        {
            ++fila_;
            return *this;
        }
        bool operator==(const const_iterator &otro) const = default;

    private:
        const Registros *r_;
        qsizetype fila_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class LectorRegistros;
    static constexpr int campos = 10;  // in the order of Registro's members

    QString textos_;                        // every text kept, one after another
    QList<quint32> fines_;                  // campos per record: where each text ends in textos_
    QList<quint16> ausentes_;               // per record: a bit (1 << campo) for each absent text
    QHash<qsizetype, QString> ids_largos_;  // by record: an id longer than a shown text, whole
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
using Historia = std::optional<Registros>;
// The text is checked against the JSON grammar as leer_json checks it and read as Qt's reader
// reads it (the last of a repeated key counts; see leer_historial in registro.cpp), but in one
// pass that keeps only the records' texts. Takes the text, so that it goes once read.
Intento<Historia> leer_historial(QString texto);
