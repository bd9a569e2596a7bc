#include "entorno_prueba.h"

#include "pendientes.h"
#include "shell/estilo.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Tiempos tiempos_de_prueba()
{
    Tiempos t;
    t.limite_peticion = 1500ms;
    t.espera_foto = 10ms;
    t.espera_camara = 10ms;
    t.espera_mensaje = 10ms;
    t.limite_credenciales = 300ms;
    t.limite_foto = 2000ms;
    t.limite_ubicacion = 2000ms;
    t.pausa_ubicacion = 10ms;
    return t;
}

namespace {

// Needs a started server, since both bases take its URL.
Configuracion configuracion_para(const ServidorPrueba &servidor)
{
    Configuracion c;
    c.service_base = servidor.url();
    c.site_base = servidor.url();
    return c;
}

// The program's look, installed once before the first window is built: pages built later inside
// a window that was there before the application's font was set were drawn in Qt's default font.
Tiempos con_estilo(Tiempos t)
{
    static const bool estilo = [] {
        instalar_estilo();
        return true;
    }();
    Q_UNUSED(estilo);
    return t;
}

}  // namespace

EntornoPrueba::EntornoPrueba(Tiempos t)
    : tiempos(con_estilo(t)), configuracion((servidor.iniciar(), configuracion_para(servidor))),
      preferencias(
          std::make_unique<Preferencias>(carpeta.filePath(u"tikora.ini"_s), credenciales, tiempos)),
      servicio(std::make_unique<Servicio>(configuracion)),
      imagenes(std::make_unique<Imagenes>(*servicio)), navegador(&ventana),
      dialogos(navegador), entorno{configuracion,
                                   *preferencias,
                                   *servicio,
                                   navegador,
                                   dialogos,
                                   ciclo_vida,
                                   *imagenes,
                                   plataforma.camaras,
                                   plataforma.ubicacion,
                                   plataforma.permisos,
                                   plataforma.lanzador,
                                   tiempos}
{
    navegador.usar_entorno(entorno);
    ventana.resize(Ventana::tamano);
    ventana.show();
}

EntornoPrueba::~EntornoPrueba()
{
    cerrar();
}

void EntornoPrueba::cerrar()
{
    // Pages go before the facilities they hold references to, and with them whatever is still
    // open over them, as when the window closes: a dialog taken away unanswered ends its wait.
    const auto paginas = navegador.paginas();
    // The loop walks its own copy of the list, which deleting pages cannot change.
    for (QWidget *pagina : paginas)
        delete pagina;
    const auto capas = ventana.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *capa : capas) {
        // Direct children the navigator does not know are left for the window to delete.
        if (navegador.contiene(capa))
            delete capa;
    }
    // Then every routine still waiting is let go, while what it comes back to lives: a pending
    // request ends as a failure when its manager goes, held fakes answer, and the resumptions
    // run. A frame left suspended here would stay so (and leak) when the test ends.
    imagenes.reset();
    // imagenes was built on servicio and so goes before it; the fakes are released only after the
    // facilities are gone. When the destructor calls cerrar a second time, resetting the empty
    // pointers does nothing.
    preferencias.reset();
    servicio.reset();
    credenciales.soltar();
    plataforma.soltar();
    correr_pendientes();
}

void EntornoPrueba::guardar(Clave clave, const QString &valor)
{
    QSettings archivo(archivo_preferencias(), QSettings::IniFormat);
    archivo.setValue(nombre(clave), valor);
    // Writes the value out now, so that it is in the file before a screen reads it.
    archivo.sync();
}

void EntornoPrueba::guardar_password_antigua(const QString &valor)
{
    QSettings archivo(archivo_preferencias(), QSettings::IniFormat);
    archivo.setValue(nombre_password_antigua.toString(), valor);
    archivo.sync();
}

void EntornoPrueba::guardar_sesion(const QString &usuario, const QString &tipo,
                                   const QString &sucursal, const QString &nombre_sucursal)
{
    guardar(Clave::usuario, usuario);
    guardar(Clave::tipo_checador, tipo);
    guardar(Clave::sucursal, sucursal);
    guardar(Clave::nsucursal, nombre_sucursal);
}

std::optional<QString> EntornoPrueba::guardado(Clave clave) const
{
    QSettings archivo(archivo_preferencias(), QSettings::IniFormat);
    // Tells a missing key from a stored empty text, which comes back as "" and not as nullopt.
    if (!archivo.contains(nombre(clave)))
        return std::nullopt;
    return archivo.value(nombre(clave)).toString();
}

bool EntornoPrueba::password_en_archivo() const
{
    return QSettings(archivo_preferencias(), QSettings::IniFormat)
        .contains(nombre_password_antigua.toString());
}

QString EntornoPrueba::archivo_preferencias() const
{
    return carpeta.filePath(u"tikora.ini"_s);
}

void EntornoPrueba::registrar_pagina_vacia(const QString &ruta)
{
    // ruta is captured by copy because the navigator may build the page long after this call has
    // returned.
    navegador.registrar(ruta, [ruta](Entorno &, QWidget *padre) {
        auto *pagina = new QLabel(ruta, padre);
        pagina->setObjectName(ruta);
        return pagina;
    });
}

QString EntornoPrueba::texto_mensaje() const
{
    const auto dialogos_abiertos = ventana.findChildren<QWidget *>(u"dialogo_mensaje"_s);
    // Goes backwards so that the dialog found last wins; one without a texto_mensaje child is
    // passed over.
    for (auto it = dialogos_abiertos.crbegin(); it != dialogos_abiertos.crend(); ++it) {
        // An unknown property reads as invalid, which tells a text editor, with its plainText,
        // from a label, with its text.
        if (auto *texto = (*it)->findChild<QWidget *>(u"texto_mensaje"_s))
            return texto->property("plainText").isValid() ? texto->property("plainText").toString()
                                                          : texto->property("text").toString();
    }
    return {};
}
