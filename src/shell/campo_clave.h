#pragma once

#include <QLineEdit>

// A password field whose characters never reach a screen reader. Qt 6.4's line edit sends the
// typed characters themselves in its text-changed events even in password mode, and the AT-SPI
// bridge forwards them as they are; so every such event of this field is replaced on its way by
// one that carries as many mask characters, and what the field's accessible interface tells
// (its value, its text at any offset) is masked too. Its role stays editable text with the
// password state, so a screen reader knows it for a password field.
class CampoClave : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoClave(QWidget *padre = nullptr);

    // The character shown, and told, for each character of the password.
    QChar marca() const;

    // While Qt's focus-in runs: the caret and selection it moves are not told (see the .cpp).
    bool recibiendo_foco() const { return recibiendo_foco_; }

    // Puts the masking in front of whatever update handler is installed now (a test's, say) and
    // the factory of the fields' interfaces; done by every field's constructor, harmless again.
    static void enmascarar_eventos();

protected:
    void focusInEvent(QFocusEvent *evento) override;

private:
    bool recibiendo_foco_ = false;
};
