#pragma once

#include <QString>

class QWidget;

// The gallery: pictures of screens and shell pieces to look at, written to <build folder>/galeria
// (or the folder in the environment variable TIKORA_GALERIA).
QString carpeta_galeria();

// Renders the widget as the window shows it (a top-level widget is first given the window's
// 950 x 750) into <gallery>/<nombre>.png. Gives the file's path, or "" when it could not be
// written.
QString guardar_galeria(QWidget &widget, const QString &nombre);
