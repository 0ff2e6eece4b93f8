/*
 * Edits one number in a modal dialog and writes the field live while the user types. Each text
 * change goes to OnChangeValue, which updates the spin button and the field for a number inside
 * min..max; OnValueComplete judges a finished number and puts the nearer bound back into the box.
 * m_inited keeps both quiet while OnInitDialog loads the controls. value changes only in accept,
 * so after Cancel it still holds the starting number although the field may have moved.
 */
#include "dialogs/EditNumberDlg.h"

#include <Inventor/SbTime.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFTime.h>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "platform/DialogChecks.h"

EditNumberDlg::EditNumberDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("369"));
    setWindowTitle(title);
    m_edit = withId(new QLineEdit(this), 1457);
    m_spin = withId(new SpinButton(this), 1458);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
    m_edit->installEventFilter(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    row->addWidget(m_spin);
    auto *all = new QVBoxLayout(this);
    all->addLayout(row);
    addOkCancel(this, all);
}

void EditNumberDlg::SetRange(float step_, int decimals_, float min_, float max_)
{
    // These are only stored; the spin button receives them in OnInitDialog, so a range set later
    // reaches the text checks but not the button.
    step = step_;
    decimals = decimals_;
    min = min_;
    max = max_;
}

int EditNumberDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditNumberDlg::OnInitDialog()
{
    // setText emits textChanged. Without this flag, opening the dialog would already write the
    // field, with a number rounded to the printed digits.
    m_inited = false;
    // Seven digits suit a float, but a time needs more: 1234567890.5 stays whole with 15 digits
    // and would become 1.234568e+09 with 7.
    m_edit->setText(QString::number(value, 'g', mode == 2 ? 15 : 7));
    m_spin->setUp(1457, this, step, decimals, float(value), min, max);
    // The caller sets title after construction, so the caption given in the constructor is
    // replaced here.
    setWindowTitle(title);
    m_inited = true;
}

void EditNumberDlg::OnChangeValue()
{
    if (!m_inited)
        return;
    const double v = textToDouble(m_edit->text(), 14);
    // Both bounds themselves are accepted. Outside them the field and the spin button keep the
    // last number that was in range.
    if (v < min || v > max)
        return;   // judged when complete
    m_spin->SetValue(float(v));
    // The field gets the double, not the float handed to the spin button, so a time keeps its
    // precision.
    writeField(v);
}

bool EditNumberDlg::OnValueComplete()
{
    double v = 0;
    // Text that is no number also counts as complete here, since there is nothing to compare;
    // accept catches it earlier through exchangeNumber.
    if (!m_inited || !readDouble(m_edit->text(), v, 14) || (v >= min && v <= max))
        return true;
    m_spin->StopRepeat();
    ShowRangeMessage(FloatToText(min, decimals), FloatToText(max, decimals));
    // The bound comes back through OnChangeValue, which writes it.
    replaceEditText(m_edit, SpinButton::formatValue(v < min ? min : max, decimals));
    m_edit->setFocus();
    return false;
}

bool EditNumberDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard leaving the box completes the number; so does a click on
    // another control than OK (which judges it itself) and Cancel.
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // Qt has already moved the focus when it delivers FocusOut, so focusWidget() is the
        // control that gains it.
        const bool toButton = qobject_cast<QPushButton *>(QApplication::focusWidget()) != nullptr;
        // The call is queued so that the message opens after the focus change has finished; by
        // then the dialog may be closed, hence the visibility test.
        if (byKey || (reason == Qt::MouseFocusReason && !toButton))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible())
                        OnValueComplete();
                },
                Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void EditNumberDlg::writeField(double v)
{
    if (!field)
        return;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const int whole = int(std::trunc(v));
    // This branch always returns, so a multiple-value field never reaches the single-value casts
    // below. A field whose type does not fit mode is left alone.
    if (elementMode) {
        if (elementIndex < 0)
            return;
        if (mode == 0 && field->isOfType(SoMFInt32::getClassTypeId()))
            static_cast<SoMFInt32 *>(field)->set1Value(elementIndex, whole);
        else if (mode == 1 && field->isOfType(SoMFFloat::getClassTypeId()))
            static_cast<SoMFFloat *>(field)->set1Value(elementIndex, float(v));
        return;
    }
    if (mode == 0 && field->isOfType(SoSFInt32::getClassTypeId()))
        static_cast<SoSFInt32 *>(field)->setValue(whole);
    else if (mode == 1 && field->isOfType(SoSFFloat::getClassTypeId()))
        static_cast<SoSFFloat *>(field)->setValue(float(v));
    else if (mode == 2 && field->isOfType(SoSFTime::getClassTypeId()))
        static_cast<SoSFTime *>(field)->setValue(SbTime(v));
}

void EditNumberDlg::accept()
{
    double v = 0;
    // The order matters: exchangeNumber must accept the text before the range is judged. After a
    // range message the dialog stays open with the bound in the box, and a second OK can take it.
    if (!exchangeNumber(m_edit, -1000000000.0, 1000000000.0, v) || !OnValueComplete())
        return;
    // value gets the number as read; the cut to a whole number for mode 0 is made in writeField
    // alone.
    value = v;
    QDialog::accept();
}
