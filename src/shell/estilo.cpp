#include "shell/estilo.h"

#include "shell/consola.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QStyleFactory>

namespace {

// The family a packaged font file registered (the one whose name carries the hint, when it
// registers several), or "" when it could not be loaded. The fonts are packaged uncompressed, so
// the font engine reads them straight from the program's image instead of a copy in the heap.
QString familia_de(const QString &archivo, QStringView pista)
{
    const QResource recurso(archivo);
    const QByteArray datos =
        recurso.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(recurso.data()), recurso.size())
            : recurso.uncompressedData();
    const int id = datos.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(datos);
    const QStringList familias = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (familias.isEmpty()) {
        consola(QStringLiteral("No se pudo cargar la fuente ") + archivo);
        return {};
    }
    for (const QString &familia : familias) {
        if (!pista.isEmpty() && familia.contains(pista))
            return familia;
    }
    return familias.first();
}

} // namespace

bool registrar_fuentes()
{
    static const bool registradas = [] {
        const QString regular = familia_de(QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"), {});
        // The medium face registers as "Roboto Medium" (fontconfig also lists it under "Roboto",
        // where asking for the family alone would give the regular face).
        const QString medium = familia_de(QStringLiteral(":/assets/fonts/Roboto-Medium.ttf"), u"Medium");
        if (!regular.isEmpty())
            QFont::insertSubstitution(QStringLiteral("rregular"), regular);
        if (!medium.isEmpty())
            QFont::insertSubstitution(QStringLiteral("rmedium"), medium);
        return !regular.isEmpty() && !medium.isEmpty();
    }();
    return registradas;
}

QString hoja_estilo()
{
    return QStringLiteral(R"(
*[clase="tarjeta"] { background-color: #ffffff; border-radius: 8px; }

QLabel[clase="titulo_dialogo"] { font-family: rmedium; font-size: 20px; color: #212121; }
*[clase="texto_dialogo"] { font-family: rregular; font-size: 16px; color: #5f5f5f; background: transparent; border: none; }
QTextEdit[clase="texto_dialogo"] { selection-background-color: #bbdefb; selection-color: #212121; }
*[clase="secundario"] { color: #757575; }

QPushButton[clase="texto"] {
    background-color: transparent; border: none; border-radius: 4px;
    color: #2196f3; font-family: rmedium; font-size: 14px;
    padding: 8px 12px; min-width: 40px;
}
QPushButton[clase="texto"]:hover { background-color: rgba(33, 150, 243, 20); }
QPushButton[clase="texto"]:focus { background-color: rgba(33, 150, 243, 31); }
QPushButton[clase="texto"]:pressed { background-color: rgba(33, 150, 243, 61); }
QPushButton[clase="texto"]:disabled { color: #bdbdbd; }

QPushButton[clase="relleno"] {
    background-color: #2196f3; color: #ffffff; border: none; border-radius: 4px;
    font-family: rregular; font-size: 16px; padding: 10px 20px;
}
QPushButton[clase="relleno"]:disabled { background-color: #e0e0e0; color: #9e9e9e; }

QLabel[clase="banda_titulo"] {
    background-color: #e6e6e6; color: #02335e; padding: 10px;
    font-family: rregular; font-size: 18px;
}

QLineEdit {
    background-color: #ffffff; color: #212121; border: 1px solid #bdbdbd; border-radius: 4px;
    padding: 9px 12px; font-family: rregular; font-size: 16px;
    selection-background-color: #90caf9; selection-color: #212121;
    lineedit-password-character: 8226;
}
QLineEdit:hover { border-color: #757575; }
QLineEdit:focus { border: 2px solid #2196f3; padding: 8px 11px; }

QFrame[clase="tarjeta"] QLabel { font-family: rregular; font-size: 16px; color: #212121; }

QCheckBox { font-family: rregular; font-size: 16px; spacing: 10px; }
QCheckBox[clase="claro"] { color: #ffffff; }
QCheckBox::indicator {
    width: 16px; height: 16px; border: 2px solid #757575; border-radius: 3px; background-color: #ffffff;
}
QCheckBox::indicator:checked { background-color: #2196f3; border-color: #2196f3; image: url(:/assets/iconos/check.png); }
QCheckBox::indicator:focus { border-color: #2196f3; }

QProgressBar {
    background-color: rgba(33, 150, 243, 64); border: none; border-radius: 0px;
    min-height: 4px; max-height: 4px; text-align: center; color: transparent;
}
QProgressBar::chunk { background-color: #2196f3; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 70); border-radius: 2px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 70); border-radius: 2px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #ffffff; }
QCalendarWidget QToolButton {
    color: #212121; background: transparent; border: none; border-radius: 4px;
    font-family: rmedium; font-size: 16px; padding: 6px 10px;
}
QCalendarWidget QToolButton:hover { background-color: rgba(0, 0, 0, 15); }
QCalendarWidget QAbstractItemView {
    font-family: rregular; font-size: 14px; outline: 0;
    selection-background-color: #2196f3; selection-color: #ffffff;
}

QToolTip { background-color: #616161; color: #ffffff; border: none; padding: 4px 8px; font-size: 12px; }
)");
}

void instalar_estilo(QApplication &aplicacion)
{
    registrar_fuentes();
    // One style on every platform, so the sheet draws alike on Windows and here.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QFont base(QStringLiteral("rregular"));
    base.setPixelSize(14);
    QApplication::setFont(base);
    aplicacion.setStyleSheet(hoja_estilo());
}
