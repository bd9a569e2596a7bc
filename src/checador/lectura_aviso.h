#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// A notice of the service: the title line's text and colours, and the body.
struct Aviso {
    QString titulo;    // plain text
    QString coltit;    // colour text of the title's letters, with or without "#"
    QString fondotit;  // colour text of the title line's background
    QString mensaje;   // an HTML fragment from outside: rendered, never trusted
};

// What the check makes of the decoded body of one answer.
struct LecturaAviso {
    enum class Tipo {
        nada,   // no window, no message
        aviso,  // open the window with `aviso`
        falla,  // console "Http Connection Error", then `falla` through mensaje_final
    };
    Tipo tipo = Tipo::nada;
    // The console line with the value of "respuesta" ("null" when missing); none when the body
    // is not a JSON object.
    std::optional<QString> respuesta;
    Aviso aviso;
    QString falla;

    static inline const QString texto_incompleto =
        QStringLiteral("El aviso recibido está incompleto.");
    static inline const QString texto_no_objeto =
        QStringLiteral("La respuesta del aviso no es un objeto JSON.");

    static LecturaAviso desde(const QString &texto);
};

// The colour of a notice colour text ("#" removed, "0xff" in front), if it is hexadecimal.
std::optional<QColor> color_de_aviso(const QString &texto);

// The notice body as the window sets it: the HTML, or its plain text when its tables nest deeper
// than `anidamiento_maximo`. The toolkit lays nested tables out in a time that grows exponentially
// with their depth (a 276-byte fragment of 17 levels took 6 s), and a fragment needs no tables at
// all for that: a stray "<td>" opens one. No notice a person reads nests tables that deep.
struct CuerpoAviso {
    static constexpr int anidamiento_maximo = 4;
    QString texto;
    bool html = true;

    static CuerpoAviso desde(const QString &mensaje);
};

// What the notice body may load of `nombre`, for a document of the toolkit's rich-text subset
// (QTextDocument::ResourceType in `tipo`): only the program's own packaged resources (":/..." or
// "qrc:/..."). Nothing else is read: no local file, no network, no name the document would look up
// on disk. A refused or undecodable picture is a transparent pixel, because for a missing one the
// toolkit would try to load the name from disk itself; never a null value, for the same reason.
QVariant recurso_aviso(int tipo, const QUrl &nombre);
