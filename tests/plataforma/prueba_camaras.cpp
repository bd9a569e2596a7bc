/*
 * Drives the camera layer through listing, opening, starting, previewing, photographing and
 * releasing, mostly with simulated cameras and at the end with the computer's own. Each test gets
 * a new Camaras object from init(), while the temporary picture folder is shared by them all. The
 * asynchronous calls are run to their end by esperar(), so the steps of a test happen strictly in
 * order. The permission objects are built on a Camaras object and report what happened to it, so
 * the result of a camera start shows up in a later permission query.
 */
#include "plataforma/camaras.h"
#include "plataforma/permisos.h"
#include "plataforma/vista_camara.h"

#include <QCameraDevice>
#include <QFile>
#include <QImageReader>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs an event loop until the task ends, so timers and frame signals keep being delivered
// meanwhile. It sets no time limit of its own.
template <typename T>
T esperar(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

void esperar(QCoro::Task<> tarea)
{
    QCoro::waitFor(std::move(tarea));
}

// Waits (with a watchdog) until the camera has sent n more preview frames.
bool recibe_cuadros(Camara &camara, int n)
{
    // The spy is created here, so frames sent before the call do not count.
    QSignalSpy cuadros(&camara, &Camara::cuadro_nuevo);
    while (cuadros.count() < n) {
        // The five seconds apply to each wait, not to the whole call: asking for 3 frames can take
        // up to about 15 seconds before it gives up.
        if (!cuadros.wait(5'000))
            return false;
    }
    return true;
}

// Gives the first camera with that lens, or a default description with an empty id when there is
// none. Callers that care check the id.
DescripcionCamara con_lente(const QList<DescripcionCamara> &lista, Lente lente)
{
    for (const auto &camara : lista) {
        if (camara.lente == lente)
            return camara;
    }
    return {};
}

}  // namespace

class PruebaCamaras : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // When this check fails, Qt Test does not run the test function, so no test works without
        // its folder.
        QVERIFY(carpeta_.isValid());
        camaras_ = crear_camaras(true, carpeta_.path());
    }

    // Drops the cameras object after each test, also after a failed one, so that no open camera is
    // carried into the next.
    void cleanup() { camaras_.reset(); }

    void simuladas_una_frontal_y_una_trasera()
    {
        const auto lista = camaras_->listar();
        // Two cameras in total, with one found for each lens, means exactly one front and one back
        // camera.
        QCOMPARE(lista.size(), 2);
        QVERIFY(!con_lente(lista, Lente::frontal).id.isEmpty());
        QVERIFY(!con_lente(lista, Lente::trasera).id.isEmpty());
    }

    // Open, start, preview, picture, release, and the same camera again after a pause.
    void ciclo_completo_y_reapertura()
    {
        const DescripcionCamara trasera = con_lente(camaras_->listar(), Lente::trasera);
        auto camara = camaras_->abrir(trasera);
        QVERIFY(!camara->inicializada());
        QCOMPARE(camara->descripcion(), trasera);
        QSignalSpy cambios(camara.get(), &Camara::estado_cambiado);

        const Intento<> inicio = esperar(camara->inicializar());
        QVERIFY2(inicio.ok(), qPrintable(inicio.error()));
        QVERIFY(camara->inicializada());
        // Starting may report more than one change, so only a minimum is asked for here. The
        // release further down must report exactly one.
        QVERIFY(cambios.count() >= 1);
        QVERIFY(recibe_cuadros(*camara, 3));
        QCOMPARE(camara->cuadro().size(), QSize(640, 480));

        // The preview widget paints the frame itself, with a child button over it.
        VistaCamara vista;
        // A 640x480 frame fitted to a height of 120 is 160 wide, so it covers x from 80 to 240.
        // The sample at x = 5 falls on the bare side and the one at x = 160 on the picture; the
        // button, from x = 260, touches neither.
        vista.resize(320, 120);
        auto *boton = new QWidget(&vista);
        boton->setGeometry(260, 60, 40, 40);
        vista.mostrar(camara.get());
        const QImage dibujo = vista.grab().toImage();
        // The whole picture, centred: a 4:3 frame in a wide box leaves the sides unpainted.
        const QColor fondo = dibujo.pixelColor(5, 60);
        QVERIFY(dibujo.pixelColor(160, 60) != fondo);

        const Intento<QString> foto = esperar(camara->tomar_foto(std::chrono::seconds(10)));
        QVERIFY2(foto.ok(), qPrintable(foto.error()));
        QVERIFY(foto->startsWith(carpeta_.path()));
        QImageReader lector(*foto);
        QCOMPARE(lector.format(), QByteArray("jpeg"));
        QCOMPARE(lector.read().size(), QSize(640, 480));

        const auto antes = cambios.count();
        esperar(camara->liberar());
        QVERIFY(camara->liberada());
        QCOMPARE(cambios.count(), antes + 1);
        QVERIFY(!camara->inicializada());
        QVERIFY(camara->cuadro().isNull());
        // After the release the centre shows the background again: the widget must not keep
        // painting the last frame.
        QCOMPARE(vista.grab().toImage().pixelColor(160, 60), fondo);
        // Release is final for a handle: it can neither take pictures nor be started again. Using
        // the camera once more takes a new handle from abrir().
        QVERIFY(!esperar(camara->tomar_foto(std::chrono::seconds(1))).ok());
        QVERIFY(!esperar(camara->inicializar()).ok());

        QTest::qWait(1'000);
        auto otra = camaras_->abrir(trasera);
        QVERIFY(esperar(otra->inicializar()).ok());
        QVERIFY(recibe_cuadros(*otra, 2));
        // Starting the new handle must not revive the old one, even though both stand for the same
        // camera.
        QVERIFY(!camara->inicializada());
    }

    // A second open releases the first: never two cameras open.
    void cambio_de_camara()
    {
        const auto lista = camaras_->listar();
        auto frontal = camaras_->abrir(con_lente(lista, Lente::frontal));
        QVERIFY(esperar(frontal->inicializar()).ok());
        QVERIFY(recibe_cuadros(*frontal, 1));
        // The two simulated cameras differ in colour near this corner, which later proves that the
        // frames come from the other camera.
        const QColor color_frontal = frontal->cuadro().pixelColor(2, 2);

        auto trasera = camaras_->abrir(con_lente(lista, Lente::trasera));
        // Opening is enough to release the first camera; the second has not been started yet at
        // this point.
        QVERIFY(frontal->liberada());
        QVERIFY(!esperar(frontal->tomar_foto(std::chrono::seconds(1))).ok());
        QVERIFY(esperar(trasera->inicializar()).ok());
        QVERIFY(recibe_cuadros(*trasera, 1));
        QVERIFY(trasera->cuadro().pixelColor(2, 2) != color_frontal);

        // Dropping the last handle releases the camera as well.
        QPointer<Camara> vigilada = trasera.get();
        trasera.reset();
        // The deletion may need a turn of the event loop, hence the retrying check.
        QTRY_VERIFY(vigilada.isNull());
    }

    // A start that fails is what the camera permission reports on the desktop.
    void inicio_fallido_y_permiso()
    {
        auto permisos = crear_permisos(*camaras_, carpeta_.path());
        QCOMPARE(esperar(permisos->estado_camara()), EstadoPermiso::concedido);

        // Opening an unknown id still gives a handle. The failure appears only when it is started,
        // and leaves the handle released.
        auto fantasma = camaras_->abrir({"no-existe", u"Ninguna"_s, Lente::externa});
        const Intento<> inicio = esperar(fantasma->inicializar());
        QVERIFY(!inicio.ok());
        QVERIFY(!inicio.error().isEmpty());
        QVERIFY(fantasma->liberada());
        QCOMPARE(esperar(permisos->pedir_camara()), EstadoPermiso::denegado);

        auto buena = camaras_->abrir(camaras_->listar().first());
        QVERIFY(esperar(buena->inicializar()).ok());
        // A later successful start turns the denied permission back into granted, so one failure
        // does not stick.
        QCOMPARE(esperar(permisos->estado_camara()), EstadoPermiso::concedido);
    }

    // A picture folder that cannot be made: the picture fails with a text, storage is denied.
    void carpeta_imposible()
    {
        QFile archivo(carpeta_.filePath(u"archivo"_s));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        // The folder would have to lie beneath an ordinary file, so it cannot be created, whatever
        // rights the user running the test has.
        const QString imposible = archivo.fileName() + u"/fotos"_s;

        auto camaras = crear_camaras(true, imposible);
        auto permisos = crear_permisos(*camaras, imposible);
        QCOMPARE(esperar(permisos->estado_almacenamiento()), EstadoPermiso::denegado);
        // Same cameras, usable folder: the storage answer follows the folder given to the
        // permissions object, not the one the cameras save to.
        auto buena_carpeta = crear_permisos(*camaras, carpeta_.path());
        QCOMPARE(esperar(buena_carpeta->pedir_almacenamiento()), EstadoPermiso::concedido);

        auto camara = camaras->abrir(camaras->listar().first());
        // A bad folder does not stop the start or the preview; only taking the picture fails, with
        // an error that names the folder.
        QVERIFY(esperar(camara->inicializar()).ok());
        QVERIFY(recibe_cuadros(*camara, 1));
        const Intento<QString> foto = esperar(camara->tomar_foto(std::chrono::seconds(5)));
        QVERIFY(!foto.ok());
        QVERIFY(foto.error().contains(imposible));
    }

    // The computer's own cameras: a camera that is not there fails to start, nothing crashes;
    // with no camera at all the list is empty.
    void camaras_reales()
    {
        auto reales = crear_camaras(false, carpeta_.path());
        const auto lista = reales->listar();
        QCOMPARE(lista.size(), QMediaDevices::videoInputs().size());

        auto fantasma = reales->abrir({"no-existe", u"Ninguna"_s, Lente::externa});
        const Intento<> inicio = esperar(fantasma->inicializar());
        QVERIFY(!inicio.ok());
        QCOMPARE(inicio.error(), u"La cámara no está disponible."_s);
        QVERIFY(reales->acceso_rechazado());
        QVERIFY(!esperar(fantasma->tomar_foto(std::chrono::seconds(1))).ok());
        // Releasing a handle whose start failed must simply finish.
        esperar(fantasma->liberar());
        // The skip comes last, so the checks on the absent camera run on every computer.
        if (!lista.isEmpty())
            QSKIP("this computer has a camera: the empty list cannot be seen");
        QVERIFY(lista.isEmpty());
    }

private:
    // Declared before camaras_, so it is destroyed after it, and the folder is still there while
    // the cameras shut down.
    QTemporaryDir carpeta_;
    std::unique_ptr<Camaras> camaras_;
};

QTEST_MAIN(PruebaCamaras)
#include "prueba_camaras.moc"
