// The checks and rules of the value dialogs: ranges and their messages,
// integer and time numbers, the url browse, the rotation and vector sliders,
// the list editor's rows, the movement speed and the trigger choice.
#include <Inventor/SbRotation.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "dialogs/EditBooleanDlg.h"
#include "dialogs/EditKeywordDlgs.h"
#include "dialogs/EditMFFieldDlg.h"
#include "dialogs/EditNumberDlg.h"
#include "dialogs/EditStringDlg.h"
#include "dialogs/EditUrlDlg.h"
#include "dialogs/InsertTriggerDlg.h"
#include "dialogs/MoveSpeedDlg.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "dialogs/RotationDlg.h"
#include "dialogs/SpinButton.h"
#include "dialogs/Vec3fDlg.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/dialogs/world_fixture.h"

namespace {
// The bounds come in as text because the dialogs print them with differing decimals, such as
// "0.01" with "1000.00" or "0.001" with "100000000.0".
QString rangeMessage(const char *lo, const char *hi)
{
    return QStringLiteral("Please enter a number between %1 and %2").arg(lo, hi);
}

// Reads one column from top to bottom. In the list editor column 0 holds the "[0]" labels and
// column 1 the values, so comparing both shows whether the labels were renumbered after a change.
QStringList rows(const OwnerDrawListCtrl *list, int column)
{
    QStringList out;
    for (int r = 0; r < list->GetItemCount(); ++r)
        out << list->GetItemText(r, column);
    return out;
}
}  // namespace

// The fixture's world supplies field(), text() and normal() to the tests that need a field of a
// real node. The other tests use a field of their own, or none.
class DialogRules : public WorldTest {
protected:
    // Stands in for the user. Messages collect in ui.messages, file questions take their answers
    // from ui.fileAnswers, and DoModal runs ui.modalHandler on the open dialog instead of waiting.
    // Googletest builds a new fixture for each test, so nothing recorded carries over.
    RecordingUi ui;
};

// A number is judged when it is complete, not while it is typed: on the way
// to 0.5 with a minimum of 0.01 neither "0" nor an empty box complains, and
// what lies outside the range writes nothing until then. Completed outside
// the range, the box and the field take the nearer bound.
TEST_F(DialogRules, NumberIsJudgedWhenCompleteAndOutsideTheRangeBecomesTheBound)
{
    struct Case {
        float min, max;
        QStringList typed;        // the box's text after each key
        // A key that leaves an out-of-range number keeps the last value written. With 0 to 1, "1"
        // and "1." write 1 and "1.5" changes nothing, so 1 is still there.
        float whileTyped;         // the field once typed (it starts at 0.25)
        bool inRange;             // what completing it answers
        const char *text;         // the box's text then
        float field;              // and the field's value
        bool told;                // the range message was shown
    };
    // The second row empties the box after "2": completing an empty box counts as in range, leaves
    // it empty and keeps 2 in the field. In the last row the field has already gone from 0.25 to 0
    // before "-2" is completed.
    const Case cases[] = {
        {0.01f, 1000.0f, {"0", "0.", "0.5"}, 0.5f, true, "0.5", 0.5f, false},
        {0.01f, 1000.0f, {"2", ""}, 2.0f, true, "", 2.0f, false},
        {0.0f, 1.0f, {"1", "1.", "1.5"}, 1.0f, false, "1.000", 1.0f, true},
        {0.0f, 1.0f, {"-", "-2"}, 0.0f, false, "0.000", 0.0f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join(QLatin1Char(' ')).toStdString());
        // The cases share one recorder, so a message from the case before would otherwise be
        // counted here.
        ui.messages.clear();
        SoSFFloat f;
        f.setValue(0.25f);
        EditNumberDlg dlg;
        dlg.mode = 1;
        // The second argument sets the decimals of the bounds: 3 gives "1.000" in the box and the
        // message, while 2 in the next test gives "0.01" and "1000.00".
        dlg.SetRange(0.1f, 3, c.min, c.max);
        dlg.value = 0.25;
        dlg.field = &f;
        // Calling OnInitDialog directly sets up the controls without DoModal, so the test can look
        // at the box and the field between steps.
        dlg.OnInitDialog();
        // setText raises textChanged as a key would, so the dialog sees the same run of texts as
        // from typing, "0", then "0.", then "0.5".
        for (const QString &t : c.typed)
            dlg.edit()->setText(t);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.value(0).text.toStdString();
        // Exact comparison works here because 0, 0.25, 0.5, 1 and 2 have exact float forms.
        EXPECT_EQ(f.getValue(), c.whileTyped);
        EXPECT_EQ(dlg.OnValueComplete(), c.inRange);
        EXPECT_EQ(dlg.edit()->text(), QLatin1String(c.text));
        EXPECT_EQ(f.getValue(), c.field);
        if (c.told) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, rangeMessage("0.000", "1.000"));
            // The spin control has to follow the correction too, or its next step would start from
            // the refused number.
            EXPECT_EQ(dlg.spin()->GetValue(), c.field);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty());
        }
    }
}

// OK judges the number: outside the range the dialog stays open on the
// bound, and a second OK takes it.
TEST_F(DialogRules, NumberOkJudgesTheRange)
{
    // No field is set, so this covers the dialog's own value and its result alone.
    EditNumberDlg dlg;
    dlg.mode = 2;
    dlg.SetRange(0.1f, 2, 0.01f, 1000.0f);
    dlg.value = 1;
    // Counts the handler's runs. Without this check the expectations inside the handler could be
    // skipped without a failure if it were not called.
    int oks = 0;
    ui.modalHandler = [&](QDialog *d) {
        dlg.edit()->setText(QStringLiteral("0"));
        d->accept();
        ++oks;
        // A refused accept() doesn't end the dialog, so result() still has its starting value,
        // Rejected.
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(dlg.edit()->text(), QStringLiteral("0.01"));
        d->accept();
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    EXPECT_EQ(oks, 1);
    // The value must equal the double 0.01. The float bound widened to double is about
    // 0.00999999978 and would fail this comparison.
    EXPECT_EQ(dlg.value, 0.01);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rangeMessage("0.01", "1000.00"));
}

// Rounding down would turn -2.9 into -3, and rounding to nearest would turn 2.9 into 3, so the two
// cases together pin truncation. Text with no number in it counts as 0.
TEST_F(DialogRules, IntegerModeTruncatesTowardZero)
{
    struct Case { const char *typed; int written; };
    for (const Case &c : {Case{"2.9", 2}, Case{"-2.9", -2}, Case{"7", 7}, Case{"abc", 0}}) {
        SoSFInt32 single;
        SoMFInt32 list;
        // The temporary vector lives until the end of this statement, which is long enough because
        // setValues copies the numbers. Starting at 5 makes the 0 expected for "abc" a visible
        // write.
        list.setValues(0, 3, std::vector<int32_t>{5, 5, 5}.data());
        // The same text goes first to a whole SFInt32 and then to element 2 of the list, so both
        // ways of writing must truncate alike.
        for (bool element : {false, true}) {
            EditNumberDlg dlg;
            dlg.mode = 0;
            dlg.field = element ? static_cast<SoField *>(&list) : &single;
            dlg.elementMode = element;
            dlg.elementIndex = 2;
            dlg.OnInitDialog();
            dlg.edit()->setText(QLatin1String(c.typed));
        }
        EXPECT_EQ(single.getValue(), c.written) << c.typed;
        EXPECT_EQ(list[2], c.written) << c.typed;
        // The neighbour keeps its 5, which shows that element mode writes just the element at
        // elementIndex.
        EXPECT_EQ(list[1], 5);
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DialogRules, TimeModeKeepsDoublePrecision)
{
    auto *f = static_cast<SoSFTime *>(field("TS", "cycleInterval"));
    ASSERT_NE(f, nullptr);
    EditNumberDlg dlg;
    dlg.mode = 2;
    dlg.value = 2.5;
    dlg.field = f;
    ui.modalHandler = [&](QDialog *d) {
        // 12345678.25 needs 26 significant bits. A float has 24 and would round it to 12345678, so
        // a float anywhere on the way from the box to the field fails the test.
        dlg.edit()->setText(QStringLiteral("12345678.25"));
        d->accept();
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    EXPECT_EQ(f->getValue().getValue(), 12345678.25);
    EXPECT_EQ(dlg.value, 12345678.25);
}

TEST_F(DialogRules, NumberOkRefusesWhatIsNoNumber)
{
    EditNumberDlg dlg;
    ui.modalHandler = [&](QDialog *d) {
        // Typing such text is allowed, and it is OK that refuses it. The one message counted at
        // the end belongs to the first accept(), and the second takes 3 without another.
        dlg.edit()->setText(QStringLiteral("x"));
        d->accept();   // refused: stays open
        EXPECT_EQ(d->result(), QDialog::Rejected);
        dlg.edit()->setText(QStringLiteral("3"));
        d->accept();
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    EXPECT_EQ(dlg.value, 3.0);
    EXPECT_EQ(ui.messages.size(), 1);
}

// Clicking 1456 writes FALSE and 1455 writes TRUE straight to the field, with no OK between them.
// Going to FALSE and back shows that both buttons write.
TEST_F(DialogRules, BooleanWritesOnEachClick)
{
    auto *f = static_cast<SoSFBool *>(field("N", "headlight"));
    EditBooleanDlg dlg;
    dlg.field = f;
    dlg.choice = 0;
    dlg.OnInitDialog();
    dlg.findChild<QRadioButton *>(QStringLiteral("1456"))->click();
    EXPECT_FALSE(f->getValue());
    dlg.findChild<QRadioButton *>(QStringLiteral("1455"))->click();
    EXPECT_TRUE(f->getValue());
    EXPECT_EQ(dlg.choice, 0);
}

TEST_F(DialogRules, JustificationKeepsTheOtherValue)
{
    // A field of one value gets the minor value as its second.
    auto *f = static_cast<SoMFString *>(field("J", "justify"));
    EditJustifyDlg dlg;
    dlg.field = f;
    // The choices are indexes into the keyword lists, and JustifyIndex finds the one for a word.
    // The dialog is given END here, and the first write below has to carry it along.
    dlg.majorChoice = EditJustifyDlg::JustifyIndex(QStringLiteral("END"));
    dlg.OnInitDialog();
    dlg.OnMinorChange(3);
    // normal() brings the expected text into the form text() gives for this field, so spacing
    // doesn't decide the comparison.
    EXPECT_EQ(text(f), normal(f, "[\"END\", \"MIDDLE\"]"));
    // Changing the major value now has to keep MIDDLE, the second value the step before added.
    dlg.OnMajorChange(0);
    EXPECT_EQ(text(f), normal(f, "[\"BEGIN\", \"MIDDLE\"]"));
}

TEST_F(DialogRules, KeywordWordsAndUnknownChoices)
{
    EditFogTypeDlg fog;
    EXPECT_EQ(fog.choice, 1);
    // An index outside the word list gives an empty string, so a caller can ask for the word of an
    // unknown choice. NavWord(-1) below does the same.
    EXPECT_EQ(fog.word(5), QString());
    // The lower-case word is found as choice 1, so the lookup ignores letter case.
    EXPECT_EQ(fog.choiceOf(QStringLiteral("linear")), 1);
    EditFontFamilyDlg family;
    // -1 stands for no choice made, unlike the fog dialog, which begins at choice 1.
    EXPECT_EQ(family.choice, -1);
    EXPECT_EQ(EditNavTypeDlg::NavWord(2), QStringLiteral("NONE"));
    EXPECT_EQ(EditNavTypeDlg::NavWord(-1), QString());
}

TEST_F(DialogRules, StringLongerThanItsBoxIsRefusedOnOk)
{
    EditStringDlg dlg;
    dlg.text = QString(129, QLatin1Char('a'));
    // The handler's single OK is refused, so DoModal answers IdCancel. That makes IdOk in the
    // other tests proof that an accept() of their handler was taken.
    ui.modalHandler = [](QDialog *d) { d->accept(); };
    EXPECT_EQ(dlg.DoModal(), IdCancel);   // refused, then closed by the double
    EXPECT_EQ(dlg.edit()->text().size(), 129);   // not cut
    ASSERT_EQ(ui.messages.size(), 1);
}

// The files lie in a temporary tree with two sibling folders, park for the world and textures for
// the picture, so a relative url between them has to climb one level.
TEST_F(DialogRules, UrlBrowseResolvesAgainstTheWorldsFolderAndNeverMovesIt)
{
    QTemporaryDir tmp;
    const QString worlds = tmp.filePath(QStringLiteral("worlds"));
    QDir().mkpath(worlds + QStringLiteral("/park"));
    QDir().mkpath(worlds + QStringLiteral("/textures"));
    // The current folder is shared by the whole process, so it is saved here and set back at the
    // end for the tests that follow.
    const QString saved = CurrentFolder::get();
    const QString processDir = QDir::currentPath();
    CurrentFolder::set(worlds + QStringLiteral("/park"));
    // The last browsed folder is static and outlives a dialog. Clearing it keeps an earlier test's
    // choice from becoming the starting folder.
    EditUrlDlg::lastBrowseFolder.clear();

    EditUrlDlg dlg;
    // The filter string is made of label and pattern pairs parted by "|" and closed by "||". The
    // two pairs here must reach the file dialog as two filters.
    dlg.filter = QStringLiteral("All Image Files (*.jpg;*.gif)|*.jpg;*.gif|GIF Files (*.gif)|*.gif||");
    dlg.OnInitDialog();
    // The recorder answers the next file question with this path. An empty string, used further
    // down, stands for a cancelled dialog.
    ui.fileAnswers.push_back(worlds + QStringLiteral("/textures/grass.gif"));
    dlg.OnBrowse();
    // From worlds/park the way to worlds/textures/grass.gif is one folder up and then down into
    // textures.
    EXPECT_EQ(dlg.edit()->text(), QStringLiteral("../textures/grass.gif"));
    ASSERT_EQ(ui.fileDialogs.size(), 1);
    EXPECT_EQ(ui.fileDialogs[0].filters.size(), 2);
    EXPECT_TRUE(ui.fileDialogs[0].fileMustExist);

    // A url beginning "../" names the parent folder.
    ui.fileAnswers.push_back(QString());   // cancelled
    dlg.OnBrowse();
    // The starting folder is worked out from the text in the box: worlds/park followed by
    // "../textures" comes to worlds/textures. Cancelling then leaves that text as it was.
    EXPECT_EQ(ui.fileDialogs[1].folder, worlds + QStringLiteral("/textures"));
    EXPECT_EQ(dlg.edit()->text(), QStringLiteral("../textures/grass.gif"));

    // An empty box starts in the folder of the last file chosen.
    dlg.edit()->clear();
    ui.fileAnswers.push_back(QString());
    dlg.OnBrowse();
    EXPECT_EQ(ui.fileDialogs[2].folder, worlds + QStringLiteral("/textures"));
    EXPECT_EQ(dlg.edit()->text(), QString());

    // A bare name lies in the world's folder.
    dlg.edit()->setText(QStringLiteral("grass.gif"));
    ui.fileAnswers.push_back(QString());
    dlg.OnBrowse();
    EXPECT_EQ(ui.fileDialogs[3].folder, worlds + QStringLiteral("/park"));

    // Browsing through worlds/textures must move neither the world's folder nor the process's own
    // one. If it did, later relative urls would be resolved from the wrong place.
    EXPECT_EQ(CurrentFolder::get(), worlds + QStringLiteral("/park"));
    EXPECT_EQ(QDir::currentPath(), processDir);
    CurrentFolder::set(saved);
}

TEST_F(DialogRules, RotationAngleIsKeptWithinAHalfTurn)
{
    SoSFRotation f;
    RotationDlg dlg;
    dlg.field = &f;
    dlg.OnInitDialog();
    // Parts 0 to 2 are the axis and part 3 is the angle. OnCheck links a part, which also enables
    // its box.
    dlg.OnCheck(3);
    dlg.box(3)->setText(QStringLiteral("200"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rangeMessage("-180.0", "180.0"));
    EXPECT_EQ(dlg.box(3)->text(), QStringLiteral("180.0"));
    SbVec3f axis;
    float angle;
    f.getValue().getValue(axis, angle);
    // The box counts in degrees and the field in radians, so the bound of 180 arrives as pi. The
    // tolerance covers the float conversion.
    EXPECT_NEAR(angle, M_PI, 1e-5);
    // Other boxes are checked against the wide range again.
    dlg.OnCheck(0);
    dlg.box(0)->setText(QStringLiteral("200000000"));
    EXPECT_EQ(ui.messages.last().text, rangeMessage("-100000000.0", "100000000.0"));
}

TEST_F(DialogRules, RotationSliderSetsTheLinkedParts)
{
    SoSFRotation f;
    RotationDlg dlg;
    dlg.field = &f;
    dlg.OnInitDialog();
    // Until OnCheck links a part its box can't be typed into, so all four start disabled.
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(dlg.box(c)->isEnabled());
    dlg.slider()->setValue(40);   // nothing linked: nothing changes
    EXPECT_EQ(dlg.box(3)->text(), QStringLiteral("0.0000"));
    dlg.OnCheck(3);
    // Linking the angle brings the slider back from 40 to 0, so the move below doesn't start from
    // the leftover position.
    EXPECT_EQ(dlg.slider()->value(), 0);
    EXPECT_TRUE(dlg.box(3)->isEnabled());
    // Position 50 stands for 90 degrees, or 1.8 degrees a step. The position gives the angle
    // itself and not an amount to add: the next test starts at 0.5 radians and also gets 90
    // degrees at 50.
    dlg.slider()->setValue(50);
    EXPECT_EQ(dlg.box(3)->text(), QStringLiteral("90.0000"));
    SbVec3f axis;
    float angle;
    f.getValue().getValue(axis, angle);
    EXPECT_NEAR(angle, 1.5707963, 1e-6);
    // The test sets no axis, so this is the dialog's own default, the y axis.
    EXPECT_EQ(axis, SbVec3f(0, 1, 0));
    dlg.OnReset();
    f.getValue().getValue(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(dlg.slider()->value(), 0);
}

// An axis of 0 0 0 has no direction, so a rotation can't be made from it. When the parts pass
// through that state, the field keeps its last good rotation.
TEST_F(DialogRules, RotationNeverWritesAZeroAxis)
{
    SoSFRotation f;
    f.setValue(SbVec3f(0, 0, 1), 0.5f);
    RotationDlg dlg;
    dlg.field = &f;
    // The dialog's start values are handed over separately from the field, and here they match
    // what the field holds.
    dlg.x = 0;
    dlg.y = 0;
    dlg.z = 1;
    dlg.angle = 0.5f;
    dlg.OnInitDialog();
    dlg.OnCheck(2);
    // With x and y at 0, a z of 0 leaves no axis. The field must stay at 0 0 1 and 0.5.
    dlg.box(2)->setText(QStringLiteral("0"));   // typed
    SbVec3f axis;
    float angle;
    f.getValue().getValue(axis, angle);
    EXPECT_EQ(axis, SbVec3f(0, 0, 1));
    EXPECT_NEAR(angle, 0.5f, 1e-6);
    // Now z and the angle are both linked, so one slider move sets both of them.
    dlg.OnCheck(3);
    dlg.slider()->setValue(0);    // slid: axis z 0 and angle 0
    dlg.slider()->setValue(50);
    f.getValue().getValue(axis, angle);
    // A rotation normalises its axis, so a positive z from the slider, whatever its size, reads
    // back as 0 0 1.
    EXPECT_EQ(axis, SbVec3f(0, 0, 1));
    EXPECT_NEAR(angle, 1.5707963, 1e-6);
}

TEST_F(DialogRules, ScaleKeepsEveryComponentPositive)
{
    auto *f = static_cast<SoSFVec3f *>(field("T", "scale"));
    Vec3fDlg dlg;
    dlg.field = f;
    dlg.x = 2;
    dlg.y = 3;
    dlg.z = 4;
    dlg.OnInitDialog();
    // The test doesn't set scaleMode. The dialog settles it from the field it is given, and the
    // free-standing field in VectorSliderMovesFromTheSavedValueAndResets gives false.
    EXPECT_TRUE(dlg.scaleMode);
    EXPECT_EQ(dlg.slider()->minimum(), 0);
    EXPECT_EQ(dlg.slider()->maximum(), 200);
    EXPECT_EQ(dlg.slider()->value(), 4);   // the largest component
    dlg.OnCheck(0);
    dlg.box(0)->setText(QStringLiteral("-1"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rangeMessage("0.000", "100000000.0"));
    EXPECT_EQ(dlg.box(0)->text(), QStringLiteral("0.000"));
    // The box shows the bound, 0.000, but the field gets 0.001, so a component can't become 0. The
    // components not linked keep 3 and 4.
    EXPECT_EQ(f->getValue(), SbVec3f(0.001f, 3, 4));
    // Leaving a box whose text starts with no digit rewrites it.
    dlg.box(0)->setText(QStringLiteral(".5"));
    dlg.OnLeaveBox(0);
    EXPECT_EQ(dlg.box(0)->text(), QStringLiteral("0.500"));
    // Text with no number counts as 0, which is then raised to the smallest scale, and the box
    // shows that 0.001.
    dlg.box(0)->setText(QStringLiteral("x"));
    dlg.OnLeaveBox(0);
    EXPECT_EQ(dlg.box(0)->text(), QStringLiteral("0.001"));
}

TEST_F(DialogRules, VectorBelowItsLowestBoundIsRefused)
{
    // What the editor sets for a Box's size.
    SoSFVec3f f;
    f.setValue(2, 2, 2);
    Vec3fDlg dlg;
    dlg.field = &f;
    dlg.x = dlg.y = dlg.z = 2;
    // The caller sets the lower bound here, and it appears in the message as "0.001". Unlike a
    // scale field, this one has no owner from which the dialog could tell that 0 is wrong.
    dlg.rangeMin = 0.001f;
    dlg.OnInitDialog();
    dlg.OnCheck(0);
    dlg.box(0)->setText(QStringLiteral("-5"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rangeMessage("0.001", "100000000.0"));
    // The test asks just that the size stayed above 0, not which value took the place of -5.
    EXPECT_GT(f.getValue()[0], 0.0f);
}

TEST_F(DialogRules, VectorSliderMovesFromTheSavedValueAndResets)
{
    SoSFVec3f f;
    Vec3fDlg dlg;
    dlg.field = &f;
    dlg.x = 1;
    dlg.y = 2;
    dlg.z = 3;
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.scaleMode);
    // Outside scale mode the slider also reaches below 0, so a component can be moved down as well
    // as up.
    EXPECT_EQ(dlg.slider()->minimum(), -100);
    dlg.incrementBox()->setText(QStringLiteral("0.1"));
    dlg.OnCheck(1);
    // The new value is the saved one plus steps times increment: 2 + 30 * 0.1 = 5. Components x
    // and z aren't linked and keep 1 and 3.
    dlg.slider()->setValue(30);
    EXPECT_EQ(dlg.box(1)->text(), QStringLiteral("5.0000"));
    EXPECT_EQ(f.getValue(), SbVec3f(1, 5, 3));
    // Reset goes back to the values the dialog opened with and puts the slider at 0, so the next
    // move counts from there.
    dlg.OnReset();
    EXPECT_EQ(dlg.box(1)->text(), QStringLiteral("2.0000"));
    EXPECT_EQ(f.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(dlg.slider()->value(), 0);
}

TEST_F(DialogRules, IncrementIsKeptInTheProfile)
{
    SoSFVec3f f;
    Vec3fDlg dlg;
    dlg.field = &f;
    ui.modalHandler = [&](QDialog *d) {
        // The starting increment relies on none having been saved before, which is why the test
        // deletes its section at the end.
        EXPECT_EQ(dlg.incrementBox()->text(), QStringLiteral("0.100000"));
        dlg.incrementBox()->setText(QStringLiteral("20000"));
        d->accept();
    };
    // The increment is corrected as soon as the text is set, so OK finds 10000.0 in the box and is
    // taken at once.
    EXPECT_EQ(dlg.DoModal(), IdOk);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rangeMessage("0.0", "10000.0"));
    EXPECT_EQ(dlg.incrementBox()->text(), QStringLiteral("10000.0"));
    Profile &p = Profile::app();
    // The profile holds whole numbers, so the increment is stored in thousandths: 10000.0 * 1000 =
    // 10000000.
    EXPECT_EQ(p.getInt(QStringLiteral("Default Increment"), QStringLiteral("Vec3fDialog"), 0),
              10000000);
    // Reading the file itself shows that the dialog's values reached the disk and not just the
    // Profile object.
    QFile saved(p.path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("[Vec3f Dlg]"));
    // Without this, a vector dialog opened by a later test would start with 10000 instead of 0.1.
    p.deleteSection(QStringLiteral("Default Increment"));
}

TEST_F(DialogRules, ListEditorRows)
{
    // An empty MFFloat: Insert acts as Add.
    SoMFFloat empty;
    empty.setNum(0);
    {
        EditMFFieldDlg dlg;
        dlg.field = &empty;
        dlg.OnInitDialog();
        dlg.OnInsert();
        EXPECT_EQ(rows(dlg.list(), 0), QStringList({"[0]"}));
        EXPECT_EQ(rows(dlg.list(), 1), QStringList({"0.0"}));
        EXPECT_EQ(empty.getNum(), 1);
        dlg.OnDelete();   // the only row
        EXPECT_EQ(dlg.list()->GetItemCount(), 0);
        // With no rows left selectedIndex is still 0, which names no row. The two calls below must
        // therefore check the row count before they use the index.
        EXPECT_EQ(dlg.selectedIndex, 0);
        EXPECT_EQ(empty.getNum(), 0);
        dlg.OnDelete();   // nothing left
        dlg.OnEditValue();
    }
    SoMFInt32 three;
    three.setValues(0, 3, std::vector<int32_t>{7, 8, 9}.data());
    EditMFFieldDlg dlg;
    dlg.field = &three;
    // An index set before OnInitDialog is the row the dialog starts on.
    dlg.selectedIndex = 1;
    dlg.OnInitDialog();
    dlg.OnInsert();
    EXPECT_EQ(rows(dlg.list(), 0), QStringList({"[0]", "[1]", "[2]", "[3]"}));
    // Insert puts the new 0 before the selected row 1, so 8 and 9 move down by one and the new row
    // becomes the selected one.
    EXPECT_EQ(rows(dlg.list(), 1), QStringList({"7", "0", "8", "9"}));
    EXPECT_EQ(dlg.list()->GetSelectedItem(), 1);
    // Set on the member while the list still highlights row 1. That 9 goes and the 0 stays shows
    // that Delete works from selectedIndex.
    dlg.selectedIndex = 3;
    dlg.OnDelete();   // the last row: the new last one is selected
    EXPECT_EQ(dlg.selectedIndex, 2);
    EXPECT_EQ(dlg.list()->GetSelectedItem(), 2);
    EXPECT_EQ(rows(dlg.list(), 1), QStringList({"7", "0", "8"}));
    EXPECT_EQ(three.getNum(), 3);
}

TEST_F(DialogRules, ListEditorKeepsQuotesAndBackslashes)
{
    auto *f = static_cast<SoMFString *>(field("W", "info"));
    f->set1Value(1, "back\\slash");   // one backslash
    const std::string before = text(f);
    EditMFFieldDlg dlg;
    dlg.field = f;
    dlg.OnInitDialog();
    // Rows show the characters as stored, without the escapes a world file would need.
    EXPECT_EQ(rows(dlg.list(), 1), QStringList({"say \"hi\"", "back\\slash"}));
    QString shown;
    // OK and Cancel on an unchanged string must both leave the field as it was. If quotes or
    // backslashes were escaped once too often on the way in or out, the text would grow with each
    // round.
    for (bool ok : {true, false}) {
        for (int row : {0, 1}) {
            dlg.selectedIndex = row;
            ui.modalHandler = [&](QDialog *d) {
                shown = static_cast<EditStringDlg *>(d)->edit()->text();
                ok ? d->accept() : d->reject();
            };
            dlg.OnEditValue();
            EXPECT_EQ(shown, row == 0 ? QStringLiteral("say \"hi\"") : QStringLiteral("back\\slash"));
            EXPECT_EQ(text(f), before);
        }
    }
    // Two rows, each opened for OK and for Cancel, make four dialogs, and the recorder lists each
    // by its id, 144.
    EXPECT_EQ(ui.modalDialogs, QStringList({"144", "144", "144", "144"}));
}

TEST_F(DialogRules, ListEditorLeavesNodeListsAlone)
{
    auto *f = static_cast<SoMFNode *>(field("G", "children"));
    ASSERT_NE(f, nullptr);
    EditMFFieldDlg dlg;
    dlg.field = f;
    dlg.OnInitDialog();
    dlg.OnAdd();
    // Add has no default child to put into a list of nodes, so the count stays at 1. Edit Value
    // below likewise opens no dialog.
    ASSERT_EQ(f->getNum(), 1);
    dlg.OnEditValue();
    EXPECT_TRUE(ui.modalDialogs.isEmpty());
}

TEST_F(DialogRules, ListEditorEditsANumberInItsOwnDialog)
{
    auto *f = static_cast<SoMFFloat *>(field("N", "avatarSize"));
    EditMFFieldDlg dlg;
    dlg.field = f;
    dlg.selectedIndex = 2;
    dlg.OnInitDialog();
    ui.modalHandler = [](QDialog *d) {
        // An element of an MFFloat is edited as a single value, hence SFFloat in the title.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit SFFloat"));
        d->findChild<QLineEdit *>(QStringLiteral("1457"))->setText(QStringLiteral("0.5"));
        d->accept();
    };
    dlg.OnEditValue();
    EXPECT_EQ((*f)[2], 0.5f);
    // The list row has to be refreshed after OK as well as the field.
    EXPECT_EQ(dlg.list()->GetItemText(2, 1), QStringLiteral("0.5"));
    ui.modalHandler = [](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("1457"))->setText(QStringLiteral("0.9"));
        d->reject();
    };
    dlg.OnEditValue();
    // Cancel keeps the 0.5 from the first edit, not the number the world was read with.
    EXPECT_EQ((*f)[2], 0.5f);
}

TEST_F(DialogRules, MovementSpeedStaysWithinItsRange)
{
    struct Case { const char *typed, *shown; };
    MoveSpeedDlg dlg;
    dlg.speed = 50;
    dlg.OnInitDialog();
    // Here the correction comes while typing: 20000 turns into 10000, and both 0 and "abc" turn
    // into 1. This happens without a message, as the single one counted at the end comes from OK.
    for (const Case &c : {Case{"20000", "10000"}, Case{"0", "1"}, Case{"abc", "1"},
                          Case{"2.5", "2.5"}, Case{"120", "120"}}) {
        dlg.edit()->setText(QLatin1String(c.typed));
        EXPECT_EQ(dlg.edit()->text(), QLatin1String(c.shown)) << c.typed;
    }
    // The spin control shows the last speed of the loop.
    EXPECT_EQ(dlg.spin()->GetValue(), 120.0f);
    ui.modalHandler = [&](QDialog *d) {
        dlg.edit()->setText(QStringLiteral("1e5"));   // a valid prefix, but too large
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Rejected);
        dlg.edit()->setText(QStringLiteral("300"));
        d->accept();
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    EXPECT_EQ(dlg.speed, 300.0f);
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(DialogRules, TriggerNeedsANode)
{
    InsertTriggerDlg dlg;
    dlg.names = QStringList({"Lamp", "Door"});
    ui.modalHandler = [&](QDialog *d) {
        EXPECT_TRUE(dlg.radio(1)->isChecked());
        EXPECT_FALSE(dlg.radio(0)->isChecked());
        EXPECT_EQ(dlg.list()->item(0)->text(), QStringLiteral("Door"));   // sorted
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Rejected);   // stays open
        dlg.radio(2)->click();
        // The list is sorted, so row 1 is Lamp although it was given first.
        dlg.list()->setCurrentRow(1);
        d->accept();
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please Select a Node to attach a sensor"));
    EXPECT_EQ(dlg.kind, 2);
    // The kinds exclude each other, so choosing 2 has switched off the default 1.
    EXPECT_FALSE(dlg.radio(1)->isChecked());
    EXPECT_EQ(dlg.nodeName, QStringLiteral("Lamp"));

    // A double click on an entry chooses it, with the mouse on the list.
    InsertTriggerDlg again;
    again.names = QStringList({"Lamp", "Door", "Window"});
    ui.modalHandler = [&](QDialog *d) {
        QListWidget *list = again.list();
        // Forces the layout now, because the row's rectangle is needed before the list would lay
        // itself out.
        list->doItemsLayout();
        const QRect row = list->visualItemRect(list->item(2));
        ASSERT_EQ(list->item(2)->text(), QStringLiteral("Window"));
        // A point near the left edge at the row's middle height lies on the entry itself, not in
        // the empty space after a short name.
        const QPoint at(row.left() + 6, row.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        d->accept();
    };
    EXPECT_EQ(again.DoModal(), IdOk);
    EXPECT_EQ(again.nodeName, QStringLiteral("Window"));
    // No kind was clicked this time, so the default 1 is returned.
    EXPECT_EQ(again.kind, 1);
}
