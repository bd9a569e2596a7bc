/*
 * Saves pictures of a widget at 100, 150 and 200 % and checks that the larger ones show the same
 * as the first. guardar_galeria settles the layout, moves the window to a screen of each scale,
 * grabs it and passes each pair to diferencia_escalas, which compares mean colours block by block.
 * A scale without a screen is skipped and does not count as a failure.
 */
#include "galeria.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

// Blocks whose mean colour differs by less than this (of 255, in any channel) count as equal.
constexpr int umbral_bloque = 24;
// Share of differing blocks allowed: glyphs are hinted to the pixel grid of each scale, and a
// spinner turns between two pictures (up to 0.3 % seen). A shadow or picture drawn without the
// scale in mind differs in 1 to 10 % of the blocks.
constexpr double diferencia_tolerada = 0.006;

void asentar(QWidget &widget)
{
    // Layouts and style sheets settle in posted events.
    widget.ensurePolished();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Gives null when no screen has the scale; callers must check.
QScreen *pantalla_al(qreal escala)
{
    const auto pantallas = QGuiApplication::screens();
    for (QScreen *pantalla : pantallas) {
        if (qFuzzyCompare(pantalla->devicePixelRatio(), escala))
            return pantalla;
    }
    return nullptr;
}

// The window stays on pantalla afterwards, so the caller has to move it back. A new screen can
// change the layout, hence the second settling.
QImage dibujar_en(QWidget &widget, QScreen *pantalla)
{
    QWidget *ventana = widget.window();
    if (ventana->screen() != pantalla) {
        ventana->setScreen(pantalla);
        asentar(widget);
    }
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QString carpeta_galeria()
{
    // The environment variable wins over the folder set at build time; the current directory is
    // the last resort.
    const QString elegida = qEnvironmentVariable("TIKORA_GALERIA");
    if (!elegida.isEmpty())
        return elegida;
#ifdef TIKORA_GALERIA_DIR
    return QStringLiteral(TIKORA_GALERIA_DIR);
#else
    return QDir::current().filePath(QStringLiteral("galeria"));
#endif
}

double diferencia_escalas(const QImage &al_100, const QImage &otra)
{
    // Sizes are compared in logical units: 1900 x 1500 pixels at 200 % match 950 x 750 at 100 %. A
    // null picture or another size counts as wholly different.
    if (al_100.isNull()
        || otra.deviceIndependentSize().toSize() != al_100.deviceIndependentSize().toSize())
        return 1.0;
    const QImage base = al_100.convertToFormat(QImage::Format_ARGB32);
    const QImage reducida =
        otra.scaled(base.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    constexpr int lado = 8;
    const auto suma_bloque = [](const QImage &imagen, int x0, int y0, int canal) {
        int suma = 0;
        for (int y = y0; y < y0 + lado; ++y) {
            // ARGB32 has four bytes per pixel, so canal picks one byte and the steps of 4 stay on
            // it.
            const uchar *fila = imagen.constScanLine(y) + x0 * 4 + canal;
            for (int x = 0; x < lado; ++x)
                suma += fila[x * 4];
        }
        return suma;
    };
    int bloques = 0;
    int distintos = 0;
    // Only whole blocks count: 950 x 750 gives 118 x 93 = 10974, leaving 6 pixels at the right and
    // bottom uncompared. The tolerated 0.6 % is then 65 blocks.
    for (int y0 = 0; y0 + lado <= base.height(); y0 += lado) {
        for (int x0 = 0; x0 + lado <= base.width(); x0 += lado) {
            ++bloques;
            for (int canal = 0; canal < 4; ++canal) {
                const int diferencia =
                    suma_bloque(base, x0, y0, canal) - suma_bloque(reducida, x0, y0, canal);
                // Compares sums instead of means, avoiding a division: 24 x 64 = 1536. One channel
                // over the limit marks the block, and the break keeps it from being counted twice.
                if (std::abs(diferencia) > umbral_bloque * lado * lado) {
                    ++distintos;
                    break;
                }
            }
        }
    }
    return bloques ? double(distintos) / bloques : 0.0;
}

QString guardar_galeria(QWidget &widget, const QString &nombre)
{
    if (widget.isWindow() && widget.size() != QSize(950, 750))
        widget.resize(950, 750);
    asentar(widget);

    const QDir carpeta(carpeta_galeria());
    if (!carpeta.mkpath(QStringLiteral(".")))
        return {};
    const QString ruta = carpeta.filePath(nombre + QStringLiteral(".png"));
    QScreen *original = widget.window()->screen();
    QScreen *al_100 = pantalla_al(1.0);
    // Without a 100 % screen the current one supplies the base picture.
    const QImage base = dibujar_en(widget, al_100 ? al_100 : original);
    bool bien = base.save(ruta, "PNG");
    for (const int porcentaje : {150, 200}) {
        QScreen *pantalla = pantalla_al(porcentaje / 100.0);
        if (!pantalla)
            continue;
        const QImage otra = dibujar_en(widget, pantalla);
        // A failed save is remembered but does not stop the loop, so the other pictures are still
        // written.
        bien &= otra.save(
            carpeta.filePath(nombre + u'_' + QString::number(porcentaje) + QStringLiteral(".png")),
            "PNG");
        const double diferencia = diferencia_escalas(base, otra);
        if (diferencia > diferencia_tolerada) {
            qWarning("%s at %d %% differs from 100 %%: %.2f %% of its blocks", qPrintable(nombre),
                     porcentaje, 100 * diferencia);
            bien = false;
        }
    }
    // Called for its side effect: it puts the window back on its first screen. The picture is
    // dropped.
    dibujar_en(widget, original);
    // An empty result means a save or comparison failed; files already written stay for
    // inspection.
    return bien ? ruta : QString();
}
