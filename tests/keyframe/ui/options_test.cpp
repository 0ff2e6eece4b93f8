/*
 * Drives the key-frame options dialog through a recording user interface and checks where its
 * values end up: in the profile, and in the options and widgets of a Time Bar. The tests start
 * from deleted profile keys, write the ones they need, and let a callback act in the modal dialog
 * before it is accepted or rejected. The profile is read back as integers, so the increment shows
 * up there in hundredths. The last test leaves the options dialog out: it types into the bar's own
 * duration field and answers the clip warning through the same modal hook.
 */
#include "dialogs/SpinButton.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/ui/KeyFrameOptionsDlg.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwTransform.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

#include <Inventor/nodes/SoSeparator.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The strings must match the dialog's keys letter for letter, "Decrase Duration" included. A key
// missing here would carry its value from one test into the next.
const char *const kKeys[] = {"Default Duration", "Increase Duration", "Decrase Duration", "Warn Clip Frame",
                             "Warn Delete Frame", "Snap To Grid", "Duration Increment"};

QString section() { return QStringLiteral("QBBUILD2.INI"); }
// No test expects -99, so a key that was not written can't pass for a stored 0 or 1.
int stored(const char *key) { return Profile::app().getInt(section(), QLatin1String(key), -99); }

// A control's object name is its numeric id. The id and the type W must both fit, since findChild
// gives null otherwise and the callers use the result directly.
template <class W> W *control(QWidget *d, int id) { return d->findChild<W *>(QString::number(id)); }

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *k : kKeys)
            Profile::app().deleteKey(section(), QLatin1String(k));
    }
    void TearDown() override { SetUp(); }
    // Runs the Options command with `drive` acting in the dialog before OK.
    void runOptions(const std::function<void(QDialog *)> &drive, TimeBar *bar = nullptr)
    {
        // The handler holds `drive` by reference and stays installed after the call, so a test
        // that brings up another dialog later has to set its own handler first.
        ui.modalHandler = [&](QDialog *d) {
            if (d->objectName() != QLatin1String("17400"))
                return d->reject();
            drive(d);
            d->accept();
        };
        RunKeyFrameOptions(bar);
    }
    RecordingUi ui;
};

TEST_F(OptionsTest, EmptyProfileShowsTheDefaultsAndOkWritesAllSeven)
{
    runOptions([](QDialog *d) {
        EXPECT_EQ(control<QLineEdit>(d, 10410)->text(), QStringLiteral("1"));
        EXPECT_EQ(control<QLineEdit>(d, 10411)->text(), QStringLiteral("0.1000"));
        // On by default are the first button of each radio pair (10370, 10390) and snapping
        // (10460); off are the partners and the two warnings.
        for (int id : {10370, 10390, 10460})
            EXPECT_TRUE(control<QAbstractButton>(d, id)->isChecked()) << id;
        for (int id : {10380, 10400, 10430, 10440})
            EXPECT_FALSE(control<QAbstractButton>(d, id)->isChecked()) << id;
    });
    // Nothing was changed in the dialog, yet OK writes each key. The shown 0.1000 is stored as 10.
    EXPECT_EQ(stored("Duration Increment"), 10);
    EXPECT_EQ(stored("Default Duration"), 1);
    EXPECT_EQ(stored("Increase Duration"), 1);
    EXPECT_EQ(stored("Decrase Duration"), 1);
    EXPECT_EQ(stored("Warn Clip Frame"), 0);
    EXPECT_EQ(stored("Warn Delete Frame"), 0);
    EXPECT_EQ(stored("Snap To Grid"), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(OptionsTest, IncrementIsStoredInHundredths)
{
    // 0.015 is written as 1 and read back as 0.01; a stored 0 gives 0.01.
    runOptions([](QDialog *d) { control<QLineEdit>(d, 10411)->setText(QStringLiteral("0.015")); });
    EXPECT_EQ(stored("Duration Increment"), 1);
    runOptions([](QDialog *d) { EXPECT_EQ(control<QLineEdit>(d, 10411)->text(), QStringLiteral("0.0100")); });
    Profile::app().writeInt(section(), QStringLiteral("Duration Increment"), 0);
    runOptions([](QDialog *d) { EXPECT_EQ(control<QLineEdit>(d, 10411)->text(), QStringLiteral("0.0100")); });
    // In double arithmetic 0.29 * 100 is slightly less than 29, so plain cutting would store 28.
    // Plain rounding is ruled out by 0.015 above, which would then give 2.
    runOptions([](QDialog *d) { control<QLineEdit>(d, 10411)->setText(QStringLiteral("0.29")); });
    EXPECT_EQ(stored("Duration Increment"), 29);
}

TEST_F(OptionsTest, OutOfRangeValuesAreRefusedWithTheirMessages)
{
    runOptions([](QDialog *d) {
        auto *duration = control<QLineEdit>(d, 10410);
        // A valid 7 goes in first, so that the refused 400000 has a value to fall back to; it
        // comes back selected.
        duration->setText(QStringLiteral("7"));
        duration->setText(QStringLiteral("400000"));
        EXPECT_EQ(duration->text(), QStringLiteral("7"));
        EXPECT_EQ(duration->selectedText(), QStringLiteral("7"));
        // Typing goes to 360000; the arrows stop at 32320.
        duration->setText(QStringLiteral("360000"));
        auto *upDown = control<QSpinBox>(d, 10420);
        EXPECT_EQ(upDown->maximum(), 32320);
        // Unlike the duration, an increment that is too large ends at the limit: 11 becomes 10.00
        // and is stored as 1000.
        control<QLineEdit>(d, 10411)->setText(QStringLiteral("11"));
    });
    // Two messages for 400000 and 11, in that order; 360000 raised none, so the upper bound itself
    // is allowed.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a number between 1 and 360,000 "));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Please enter a number between 0.01 and 10.00"));
    EXPECT_EQ(stored("Default Duration"), 360000);
    EXPECT_EQ(stored("Duration Increment"), 1000);
}

TEST_F(OptionsTest, ConfirmedOptionsReachTheTimeBar)
{
    Profile::app().writeInt(section(), QStringLiteral("Snap To Grid"), 0);
    QMainWindow window;
    auto *bar = new TimeBar;
    bar->Create(&window, 1);
    // Snapping stays on after start, whatever the profile says.
    EXPECT_EQ(bar->options().snapToGrid, 1);
    runOptions(
        [](QDialog *d) {
            // The dialog starts from the profile's 0, although the bar it was opened for still has
            // snapping on.
            EXPECT_FALSE(control<QAbstractButton>(d, 10460)->isChecked());
            control<QAbstractButton>(d, 10380)->click();
            control<QAbstractButton>(d, 10400)->click();
            control<QAbstractButton>(d, 10430)->click();
            control<QLineEdit>(d, 10410)->setText(QStringLiteral("12"));
            control<QLineEdit>(d, 10411)->setText(QStringLiteral("0.5"));
        },
        bar);
    const KeyFrameOptions &o = bar->options();
    EXPECT_EQ(o.snapToGrid, 0);
    // The field list has its own snap flag, which must change together with the bar's options.
    EXPECT_EQ(bar->fieldList().snapToGrid, 0);
    EXPECT_EQ(o.increaseKeepsTimes, 0);
    EXPECT_EQ(o.decreaseTruncates, 0);
    EXPECT_EQ(o.warnClip, 1);
    EXPECT_EQ(o.defaultDuration, 12.0f);
    EXPECT_FLOAT_EQ(bar->durationSpin()->step(), 0.5f);
    EXPECT_EQ(o.duration, 1.0f);   // the current duration stays

    // Cancel writes nothing.
    ui.modalHandler = [](QDialog *d) {
        control<QAbstractButton>(d, 10440)->click();
        d->reject();
    };
    RunKeyFrameOptions(bar);
    // The OK above stored 0, so a tick that leaked out of the cancelled dialog would read as 1.
    EXPECT_EQ(stored("Warn Delete Frame"), 0);
}

// Each of the four radio buttons turns its partner off when clicked, and OK
// stores the choice.
TEST_F(OptionsTest, EachRadioButtonTurnsItsPartnerOffAndOkStoresIt)
{
    const struct Case {
        int before;   // the stored choice of both pairs
        int click, partner;
        const char *key;
    } cases[] = {
        {0, 10370, 10380, "Increase Duration"},
        {1, 10380, 10370, "Increase Duration"},
        {0, 10390, 10400, "Decrase Duration"},
        {1, 10400, 10390, "Decrase Duration"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.click);
        // Both pairs get the same start value, which leaves the button to be clicked off and its
        // partner on; a click on a checked button would prove nothing.
        Profile::app().writeInt(section(), QStringLiteral("Increase Duration"), c.before);
        Profile::app().writeInt(section(), QStringLiteral("Decrase Duration"), c.before);
        runOptions([&](QDialog *d) {
            auto *clicked = control<QAbstractButton>(d, c.click);
            auto *partner = control<QAbstractButton>(d, c.partner);
            ASSERT_FALSE(clicked->isChecked());
            ASSERT_TRUE(partner->isChecked());
            clicked->click();
            EXPECT_TRUE(clicked->isChecked());
            EXPECT_FALSE(partner->isChecked());
        });
        // The first button of a pair stores 1, the second 0. With 1 stored, clicking 10380 gives 1
        // - 1 = 0.
        EXPECT_EQ(stored(c.key), 1 - c.before);
    }
}

// The duration field of a shown Time Bar over a group with frames.
TEST_F(OptionsTest, DurationFieldKeepsTypedTextAndCancelOfTheClipWarningRestores)
{
    // This warning is off by default, so it is switched on before the bar is created.
    Profile::app().writeInt(section(), QStringLiteral("Warn Clip Frame"), 1);
    QMainWindow window;
    auto *bar = new TimeBar;
    bar->Create(&window, 1);
    window.addDockWidget(Qt::BottomDockWidgetArea, bar);
    window.resize(900, 500);
    window.show();
    SoSeparator *world = new SoSeparator;
    // Inventor nodes start with a reference count of zero; this reference holds the scene until
    // the unref at the end.
    world->ref();
    auto *door = new MwTransform;
    world->addChild(door);
    AnimationGroup *group = new AnimationGroup(world);
    group->setDuration(10.0f);
    group->findOrCreateChannel(&door->translation);
    KeyFrameTimeLine &line = bar->timeLine();
    line.SetAnimationGroup(group, 0);
    bar->refreshButtons();
    QLineEdit *edit = bar->durationEdit();
    ASSERT_TRUE(edit->isEnabled());

    QStringList dialogs;
    ui.modalHandler = [&](QDialog *d) {
        // Id, title and message are joined so that one comparison covers all three.
        dialogs << d->objectName() + QLatin1Char(' ') + d->windowTitle() + QLatin1Char(' ') +
                       control<QWidget>(d, 1538)->property("text").toString();
        d->reject();
    };
    // Going from 10 s to 5 s would cut off the frame at the end, hence the warning. Rejecting it
    // must leave the duration, the text, the undo list and both frames as they were.
    edit->setText(QStringLiteral("5"));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0], QStringLiteral("416 Quorbel Builder Continuing will clip frames having time values "
                                         "greater than the duration"));
    EXPECT_EQ(line.options->duration, 10.0f);
    EXPECT_EQ(edit->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(line.undoList.empty());
    EXPECT_EQ(line.frames.size(), 2u);

    // Typed 0.5: the duration is 1 s, the field keeps "0.5".
    bar->applyOptions(1, 1, 0, 0, 0, 1, 0.1f);
    // The handler that rejects dialogs is still installed, so the duration can only change here
    // because the options just applied bring up no clip warning.
    edit->setText(QStringLiteral("0.5"));
    EXPECT_EQ(line.options->duration, 1.0f);
    EXPECT_DOUBLE_EQ(group->getDuration(), 1.0);
    EXPECT_EQ(edit->text(), QStringLiteral("0.5"));

    // The time line lets go of the group before the scene its channels animate is released.
    line.SetAnimationGroup(nullptr, 0);
    world->unref();
}

}  // namespace
