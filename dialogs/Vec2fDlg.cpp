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
    m_inited = false;
    m_spin[0]->setUp(3413, this, 0.1f, 1, x, xMin, xMax);
    m_spin[1]->setUp(3414, this, 0.1f, 1, y, yMin, yMax);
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
    const QString low = FloatToText(rangeMin, 1), high = FloatToText(rangeMax, 1);
    ShowRangeMessage(low, high);
    text = aboveMaximum ? high : low;
    replaceEditText(box, text);
}

void Vec2fDlg::writeField()
{
    if (!field)
        return;
    const SbVec2f v(x, y);
    if (multiple) {
        if (index >= 0 && field->isOfType(SoMFVec2f::getClassTypeId()))
            static_cast<SoMFVec2f *>(field)->set1Value(index, v);
    } else if (field->isOfType(SoSFVec2f::getClassTypeId())) {
        static_cast<SoSFVec2f *>(field)->setValue(v);
    }
}

void Vec2fDlg::accept()
{
    for (QLineEdit *box : m_box) {
        double v;
        if (!exchangeNumber(box, -1e30, 1e30, v))
            return;
    }
    QDialog::accept();
}
