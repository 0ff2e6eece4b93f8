#include "dialogs/FieldValueDlg.h"

#include <QLineEdit>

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

void FieldValueDlg::ReportOutOfRange(QLineEdit *, QString &, bool) {}

float FieldValueDlg::checkComponent(QLineEdit *box, float lo, float hi)
{
    QString text = box->text().left(15);
    const double v = textToDouble(text);
    if (v < lo)
        ReportOutOfRange(box, text, false);
    else if (v > hi)
        ReportOutOfRange(box, text, true);
    return float(textToDouble(text));
}

QLineEdit *FieldValueDlg::addEdit(int id) { return withId(new QLineEdit(this), id); }
