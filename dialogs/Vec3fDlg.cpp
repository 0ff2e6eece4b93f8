/*
 * Edits a three-component vector by typing or by one slider that moves all linked components
 * together. Slider, reset and typing all work by changing the text of a box; OnChangeBox then
 * parses it, updates x, y or z and writes the whole vector to the field. In scale mode the slider
 * gives the component's value itself, otherwise an offset from m_saved. OnInitDialog chooses the
 * mode and must run before the handlers may write.
 */
#include "dialogs/Vec3fDlg.h"

#include <Inventor/fields/SoFieldContainer.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoNode.h>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "platform/DialogChecks.h"
#include "platform/Profile.h"
#include "platform/ProfileHelpers.h"

namespace {
const char kIncSection[] = "Default Increment";
const char kIncKey[] = "Vec3fDialog";
}  // namespace

Vec3fDlg::Vec3fDlg(QWidget *parent) : FieldValueDlg(3432, parent)
{
    setWindowTitle(QStringLiteral("Edit Vector3"));
    static const int boxIds[3] = {3409, 3406, 3410};
    static const int checkIds[3] = {1442, 1443, 1444};
    static const char *const checkTexts[3] = {"&X Axis", "&Y Axis", "&Z Axis"};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_check[i] = withId(new QCheckBox(QLatin1String(checkTexts[i]), this), checkIds[i]);
        m_box[i] = addEdit(boxIds[i]);
        // Lets eventFilter see when the box loses focus, which OnLeaveBox needs.
        m_box[i]->installEventFilter(this);
        grid->addWidget(m_check[i], i, 0);
        grid->addWidget(m_box[i], i, 1);
        // clicked is emitted for user clicks but not for setChecked, so clearing the boxes in
        // OnInitDialog does not run OnCheck.
        connect(m_check[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
        connect(m_box[i], &QLineEdit::textChanged, this, [this, i] { OnChangeBox(i); });
    }
    m_inc = addEdit(3411);
    m_spin = withId(new SpinButton(this), 1446);
    connect(m_inc, &QLineEdit::textChanged, this, &Vec3fDlg::OnChangeIncrement);
    auto *incRow = new QHBoxLayout;
    auto *incLabel = new QLabel(QStringLiteral("Adjustment &Inc."), this);
    incLabel->setBuddy(m_inc);
    incRow->addWidget(incLabel);
    incRow->addWidget(m_inc, 1);
    incRow->addWidget(m_spin);
    m_slider = withId(new QSlider(Qt::Horizontal, this), 1441);
    connect(m_slider, &QSlider::valueChanged, this, &Vec3fDlg::OnSlider);
    auto *reset = withId(new QPushButton(QStringLiteral("R&eset"), this), 1445);
    connect(reset, &QPushButton::clicked, this, &Vec3fDlg::OnReset);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(incRow);
    auto *sliderLabel = new QLabel(QStringLiteral("&Adjust axis values:"), this);
    sliderLabel->setBuddy(m_slider);
    all->addWidget(sliderLabel);
    all->addWidget(m_slider);
    all->addWidget(reset);
    addOkCancel(this, all);
}

void Vec3fDlg::OnInitDialog()
{
    // While this is false, the setText calls below neither write to the field nor change
    // increment.
    m_inited = false;
    scaleMode = false;
    if (field) {
        SoFieldContainer *owner = field->getContainer();
        SbName name;
        // A field may have no container, so owner is tested first. getFieldName has to run before
        // the comparison because it is what fills name.
        if (owner && owner->isOfType(SoNode::getClassTypeId()) &&
            owner->getFieldName(field, name) && name == "scale") {
            scaleMode = true;
            rangeMin = 0.0f;
        }
    }
    float *v[3] = {&x, &y, &z};
    m_home = 0;
    // The cast drops the fraction: a scale of 1.5, 2.7, 1 gives the home position 2.
    if (scaleMode)
        m_home = int(std::max({x, y, z}));
    {
        // Changing the range or value could emit valueChanged, and OnSlider would then overwrite
        // boxes still marked as linked from an earlier opening.
        const QSignalBlocker block(m_slider);
        m_slider->setRange(scaleMode ? 0 : -100, scaleMode ? 200 : 100);
        m_slider->setSingleStep(1);
        m_slider->setPageStep(10);
        m_slider->setTickInterval(10);
        m_slider->setTickPosition(QSlider::TicksBelow);
        m_slider->setValue(m_home);
    }
    m_last = m_home;
    // Stored as whole thousandths; the default 100 gives an increment of 0.1.
    increment = Profile::app().getInt(QLatin1String(kIncSection), QLatin1String(kIncKey), 100) /
                1000.0f;
    m_inc->setText(FloatToText(increment, 6));
    for (int i = 0; i < 3; ++i) {
        m_saved[i] = *v[i];
        linked[i] = false;
        m_check[i]->setChecked(false);
        m_box[i]->setText(FloatToText(*v[i], 4));
        m_box[i]->setEnabled(false);
    }
    m_spin->setUp(3411, this, 0.1f, 1, increment, 0.0f, 1e8f);
    RestoreWindowPosition(this, QStringLiteral("Vec3f Dlg"));
    m_inited = true;
}

void Vec3fDlg::ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum)
{
    reportBounds(box, text, aboveMaximum, rangeMin, 3, rangeMax, 1);
}

void Vec3fDlg::OnChangeBox(int c)
{
    if (!m_inited)
        return;
    (c == 0 ? x : c == 1 ? y : z) = checkComponent(m_box[c], rangeMin, rangeMax);
    // Applies to all three components, not just the edited one, because a scale of zero flattens
    // the shape and has no inverse. Typing 0 leaves "0" in the box while 0.001 goes to the field.
    if (scaleMode)
        for (float *v : {&x, &y, &z})
            if (*v < 0.001f)
                *v = 0.001f;
    writeField();
}

void Vec3fDlg::writeField()
{
    writeValue<SoSFVec3f, SoMFVec3f>(SbVec3f(x, y, z));
}

void Vec3fDlg::OnCheck(int c)
{
    const float values[3] = {x, y, z};
    // The link flag, both controls, the slider with its home position, and the saved and current
    // values are handed over together, as linking ties the component to the slider.
    toggleLink(linked[c], m_check[c], m_box[c], m_slider, m_home, m_saved[c], values[c]);
}

void Vec3fDlg::OnSlider(int p)
{
    m_last = p;
    // With increment 0.1 and the slider at 25, d is 2.5. A component saved as 1 becomes 3.5, or
    // 2.5 in scale mode. Each setText that changes a box runs OnChangeBox, so the field is written
    // once per changed component.
    const float d = increment * p;
    for (int c = 0; c < 3; ++c)
        if (linked[c])
            m_box[c]->setText(FloatToText(scaleMode ? d : m_saved[c] + d, 4));
}

void Vec3fDlg::OnReset()
{
    {
        // Blocked so that moving the slider home does not send its own values to the linked boxes;
        // the loop below restores all three, linked or not, from m_saved.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_home);
    }
    for (int c = 0; c < 3; ++c)
        m_box[c]->setText(FloatToText(m_saved[c], 4));
}

void Vec3fDlg::OnChangeIncrement()
{
    if (!m_inited)
        return;
    const double v = textToDouble(m_inc->text(), 15);
    if (v < 0 || v > 10000)
        refuseOutOfRange(m_inc, 0.0f, 1, 10000.0f, 1, v > 10000);
    // Parsed again because refuseOutOfRange was given the box and may have changed its text. The
    // new increment has no effect on the components until the slider next moves.
    increment = float(textToDouble(m_inc->text(), 15));
}

void Vec3fDlg::OnLeaveBox(int c)
{
    if (!scaleMode || !linked[c])
        return;
    const QString text = m_box[c]->text();
    // Text that starts with a digit is kept as typed. Anything else, such as ".5" or an empty box,
    // is rewritten from its parsed number, with "0.001" standing in for zero.
    if (!text.isEmpty() && text.at(0).isDigit())
        return;
    const float v = float(textToDouble(text, 15));
    m_box[c]->setText(v == 0.0f ? QStringLiteral("0.001") : FloatToText(v, 3));
}

bool Vec3fDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        for (int c = 0; c < 3; ++c)
            if (watched == m_box[c])
                OnLeaveBox(c);
    // The event is only observed; passing it on lets the base class decide whether the box still
    // receives it.
    return FieldValueDlg::eventFilter(watched, event);
}

void Vec3fDlg::accept()
{
    if (!boxesHoldNumbers(m_box, 3))
        return;
    SaveWindowPosition(this, QStringLiteral("Vec3f Dlg"));
    // The cast cuts off what is below a thousandth: 0.25 is stored as 250, and 0.0125 as 12.
    Profile::app().writeInt(QLatin1String(kIncSection), QLatin1String(kIncKey),
                            int(increment * 1000));
    QDialog::accept();
}
