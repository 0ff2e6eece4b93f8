// The editor's pages, tool bars and sheet without a display: controls found by
// their ids, message boxes answered by the recording UI service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QAction>

#include <Inventor/nodes/SoSwitch.h>

#include "dialogs/SpinButton.h"
#include "editors/CPropertyColor.h"
#include "editors/CPropertyGridElevation.h"
#include "editors/EditorMessages.h"
#include "editors/EditorToolBarCtrl.h"
#include "editors/ElevationGrdPropertySheet.h"
#include "editors/ElevationGridWindow.h"
#include "editors/IFSEditorColorPage.h"
#include "nodes/MwElevationGrid.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"

namespace {

// Runs the event loop three times rather than once, so that work queued by a handler in one pass
// is still carried out before a test looks at the result.
void settle()
{
    for (int i = 0; i < 3; i++)
        QApplication::processEvents();
}

// A sheet on a 4 x 4 grid, initialised but not shown, with its scene built.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = static_cast<MwElevationGrid *>(qbtest::parseOne(
            "ElevationGrid { xDimension 4 zDimension 4 height [ 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ] }"));
        ASSERT_TRUE(grid);
        sheet = new ElevationGrdPropertySheet(QStringLiteral("ElevationGrid Editor"), grid);
        sheet->OnInitDialog();
        ASSERT_TRUE(sheet->window());
        // The sheet is never shown, so the window gets its size here and its scene is requested
        // explicitly, before any test uses it.
        sheet->window()->resize(300, 260);
        sheet->window()->EnsureScene();
        page = sheet->elevationPage();
        page->ActivateTools();
        settle();
        // Drops whatever the set-up raised, so the message counts in the tests start at zero.
        ui.messages.clear();
    }
    void TearDown() override
    {
        // The sheet goes first because it was built on the grid; only then is the fixture's
        // reference to the node given up.
        delete sheet;
        grid->unref();
    }
    // Types a text into an edit of the Elevation page.
    void type(int id, const char *text) { page->edit(id)->setText(QLatin1String(text)); }
    // The pair is undo steps first, redo steps second: {1, 0} means one edit can be undone and
    // nothing can be redone.
    std::pair<int, int> counts()
    {
        int u, r;
        sheet->window()->GetUndoRedoCounts(&u, &r);
        return {u, r};
    }
    unsigned char state(RenderingPropPage *p, int id) { return p->toolBar()->GetState(id); }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it is in place
    // for the whole life of the sheet.
    RecordingUi ui;
    MwElevationGrid *grid = nullptr;
    ElevationGrdPropertySheet *sheet = nullptr;
    CPropertyGridElevation *page = nullptr;
};

// A colour page that counts what it hands out.
class CountingColorPage : public CPropertyColor {
public:
    // Replaces the page's own handling of a new colour with a count, which shows whether a colour
    // was handed out at all, even one equal to the last.
    void ApplyColor() override { applied++; }
    int applied = 0;
};

}  // namespace

TEST(EditorToolBar, CheckOnlyLeavesOneToolCheckedAcrossGroups)
{
    // Four groups, then their sizes, then their styles: 3 + 2 + 1 + 2 gives the eight ids 33785 to
    // 33792, the first five of them check buttons and the last three push buttons.
    const int table[] = {4, 3, 2, 1, 2, TBSTYLE_CHECK, TBSTYLE_CHECK, TBSTYLE_BUTTON, TBSTYLE_BUTTON};
    EditorToolBarCtrl bar;
    bar.SetButtonRange(33785, 33792, table);
    bar.Create(kEditorToolBarStyle, QRect(8, 10, 222, 25), nullptr, 3441);
    ASSERT_EQ(bar.buttonCount(), 8);
    // Switched off first, so that the check after the loop proves CheckOnly enabled it again
    // rather than left it alone.
    bar.SetState(33791, 0);
    // The order goes from the first group to the second, stays inside the second, then returns to
    // the first, so a check left behind in either group would show up as a second id.
    for (int id : {33785, 33788, 33789, 33786}) {
        bar.CheckOnly(id, TBSTATE_ENABLED);
        EXPECT_EQ(bar.FindButtonsInState(TBSTATE_CHECKED | TBSTATE_ENABLED), QVector<int>{id});
    }
    // The push buttons come back enabled.
    EXPECT_EQ(bar.GetState(33791), TBSTATE_ENABLED);

    EditorToolBarCtrl undefined;
    // The first id lies above the last, so the range is empty: Create must leave the bar
    // undefined, and queries on it must still answer.
    undefined.SetButtonRange(33792, 33785, table);
    undefined.Create(kEditorToolBarStyle, QRect(), nullptr, 3441);
    EXPECT_FALSE(undefined.defined());
    EXPECT_TRUE(undefined.FindButtonsInState(TBSTATE_ENABLED).isEmpty());
}

TEST(EditorToolBar, ToolTipIsTheStringWithTheToolsId)
{
    // Both tool bars have a Redo with an id of its own, hence the text twice. 33778 lies just
    // below the first tool and 1 far from them all; both give an empty text.
    const std::pair<int, const char *> tips[] = {
        {33779, "Select"}, {33782, "Reset Viewer"}, {33784, "Redo"}, {33785, "Paint Vertex"},
        {33787, "Eyedropper"}, {33792, "Redo"}, {33778, ""}, {1, ""},
    };
    for (const auto &t : tips)
        EXPECT_EQ(EditorToolBarCtrl::ToolTipText(t.first), QLatin1String(t.second)) << t.first;
    for (int id = 33779; id <= 33792; id++)
        EXPECT_LE(EditorToolBarCtrl::ToolTipText(id).size(), 79);
}

TEST(ColorPage, WheelPointsGiveHueAndSaturation)
{
    // Hue is the angle as a fraction of a turn, starting at the right and running clockwise on the
    // screen, so straight below is 0.25. Saturation is the distance from the centre over the
    // radius: 0 in the middle, 1 on the rim.
    CountingColorPage page;
    page.OnInitDialog();
    const ColorWheelGeometry &w = page.wheel();
    const QPoint c = w.centre;
    struct Case {
        QPoint p;
        float h, s, v;
    } cases[] = {
        {c, 0.0f, 0.0f, 1.0f},                            // centre: white
        {c + QPoint(w.radius, 0), 0.0f, 1.0f, 1.0f},      // rim, right: red
        {c + QPoint(0, w.radius), 0.25f, 1.0f, 1.0f},     // straight below
    };
    for (const Case &k : cases) {
        page.WheelPress(k.p);
        page.WheelRelease();
        float h, s, v;
        page.newColor().GetHSV(h, s, v);
        EXPECT_NEAR(h, k.h, 1e-4);
        EXPECT_NEAR(s, k.s, 1e-4);
        EXPECT_NEAR(v, k.v, 1e-4);
    }
    const int before = page.applied;
    // The point is 2 pixels past the rim in both directions, about 1.4 radii from the centre, so
    // the press must not apply a colour.
    page.WheelPress(c + QPoint(w.radius + 2, w.radius + 2));   // outside: nothing
    EXPECT_EQ(page.applied, before);
}

TEST(ColorPage, SameColourTwiceAppliesOnceAndCancelReturnsToTheLastSetColour)
{
    CountingColorPage page;
    page.OnInitDialog();
    page.SetColor(SbColor(0.2f, 0.4f, 0.6f));
    page.SetColor(SbColor(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(page.applied, 1);
    // A whole drag, from press through move to release. None of its colours becomes the one Cancel
    // returns to; that stays the colour given to SetColor.
    page.WheelPress(page.wheel().centre + QPoint(3, 4));
    page.WheelMove(page.wheel().centre + QPoint(10, -4));
    page.WheelRelease();
    EXPECT_NE(page.newColor().GetColor(), SbColor(0.2f, 0.4f, 0.6f));
    page.OnCancel();
    EXPECT_EQ(page.newColor().GetColor(), SbColor(0.2f, 0.4f, 0.6f));

    CountingColorPage fresh;   // nothing picked yet: black
    fresh.OnInitDialog();
    fresh.WheelPress(fresh.wheel().centre);
    fresh.OnCancel();
    EXPECT_EQ(fresh.newColor().GetColor(), SbColor(0, 0, 0));
}

TEST_F(SheetTest, PolygonLimitsOnTheDimensions)
{
    // Polygons are (x - 1) * (z - 1). 71 x 71 makes 4900 and passes silently, 72 x 72 makes 5041
    // and asks, 101 x 101 makes exactly 10000 and is still allowed after asking, 102 x 101 makes
    // 10100 and is refused. The eleven-digit entry gives 99999999998 * 3, which does not fit in 32
    // bits. A lone 1 stays in the edit without a message, but the grid keeps its 4.
    struct Case {
        int edit;             // the edit typed into
        const char *other;    // the other dimension first (answered Yes when asked)
        const char *typed;
        int answer;
        const char *message;  // "" none
        int x, z;             // the grid afterwards
        const char *shown;    // the edit's text afterwards
    } cases[] = {
        {33795, "101", "101", IdYes, "Generating 10000 polygons may take some time.  Continue with operation?", 101, 101, "101"},
        {33795, "102", "101", IdYes, "Sorry, 10100 is too many polygons.  10000 is the maximum", 4, 102, "4"},
        {33795, "71", "71", IdYes, "", 71, 71, "71"},
        {33799, "72", "72", IdNo, "Generating 5041 polygons may take some time.  Continue with operation?", 72, 4, "4"},
        {33795, "4", "1", IdYes, "", 4, 4, "1"},
        {33795, "4", "99999999999", IdYes, "Sorry, 299999999994 is too many polygons.  10000 is the maximum", 4, 4, "4"},
    };
    for (const Case &c : cases) {
        const int other = c.edit == 33795 ? 33799 : 33795;
        // Each case starts again from 4 x 4, since the grid keeps what the case before left in it.
        type(c.edit, "4");
        type(other, "4");
        ui.answers = {IdYes};
        type(other, c.other);
        // Setting the other dimension may have asked something too; only messages from the entry
        // under test count.
        ui.messages.clear();
        ui.answers = {c.answer};
        type(c.edit, c.typed);
        settle();
        const QString message = ui.messages.isEmpty() ? QString() : ui.messages.back().text;
        EXPECT_EQ(message, QLatin1String(c.message)) << c.typed;
        // Putting the old value back into the edit changes its text again, and that must not raise
        // a second message.
        EXPECT_LE(ui.messages.size(), 1);
        EXPECT_EQ(grid->xDimension.getValue(), c.x) << c.typed;
        EXPECT_EQ(grid->zDimension.getValue(), c.z) << c.typed;
        EXPECT_EQ(page->edit(c.edit)->text(), QLatin1String(c.shown)) << c.typed;
    }
}

TEST_F(SheetTest, CreaseAngleAndSpacingLimits)
{
    // A value beyond either end is replaced by that limit in both grid and edit, with one message
    // each time; 1.5 lies inside and adds none, so the total stays at two.
    type(33808, "4");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Valid values are 0 to 3.14"));
    EXPECT_FLOAT_EQ(grid->creaseAngle.getValue(), 3.14f);
    EXPECT_EQ(page->edit(33808)->text(), QStringLiteral("3.14"));
    type(33808, "-1");
    EXPECT_EQ(page->edit(33808)->text(), QStringLiteral("0.0"));
    EXPECT_FLOAT_EQ(grid->creaseAngle.getValue(), 0.0f);
    type(33808, "1.5");
    EXPECT_FLOAT_EQ(grid->creaseAngle.getValue(), 1.5f);
    EXPECT_EQ(ui.messages.size(), 2);

    type(33803, "2.5");
    EXPECT_FLOAT_EQ(grid->xSpacing.getValue(), 2.5f);
    // 1.75 is the mean of the 2.5 just typed and a z spacing of 1.
    EXPECT_FLOAT_EQ(sheet->window()->scene()->unit(), 1.75f);
    // Unlike the crease angle, a bad spacing is neither corrected nor reported: the grid simply
    // keeps 2.5.
    for (const char *ignored : {"0.001", "0", "-3", "x"}) {
        type(33803, ignored);
        EXPECT_FLOAT_EQ(grid->xSpacing.getValue(), 2.5f) << ignored;
    }
    EXPECT_EQ(ui.messages.size(), 2);

    // Read-outs come back in the page's formats.
    page->RefreshFromWindow();
    EXPECT_EQ(page->edit(33803)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page->edit(33808)->text(), QStringLiteral("1.50"));
}

TEST_F(SheetTest, UndoRedoDepthOneAndPageSwitching)
{
    const unsigned char enabled = TBSTATE_ENABLED, off = 0;
    type(33795, "5");
    settle();
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    EXPECT_EQ(state(page, 33783), enabled);
    EXPECT_EQ(state(page, 33784), off);

    page->OnCommand(33783);   // Undo
    settle();
    EXPECT_EQ(grid->xDimension.getValue(), 4);
    EXPECT_EQ(page->edit(33795)->text(), QStringLiteral("4"));
    EXPECT_EQ(state(page, 33783), off);
    EXPECT_EQ(state(page, 33784), enabled);
    // The single step has already moved to the redo side, so the counts must stay at {0, 1}.
    page->OnCommand(33783);   // a second Undo does nothing
    EXPECT_EQ(counts(), std::make_pair(0, 1));
    page->OnCommand(33784);   // Redo
    settle();
    EXPECT_EQ(grid->xDimension.getValue(), 5);
    EXPECT_EQ(state(page, 33783), enabled);
    EXPECT_EQ(state(page, 33784), off);

    // Model and Zoom keep the history, Select empties it.
    page->OnCommand(33781);
    page->OnCommand(33780);
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    page->OnCommand(33779);
    settle();
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(state(page, 33783), off);

    // Switching pages empties the history and disables both buttons.
    type(33806, "2");
    settle();
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    sheet->tabs()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(sheet->window()->subMode(), 1);
    // The colour page's bar has its own Undo and Redo ids, 33791 and 33792, in place of 33783 and
    // 33784.
    EXPECT_EQ(state(sheet->colorPage(), 33791), off);
    EXPECT_EQ(state(sheet->colorPage(), 33792), off);
    EXPECT_EQ(sheet->window()->page(), sheet->colorPage());
    sheet->tabs()->setCurrentIndex(0);
    settle();
    EXPECT_EQ(sheet->window()->subMode(), 0);
    EXPECT_EQ(state(page, 33783), off);
}

TEST_F(SheetTest, EyedropperColourBecomesThePagesColourAndCancelReturnsToIt)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    ElevationGridScene *scene = sheet->window()->scene();
    // Painted straight into the grid, so that element 2 has a known colour to pick up while the
    // page's own colour is still a different one.
    gridops::PaintColor(grid, 2, SbColor(0, 0, 1));
    colors->OnCommand(33787);   // Eyedropper
    EXPECT_EQ(scene->mode(), ElevationGridScene::ModeEyedropper);
    scene->setCurrentElement(2);
    // In eyedropper mode this call takes the current element's colour into the page.
    scene->PaintAtCurrent();
    EXPECT_EQ(colors->currentColor().GetColor(), SbColor(0, 0, 1));
    colors->WheelPress(colors->wheel().centre + QPoint(5, 5));
    EXPECT_NE(sheet->window()->paintColor, SbColor(0, 0, 1));
    // The picked colour counts as a set colour, so Cancel drops the wheel's choice and goes back
    // to blue, in the window's paint colour as well.
    colors->OnCancel();
    EXPECT_EQ(sheet->window()->paintColor, SbColor(0, 0, 1));
}

