// The colour editor, the number dialog and the list editor as real windows: shown, typed into
// with the keyboard and mouse, closed.
#include <Inventor/fields/SoMFString.h>
#include <Inventor/SbTime.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoMaterial.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "dialogs/EditMFFieldDlg.h"
#include "dialogs/EditNumberDlg.h"
#include "dialogs/EditStringDlg.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/HangGuard.h"

namespace {
// Key events need an active window, so this waits until the window is exposed and active. It
// answers false when a wait times out, and the callers then stop.
bool bringUp(QWidget *w)
{
    w->activateWindow();
    w->raise();
    return QTest::qWaitForWindowExposed(w) && QTest::qWaitForWindowActive(w);
}

// Finds a button by its id as object name; "1" is OK. A failed ASSERT leaves just this helper, and
// the calling test runs on.
void clickButton(QWidget *dialog, const char *id)
{
    auto *b = dialog->findChild<QPushButton *>(QLatin1String(id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}
}  // namespace

TEST(Windows, ColorEditorTakesTypedValues)
{
    RecordingUi ui;
    SoMaterial *owner = new SoMaterial;
    // The reference keeps the node alive while the editor is attached to it. It is released after
    // the block below, when the editor is already gone.
    owner->ref();
    SoSFColor field;
    field.setValue(0.2f, 0.2f, 0.2f);
    {
        SoMfcColorEditor editor(nullptr, QStringLiteral("Edit Color"), field.getValue());
        editor.Attach(&field, owner);
        // Noted inside the handler and checked after DoModal, to tell an OK that closed too soon
        // from the one that was meant to close.
        bool closedEarly = false;
        ui.modalHandler = [&](QDialog *d) {
            ASSERT_TRUE(bringUp(d));
            SoMfcFloatEdit *edit = editor.row(5)->edit();
            ASSERT_TRUE(edit->isVisible());
            QTest::mouseClick(edit, Qt::LeftButton);
            // The focus may arrive some time after the click, and keys sent before then would go
            // elsewhere.
            ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, qbtest::kHangGuardMs));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("0.5"));
            // Return also presses a dialog's default button, so this checks that the edit keeps
            // the key to itself and just applies 0.5.
            QTest::keyClick(edit, Qt::Key_Return);   // applied, still open
            // Lets queued events run first, so a close still under way would be seen here.
            QCoreApplication::processEvents();
            EXPECT_TRUE(d->isVisible());
            EXPECT_NEAR(field.getValue()[0], 0.5f, 1e-5);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("x"));
            clickButton(d, "1");   // leaving the field refuses "x"; OK waits
            QCoreApplication::processEvents();
            closedEarly = !d->isVisible() || d->result() == QDialog::Accepted;
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a valid value"));
            EXPECT_EQ(edit->text(), QStringLiteral("x"));
            // Going back to the field and typing 0.8 shows that the refusal left the editor
            // usable. The second OK is then taken.
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("0.8"));
            clickButton(d, "1");
            QCoreApplication::processEvents();
        };
        EXPECT_EQ(editor.DoModal(), IdOk);
        EXPECT_FALSE(closedEarly);
    }
    // The colour applied before closing has to survive both DoModal and the end of the editor.
    EXPECT_NEAR(field.getValue()[0], 0.8f, 1e-5);
    owner->unref();
}

// Typed key by key, a number is judged once it is complete: "0" on the way to
// "0.5" and an emptied box pass without a word when the minimum is 0.01;
// leaving the box with Tab on "0" gives the range message and the minimum.
TEST(Windows, NumberDialogJudgesATypedNumberWhenItIsComplete)
{
    RecordingUi ui;
    SoSFTime field;
    field.setValue(SbTime(1.0));
    EditNumberDlg dlg;
    dlg.mode = 2;
    dlg.SetRange(0.1f, 2, 0.01f, 1000000000.0f);
    dlg.value = 1;
    dlg.field = &field;
    ui.modalHandler = [&](QDialog *d) {
        ASSERT_TRUE(bringUp(d));
        QLineEdit *edit = dlg.edit();
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, qbtest::kHangGuardMs));
        edit->selectAll();
        // The box passes through empty, "0", "0." and "0.5". The first three hold nothing within
        // the range, yet no message may appear.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("0.5"));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.value(0).text.toStdString();
        EXPECT_EQ(edit->text(), QStringLiteral("0.5"));
        EXPECT_EQ(field.getValue().getValue(), 0.5);

        edit->selectAll();
        // The selected text is replaced by the first key, so the box holds just "0", which is
        // below the minimum.
        QTest::keyClicks(edit, QStringLiteral("0"));
        QTest::keyClick(edit, Qt::Key_Tab);
        // Judging follows the change of focus and not the key itself, so the test waits for the
        // message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, qbtest::kHangGuardMs))
            << "leaving the box did not judge the number";
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a number between 0.01 and 1000000000.00"));
        EXPECT_EQ(edit->text(), QStringLiteral("0.01"));
        // The bound was given as a float, about 2e-10 below 0.01, so the tolerance of 1e-9 covers
        // it.
        EXPECT_NEAR(field.getValue().getValue(), 0.01, 1e-9);
        clickButton(d, "1");
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    EXPECT_NEAR(dlg.value, 0.01, 1e-9);
    // OK finds the corrected 0.01 in the box and adds no second message.
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST(Windows, ListEditorAddsAndEditsAString)
{
    RecordingUi ui;
    SoMFString field;
    field.setValue("first");
    EditMFFieldDlg dlg;
    dlg.field = &field;
    // One handler serves both dialogs. Edit Value runs a second DoModal inside the first, which
    // calls this handler again with the string dialog, and the test on d tells the two apart.
    ui.modalHandler = [&](QDialog *d) {
        if (d != &dlg) {   // the Edit String dialog opened by Edit Value
            ASSERT_TRUE(bringUp(d));
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("1045"));
            edit->selectAll();
            // Quotes and a backslash go in as plain keys and must come out of the field as the
            // same characters.
            QTest::keyClicks(edit, QStringLiteral("a \"quoted\" \\ word"));
            clickButton(d, "1");
            return;
        }
        ASSERT_TRUE(bringUp(d));
        clickButton(d, "1540");   // Add
        OwnerDrawListCtrl *list = dlg.list();
        ASSERT_EQ(list->GetItemCount(), 2);
        // Add appends an empty string and selects it, so the first row has to be clicked before
        // Edit Value can reach "first".
        EXPECT_EQ(list->GetSelectedItem(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(0)).center());
        EXPECT_EQ(dlg.selectedIndex, 0);
        // This click returns once the string dialog has closed, so the next one presses OK on the
        // list editor itself.
        clickButton(d, "1543");   // Edit Value
        clickButton(d, "1");
    };
    EXPECT_EQ(dlg.DoModal(), IdOk);
    ASSERT_EQ(field.getNum(), 2);
    EXPECT_STREQ(field[0].getString(), "a \"quoted\" \\ word");
    // The added string stays empty, so the edit went to the selected row and not to the newest.
    EXPECT_STREQ(field[1].getString(), "");
    EXPECT_EQ(dlg.list()->GetItemText(0, 1), QStringLiteral("a \"quoted\" \\ word"));
}
