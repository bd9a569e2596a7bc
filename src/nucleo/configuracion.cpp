/*
 * Reads the run's settings from an INI file and builds request addresses from them. Reading ends
 * at the first problem with a one-line failure, so a caller gets a complete Configuracion or none.
 * Absent keys leave the built-in defaults in place. The accessors take an empty preferencias or
 * credenciales as the sign to fall back to the user's own data, while servicio and sitio join a
 * path to their base through one shared helper.
 */
#include "nucleo/configuracion.h"

#include "nucleo/preferencias.h"
#include "plataforma/credenciales.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// QSettings turns an unquoted value with commas into a list; a base address is one text.
QString como_texto(const QVariant &valor)
{
    if (valor.metaType().id() == QMetaType::QStringList)
        return valor.toStringList().join(u',');
    return valor.toString();
}

std::optional<QUrl> direccion_base(const QString &texto)
{
    const QUrl url(texto.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme();
    // Text such as "localhost:8765" fails here, because QUrl takes "localhost" for the scheme.
    // Upper case passes, since QUrl lowers the scheme when it parses.
    if (!url.isValid() || (esquema != u"http" && esquema != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QUrl unir(const QUrl &base, QStringView ruta)
{
    // Slashes are trimmed on both sides so that exactly one joins the parts: "/app/" and "/x.php"
    // give "/app/x.php", and a base without a path gives "/x.php".
    QString camino = base.path(QUrl::FullyEncoded);
    while (camino.endsWith(u'/'))
        camino.chop(1);
    QStringView resto = ruta;
    while (resto.startsWith(u'/'))
        resto = resto.mid(1);
    QUrl url = base;
    url.setPath(camino + u'/' + resto, QUrl::TolerantMode);
    return url;
}

}  // namespace

Intento<Configuracion> Configuracion::desde_archivo(const QString &archivo)
{
    const QFileInfo info(archivo);
    if (!info.exists() || !info.isFile())
        return Intento<Configuracion>::fallo(
            QStringLiteral("Configuration file not found: %1").arg(archivo));
    if (!info.isReadable())
        return Intento<Configuracion>::fallo(
            QStringLiteral("Configuration file cannot be read: %1").arg(archivo));

    QSettings ini(archivo, QSettings::IniFormat);
    // The key list tells an absent key from an empty one. QSettings prefixes keys with their
    // section, so only those outside a section or under [General] match the plain names used
    // below.
    const QStringList claves = ini.allKeys();
    if (ini.status() != QSettings::NoError)
        return Intento<Configuracion>::fallo(
            QStringLiteral("Configuration file is not a valid INI file: %1").arg(archivo));

    Configuracion resultado;
    // A returned text means failure; nullopt means that the key was absent or its address was
    // accepted. The destination changes only on acceptance.
    const auto base = [&](const QString &clave, QUrl &destino) -> std::optional<QString> {
        if (!claves.contains(clave))
            return std::nullopt;
        const QString texto = como_texto(ini.value(clave));
        const auto url = direccion_base(texto);
        if (!url)
            return QStringLiteral("%1 in %2 is not an http or https address with a host: \"%3\"")
                .arg(clave, archivo, QString(texto).replace(u'\n', u' ').replace(u'\r', u' '));
        destino = *url;
        return std::nullopt;
    };
    if (auto error = base(QStringLiteral("service_base"), resultado.service_base))
        return Intento<Configuracion>::fallo(*error);
    if (auto error = base(QStringLiteral("site_base"), resultado.site_base))
        return Intento<Configuracion>::fallo(*error);

    // These three are unchecked: an absent key yields an invalid QVariant, whose text is empty.
    resultado.camara = como_texto(ini.value(QStringLiteral("camara")));
    resultado.ubicacion = como_texto(ini.value(QStringLiteral("ubicacion")));
    resultado.ruta_nmea = como_texto(ini.value(QStringLiteral("nmea")));

    // Where the user's data goes: named or left out, never empty.
    const auto no_vacio = [&](const QString &clave, QString &destino) -> std::optional<QString> {
        if (!claves.contains(clave))
            return std::nullopt;
        const QString texto = como_texto(ini.value(clave)).trimmed();
        if (texto.isEmpty())
            return QStringLiteral("%1 in %2 is empty").arg(clave, archivo);
        destino = texto;
        return std::nullopt;
    };
    if (auto error = no_vacio(QStringLiteral("preferencias"), resultado.preferencias))
        return Intento<Configuracion>::fallo(*error);
    if (auto error = no_vacio(QStringLiteral("credenciales"), resultado.credenciales))
        return Intento<Configuracion>::fallo(*error);
    // The guard keeps an unset path empty, which archivo_preferencias relies on. With the INI file
    // in /a/b, "../p.ini" becomes /a/p.ini, whatever the working directory.
    if (!resultado.preferencias.isEmpty())
        resultado.preferencias = QDir::cleanPath(info.absoluteDir().absoluteFilePath(
            QDir::fromNativeSeparators(resultado.preferencias)));
    return resultado;
}

QString Configuracion::archivo_preferencias() const
{
    return preferencias.isEmpty() ? Preferencias::archivo_por_defecto() : preferencias;
}

QString Configuracion::nombre_credenciales() const
{
    // The leading :: reaches the global constant; inside the class the bare name means this
    // method.
    return credenciales.isEmpty() ? ::nombre_credenciales : credenciales;
}

QString Configuracion::carpeta_fotos() const
{
    return preferencias.isEmpty() ? QString() : QFileInfo(preferencias).path() + u"/fotos";
}

QUrl Configuracion::servicio(QAnyStringView ruta) const
{
    return unir(service_base, ruta.toString());
}

QUrl Configuracion::sitio(QAnyStringView ruta) const
{
    return unir(site_base, ruta.toString());
}
