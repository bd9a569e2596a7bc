#include "shell/diseno.h"

#include "base/consola.h"
#include "base/tarea.h"
#include "nucleo/preferencias.h"

#include <QPointer>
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

QColor color_o_defecto(const QString &texto, const QString &defecto)
{
    if (const auto color = color_de_texto(texto))
        return *color;
    // A redraw asks again and again; one line per bad text is enough.
    static QSet<QString> avisados;
    if (!avisados.contains(texto)) {
        avisados.insert(texto);
        consola(QStringLiteral("Color no válido: ") + texto);
    }
    return color_de_texto(defecto).value_or(QColor(Qt::black));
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
    sin_esperar(ver_diseno());
}

QCoro::Task<> Diseno::ver_diseno()
{
    QPointer self(this);
    Preferencias *prefs = co_await preferencias_.abrir();
    if (!self || !prefs)
        co_return;

    const auto leido = [prefs](Clave clave) -> std::optional<QString> {
        auto valor = prefs->leer(clave);
        if (!valor || valor->isEmpty())
            return std::nullopt;
        return valor;
    };
    const std::pair<Clave, QString *> colores[] = {
        {Clave::cfondo, &color_fondo},
        {Clave::cboton, &color_boton},
        {Clave::ctxtboton, &color_txtboton},
        {Clave::ciconos, &color_iconos},
    };
    for (const auto &[clave, campo] : colores) {
        if (const auto valor = leido(clave))
            *campo = texto_de_color(*valor);
    }
    if (const auto valor = leido(Clave::imglogin))
        img_login = *valor;
    if (const auto valor = leido(Clave::imglogo))
        img_logo = *valor;

    listo_ = true;
}

QColor Diseno::fondo() const
{
    return color_o_defecto(color_fondo, fondo_por_defecto);
}

QColor Diseno::boton() const
{
    return color_o_defecto(color_boton, boton_por_defecto);
}

QColor Diseno::txtboton() const
{
    return color_o_defecto(color_txtboton, txtboton_por_defecto);
}

QColor Diseno::iconos() const
{
    return color_o_defecto(color_iconos, iconos_por_defecto);
}
