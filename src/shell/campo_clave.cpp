#include "shell/campo_clave.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace Qt::StringLiterals;

namespace {

QString tapar(const QString &texto, QChar marca)
{
    return QString(texto.size(), marca);
}

// What Qt tells of a line edit, with every text masked; no text can be set through it.
class AccesibleClave : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccesibleClave(CampoClave *campo) : QAccessibleWidget(campo, QAccessible::EditableText)
    {}

    CampoClave *campo() const { return static_cast<CampoClave *>(widget()); }
    QString tapado() const { return tapar(campo()->text(), campo()->marca()); }

    QString text(QAccessible::Text t) const override
    {
        QString texto = t == QAccessible::Value ? tapado() : QAccessibleWidget::text(t);
        if (texto.isEmpty() && t == QAccessible::Description)
            texto = campo()->placeholderText();
        return texto;
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.editable = true;
        estado.passwordEdit = true;
        estado.selectableText = true;
        estado.readOnly = campo()->isReadOnly();
        return estado;
    }

    void *interface_cast(QAccessible::InterfaceType tipo) override
    {
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }

    QString text(int inicio, int fin) const override
    {
        if (inicio > fin)
            return QString();
        return tapado().mid(inicio, fin - inicio);
    }
    // Every character is the same mark: a unit longer than a character (word, line, ...) is the
    // whole text. (The base's word search never ends at offset 0 of a text that starts with a
    // character that is no letter, as a mark.)
    QString textAtOffset(int offset, QAccessible::TextBoundaryType limite, int *inicio,
                         int *fin) const override
    {
        offset = normalizar(offset);
        if (limite == QAccessible::CharBoundary)
            return trozo(offset, offset + 1, inicio, fin);
        if (offset < 0 || offset > characterCount())
            return trozo(0, 0, inicio, fin);
        return trozo(0, characterCount(), inicio, fin);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType limite, int *inicio,
                             int *fin) const override
    {
        offset = normalizar(offset);
        if (limite == QAccessible::CharBoundary)
            return trozo(offset - 1, offset, inicio, fin);
        return trozo(0, 0, inicio, fin);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType limite, int *inicio,
                            int *fin) const override
    {
        offset = normalizar(offset);
        if (limite == QAccessible::CharBoundary)
            return trozo(offset + 1, offset + 2, inicio, fin);
        return trozo(0, 0, inicio, fin);
    }
    int characterCount() const override { return int(campo()->text().size()); }
    int cursorPosition() const override { return campo()->cursorPosition(); }
    void setCursorPosition(int posicion) override { campo()->setCursorPosition(posicion); }
    int selectionCount() const override { return campo()->hasSelectedText() ? 1 : 0; }
    void selection(int indice, int *inicio, int *fin) const override
    {
        *inicio = *fin = 0;
        if (indice != 0 || !campo()->hasSelectedText())
            return;
        *inicio = campo()->selectionStart();
        *fin = campo()->selectionEnd();
    }
    void addSelection(int inicio, int fin) override { setSelection(0, inicio, fin); }
    void removeSelection(int indice) override
    {
        if (indice == 0)
            campo()->deselect();
    }
    void setSelection(int indice, int inicio, int fin) override
    {
        if (indice == 0)
            campo()->setSelection(inicio, fin - inicio);
    }
    QString attributes(int offset, int *inicio, int *fin) const override
    {
        *inicio = *fin = offset;
        return QString();
    }
    // Every character is drawn as the same mark: a rectangle would tell nothing of the text.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &punto) const override
    {
        return campo()->cursorPositionAt(campo()->mapFromGlobal(punto));
    }
    void scrollToSubstring(int inicio, int) override { campo()->setCursorPosition(inicio); }

private:
    // -2 stands for the cursor, -1 for the end.
    int normalizar(int offset) const
    {
        if (offset == -2)
            return cursorPosition();
        return offset == -1 ? characterCount() : offset;
    }
    // The marks from inicio to fin, or nothing (offsets -1) when that is not a piece of the text.
    QString trozo(int desde, int hasta, int *inicio, int *fin) const
    {
        if (desde < 0 || hasta > characterCount() || desde >= hasta) {
            *inicio = *fin = -1;
            return QString();
        }
        *inicio = desde;
        *fin = hasta;
        return text(desde, hasta);
    }
};

QAccessibleInterface *interfaz_de_campo(const QString &clase, QObject *objeto)
{
    if (clase == u"CampoClave"_s)
        if (auto *campo = qobject_cast<CampoClave *>(objeto))
            return new AccesibleClave(campo);
    return nullptr;
}

void enmascarar(QAccessibleEvent *evento);

// The handler that was installed before the masking, if any.
QAccessible::UpdateHandler siguiente = nullptr;

void pasar(QAccessibleEvent *evento)
{
    if (siguiente) {
        siguiente(evento);
        return;
    }
    // updateAccessibility() has already given a table its model change, and no platform bridge
    // reads that event: sent again, the table would take the change twice.
    if (evento->type() == QAccessible::TableModelChanged)
        return;
    // With no handler installed, updateAccessibility() gives the event to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(evento);
    QAccessible::installUpdateHandler(enmascarar);
}

void enmascarar(QAccessibleEvent *evento)
{
    auto *texto = qobject_cast<CampoTexto *>(evento->object());
    if (texto && texto->recibiendo_foco()
        && (evento->type() == QAccessible::TextCaretMoved
            || evento->type() == QAccessible::TextSelectionChanged))
        return;  // see CampoTexto
    auto *campo = qobject_cast<CampoClave *>(texto);
    if (!campo) {
        pasar(evento);
        return;
    }
    const QChar marca = campo->marca();
    switch (evento->type()) {
    case QAccessible::TextInserted: {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(evento);
        QAccessibleTextInsertEvent tapado(campo, e->changePosition(),
                                          tapar(e->textInserted(), marca));
        tapado.setCursorPosition(e->cursorPosition());
        pasar(&tapado);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(evento);
        QAccessibleTextRemoveEvent tapado(campo, e->changePosition(),
                                          tapar(e->textRemoved(), marca));
        tapado.setCursorPosition(e->cursorPosition());
        pasar(&tapado);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(evento);
        QAccessibleTextUpdateEvent tapado(campo, e->changePosition(),
                                          tapar(e->textRemoved(), marca),
                                          tapar(e->textInserted(), marca));
        tapado.setCursorPosition(e->cursorPosition());
        pasar(&tapado);
        break;
    }
    default: pasar(evento); break;
    }
}

}  // namespace

CampoTexto::CampoTexto(QWidget *padre) : QLineEdit(padre)
{
    CampoClave::enmascarar_eventos();
}

void CampoTexto::focusInEvent(QFocusEvent *evento)
{
    recibiendo_foco_ = true;
    QLineEdit::focusInEvent(evento);
    recibiendo_foco_ = false;
}

CampoClave::CampoClave(QWidget *padre) : CampoTexto(padre)
{
    // Before the first event or query makes Qt's own interface of this field (the base's
    // constructor installed the factory).
    setEchoMode(QLineEdit::Password);
}

QChar CampoClave::marca() const
{
    QStyleOptionFrame opcion;
    initStyleOption(&opcion);
    return QChar(
        char16_t(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opcion, this)));
}

void CampoClave::enmascarar_eventos()
{
    QAccessible::installFactory(interfaz_de_campo);
    const QAccessible::UpdateHandler anterior = QAccessible::installUpdateHandler(enmascarar);
    if (anterior != enmascarar)
        siguiente = anterior;
}
