#pragma once

#include <QString>
#include <QStringList>

// What a successful sign-in stores: the user and the company's design, as the service sent them.
struct DatosIngreso {
    QString usuario;
    QString cfondo;
    QString cboton;
    QString ctxtboton;
    QString ciconos;
    QString imglogin;
    QString imglogo;
};

// The sign-in answer, split on "##" without trimming; its pieces by name.
class RespuestaIngreso {
public:
    static RespuestaIngreso desde(const QString &texto);

    bool exito() const { return pieza(0) == QLatin1String("1"); }
    // A success must carry the eleven pieces that are stored or followed.
    bool completa() const { return piezas_.size() >= 11; }
    // The message of a failed sign-in.
    QString mensaje() const { return pieza(0); }
    DatosIngreso datos() const;
    QString tipo_checador() const { return pieza(8); }
    // The branch entries to choose from, or else the id of the user's one branch.
    bool con_lista() const { return pieza(9) == QLatin1String("1"); }
    QStringList sucursales() const;
    QString sucursal() const { return pieza(10); }

private:
    QString pieza(qsizetype posicion) const { return piezas_.value(posicion); }
    QStringList piezas_;
};

// The branch list as the screen shows it: "Ninguna**1**" first, then the entries received. The
// service ends every entry with "---": the blank text after the last one is not an entry (a list
// that does not end so keeps its last entry).
QStringList lista_sucursales(QStringList recibida);
// Name, clock type and id of an entry; "" for the pieces an entry lacks.
QStringList separar_sucursal(const QString &entrada);
