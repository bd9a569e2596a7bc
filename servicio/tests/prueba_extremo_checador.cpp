// End to end: each demo user signs in through the real sign-in screen against the real stand-in
// service (strict: a request that strays from the contract is refused), lands on the clock-in
// screen of their branch and registers an "Entrada" with the simulated camera and location. The
// service's database then holds the record, with the picture and the coordinates its clock type
// asks for, and the demo notice opens over the final message.

#include "checador/camara_checador.h"
#include "checador/checador.h"
#include "pantallas_prueba.h"
#include "plataforma/camaras.h"
#include "plataforma/permisos.h"
#include "plataforma/ubicacion.h"
#include "servicio_en_marcha.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int espera_ms = ServicioEnMarcha::espera_ms;  // a deadline, not a measure of speed

Tiempos tiempos_extremo()
{
    Tiempos t = tiempos_de_prueba();
    t.limite_peticion = std::chrono::milliseconds(espera_ms);
    t.limite_foto = std::chrono::milliseconds(10000);
    t.limite_ubicacion = std::chrono::milliseconds(10000);
    return t;
}

// The test Entorno with the simulated camera and location of the program instead of the fakes.
struct Extremo {
    ServicioEnMarcha servicio;
    PantallasPrueba e{tiempos_extremo()};
    QTemporaryDir fotos;
    std::unique_ptr<Camaras> camaras = crear_camaras(true, fotos.path());
    std::unique_ptr<Ubicacion> ubicacion = crear_ubicacion(true);
    std::unique_ptr<Permisos> permisos = crear_permisos(*camaras, fotos.path());
    Entorno entorno{e.configuracion, *e.preferencias, *e.servicio,           e.navegador,
                    e.dialogos,      e.ciclo_vida,    *e.imagenes,           *camaras,
                    *ubicacion,      *permisos,       e.plataforma.lanzador, e.tiempos};

    // The screens go before the devices they use.
    ~Extremo() { e.cerrar(); }

    bool iniciar()
    {
        if (!servicio.iniciar_estricto())
            return false;
        e.configuracion.service_base = servicio.base();
        e.configuracion.site_base = servicio.base();
        e.navegador.usar_entorno(entorno);
        return true;
    }

    QWidget *dialogo(const QString &nombre) const
    {
        const auto abiertos = e.ventana.findChildren<QWidget *>(nombre);
        for (auto it = abiertos.crbegin(); it != abiertos.crend(); ++it) {
            if (e.navegador.contiene(*it))
                return *it;
        }
        return nullptr;
    }
};

}  // namespace

class PruebaExtremoChecador : public QObject {
    Q_OBJECT
private slots:
    void entrada_real_data();
    void entrada_real();
};

void PruebaExtremoChecador::entrada_real_data()
{
    QTest::addColumn<QString>("correo");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<int>("usuario");
    QTest::newRow("Ana, foto y ubicación")
        << u"ana@tikora.demo"_s << u"ana1234"_s << u"completo"_s << 101;
    QTest::newRow("Bruno, ubicación")
        << u"bruno@tikora.demo"_s << u"bruno1234"_s << u"sinfoto"_s << 102;
    QTest::newRow("Carla, foto") << u"carla@tikora.demo"_s << u"carla1234"_s << u"sinubicacion"_s
                                 << 103;
    QTest::newRow("Diego, nada") << u"1004"_s << u"diego1234"_s << u"sinnada"_s << 104;
}

void PruebaExtremoChecador::entrada_real()
{
    QFETCH(QString, correo);
    QFETCH(QString, pass);
    QFETCH(QString, pagina);
    QFETCH(int, usuario);

    Extremo x;
    QVERIFY(x.iniciar());
    x.e.navegador.reemplazar(u"/home"_s);
    QTRY_VERIFY_WITH_TIMEOUT(x.e.hijo<QLineEdit>(u"correo"_s)
                                 && x.e.hijo<QLineEdit>(u"correo"_s)->isVisible(),
                             espera_ms);
    for (const auto &[campo, texto] :
         {std::pair{u"correo"_s, correo}, {u"pass"_s, pass}, {u"idemp"_s, u"1000"_s}})
        QTest::keyClicks(x.e.hijo<QLineEdit>(campo), texto);
    QTest::mouseClick(x.e.hijo<QAbstractButton>(u"ingresar"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(x.e.pagina_actual(), pagina, espera_ms);

    auto *estado = x.e.navegador.actual()->findChild<ChecadorState *>();
    QVERIFY(estado);
    QTRY_VERIFY_WITH_TIMEOUT(!estado->cargando && estado->botones_visibles(), espera_ms);
    auto *entrada = x.e.hijo<QAbstractButton>(u"entrada"_s);
    if (estado->tipo.foto)
        QTRY_VERIFY_WITH_TIMEOUT(estado->camara()->lista(), espera_ms);
    QTest::mouseClick(entrada, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(x.dialogo(u"dialogo_confirmar"_s), espera_ms);
    QTest::mouseClick(
        x.dialogo(u"dialogo_confirmar"_s)->findChild<QAbstractButton *>(u"boton_aceptar"_s),
        Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(x.e.texto_mensaje(), u"Tu Entrada se registró correctamente"_s,
                              espera_ms);
    // The company's notice for an "Entrada" opens over the final message.
    QTRY_VERIFY_WITH_TIMEOUT(x.e.navegador.actual()->objectName() == u"avisero"_s, espera_ms);

    x.servicio.detener();
    const QByteArray bitacora = x.servicio.bitacora();
    QVERIFY2(!bitacora.contains("estricto:"), bitacora.constData());

    auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"extremo"_s);
    db.setDatabaseName(x.servicio.dir.filePath(u"servicio.sqlite"_s));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        // The newest record of all is the one this test wrote.
        QVERIFY(
            q.exec(u"SELECT usuario_id, tipo, foto, latitud, longitud, tipo_checador FROM eventos "
                   "ORDER BY id DESC LIMIT 1"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), usuario);
        QCOMPARE(q.value(1).toString(), u"1"_s);
        QCOMPARE(!q.value(2).toString().isEmpty(), estado->tipo.foto);
        QCOMPARE(!q.value(3).isNull() && !q.value(4).isNull(), estado->tipo.ubicacion);
        QCOMPARE(q.value(5).toString(), estado->tipo.codigo.toString());
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"extremo"_s);
}

QTEST_MAIN(PruebaExtremoChecador)
#include "prueba_extremo_checador.moc"
