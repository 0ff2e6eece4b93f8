/*
 * Consults a callback when the focus leaves; an answer of 0 skips only QLineEdit's own handling,
 * since the focus has already moved.
 */
#include "dialogs/NotifyEdit.h"

#include <QApplication>
#include <QFocusEvent>

NotifyEdit::NotifyEdit(QWidget *parent) : QLineEdit(parent) {}

bool NotifyEdit::letFocusGo(QWidget *gaining)
{
    if (armed != 1 || !notify)
        return true;
    // Stays false when no widget gains the focus; a match must be a sibling named by that number.
    bool watched = false;
    if (gaining && parentWidget())
        watched = gaining->parentWidget() == parentWidget() &&
                  gaining->objectName() == QString::number(watchedControl);
    return notify(message, watched) != 0;
}

void NotifyEdit::focusOutEvent(QFocusEvent *e)
{
    // The widget taking the focus is already the application's focus widget.
    if (letFocusGo(QApplication::focusWidget()))
        QLineEdit::focusOutEvent(e);
}
