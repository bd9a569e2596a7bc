#pragma once

#include "salida_capturada.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// For the tests of a module that cannot be loaded: header only, so that a test in a process of its
// own links nothing that would load the module first.

// Writes what stands where the module is looked for; a null content leaves no file at all.
inline bool poner_en_lugar_del_modulo(const QString &ruta, const QByteArray &contenido)
{
    if (contenido.isNull())
        return true;
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(contenido) == contenido.size();
}

// The console names the failed load once, with its reason (where the console can be captured).
inline void una_linea_de_consola(SalidaCapturada &salida, const QString &linea,
                                 const QString &motivo)
{
    const std::optional<QString> escrito = salida.texto();
    if (!escrito)
        return;
    QCOMPARE(escrito->count(linea), 1);
    QVERIFY2(escrito->contains(motivo), qPrintable(*escrito));
}
