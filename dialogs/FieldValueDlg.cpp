/*
 * Shared steps for dialogs that edit a field through several number boxes. DoModal calls the
 * derived class's OnInitDialog before the dialog runs. checkComponent reads a box and calls the
 * virtual ReportOutOfRange, whose override can use reportBounds to show the message and replace
 * the text.
 */
#include "dialogs/FieldValueDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

FieldValueDlg::FieldValueDlg(int templateId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(templateId));
}

int FieldValueDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

// Without an override nothing is replaced, and checkComponent returns the number outside the range
// as typed.
void FieldValueDlg::ReportOutOfRange(QLineEdit *, QString &, bool) {}

float FieldValueDlg::checkComponent(QLineEdit *box, float lo, float hi)
{
    QString text = box->text().left(15);
    // Compared in single precision, as the bounds are: the bound's own text
    // ("0.001") is not below it.
    const float v = float(textToDouble(text));
    if (v < lo)
        ReportOutOfRange(box, text, false);
    else if (v > hi)
        ReportOutOfRange(box, text, true);
    // Read again because the report may have changed text: with hi 1, a typed "5" is reported,
    // text becomes "1" and 1 is returned.
    return float(textToDouble(text));
}

QLineEdit *FieldValueDlg::addEdit(int id) { return withId(new QLineEdit(this), id); }

void FieldValueDlg::reportBounds(QLineEdit *box, QString &text, bool aboveMaximum, float lo,
                                 int loDecimals, float hi, int hiDecimals)
{
    text = refuseOutOfRange(box, lo, loDecimals, hi, hiDecimals, aboveMaximum);
}

void FieldValueDlg::toggleLink(bool &flag, QCheckBox *check, QLineEdit *box, QSlider *slider,
                               int home, float &saved, float current)
{
    flag = !flag;
    check->setChecked(flag);
    if (flag) {
        // Keeps the move home from running the slider's own handlers as if the user had dragged
        // it.
        const QSignalBlocker block(slider);
        slider->setValue(home);
    }
    box->setEnabled(flag);
    saved = current;
}

bool FieldValueDlg::boxesHoldNumbers(QLineEdit *const *boxes, int count)
{
    // Stops at the first box that is refused, so later boxes are not checked in that attempt.
    for (int i = 0; i < count; ++i) {
        double v;
        if (!exchangeNumber(boxes[i], -1e30, 1e30, v))
            return false;
    }
    return true;
}
