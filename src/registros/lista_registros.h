#pragma once

#include "registros/registro.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>

// The records of a day as a list model: one row per record, in the service's order. The entries
// are painted by DelegadoRegistro, so a day of thousands of records creates no widget per record;
// a record's texts are copied out of the day's only when its entry is drawn or read.
class ModeloRegistros : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void poner(const Registros &registros);
    Registro registro(int fila) const { return registros_.at(fila); }

    int rowCount(const QModelIndex &padre = {}) const override;
    // Display, tool tip and accessible text: the entry's texts in reading order, or the
    // placeholder's text for an entry that cannot be drawn. Always plain text to the eye.
    QVariant data(const QModelIndex &indice, int rol) const override;

private:
    Registros registros_;
};

// One entry: five full-width rows (name, date, four labelled columns, the label "Dirección", the
// address). An entry that cannot be drawn is a placeholder card "Registro no disponible" of the
// same height. Texts from the service are drawn as plain text.
class DelegadoRegistro : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QString texto_no_disponible = QStringLiteral("Registro no disponible");
    static constexpr int alto_entrada = 258;

    explicit DelegadoRegistro(QObject *parent = nullptr);

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;

    // Where the value of one of the four columns (0 "Registro" ... 3 "Sucursal") is drawn in an
    // entry given the item's rectangle.
    static QRect caja_valor(const QRect &item, int columna);
    // The address as drawn: wrapped at words (anywhere inside a word too long for a line), at
    // most `caben` lines, the last one ending in "…" when the text goes on.
    static QStringList lineas_direccion(const QFont &fuente, int ancho, int caben,
                                        const QString &texto);

private:
    void pintar_entrada(QPainter &pintor, const QRect &caja, const Registro &r) const;
    void pintar_sustituto(QPainter &pintor, const QRect &caja) const;

    QFont fuente16_;
    QFont fuente14_;
};
