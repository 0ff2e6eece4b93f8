/*
 * Lets the user edit the key framer's stored settings and hands them on. RunKeyFrameOptions drives
 * it: ReadProfile fills the public members, DoModal copies them into the controls, and after OK
 * WriteProfile stores them and the Time Bar takes them over. The duration and the two radio pairs
 * are written back to the members as the user works, while the check boxes are collected only in
 * accept. KeyFrameWarningDlg is a separate OK/Cancel question whose text the caller sets
 * beforehand.
 */
#include "keyframe/ui/KeyFrameOptionsDlg.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "keyframe/ui/TimeBar.h"
#include "platform/DialogChecks.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }
QString section() { return key(KeyFrameProfile::Section); }

// Hundredths of a second; a hair added so that 0.29 is not stored as 28.
int toHundredths(float seconds) { return static_cast<int>(seconds * 100.0f + 1e-3f); }

}  // namespace

KeyFrameOptionsDlg::KeyFrameOptionsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("17400"));
    setWindowTitle(QStringLiteral("Options"));
    auto *all = new QVBoxLayout(this);

    auto *inc = new QGroupBox(QStringLiteral("When duration is increased"), this);
    auto *incLayout = new QVBoxLayout(inc);
    m_keep = withId(new QRadioButton(QStringLiteral("&Keep frames at current time values"), inc), 10370);
    m_spread = withId(new QRadioButton(QStringLiteral("&Distribute frames over duration"), inc), 10380);
    incLayout->addWidget(m_keep);
    incLayout->addWidget(m_spread);
    auto *dec = new QGroupBox(QStringLiteral("When duration is decreased"), this);
    auto *decLayout = new QVBoxLayout(dec);
    m_truncate = withId(new QRadioButton(QStringLiteral("&Truncate frames with time values > duration"), dec), 10390);
    m_squeeze = withId(new QRadioButton(QStringLiteral("&Squeeze frames to fit in new duration"), dec), 10400);
    decLayout->addWidget(m_truncate);
    decLayout->addWidget(m_squeeze);
    auto *warn = new QGroupBox(QStringLiteral("Warnings"), this);
    auto *warnLayout = new QVBoxLayout(warn);
    m_warnClip = withId(new QCheckBox(QStringLiteral("&Warn when clipping frames"), warn), 10430);
    m_warnDelete = withId(new QCheckBox(QStringLiteral("W&arn when deleting frames"), warn), 10440);
    warnLayout->addWidget(m_warnClip);
    warnLayout->addWidget(m_warnDelete);
    m_snap = withId(new QCheckBox(QStringLiteral("Snap To &Grid:"), this), 10460);
    // With automatic exclusion off, setRadio alone decides what is checked. It can then clear both
    // buttons of a pair, and it checks a button again when a click on it has just toggled it off.
    for (QRadioButton *r : {m_keep, m_spread, m_truncate, m_squeeze})
        r->setAutoExclusive(false);
    // Each handler passes the other pair's present value through unchanged. clicked comes from the
    // user and not from setChecked, so setRadio does not call itself again.
    connect(m_keep, &QRadioButton::clicked, this, [this] { setRadio(1, truncate); });
    connect(m_spread, &QRadioButton::clicked, this, [this] { setRadio(0, truncate); });
    connect(m_truncate, &QRadioButton::clicked, this, [this] { setRadio(keepTimes, 1); });
    connect(m_squeeze, &QRadioButton::clicked, this, [this] { setRadio(keepTimes, 0); });

    auto *grid = new QGridLayout;
    m_duration = withId(new QLineEdit(this), 10410);
    m_duration->setMaxLength(25);
    // The up-down control keeps 16-bit bounds: its arrows stop at 32320
    // (360000 in 16 bits), while the edit takes up to 360000.
    m_upDown = withId(new QSpinBox(this), 10420);
    m_upDown->setRange(1, 32320);
    m_upDown->setFixedWidth(18);
    m_upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto *durationLabel = new QLabel(QStringLiteral("D&efault duration for new animations:"), this);
    durationLabel->setBuddy(m_duration);
    m_increment = withId(new QLineEdit(this), 10411);
    m_increment->setMaxLength(15);
    // Lets eventFilter see the field lose the focus, which is when the typed increment is checked.
    m_increment->installEventFilter(this);
    m_incrementSpin = new SpinButton(this);
    m_incrementSpin->setFixedSize(16, 20);
    auto *incrementLabel = new QLabel(QStringLiteral("&Increment value for duration spin:"), this);
    incrementLabel->setBuddy(m_increment);
    grid->addWidget(durationLabel, 0, 0);
    grid->addWidget(m_duration, 0, 1);
    grid->addWidget(m_upDown, 0, 2);
    grid->addWidget(incrementLabel, 1, 0);
    grid->addWidget(m_increment, 1, 1);
    grid->addWidget(m_incrementSpin, 1, 2);

    // An arrow step writes the text, the text change runs OnDurationChange, and that stores the
    // value. The chain ends there, because OnDurationChange blocks the spin box's signals while
    // setting it.
    connect(m_upDown, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int v) { m_duration->setText(QString::number(v)); });
    connect(m_duration, &QLineEdit::textChanged, this, [this] { OnDurationChange(); });

    all->addWidget(inc);
    all->addWidget(dec);
    all->addWidget(warn);
    all->addWidget(m_snap);
    all->addLayout(grid);
    addOkCancel(this, all);
}

// The increment is kept in the profile as whole hundredths: 10 becomes 0.1, and a stored 0 is
// raised to 0.01. An upper limit is applied only in accept.
void KeyFrameOptionsDlg::ReadProfile()
{
    using namespace KeyFrameProfile;
    Profile &p = Profile::app();
    const QString s = section();
    defaultDuration = p.getInt(s, key(DefaultDuration), 1);
    keepTimes = p.getInt(s, key(IncreaseDuration), 1);
    truncate = p.getInt(s, key(DecreaseDuration), 1);
    warnClip = p.getInt(s, key(WarnClipFrame), 0);
    warnDelete = p.getInt(s, key(WarnDeleteFrame), 0);
    snapToGrid = p.getInt(s, key(SnapToGrid), 1);
    increment = std::max(SmallestIncrement, static_cast<float>(p.getInt(s, key(DurationIncrement), 10)) * 0.01f);
}

void KeyFrameOptionsDlg::WriteProfile() const
{
    using namespace KeyFrameProfile;
    Profile &p = Profile::app();
    const QString s = section();
    p.writeInt(s, key(DefaultDuration), defaultDuration);
    p.writeInt(s, key(IncreaseDuration), keepTimes);
    p.writeInt(s, key(DecreaseDuration), truncate);
    p.writeInt(s, key(WarnClipFrame), warnClip);
    p.writeInt(s, key(WarnDeleteFrame), warnDelete);
    p.writeInt(s, key(SnapToGrid), snapToGrid);
    p.writeInt(s, key(DurationIncrement), toHundredths(increment));
}

// The controls are set up again on each call, so members changed since the last run show.
int KeyFrameOptionsDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void KeyFrameOptionsDlg::OnInitDialog()
{
    // Holds OnDurationChange off while the controls are filled. With a stored duration of 100000
    // the spin box gets 32320 and writes that into the edit. Without the flag defaultDuration
    // would become 32320 before the next lines could show the real 100000.
    m_inited = false;
    m_warnClip->setChecked(warnClip != 0);
    m_warnDelete->setChecked(warnDelete != 0);
    m_snap->setChecked(snapToGrid != 0);
    m_upDown->setValue(std::min(defaultDuration, m_upDown->maximum()));
    m_duration->setText(QString::number(defaultDuration));
    setRadio(keepTimes, truncate);
    m_increment->setText(FloatToText(increment, 4));
    m_incrementSpin->setUp(10411, this, 0.01f, 2, increment, SmallestIncrement, LargestIncrement);
    m_incrementSpin->setObjectName(QStringLiteral("1533"));
    m_inited = true;
}

// Stores both choices and shows them. 1 selects keep or truncate, 0 selects distribute or squeeze;
// any other value, as a profile may hold, leaves that pair with nothing checked.
void KeyFrameOptionsDlg::setRadio(int keep, int trunc)
{
    keepTimes = keep;
    truncate = trunc;
    m_keep->setChecked(keep == 1);
    m_spread->setChecked(keep == 0);
    m_truncate->setChecked(trunc == 1);
    m_squeeze->setChecked(trunc == 0);
}

// Runs on each change of the text, not just at the end of typing. A number in range becomes
// defaultDuration at once; one such as 400000 is refused and the last accepted duration is put
// back.
void KeyFrameOptionsDlg::OnDurationChange()
{
    if (!m_inited)
        return;
    const long v = textToLong(m_duration->text(), 25);
    if (v <= 0 || v > LargestDuration) {
        showMessage(QStringLiteral("Please enter a number between 1 and 360,000 "));
        replaceEditText(m_duration, QString::number(defaultDuration));
        return;
    }
    defaultDuration = static_cast<int>(v);
    // Without the blocker the spin box would write its number back into the edit, turning a typed
    // 007 into 7 and moving the caret.
    const QSignalBlocker quiet(m_upDown);
    // A duration above the arrows' limit, such as 40000, is stored all the same; the spin box just
    // stays at its former value.
    if (v <= m_upDown->maximum())
        m_upDown->setValue(static_cast<int>(v));
}

void KeyFrameOptionsDlg::CheckIncrement()
{
    const double v = textToDouble(m_increment->text(), 15);
    // The limit 0.01f is a hair below 0.01 in double precision, so a typed 0.01 is accepted.
    if (v < SmallestIncrement || v > LargestIncrement) {
        refuseOutOfRange(m_increment, SmallestIncrement, 2, LargestIncrement, 2, v > LargestIncrement);
        m_increment->setFocus();
    }
    // The text is read again because the refusal above works on the field itself. This second
    // reading is not tested, which is why accept clamps the result.
    increment = static_cast<float>(textToDouble(m_increment->text(), 15));
}

bool KeyFrameOptionsDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The check waits until the controls are filled and the dialog is visible. The event still
    // goes on to the base class, so the edit handles its loss of focus as usual.
    if (watched == m_increment && event->type() == QEvent::FocusOut && m_inited && isVisible())
        CheckIncrement();
    return QDialog::eventFilter(watched, event);
}

// The duration and the radio choices are already in the members by now. The increment is checked
// here too, since pressing Enter can accept the dialog without the field losing the focus.
void KeyFrameOptionsDlg::accept()
{
    CheckIncrement();
    increment = std::max(SmallestIncrement, std::min(increment, LargestIncrement));
    warnClip = m_warnClip->isChecked() ? 1 : 0;
    warnDelete = m_warnDelete->isChecked() ? 1 : 0;
    snapToGrid = m_snap->isChecked() ? 1 : 0;
    QDialog::accept();
}

KeyFrameWarningDlg::KeyFrameWarningDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("416"));
    setWindowTitle(QStringLiteral("Quorbel Builder"));
    auto *all = new QVBoxLayout(this);
    m_text = withId(new QLabel(this), 1538);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(300);
    all->addWidget(m_text);
    addOkCancel(this, all);
}

// Takes over message at the time of the call, so it must be set before.
int KeyFrameWarningDlg::DoModal()
{
    m_text->setText(message);
    return runDialog(this);
}

// A new dialog is made for each run, so whatever Cancel leaves in its members is dropped with it.
// Without a bar the settings are still written to the profile.
void RunKeyFrameOptions(TimeBar *bar)
{
    KeyFrameOptionsDlg dlg;
    dlg.ReadProfile();
    if (dlg.DoModal() != IdOk)
        return;
    dlg.WriteProfile();
    if (bar)
        bar->applyOptions(dlg.defaultDuration, dlg.keepTimes, dlg.truncate, dlg.warnClip, dlg.warnDelete,
                          dlg.snapToGrid, dlg.increment);
}
