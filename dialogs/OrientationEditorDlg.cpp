/*
 * Shows one rotation key as an axis and an angle, and writes changes back as the user works.
 * ShowKeyValue loads the key into axis and angle and keeps a second copy for OnReset. Typing goes
 * through OnEdit to write, which builds the rotation; the track bar takes the same path by
 * changing the angle text. The fields hold degrees, and radians appear only where the key is read
 * or written.
 */
#include "dialogs/OrientationEditorDlg.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "nodes/MwOrientationInterpolator.h"
#include "platform/DialogChecks.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {
const int kEditIds[4] = {3409, 3406, 3410, 34090};
const char *const kLabels[4] = {"&X Axis:", "&Y Axis:", "&Z Axis:", "&Rotation:"};
constexpr double kDegreesToRadians = 0.017453292520882225;
constexpr double kRadiansToDegrees = 57.29577951;
// Just under 180: the track bar's end gives 179.99999..., not 180.
constexpr double kTrackDegrees = 179.9999999903166;
}  // namespace

OrientationEditorDlg::OrientationEditorDlg(QWidget *parent) : KeyValueEditorDlg(13400, parent)
{
    setWindowTitle(QStringLiteral("Orientation Editor"));
    rangeMin = -1;
    rangeMax = 1;
    auto *all = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 4; i++) {
        auto *label = new QLabel(QString::fromLatin1(kLabels[i]), this);
        m_edit[i] = withId(new QLineEdit(this), kEditIds[i]);
        m_edit[i]->setMaxLength(15);
        label->setBuddy(m_edit[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_edit[i], i, 1);
        if (i < 3) {
            // All three spins share one id, so they are told apart by m_spin and tied to their
            // edits by kEditIds.
            m_spin[i] = withId(new SpinButton(this), 10560);
            m_spin[i]->setFixedSize(16, 20);
            grid->addWidget(m_spin[i], i, 2);
        } else {
            // The angle is typed in degrees; the key holds radians.
            grid->addWidget(new QLabel(QStringLiteral("degrees"), this), i, 2);
        }
        connect(m_edit[i], &QLineEdit::textChanged, this, [this, i] { OnEdit(i); });
    }
    all->addLayout(grid);
    m_track = addAxisTrackBar(all, 10150, [this](int v) { OnTrackBar(v); });
    addResetHide(all, [this] { OnReset(); });
}

MwOrientationInterpolator *OrientationEditorDlg::interpolator() const
{
    // The cast is unchecked: it relies on m_interpolator being of the class that interpolatorType
    // names.
    return static_cast<MwOrientationInterpolator *>(m_interpolator);
}

SoType OrientationEditorDlg::interpolatorType() const { return MwOrientationInterpolator::getClassTypeId(); }

MwInterpolator *OrientationEditorDlg::newInterpolator() const { return new MwOrientationInterpolator; }

bool OrientationEditorDlg::OnInitDialog()
{
    showTexts();
    setUpTrackBar(m_track, -100, 100, homePosition);
    for (int i = 0; i < 3; i++)
        m_spin[i]->setUp(kEditIds[i], this, 0.1f, 2, axis[i], -1.0f, 1.0f);
    m_ready = true;
    return true;
}

void OrientationEditorDlg::showTexts()
{
    // The texts are set quietly, so showing values does not count as an edit; a caller that wants
    // them stored calls write itself.
    for (int i = 0; i < 3; i++)
        setQuietly(m_edit[i], FloatToText(axis[i], 4));
    setQuietly(m_edit[3], FloatToText(angle, 4));
}

void OrientationEditorDlg::enableValueControls(bool on)
{
    for (QLineEdit *e : m_edit)
        e->setEnabled(on);
    for (SpinButton *s : m_spin)
        s->setEnabled(on);
    m_track->setEnabled(on);
}

void OrientationEditorDlg::ShowKeyValue()
{
    if (!hasCurrentValue())
        return;
    const Loading loading(this);
    SbVec3f a;
    float radians = 0.0f;
    interpolator()->keyValue[m_interpolator->currentKey].getValue(a, radians);
    // The reset copy is taken here and not in write, so OnReset returns to the key as last shown,
    // however many edits followed.
    for (int i = 0; i < 3; i++)
        axis[i] = resetAxis[i] = a[i];
    // A key of 1.5708 radians shows as about 90 degrees.
    angle = resetAngle = static_cast<float>(radians * kRadiansToDegrees);
    showTexts();
}

void OrientationEditorDlg::ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax)
{
    if (edit == m_edit[3])
        reportRange(edit, text, AngleMin, AngleMax, aboveMax);
    else
        reportRange(edit, text, static_cast<float>(rangeMin), static_cast<float>(rangeMax), aboveMax);
}

void OrientationEditorDlg::OnEdit(int i)
{
    if (m_loading)
        return;
    if (i == 3)
        angle = typedNumber(m_edit[3], m_edit[3]->text(), AngleMin, AngleMax);
    else
        axis[i] = typedNumber(m_edit[i], m_edit[i]->text(), rangeMin, rangeMax);
    write();
}

void OrientationEditorDlg::write()
{
    if (!canWrite())
        return;
    // While x of the axis 1, 0, 0 is being retyped it may pass through 0; the key then keeps its
    // last rotation until some component is nonzero. The axis need not have length 1, as
    // SbRotation normalizes it.
    const SbVec3f a(axis[0], axis[1], axis[2]);
    // A rotation about no axis is no rotation to keep.
    if (a.length() == 0.0f)
        return;
    interpolator()->setCurrentKeyValue(SbRotation(a, static_cast<float>(angle * kDegreesToRadians)));
    keyValueWritten();
}

void OrientationEditorDlg::OnTrackBar(int position)
{
    // Position 50 gives 0.5 of the half turn, about 90 degrees. Setting the text below fires
    // OnEdit, which does the writing.
    angle = static_cast<float>(static_cast<float>(position) * 0.01f * kTrackDegrees);
    m_edit[3]->setText(FloatToText(angle, 4));
}

void OrientationEditorDlg::OnReset()
{
    {
        // Without the blocker, moving the bar would run OnTrackBar, which would write the home
        // position's angle into the key before the reset values are in place.
        const QSignalBlocker quiet(m_track);
        m_track->setValue(homePosition);
    }
    for (int i = 0; i < 3; i++)
        axis[i] = resetAxis[i];
    angle = resetAngle;
    showTexts();
    write();
}
