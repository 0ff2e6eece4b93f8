/*
 * Edits a two-component vector and writes it to the field on every accepted change of text. Typing
 * and spin steps both end in OnChangeBox, since a step sets the text of the box. That method
 * checks the number, stores it in x or y and writes both components together. OK only tests that
 * the boxes hold numbers.
 */
#include "dialogs/Vec2fDlg.h"

#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "platform/DialogChecks.h"

Vec2fDlg::Vec2fDlg(QWidget *parent) : FieldValueDlg(3433, parent)
{
    setWindowTitle(QStringLiteral("Edit Vector2"));
    static const int boxIds[2] = {3413, 3414};
    static const int spinIds[2] = {3407, 3412};
    static const char *const labels[2] = {"&X Axis:", "&Y Axis:"};
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(1);
    for (int i = 0; i < 2; ++i) {
        m_box[i] = addEdit(boxIds[i]);
        m_spin[i] = withId(new SpinButton(this), spinIds[i]);
        auto *label = new QLabel(QLatin1String(labels[i]), this);
        label->setBuddy(m_box[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_box[i], i, 1);
        grid->addWidget(m_spin[i], i, 2);
        connect(m_box[i], &QLineEdit::textChanged, this, [this, i] { OnChangeBox(i); });
    }
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    addOkCancel(this, all);
}

void Vec2fDlg::OnInitDialog()
{
    // Setting the texts below emits textChanged; while this flag is false OnChangeBox returns at
    // once, so opening the dialog does not write to the field.
    m_inited = false;
    m_spin[0]->setUp(3413, this, 0.1f, 1, x, xMin, xMax);
    m_spin[1]->setUp(3414, this, 0.1f, 1, y, yMin, yMax);
    // Seven significant digits hide float noise: 0.1f shows as "0.1" and not as 0.10000000149.
    m_box[0]->setText(QString::number(x, 'g', 7));
    m_box[1]->setText(QString::number(y, 'g', 7));
    m_inited = true;
}

void Vec2fDlg::OnChangeBox(int c)
{
    if (!m_inited)
        return;
    (c == 0 ? x : y) = checkComponent(m_box[c], rangeMin, rangeMax);
    writeField();
}

void Vec2fDlg::ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum)
{
    reportBounds(box, text, aboveMaximum, rangeMin, 1, rangeMax, 1);
}

void Vec2fDlg::writeField()
{
    writeValue<SoSFVec2f, SoMFVec2f>(SbVec2f(x, y));
}

void Vec2fDlg::accept()
{
    // If the check fails, the dialog stays open.
    if (boxesHoldNumbers(m_box, 2))
        QDialog::accept();
}
