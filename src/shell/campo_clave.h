#pragma once

#include <QLineEdit>

// A text field that a screen reader announces when Tab brings it the focus. Qt's line edit
// selects its text on a Tab before Qt tells the focus, and a screen reader (Orca 43) then takes
// the field for the focus on that selection's event, silently; so the caret and selection events
// of the focus-in are not told (the reader asks for them once it has the focus).
class CampoTexto : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoTexto(QWidget *padre = nullptr);

    bool recibiendo_foco() const { return recibiendo_foco_; }

protected:
    void focusInEvent(QFocusEvent *evento) override;

private:
    bool recibiendo_foco_ = false;
};

// A password field whose characters never reach a screen reader. Qt 6.4's line edit sends the
// typed characters themselves in its text-changed events even in password mode, and the AT-SPI
// bridge forwards them as they are; so every such event of this field is replaced on its way by
// one that carries as many mask characters, and what the field's accessible interface tells
// (its value, its text at any offset) is masked too. Its role stays editable text with the
// password state, so a screen reader knows it for a password field.
class CampoClave : public CampoTexto {
    Q_OBJECT
public:
    explicit CampoClave(QWidget *padre = nullptr);

    // The character shown, and told, for each character of the password.
    QChar marca() const;

    // Puts the fields' handling of events in front of whatever update handler is installed now
    // (a test's, say) and the factory of the password's interface; done by every field's
    // constructor, harmless again.
    static void enmascarar_eventos();
};
