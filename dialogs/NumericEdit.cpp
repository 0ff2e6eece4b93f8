/*
 * Filters typed characters before QLineEdit sees them, and reads the text back as a number.
 */
#include "dialogs/NumericEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/DialogChecks.h"

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent) {}

NumericEdit::~NumericEdit() = default;

double NumericEdit::GetValue() const { return textToDouble(text()); }

bool NumericEdit::accepts(QChar c) const
{
    // With "1.5" in the box another '.' is refused; with "15" it is taken.
    if (c == QLatin1Char('.'))
        return !text().contains(QLatin1Char('.'));
    // Codes below 32 include Backspace and Enter, which must reach QLineEdit.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() < 32;
}

void NumericEdit::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    // Keys without a character (arrows, Home) and control characters edit as usual.
    if (t.size() == 1 && !accepts(t.at(0))) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
