/*
 * Edits a rotation as an axis and an angle and writes the field at each change, not just on OK.
 * The boxes are the centre: OnSlider and OnReset put text into them, and the text change leads
 * through OnChangeBox to writeField. The angle is shown in degrees but kept in radians in angle
 * and m_saved. OnInitDialog must run before the boxes have any effect, since m_inited holds
 * OnChangeBox back until then.
 */
#include "dialogs/RotationDlg.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoSFRotation.h>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

namespace {
const double kDegToRad = 0.017453292520882225;
const double kRadToDeg = 57.29577951;
}  // namespace

RotationDlg::RotationDlg(QWidget *parent) : FieldValueDlg(3431, parent)
{
    setWindowTitle(QStringLiteral("Edit Rotation"));
    static const int boxIds[4] = {3405, 34070, 3408, 34090};
    static const int checkIds[4] = {3401, 3402, 3403, 3404};
    static const char *const checkTexts[4] = {"&X axis", "&Y axis", "&Z axis", "&Rotation"};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_check[i] = withId(new QCheckBox(QLatin1String(checkTexts[i]), this), checkIds[i]);
        m_box[i] = addEdit(boxIds[i]);
        grid->addWidget(m_check[i], i, 0);
        grid->addWidget(m_box[i], i, 1);
        // OnCheck flips the link, so it must follow user clicks only; clicked is not emitted by
        // the setChecked calls in OnInitDialog.
        connect(m_check[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
        connect(m_box[i], &QLineEdit::textChanged, this, [this, i] { OnChangeBox(i); });
    }
    m_slider = withId(new QSlider(Qt::Horizontal, this), 10150);
    connect(m_slider, &QSlider::valueChanged, this, &RotationDlg::OnSlider);
    auto *reset = withId(new QPushButton(QStringLiteral("R&eset"), this), 1443);
    connect(reset, &QPushButton::clicked, this, &RotationDlg::OnReset);
    auto *all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("&Adjust the axis and rotation values"), this));
    all->addLayout(grid);
    all->addWidget(m_slider);
    all->addWidget(reset);
    addOkCancel(this, all);
}

void RotationDlg::OnInitDialog()
{
    // Filling the boxes below would otherwise write each half-loaded state to the field.
    m_inited = false;
    {
        const QSignalBlocker block(m_slider);
        m_slider->setRange(-100, 100);
        m_slider->setValue(0);
        m_slider->setSingleStep(1);
        m_slider->setPageStep(10);
        m_slider->setTickInterval(10);
        m_slider->setTickPosition(QSlider::TicksBelow);
    }
    m_home = m_last = 0;
    m_scale = 0.1f;
    const float values[4] = {x, y, z, angle};
    for (int i = 0; i < 4; ++i) {
        // The opening values, in the order x, y, z, angle, are what OnReset brings back unless
        // OnCheck changes them.
        m_saved[i] = values[i];
        linked[i] = false;
        m_check[i]->setChecked(false);
        m_box[i]->setText(FloatToText(i == 3 ? float(angle * kRadToDeg) : values[i], 4));
        m_box[i]->setEnabled(false);
    }
    RestoreWindowPosition(this, QStringLiteral("Rotation Dlg"));
    m_inited = true;
}

void RotationDlg::ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum)
{
    // The angle has its own limits, in degrees; the axis boxes use the range shared with the base
    // class.
    const bool angleBox = box == m_box[3];
    reportBounds(box, text, aboveMaximum, angleBox ? -180.0f : rangeMin, 1,
                 angleBox ? 180.0f : rangeMax, 1);
}

void RotationDlg::OnChangeBox(int c)
{
    if (!m_inited)
        return;
    // The limits apply to the degrees as typed, before conversion: 90 is stored as about 1.5708.
    if (c == 3)
        angle = float(checkComponent(m_box[3], -180.0f, 180.0f) * kDegToRad);
    else
        (c == 0 ? x : c == 1 ? y : z) = checkComponent(m_box[c], rangeMin, rangeMax);
    writeField();
}

void RotationDlg::writeField()
{
    if (!field)
        return;
    SbVec3f axis(x, y, z);
    // A zero axis names no rotation: the field keeps the axis it had.
    if (axis.length() == 0.0f) {
        SbRotation old;
        if (multiple && field->isOfType(SoMFRotation::getClassTypeId())) {
            auto *mf = static_cast<SoMFRotation *>(field);
            // An index outside the field has no old axis to borrow, so nothing is written.
            if (index < 0 || index >= mf->getNum())
                return;
            old = (*mf)[index];
        } else if (!multiple && field->isOfType(SoSFRotation::getClassTypeId())) {
            old = static_cast<SoSFRotation *>(field)->getValue();
        }
        float oldAngle;
        // Only the axis is taken from the old rotation; oldAngle is dropped and the angle of the
        // dialog is used, so turning still works while the axis boxes are all 0.
        old.getValue(axis, oldAngle);
    }
    writeValue<SoSFRotation, SoMFRotation>(SbRotation(axis, angle));
}

void RotationDlg::OnCheck(int c)
{
    const float values[4] = {x, y, z, angle};
    toggleLink(linked[c], m_check[c], m_box[c], m_slider, m_home, m_saved[c], values[c]);
}

void RotationDlg::OnSlider(int p)
{
    m_scale = 0.1f;
    m_last = p;
    // The position sets the component outright rather than adding to it: 50 gives 5, and the full
    // travel covers -10 to 10.
    for (int c = 0; c < 3; ++c)
        if (linked[c])
            m_box[c]->setText(FloatToText(p * m_scale, 4));
    if (linked[3]) {
        // A hundred steps make half a turn: position 50 is a quarter turn, shown as 90 degrees.
        const double a = p * 0.01 * 3.14159265;
        m_box[3]->setText(FloatToText(float(a * kRadToDeg), 4));
    }
}

void RotationDlg::OnReset()
{
    for (int c = 0; c < 4; ++c) {
        if (!linked[c])
            continue;
        m_box[c]->setText(FloatToText(c == 3 ? float(m_saved[3] * kRadToDeg) : m_saved[c], 4));
        // The box goes through degrees: keep the saved angle exactly.
        (c == 0 ? x : c == 1 ? y : c == 2 ? z : angle) = m_saved[c];
        // The new text may already have written its rounded value through OnChangeBox; this write
        // puts the exact one in its place, and is the only one when the text did not change.
        writeField();
        // Without the block, OnSlider would overwrite the linked boxes just restored.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_home);
    }
}

void RotationDlg::accept()
{
    // The field was written during editing, so OK only checks that the boxes hold numbers and
    // saves the window position.
    if (!boxesHoldNumbers(m_box, 4))
        return;
    SaveWindowPosition(this, QStringLiteral("Rotation Dlg"));
    QDialog::accept();
}
