/*
 * Edits a key's X, Y and Z through one path: a typed text or a slider move changes an axis edit,
 * OnAxisEdit parses it into value, and apply writes all three numbers to the interpolator.
 * ShowKeyValue runs the other way, from the key to the edits, without writing back. The slider
 * moves only the checked axes, counting from the base that OnAxis takes when a box is clicked,
 * while OnReset returns to the numbers in loaded. For a field named "scale" the slider gives the
 * value itself and results stay above zero.
 */
#include "dialogs/PositionEditorDlg.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "nodes/MwPositionInterpolator.h"
#include "platform/DialogChecks.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {
const int kCheckIds[3] = {1442, 1443, 1444};
const int kEditIds[3] = {3409, 3406, 3410};
const char *const kAxisTexts[3] = {"&X Axis", "&Y Axis", "&Z Axis"};
constexpr float kSmallestScale = 0.00000001f;
}  // namespace

PositionEditorDlg::PositionEditorDlg(QWidget *parent) : KeyValueEditorDlg(13100, parent)
{
    setWindowTitle(QStringLiteral("Position Editor"));
    rangeMin = -100000000;
    rangeMax = 100000000;
    auto *all = new QVBoxLayout(this);
    auto *axes = new QGridLayout;
    for (int a = 0; a < 3; a++) {
        m_check[a] = withId(new QCheckBox(QString::fromLatin1(kAxisTexts[a]), this), kCheckIds[a]);
        m_edit[a] = withId(new QLineEdit(this), kEditIds[a]);
        m_edit[a]->setMaxLength(15);
        axes->addWidget(m_check[a], 0, a);
        axes->addWidget(m_edit[a], 1, a);
        // Bound to clicked, which setChecked does not emit, so OnInitDialog and OnAxis can set the
        // boxes without starting OnAxis again.
        connect(m_check[a], &QCheckBox::clicked, this, [this, a](bool on) { OnAxis(a, on); });
        connect(m_edit[a], &QLineEdit::textChanged, this, [this, a] { OnAxisEdit(a); });
    }
    all->addLayout(axes);
    auto *incLabel = new QLabel(QStringLiteral("Adjustment &Inc."), this);
    m_increment = withId(new QLineEdit(this), 3411);
    m_increment->setMaxLength(15);
    incLabel->setBuddy(m_increment);
    m_spin = withId(new SpinButton(this), 1446);
    m_spin->setFixedSize(15, 20);
    auto *incRow = new QHBoxLayout;
    incRow->setSpacing(2);
    incRow->addWidget(m_increment);
    incRow->addWidget(m_spin);
    all->addWidget(incLabel);
    all->addLayout(incRow);
    connect(m_increment, &QLineEdit::textChanged, this, [this] { OnIncrementEdit(); });

    m_slider = addAxisTrackBar(all, 1441, [this](int v) { OnSlider(v); });

    addResetHide(all, [this] { OnReset(); });
}

// The cast is unchecked: it holds only while m_interpolator is of the type that interpolatorType()
// names.
MwPositionInterpolator *PositionEditorDlg::interpolator() const
{
    return static_cast<MwPositionInterpolator *>(m_interpolator);
}

SoType PositionEditorDlg::interpolatorType() const { return MwPositionInterpolator::getClassTypeId(); }

MwInterpolator *PositionEditorDlg::newInterpolator() const { return new MwPositionInterpolator; }

bool PositionEditorDlg::OnInitDialog()
{
    for (int a = 0; a < 3; a++)
        setQuietly(m_edit[a], FloatToText(value[a], 4));
    // A scale cannot go below 0, so both the typed range and the slider lose their negative half.
    if (fieldName() == QLatin1String("scale")) {
        rangeMin = 0;
        scaleField = 1;
    }
    setUpTrackBar(m_slider, scaleField ? 0 : -100, 100, sliderPreset);
    // The profile keeps whole hundredths: the default 10 gives an increment of 0.1.
    increment = static_cast<float>(Profile::app().getInt(QStringLiteral("Default Increment"),
                                                          QStringLiteral("PositionDialog"), 10)) * 0.01f;
    setQuietly(m_increment, FloatToText(increment, 6));
    m_spin->setUp(3411, this, 0.1f, 1, increment, 0.0f, 100000000.0f);
    for (int a = 0; a < 3; a++) {
        base[a] = value[a];
        axisOn[a] = 0;
        m_check[a]->setChecked(false);
        m_edit[a]->setEnabled(false);
    }
    m_ready = true;
    return true;
}

void PositionEditorDlg::enableValueControls(bool on)
{
    // An axis's edit takes input while its box is checked.
    for (int a = 0; a < 3; a++) {
        m_check[a]->setEnabled(on);
        // axisOn is left alone when the controls go off, so turning them on again opens just the
        // edits of the checked axes.
        m_edit[a]->setEnabled(on && axisOn[a]);
    }
    m_slider->setEnabled(on);
}

void PositionEditorDlg::ShowKeyValue()
{
    if (!hasCurrentValue())
        return;
    // Loading writes nothing back: the key keeps its full precision.
    const Loading loading(this);
    const SbVec3f v = interpolator()->keyValue[m_interpolator->currentKey];
    // loaded keeps the key as it was read, for OnReset; value is the working copy.
    for (int a = 0; a < 3; a++)
        value[a] = loaded[a] = v[a];
    if (scaleField) {
        // The slider starts at the largest component, cut to a whole number: a scale of 1.5, 2.7,
        // 0.3 presets it to 2.
        sliderPreset = static_cast<int>(std::max({value[0], value[1], value[2]}));
        setSliderQuietly(sliderPreset);
    }
    for (int a = 0; a < 3; a++)
        setQuietly(m_edit[a], FloatToText(value[a], 4));
}

// Moves the slider without running OnSlider, which would otherwise rewrite every checked axis.
void PositionEditorDlg::setSliderQuietly(int position)
{
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(position);
}

void PositionEditorDlg::OnAxis(int axis, bool on)
{
    axisOn[axis] = on ? 1 : 0;
    if (on)
        setSliderQuietly(sliderPreset);
    m_check[axis]->setChecked(on);
    m_edit[axis]->setEnabled(on);
    // Later slider moves are offsets from the value the axis has now, not from the one first
    // loaded.
    base[axis] = value[axis];
}

void PositionEditorDlg::OnSlider(int position)
{
    sliderPosition = position;
    const float d = increment * static_cast<float>(position);
    for (int a = 0; a < 3; a++) {
        if (!axisOn[a])
            continue;
        // With increment 0.1 and the slider at 5, a base of 2 becomes 2.5, but a scale becomes 0.5
        // whatever it was.
        const float v = scaleField ? d : base[a] + d;
        const QString text = FloatToText(v, 4);
        // Not quiet on purpose: the text change runs OnAxisEdit, which stores and writes the
        // value.
        m_edit[a]->setText(text.isEmpty() ? QStringLiteral("0.0000") : text);
    }
}

void PositionEditorDlg::OnAxisEdit(int axis)
{
    if (m_loading)
        return;
    QString text = m_edit[axis]->text().left(15);
    // A checked scale axis whose text is empty or starts with a sign or a point is rewritten as a
    // plain number, with 0.00001 in place of zero. The edit is changed quietly, so this method is
    // not entered again.
    if (scaleField && axisOn[axis] && (text.isEmpty() || !std::isdigit(text[0].toLatin1()))) {
        float v = static_cast<float>(textToDouble(text));
        if (v == 0.0f)
            v = 0.00001f;
        text = FloatToText(v, 5);
        setQuietly(m_edit[axis], text);
    }
    value[axis] = typedNumber(m_edit[axis], text, rangeMin, rangeMax);
    apply();
}

void PositionEditorDlg::apply()
{
    // Zero and negative scales are raised in value only, on all three axes; the edits keep their
    // text.
    if (scaleField)
        for (float &v : value)
            if (v <= 0.0f)
                v = kSmallestScale;
    if (!canWrite())
        return;
    interpolator()->setCurrentKeyValue(value[0], value[1], value[2]);
    keyValueWritten();
}

void PositionEditorDlg::ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax)
{
    reportRange(edit, text, static_cast<float>(rangeMin), static_cast<float>(rangeMax), aboveMax);
}

void PositionEditorDlg::OnIncrementEdit()
{
    if (!m_ready)
        return;
    QString text = m_increment->text().left(15);
    const double v = textToDouble(text);
    if (v < 0.0 || v > 10000.0)
        reportRange(m_increment, text, 0.0f, 10000.0f, v > 10000.0);
    // Parsed again because reportRange may have changed text.
    increment = static_cast<float>(textToDouble(text));
}

void PositionEditorDlg::OnReset()
{
    setSliderQuietly(sliderPreset);
    for (int a = 0; a < 3; a++) {
        // All three axes go back, checked or not. Filling the edits quietly keeps the full
        // precision of loaded and leaves a single write to apply.
        value[a] = loaded[a];
        setQuietly(m_edit[a], FloatToText(value[a], 4));
    }
    apply();
}

// Counterpart of the read in OnInitDialog. Anything finer than a hundredth is dropped: 0.125 is
// stored as 12 and comes back as 0.12.
void PositionEditorDlg::OnHiding()
{
    // Hundredths, truncated; a hair added so that 0.29 is not stored as 28.
    Profile::app().writeInt(QStringLiteral("Default Increment"), QStringLiteral("PositionDialog"),
                            static_cast<int>(increment * 100.0f + 1e-3f));
}
