// The spin button, the owner-drawn list, the numeric and notifying edits, the
// grouped tool bar and the Select Field dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "dialogs/GroupToolBarCtrl.h"
#include "dialogs/NotifyEdit.h"
#include "dialogs/NumericEdit.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "dialogs/SelectFieldDlg.h"
#include "dialogs/SpinButton.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

namespace {
// A spin button beside its buddy edit "77" in a parent window.
struct SpinFixture {
    // Owns the edit and the spin button through Qt's parent link and deletes both, so the fixture
    // needs no destructor. It must stay the first member, because the next two are created with
    // its address.
    QWidget parent;
    QLineEdit *edit = new QLineEdit(&parent);
    SpinButton *spin = new SpinButton(&parent);
    SpinFixture()
    {
        // The name holds the control's number as text, the same 77 passed to SetBuddy, so it is
        // set before the buddy is.
        edit->setObjectName(QStringLiteral("77"));
        spin->SetBuddy(77, &parent);
    }
    void press(QPoint at) { QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, at); }
    // The halves start at -1, so their centres are moved by one pixel. For a 16 by 22 button the
    // points are (8, 5) and (8, 16).
    QPoint upper() const { return spin->upperRect().center() + QPoint(1, 1); }
    QPoint lower() const { return spin->lowerRect().center() + QPoint(1, 1); }
};
}  // namespace

TEST(SpinButton, NewOneStepsAndRepeatsWhileHeld)
{
    SpinFixture f;
    EXPECT_EQ(f.spin->GetValue(), 0.0f);
    EXPECT_EQ(f.spin->minimum(), 0.0f);
    EXPECT_EQ(f.spin->maximum(), 100.0f);
    EXPECT_EQ(f.spin->step(), 1.0f);
    EXPECT_EQ(f.spin->decimals, 2);
    QStringList shown;
    // Records each text the buddy shows, so the test sees the single steps and not just the last
    // value.
    QObject::connect(f.edit, &QLineEdit::textChanged, [&](const QString &t) { shown << t; });
    f.press(f.upper());
    EXPECT_EQ(f.edit->text(), QStringLiteral("1.00"));   // at once
    EXPECT_TRUE(f.spin->repeating());
    // Three steps take 200 ms; a busy machine may take longer.
    QTest::qWaitFor([&] { return shown.size() >= 3; }, 3000);
    QTest::mouseRelease(f.spin, Qt::LeftButton, Qt::NoModifier, f.upper());
    EXPECT_FALSE(f.spin->repeating());   // released: no more steps
    ASSERT_GE(shown.size(), 3);
    // Only the first three are compared, since more steps may have arrived before the release.
    EXPECT_EQ(shown.mid(0, 3), QStringList({"1.00", "2.00", "3.00"}));
    // The count is taken after the release; handling pending events must not add another step.
    const int steps = shown.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), steps);
}

TEST(SpinButton, StepsStopAtTheBounds)
{
    SpinFixture f;
    // A full step would reach 100.5, so it is cut to the upper bound.
    f.spin->SetValue(99.5f);
    f.press(f.upper());
    EXPECT_EQ(f.spin->GetValue(), 100.0f);
    // Called directly, as a repeat would do while the button is held: at the bound the value stays
    // put.
    f.spin->Step();
    EXPECT_EQ(f.spin->GetValue(), 100.0f);
    EXPECT_EQ(f.edit->text(), QStringLiteral("100.00"));
    // No mouse release is sent in this test, so the repeat is ended by hand before the next press.
    f.spin->StopRepeat();

    // A step down would give -0.7, which is cut to the lower bound 0.
    f.spin->SetValue(0.3f);
    f.press(f.lower());
    EXPECT_EQ(f.spin->GetValue(), 0.0f);
    f.spin->StopRepeat();
    EXPECT_FALSE(f.spin->downPressed());
    EXPECT_FALSE(f.spin->repeating());
}

TEST(SpinButton, ShowsByDecimalsAndLeavesTheBuddyAloneOnSetValue)
{
    SpinFixture f;
    // A marker text: if SetValue wrote to the buddy, it would be gone.
    f.edit->setText(QStringLiteral("typed"));
    f.spin->SetValue(2.9f);
    EXPECT_EQ(f.edit->text(), QStringLiteral("typed"));
    struct Case { short decimals; const char *text; };
    // With no decimals the fraction is cut, not rounded: 2.9 shows as "2". Asking for 7 gives six
    // places, while 5 is followed exactly.
    for (const Case &c : {Case{0, "2"}, Case{1, "2.9"}, Case{5, "2.90000"}, Case{7, "2.900000"}}) {
        f.spin->decimals = c.decimals;
        f.spin->ShowValue(2.9f);
        EXPECT_EQ(f.edit->text(), QLatin1String(c.text)) << c.decimals;
    }
    f.spin->decimals = 1;
    f.spin->ShowValue(250.0f);   // clamped for showing; the value stays
    EXPECT_EQ(f.edit->text(), QStringLiteral("100.0"));
    EXPECT_EQ(f.spin->GetValue(), 2.9f);
}

TEST(SpinButton, HalvesShareOneRow)
{
    SpinButton spin;
    spin.SetButtonRects(QRect(0, 0, 16, 22));
    // Corners are inclusive, so row 10 belongs to both halves: the upper one ends there and the
    // lower one begins there.
    EXPECT_EQ(spin.upperRect(), QRect(QPoint(-1, -1), QPoint(15, 10)));
    EXPECT_EQ(spin.lowerRect(), QRect(QPoint(-1, 10), QPoint(15, 21)));
}

TEST(SpinButton, LeavingTheControlEndsTheRepeat)
{
    SpinFixture f;
    // Fixes the size so that the points below are known to be inside or outside: x = 40 lies
    // beyond the width of 16.
    f.spin->resize(16, 22);
    f.press(f.upper());
    auto move = [&](QPoint p) {
        // Built by hand so that the left button is listed as held during the move, as in a real
        // drag.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), f.spin->mapToGlobal(QPointF(p)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.spin, &e);
    };
    // This point is in the lower half, yet the upper button stays pressed: only leaving the whole
    // control ends the repeat.
    move(QPoint(5, 15));   // inside: nothing changes
    EXPECT_TRUE(f.spin->upPressed());
    EXPECT_TRUE(f.spin->repeating());
    move(QPoint(40, 5));
    EXPECT_FALSE(f.spin->upPressed());
    EXPECT_FALSE(f.spin->captured());
    EXPECT_FALSE(f.spin->repeating());
}

TEST(OwnerDrawList, KeepsOneSelectedRow)
{
    OwnerDrawListCtrl list;
    list.resize(300, 200);
    list.InsertColumn(0, QStringLiteral("Index"), 50);
    list.InsertColumn(1, QStringLiteral("Value"), 200);
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, QString::number(i));
    // With no row selected the answer is -1, also after inserting rows.
    EXPECT_EQ(list.GetSelectedItem(), -1);
    list.SelectItem(1);
    list.SelectItem(-1);   // ignored
    EXPECT_EQ(list.GetSelectedItem(), 1);
    list.SelectItem(2);
    EXPECT_FALSE(list.IsItemSelected(1));
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // A click below the last row selects nothing new.
    list.show();
    // Clicks go to the viewport, the child widget in which an item view receives its mouse events.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 190));
    EXPECT_EQ(list.GetSelectedItem(), 2);
    const QRect row0 = list.visualItemRect(list.topLevelItem(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row0.center());
    EXPECT_EQ(list.GetSelectedItem(), 0);
}

TEST(NumericEdit, TakesOnlyAnUnsignedDecimal)
{
    NumericEdit edit;
    // Each key is judged against the text so far: the second dot, the minus and the "e" are
    // dropped, which leaves "1.52".
    QTest::keyClicks(&edit, QStringLiteral("1.5.-e2"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.52"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1.52);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
    edit.clear();
    // An empty edit reads as zero.
    EXPECT_EQ(edit.GetValue(), 0.0);
}

TEST(GroupToolBar, ButtonsByGroupWithASeparatorAfterEach)
{
    // The first entry is the number of groups, then come their sizes, 3 and 2, then a style for
    // each: 0 for plain buttons, 2 for checkable ones.
    const uint32_t groups[] = {2, 3, 2, 0, 2};
    QWidget parent;   // first: it outlives the bar it owns
    GroupToolBarCtrl bar;
    bar.firstCommand = 500;
    bar.imageCount = 5;
    bar.groups = groups;
    ASSERT_TRUE(bar.Create(0, QRect(0, 0, 200, 24), &parent, 9999));
    QStringList kinds;
    for (QAction *a : bar.actions())
        kinds << (a->isSeparator() ? QStringLiteral("|") : a->data().toString());
    // Command numbers count up from firstCommand over the buttons alone; the separator takes none,
    // so 503 follows 502.
    EXPECT_EQ(kinds, QStringList({"500", "501", "502", "|", "503", "504", "|"}));
    EXPECT_FALSE(bar.actions()[0]->isCheckable());
    EXPECT_TRUE(bar.actions()[4]->isCheckable());
    QSignalSpy spy(&bar, &GroupToolBarCtrl::command);
    // Separators do count as actions, so index 5 is the second button of the second group, command
    // 504.
    bar.actions()[5]->trigger();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 504);
}

TEST(NotifyEdit, AsksItsParentWhenArmed)
{
    QWidget parent;
    NotifyEdit edit(&parent);
    // The children are on the stack and declared after the parent, so they are destroyed first and
    // leave its child list. In the other order the parent would try to delete them.
    QLineEdit watched(&parent), other(&parent);
    watched.setObjectName(QStringLiteral("1430"));
    QVector<QPair<int, bool>> asked;
    int answer = 0;
    // Captures answer by reference, so changing it further down changes the reply. Zero keeps the
    // focus in the edit, 1 lets it go.
    edit.notify = [&](int message, bool isWatched) {
        asked.push_back({message, isWatched});
        return answer;
    };
    EXPECT_TRUE(edit.letFocusGo(&watched));   // not armed: nobody is asked
    EXPECT_TRUE(asked.isEmpty());
    edit.armed = 1;
    // Compared with the object name of the control that is about to get the focus; a match makes
    // the second argument true.
    edit.watchedControl = 1430;
    edit.message = 1024 + 27;
    EXPECT_FALSE(edit.letFocusGo(&watched));
    answer = 1;
    EXPECT_TRUE(edit.letFocusGo(&other));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], qMakePair(1051, true));
    EXPECT_EQ(asked[1], qMakePair(1051, false));
}

TEST(SelectField, LinesUpToTheFirstEmptyOne)
{
    struct Case { const char *lines; int count; };
    // Reading stops at an empty line, so "b" after a gap is lost, but a last line without a line
    // break still counts.
    for (const Case &c : {Case{"a\nb\n", 2}, Case{"a\n\nb\n", 1}, Case{"", 0}, Case{"a\nb", 2}}) {
        SelectFieldDlg dlg;
        dlg.lines = QLatin1String(c.lines);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.list()->count(), c.count) << c.lines;
    }
}

TEST(SelectField, ChoosingByOkAndByDoubleClick)
{
    RecordingUi ui;
    {
        SelectFieldDlg dlg;
        dlg.lines = QStringLiteral("eventIn SFBool a\nfield SFFloat b\n");
        // Accepts with no row chosen: OK is still returned, the index is -1 and the text comes
        // back empty. The mode is left as constructed, which gives the "Undefined" captions.
        ui.modalHandler = [](QDialog *d) { d->accept(); };
        EXPECT_EQ(dlg.DoModal(), IdOk);
        EXPECT_EQ(dlg.chosenIndex, -1);
        EXPECT_EQ(dlg.lines, QString());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Undefined"));
        EXPECT_EQ(dlg.label()->text(), QStringLiteral("Undefined:"));
    }
    {
        SelectFieldDlg dlg;
        dlg.mode = 0;
        dlg.lines = QStringLiteral("eventIn SFBool a\nfield SFFloat b\n");
        // The handler doesn't accept the dialog itself, so IdOk below proves that the double click
        // did.
        ui.modalHandler = [&](QDialog *) {
            QListWidget *list = dlg.list();
            const QRect r = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        };
        EXPECT_EQ(dlg.DoModal(), IdOk);
        EXPECT_EQ(dlg.chosenIndex, 1);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Field For IS Connection"));
        EXPECT_EQ(dlg.label()->text(), QStringLiteral("Available Fields:"));
    }
    {
        SelectFieldDlg dlg;
        dlg.mode = 1;
        // Here lines serves both ways: it carries the choices in, and after OK it holds the text
        // of the chosen one.
        dlg.lines = QStringLiteral("Door\nWindow\n");
        ui.modalHandler = [&](QDialog *d) {
            dlg.list()->setCurrentRow(1);
            d->accept();
        };
        EXPECT_EQ(dlg.DoModal(), IdOk);
        EXPECT_EQ(dlg.chosenIndex, 1);
        EXPECT_EQ(dlg.lines, QStringLiteral("Window"));
        EXPECT_EQ(dlg.label()->text(), QStringLiteral("Legal Prototypes:"));
    }
}
