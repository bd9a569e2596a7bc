#pragma once

#include <QString>

class QImage;
class QWidget;

// The gallery: pictures of screens and shell pieces to look at, written to <build folder>/galeria
// (or the folder in the environment variable TIKORA_GALERIA).
QString carpeta_galeria();

// Renders the widget as the window shows it (a top-level widget is first given the window's
// 950 x 750) into <gallery>/<nombre>.png. Where the run has displays at 150 and 200 % (the
// galleries' escalas.json), the window is also moved to each and drawn again into
// <nombre>_150.png and <nombre>_200.png, then brought back; each of those, scaled down to 100 %,
// must look like the picture at 100 %. Gives the file's path, or "" when a picture could not be
// written or one at another scale differs (a warning says where).
QString guardar_galeria(QWidget &widget, const QString &nombre);

// The share (0 to 1) of the 8 x 8 blocks of the picture at 100 % whose mean colour differs from
// the other picture's, scaled down to the same size, by more than anti-aliasing and text hinting
// move it; 1 when the two do not cover the same area.
double diferencia_escalas(const QImage &al_100, const QImage &otra);
