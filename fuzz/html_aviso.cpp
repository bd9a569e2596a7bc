// The notice body: HTML from outside, read as the notice window reads it and laid out by the
// toolkit's rich-text subset at the width of the notice window, with the program's resource
// policy in place of the toolkit's.
#define TIKORA_FUZZ_GUI
#include "comun.h"

#include "checador/lectura_aviso.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {

class DocumentoAviso : public QTextDocument {
protected:
    QVariant loadResource(int tipo, const QUrl &nombre) override
    {
        const QVariant recurso = recurso_aviso(tipo, nombre);
        // A null value would make the document read the name from disk itself.
        TIKORA_EXIGIR(!recurso.isNull());
        return recurso;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    DocumentoAviso documento;
    documento.setDefaultStyleSheet(
        QStringLiteral("html { font-family: Roboto; font-size: 16px; }"));
    // As the notice window sets it: too deeply nested tables come as plain text.
    const CuerpoAviso cuerpo = CuerpoAviso::desde(fuzz::texto(datos, largo));
    if (cuerpo.html)
        documento.setHtml(cuerpo.texto);
    else
        documento.setPlainText(cuerpo.texto);
    documento.setTextWidth(918);  // the notice window's width less its margins
    documento.documentLayout()->documentSize();
    documento.toPlainText();
    return 0;
}
