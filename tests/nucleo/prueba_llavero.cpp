// The real credential store, on an entry of the test's own. On Linux run through llavero.sh:
// "con" gives it an unlocked gnome-keyring in a throw-away D-Bus session, "sin" a session bus with
// no secret service at all. On Windows it is the user's Credential Manager.
#include "base/tiempos.h"
#include "credenciales_prueba.h"
#include "esperar.h"
#include "nucleo/preferencias.h"
#include "plataforma/credenciales.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <wincred.h>
#endif

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class PruebaLlavero : public QObject {
    Q_OBJECT

    Tiempos tiempos_;
    const QString nombre_ = nombre_credenciales_prueba();

private slots:
    void con_llavero_guarda_lee_y_quita()
    {
        auto llavero = crear_credenciales(tiempos_.limite_credenciales, nombre_);
        QVERIFY(esperar(llavero->quitar()));  // no entry yet counts as removed
        QCOMPARE(esperar(llavero->leer()), ausente);

        for (const QString &valor : {u"clave ñ☃ \"'%"_s, u""_s, u"otra"_s}) {
            QVERIFY(esperar(llavero->escribir(valor)));
            QCOMPARE(esperar(llavero->leer()), std::optional(valor));
            // Another instance (a later run) finds it too.
            QCOMPARE(esperar(crear_credenciales(tiempos_.limite_credenciales, nombre_)->leer()),
                     std::optional(valor));
        }

        QVERIFY(esperar(llavero->quitar()));
        QCOMPARE(esperar(llavero->leer()), ausente);
    }

    // Entries of two names are two entries: what one holds, the other neither sees nor removes.
    // (The program's own entry is never touched by a test.)
    void con_llavero_un_nombre_una_entrada()
    {
        const QString otro = nombre_ + u" otra"_s;
        auto uno = crear_credenciales(tiempos_.limite_credenciales, nombre_);
        auto dos = crear_credenciales(tiempos_.limite_credenciales, otro);
        QVERIFY(esperar(uno->escribir(u"de uno"_s)));
        QVERIFY(esperar(dos->quitar()));
        QCOMPARE(esperar(dos->leer()), ausente);
        QVERIFY(esperar(dos->escribir(u"de dos"_s)));
        QCOMPARE(esperar(uno->leer()), std::optional(u"de uno"_s));
#ifdef Q_OS_WIN
        // The Credential Manager holds it as a generic credential named after the entry's name.
        const std::wstring destino = QString(nombre_ + u"/password"_s).toStdWString();
        PCREDENTIALW credencial = nullptr;
        QVERIFY(CredReadW(destino.c_str(), CRED_TYPE_GENERIC, 0, &credencial));
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(credencial->CredentialBlob),
                                    credencial->CredentialBlobSize / 2),
                 u"de uno"_s);
        CredFree(credencial);
#endif
        QVERIFY(esperar(uno->quitar()));
        QCOMPARE(esperar(dos->leer()), std::optional(u"de dos"_s));
        QVERIFY(esperar(dos->quitar()));
        QCOMPARE(esperar(uno->leer()), ausente);
    }

    void con_llavero_mueve_la_password_antigua()
    {
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        QSettings(archivo, QSettings::IniFormat)
            .setValue(nombre_password_antigua.toString(), u"de antes"_s);

        auto llavero = crear_credenciales(tiempos_.limite_credenciales, nombre_);
        Preferencias prefs(archivo, *llavero, tiempos_);
        QCOMPARE(esperar(prefs.leer_password()), std::optional(u"de antes"_s));
        QVERIFY(
            !QSettings(archivo, QSettings::IniFormat).contains(nombre_password_antigua.toString()));
        QCOMPARE(esperar(llavero->leer()), std::optional(u"de antes"_s));
        QVERIFY(esperar(llavero->quitar()));
    }

    // No secret service: every job ends (failing), nothing is remembered, nothing hangs.
    void sin_llavero_no_recuerda()
    {
        auto llavero = crear_credenciales(2s, nombre_);
        QCOMPARE(esperar(llavero->leer()), ausente);
        QVERIFY(!esperar(llavero->escribir(u"clave"_s)));
        QVERIFY(!esperar(llavero->quitar()));

        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(u"tikora.ini"_s);
        QSettings(archivo, QSettings::IniFormat)
            .setValue(nombre_password_antigua.toString(), u"de antes"_s);
        Tiempos cortos;
        cortos.limite_credenciales = 2s;
        Preferencias prefs(archivo, *llavero, cortos);
        esperar(prefs.escribir_password(u"nueva"_s));
        QCOMPARE(esperar(prefs.leer_password()), ausente);
        QSettings despues(archivo, QSettings::IniFormat);
        QCOMPARE(despues.value(nombre_password_antigua.toString()).toString(), u"de antes"_s);
        QFile texto(archivo);
        QVERIFY(texto.open(QIODevice::ReadOnly));
        QVERIFY(!texto.readAll().contains("nueva"));
    }
};

QTEST_GUILESS_MAIN(PruebaLlavero)
#include "prueba_llavero.moc"
