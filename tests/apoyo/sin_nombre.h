#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

// The controls of a screen that a screen reader would announce without a name: every visible
// button, check box, text field, list entry or slider whose accessible name is empty, given by
// class and object name. Empty when every control can be told apart by ear.
inline QStringList sin_nombre(QWidget *raiz)
{
    QStringList faltan;
    const auto widgets = raiz->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a)
            continue;
        switch (a->role()) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ListItem:
        case QAccessible::MenuItem:
        case QAccessible::Slider:
            if (a->text(QAccessible::Name).trimmed().isEmpty())
                faltan << QString::fromLatin1(w->metaObject()->className()) + u' '
                              + w->objectName();
            break;
        default: break;
        }
    }
    return faltan;
}
