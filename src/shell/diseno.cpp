/*
 * Turns the texts stored for the company's design into colours and image addresses, with a
 * fallback for each. Diseno reads the store into its public fields when built and again on
 * ver_diseno; colours pass through color_guardado at that moment, while image texts stay raw until
 * imagen_logo or imagen_login is applied to them.
 */
#include "shell/diseno.h"

#include "base/consola.h"
#include "nucleo/preferencias.h"

#include <QSet>

namespace {

const QString logo_empaquetado = QStringLiteral("qrc:/assets/logo.png");
const QString login_empaquetado = QStringLiteral("qrc:/assets/login.png");

QUrl imagen_por_regla(const QString &valor, QStringView marcador, const QString &empaquetada)
{
    if (valor.isEmpty() || valor == marcador)
        return QUrl(empaquetada);
    return QUrl(valor, QUrl::TolerantMode);
}

}  // namespace

QColor color_por_defecto(Clave clave)
{
    return color_de_texto(texto_de_color(definicion(clave).defecto)).value_or(QColor(Qt::black));
}

QColor color_guardado(Clave clave, const QString &guardado)
{
    if (guardado.isEmpty())
        return color_por_defecto(clave);
    // Only an unreadable text reaches the report below. The set holds the converted text, so
    // stored forms that texto_de_color makes equal share one console line.
    const QString texto = texto_de_color(guardado);
    if (const auto color = color_de_texto(texto))
        return *color;
    // Every screen reads the design again; one line per bad text is enough.
    static QSet<QString> avisados;
    if (!avisados.contains(texto)) {
        avisados.insert(texto);
        consola(QStringLiteral("Color no válido: ") + texto);
    }
    return color_por_defecto(clave);
}

QUrl imagen_logo(const QString &valor)
{
    return imagen_por_regla(valor, u"imagenes/logo.png", logo_empaquetado);
}

QUrl imagen_login(const QString &valor)
{
    return imagen_por_regla(valor, u"imagenes/login.png", login_empaquetado);
}

Diseno::Diseno(Preferencias &preferencias, QObject *parent)
    : QObject(parent), preferencias_(preferencias)
{
    ver_diseno();
}

void Diseno::ver_diseno()
{
    const Preferencias &prefs = preferencias_;
    const std::pair<Clave, QColor *> colores[] = {
        {Clave::cfondo, &color_fondo},
        {Clave::cboton, &color_boton},
        {Clave::ctxtboton, &color_txtboton},
        {Clave::ciconos, &color_iconos},
    };
    // value_or sends an absent key down the same path as an empty one, ending in the key's
    // default.
    for (const auto &[clave, campo] : colores)
        *campo = color_guardado(clave, prefs.leer(clave).value_or(QString()));
    img_login = prefs.valor(Clave::imglogin);
    img_logo = prefs.valor(Clave::imglogo);
}
