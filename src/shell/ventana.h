#pragma once

#include <QCoroTask>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

// The name people see: the window's title and the title of every message.
inline const QString nombre_programa = QStringLiteral("Tikora Desktop");

// The program's icon at every size it is drawn at (the clock of the logo).
QIcon icono_programa();
// The name and icon on the application, so that every window and dialog carries them, and the
// desktop entry the windows belong to (Wayland matches them by it).
void poner_identidad();
// The name and desktop entry alone, and the icon once a window's first frame is out: decoding its
// seven sizes (with the image plugins the decoder looks up) and handing them to the window system
// cost the start as much as building the first screen, and the frame does not draw the icon. It
// goes on the windows already shown too. Installed after any other filter that takes the frame's
// event (application filters installed later see events first).
void poner_nombre();
void poner_icono_tras_primer_cuadro();
// Calls hecho once, after a window's first frame is out; installed on the same terms.
void tras_primer_cuadro(std::function<void()> hecho);

// The one main window: a plain host for the navigator's layers, titled nombre_programa.
class Ventana : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize tamano{950, 750};
    explicit Ventana(QWidget *parent = nullptr);
};

// A display as the window placement sees it.
struct Monitor {
    QRect geometria;
    QRect area_trabajo;  // empty when the platform does not know it
};

// The work area (else the whole area) of the display holding the pointer; of the first display
// (the primary) when none holds it.
QRect area_de_trabajo(QPoint puntero, const QList<Monitor> &monitores);
// The same for the real displays and mouse pointer, primary first.
QRect area_de_trabajo_actual();
// The window's own area (inside its frame) in the area: 950 x 750 where that fits with the frame,
// else the largest size that fits (the pages scroll); the frame centred in the area.
QRect geometria_ventana(const QRect &area, const QMargins &marco = {});

// Brings the window out of full screen, maximised or minimised, gives it the fixed geometry of
// geometria_ventana, makes its background transparent, then shows and focuses it.
QCoro::Task<> preparar_ventana(QWidget &ventana, QRect area);
// The same on the work area of the display under the mouse pointer.
QCoro::Task<> preparar_ventana(QWidget &ventana);
