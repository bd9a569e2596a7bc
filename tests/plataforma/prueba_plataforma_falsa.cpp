/*
 * Scripts the fake cameras, location, permissions and launcher, then checks that they play the
 * script back and keep a true record of what was asked of them. A test typically sets fields on a
 * fake, awaits its operations and finally reads the counters and lists the fake filled in. The
 * camera tests also follow a device through opening, start, picture and release, because the fake
 * has to track which camera is open and not merely return prepared answers.
 */
#include "plataforma_falsa.h"

#include <QImageReader>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the event loop until the task ends and gives its result. A QCoro task can be moved but not
// copied, hence the move here and at the callers that keep a task in a variable.
template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

}  // namespace

// QTest columns and QFETCH identify their values by meta-type, and this macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Intento<PermisoUbicacion>)
Q_DECLARE_METATYPE(Intento<Posicion>)

// The fakes do what the screens' tests script, and keep the camera rule of the real layer.
class PruebaPlataformaFalsa : public QObject {
    Q_OBJECT

private slots:
    void camara_data()
    {
        QTest::addColumn<bool>("sin_camaras");
        QTest::addColumn<QString>("fallo_inicio");
        QTest::addColumn<QString>("fallo_foto");
        // An empty text means that the step succeeds, so the same column serves both as the script
        // and as the expected error.
        QTest::newRow("works") << false << QString() << QString();
        QTest::newRow("no camera") << true << QString() << QString();
        QTest::newRow("start fails") << false << u"ocupada"_s << QString();
        QTest::newRow("picture fails") << false << QString() << u"disco lleno"_s;
    }

    void camara()
    {
        QFETCH(bool, sin_camaras);
        QFETCH(QString, fallo_inicio);
        QFETCH(QString, fallo_foto);
        CamarasFalsas camaras;
        if (sin_camaras)
            camaras.camaras.clear();
        camaras.fallo_inicio = fallo_inicio;
        camaras.fallo_foto = fallo_foto;

        const auto lista = camaras.listar();
        QCOMPARE(lista.isEmpty(), sin_camaras);
        if (sin_camaras)
            return;

        auto camara = camaras.abrir(lista.first());
        // Opening alone gives no picture: the frame stays null until the start has succeeded.
        QVERIFY(camara->cuadro().isNull());
        const Intento<> inicio = esperar(camara->inicializar());
        // A successful attempt has an empty error text, so this one comparison covers the rows
        // that start and the row that fails with "ocupada".
        QCOMPARE(inicio.error(), fallo_inicio);
        QCOMPARE(camara->inicializada(), fallo_inicio.isEmpty());
        if (!inicio)
            return;
        QCOMPARE(camara->cuadro().pixelColor(0, 0), camaras.color);

        const Intento<QString> foto = esperar(camara->tomar_foto(std::chrono::seconds(1)));
        QCOMPARE(foto.error(), fallo_foto);
        if (foto) {
            // The fake lists just the picture whose path it returned; in the "disco lleno" row
            // there is no path to follow.
            QCOMPARE(camaras.fotos, QStringList{*foto});
            // The format is read from the file itself, so the fake must have written a real JPEG
            // and not only made up a path.
            QCOMPARE(QImageReader(*foto).format(), QByteArray("jpeg"));
        }
        esperar(camara->liberar());
        // The count is read while the camera object still exists, so it is the explicit release
        // that is measured and not the destructor.
        QCOMPARE(camaras.liberaciones, 1);
        QCOMPARE(camaras.abiertas_ahora(), 0);
    }

    // Like the real layer: a second open releases the camera left open, and says so.
    void segunda_apertura()
    {
        CamarasFalsas camaras;
        auto primera = camaras.abrir(camaras.camaras.at(0));
        QVERIFY(esperar(primera->inicializar()).ok());
        // The first camera is still held and started at this point, which is what makes the
        // release a forced one.
        auto segunda = camaras.abrir(camaras.camaras.at(1));
        QVERIFY(primera->liberada());
        QCOMPARE(camaras.cierres_forzados, 1);
        QCOMPARE(camaras.abiertas_ahora(), 1);
        // The openings are recorded in order and stay listed after a release; the match also means
        // that the default list holds exactly these two cameras.
        QCOMPARE(camaras.abiertas, camaras.camaras);
        // Destroying the object is enough to close the camera, with no call to liberar.
        segunda.reset();
        QCOMPARE(camaras.abiertas_ahora(), 0);
    }

    // Held operations let a test act in the middle of a start or a picture.
    void retenciones()
    {
        CamarasFalsas camaras;
        camaras.retener_inicio.activa = true;
        auto camara = camaras.abrir(camaras.camaras.first());
        // A QCoro task starts running when it is called, so the start is already held on the next
        // line without any turn of the event loop.
        auto inicio = camara->inicializar();
        QCOMPARE(camaras.retener_inicio.retenidas(), 1);
        QVERIFY(!camara->inicializada());
        camaras.retener_inicio.soltar();
        QVERIFY(esperar(std::move(inicio)).ok());

        camaras.retener_foto.activa = true;
        auto foto = camara->tomar_foto(std::chrono::seconds(1));
        QCOMPARE(camaras.retener_foto.retenidas(), 1);
        // The release must come before the held picture is let go: the picture then resumes on a
        // released camera, has to fail and must leave no file in the list.
        esperar(camara->liberar());
        camaras.retener_foto.soltar();
        QVERIFY(!esperar(std::move(foto)).ok());
        QVERIFY(camaras.fotos.isEmpty());
    }

    void ubicacion_data()
    {
        QTest::addColumn<bool>("activo");
        QTest::addColumn<Intento<PermisoUbicacion>>("permiso");
        QTest::addColumn<Intento<Posicion>>("posicion");
        const Intento<Posicion> fijo(Posicion{19.5, -99.25});
        QTest::newRow("fix") << true << Intento<PermisoUbicacion>(PermisoUbicacion::siempre)
                             << fijo;
        // The three answers are scripted independently: with the service off or the permission
        // denied, the fake still returns the fix, so the order of the questions is up to the code
        // that uses it.
        QTest::newRow("service off")
            << false << Intento<PermisoUbicacion>(PermisoUbicacion::mientras_se_usa) << fijo;
        QTest::newRow("denied") << true << Intento<PermisoUbicacion>(PermisoUbicacion::denegado)
                                << fijo;
        QTest::newRow("denied forever")
            << true << Intento<PermisoUbicacion>(PermisoUbicacion::denegado_siempre) << fijo;
        QTest::newRow("permission fails")
            << true << Intento<PermisoUbicacion>::fallo(u"raro"_s) << fijo;
        QTest::newRow("fix fails")
            << true << Intento<PermisoUbicacion>(PermisoUbicacion::mientras_se_usa)
            << Intento<Posicion>::fallo(u"sin señal"_s);
    }

    void ubicacion()
    {
        QFETCH(bool, activo);
        QFETCH(Intento<PermisoUbicacion>, permiso);
        QFETCH(Intento<Posicion>, posicion);
        UbicacionFalsa falsa;
        falsa.activo = activo;
        falsa.permiso_actual = permiso;
        falsa.posicion = posicion;

        QCOMPARE(esperar(falsa.servicio_activo()), activo);
        const Intento<PermisoUbicacion> dado = esperar(falsa.permiso());
        QCOMPARE(dado.error(), permiso.error());
        // The value may be read only when the attempt succeeded; a failed one has just its error,
        // compared above.
        if (dado)
            QCOMPARE(*dado, *permiso);
        const Intento<Posicion> fijo = esperar(falsa.posicion_actual(std::chrono::seconds(1)));
        QCOMPARE(fijo.error(), posicion.error());
        if (fijo)
            QCOMPARE(fijo->latitud, posicion->latitud);
        // These counts must be read before the repeated calls below, which would raise the last
        // two to 2.
        QCOMPARE(falsa.consultas_servicio, 1);
        QCOMPARE(falsa.consultas_permiso, 1);
        QCOMPARE(falsa.pedidos_posicion, 1);

        // The script holds for every later call, failure texts included.
        QCOMPARE(esperar(falsa.permiso()).error(), permiso.error());
        QCOMPARE(esperar(falsa.posicion_actual(std::chrono::seconds(1))).error(), posicion.error());
    }

    void permisos_y_lanzador()
    {
        PermisosFalsos permisos;
        permisos.camara = EstadoPermiso::denegado;
        permisos.almacenamiento = EstadoPermiso::denegado;
        permisos.almacenamiento_tras_pedir = EstadoPermiso::denegado_siempre;
        QCOMPARE(esperar(permisos.estado_camara()), EstadoPermiso::denegado);
        // The answer to a request is scripted apart from the current state: the camera was denied
        // a moment ago, yet asking grants it by default, while storage goes from denegado to the
        // denegado_siempre set above.
        QCOMPARE(esperar(permisos.pedir_camara()), EstadoPermiso::concedido);
        QCOMPARE(esperar(permisos.pedir_almacenamiento()), EstadoPermiso::denegado_siempre);
        QCOMPARE(permisos.pedidos_camara, 1);
        QCOMPARE(permisos.pedidos_almacenamiento, 1);

        LanzadorFalso lanzador;
        const QUrl pagina(u"https://tikora.example/privacidad.php"_s);
        QVERIFY(lanzador.puede_abrir(pagina));
        QVERIFY(!lanzador.puede_abrir(QUrl(u"file:///etc/passwd"_s)));
        QVERIFY(esperar(lanzador.abrir(pagina)));
        lanzador.ajustes_ok = false;
        QVERIFY(!esperar(lanzador.abrir_ajustes(u"ms-settings:privacy-location"_s)));
        // This switch overrides the judgement of the address, so even the page accepted earlier is
        // now refused.
        lanzador.puede = false;
        QVERIFY(!lanzador.puede_abrir(pagina));
        // Three direct questions were asked, two about the page and one about the file; abrir adds
        // none of its own.
        QCOMPARE(lanzador.consultadas.size(), 3);
        QCOMPARE(lanzador.abiertas, QList<QUrl>{pagina});
        // The settings page is recorded although opening it was scripted to fail, so a test can
        // see the attempt.
        QCOMPARE(lanzador.ajustes, QStringList{u"ms-settings:privacy-location"_s});
    }
};

QTEST_MAIN(PruebaPlataformaFalsa)
#include "prueba_plataforma_falsa.moc"
