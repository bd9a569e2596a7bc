// The real credential store. Run through llavero.sh: "con" gives it an unlocked gnome-keyring in
// a throw-away D-Bus session, "sin" a session bus with no secret service at all.
#include "base/tiempos.h"
#include "esperar.h"
#include "nucleo/preferencias.h"
#include "plataforma/credenciales.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The tests share one real store that outlasts each instance, so those that write to it
// successfully remove their entry at the end.
class PruebaLlavero : public QObject {
    Q_OBJECT

    Tiempos tiempos_;

private slots:
    void con_llavero_guarda_lee_y_quita()
    {
        auto llavero = crear_credenciales(tiempos_.limite_credenciales);
        QVERIFY(esperar(llavero->quitar()));  // no entry yet counts as removed
        QCOMPARE(esperar(llavero->leer()), ausente);

        // Each value is written over the one before, with no removal between. The empty text must
        // come back as a present, empty value, not as absent.
        for (const QString &valor : {u"clave ñ☃ \"'%"_s, u""_s, u"otra"_s}) {
            QVERIFY(esperar(llavero->escribir(valor)));
            QCOMPARE(esperar(llavero->leer()), std::optional(valor));
            // Another instance (a later run) finds it too.
            QCOMPARE(esperar(crear_credenciales(tiempos_.limite_credenciales)->leer()),
                     std::optional(valor));
        }

        QVERIFY(esperar(llavero->quitar()));
        QCOMPARE(esperar(llavero->leer()), ausente);
    }

    void con_llavero_mueve_la_password_antigua()
    {
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        // The temporary QSettings is destroyed at the end of this statement, which writes the file
        // before Preferencias opens it.
        QSettings(archivo, QSettings::IniFormat)
            .setValue(nombre_password_antigua.toString(), u"de antes"_s);

        auto llavero = crear_credenciales(tiempos_.limite_credenciales);
        Preferencias prefs(archivo, *llavero, tiempos_);
        // This read does the move: it returns the old password, puts it in the store and drops it
        // from the file, as the next checks confirm.
        QCOMPARE(esperar(prefs.leer_password()), std::optional(u"de antes"_s));
        QVERIFY(
            !QSettings(archivo, QSettings::IniFormat).contains(nombre_password_antigua.toString()));
        // Asked of the store directly, so the answer cannot come from prefs.
        QCOMPARE(esperar(llavero->leer()), std::optional(u"de antes"_s));
        QVERIFY(esperar(llavero->quitar()));
    }

    // No secret service: every job ends (failing), nothing is remembered, nothing hangs.
    void sin_llavero_no_recuerda()
    {
        auto llavero = crear_credenciales(2s);
        QCOMPARE(esperar(llavero->leer()), ausente);
        QVERIFY(!esperar(llavero->escribir(u"clave"_s)));
        QVERIFY(!esperar(llavero->quitar()));

        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        QSettings(archivo, QSettings::IniFormat)
            .setValue(nombre_password_antigua.toString(), u"de antes"_s);
        // A local copy of the limits, so that the shorter wait does not reach the other tests
        // through tiempos_.
        Tiempos cortos;
        cortos.limite_credenciales = 2s;
        Preferencias prefs(archivo, *llavero, cortos);
        esperar(prefs.escribir_password(u"nueva"_s));
        // Absent although the file still holds an old password: without a store to take it, it is
        // not handed out from the file.
        QCOMPARE(esperar(prefs.leer_password()), ausente);
        QSettings despues(archivo, QSettings::IniFormat);
        // The old entry stays because the move failed; removing it would lose the only copy.
        QCOMPARE(despues.value(nombre_password_antigua.toString()).toString(), u"de antes"_s);
        QFile texto(archivo);
        QVERIFY(texto.open(QIODevice::ReadOnly));
        // Searching the raw bytes finds the new password under any key, not just the old one.
        QVERIFY(!texto.readAll().contains("nueva"));
    }
};

QTEST_GUILESS_MAIN(PruebaLlavero)
#include "prueba_llavero.moc"
