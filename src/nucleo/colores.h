#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// The colour rule: "0x" + hexadecimal digits, of which the lowest 32 bits are alpha, red, green,
// blue. Absent when the text is not such a number.
std::optional<QColor> color_de_texto(QStringView texto);
// "0xff" + the stored text with every "#" removed.
QString texto_de_color(QStringView guardado);
