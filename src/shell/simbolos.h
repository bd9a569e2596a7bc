#pragma once

#include <QColor>
#include <QIcon>

// Small line-art symbols drawn with QPainter, so they take any colour and stay sharp at any scale.
enum class Simbolo { persona, candado, escudo };

QIcon icono(Simbolo simbolo, const QColor &color);
