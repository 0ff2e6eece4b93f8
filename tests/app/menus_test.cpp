// The menu table: what the menu bar reaches and the panes' commands; where
// a printed picture lands on the page. (The menu bar of a running editor is
// tested with the worlds in doc_test.cpp.)
#include <QRect>
#include <QSet>
#include <gtest/gtest.h>

#include "app/PanePrinter.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "res/Strings.h"
#include "tests/app/MenuTableIds.h"

namespace {

// Every command of a tool bar, of the bar menu and of a pane's context menu
// has an item in the menu bar, each once, each with a text; Test Mode ends
// the View menu.
TEST(MenuTable, ReachesEveryBarAndPaneCommandOnce)
{
    const QVector<int> ids = qbtest::menuCommandIds();
    const QSet<int> reached(ids.begin(), ids.end());
    EXPECT_EQ(reached.size(), ids.size()) << "an id stands twice in the menu bar";

    QVector<int> wanted;
    for (const ToolBarDef &bar : qbToolBars()) {
        wanted << bar.barId;
        for (int id : bar.buttons)
            if (id)
                wanted << id;
    }
    wanted << CmdBarStatus << CmdToggleTimeBar << CmdFileSaveAsGzip << CmdFilePrint << CmdFilePrintPreview
           << CmdFilePrintSetup << CmdWindowCascade << CmdWindowTileHorz << CmdWindowArrange << CmdLightManipulators;
    for (const PaneStyleCommand &c : qbPaneStyleCommands())
        wanted << c.id;
    for (int pane = 0; pane < 4; ++pane)
        wanted << qbPaneCommands(pane).headlight << qbPaneCommands(pane).resetViewer;
    for (int id : wanted)
        EXPECT_TRUE(reached.contains(id)) << id;
    for (int id : ids) {
        const CommandText *t = qbCommandText(id);
        EXPECT_TRUE(t && *t->menuText) << id << " has no menu text";
    }

    const MenuItem &view = qbMenuBar()[2];
    EXPECT_STREQ(view.text, "&View");
    EXPECT_EQ(view.items.last().id, CmdTestMode);
}

TEST(MenuTable, PaneCommandsMapToTheirPaneAndStyle)
{
    // Pane, still/in motion, style: one row for each pane's corner of the table.
    const struct { int id, pane, which, style; } rows[] = {
        {32966, 0, 0, 6}, {32976, 0, 1, 9}, {33040, 0, 1, 5}, {32961, 1, 1, 3},
        {33013, 1, 1, 9}, {32997, 2, 0, 4}, {32990, 3, 1, 2}, {33037, 3, 0, 5},
    };
    for (const auto &r : rows) {
        int pane = -1;
        const PaneStyleCommand *style = nullptr;
        ASSERT_TRUE(qbFindPaneCommand(r.id, &pane, &style)) << r.id;
        ASSERT_TRUE(style);
        EXPECT_EQ(pane, r.pane) << r.id;
        EXPECT_EQ(style->which, r.which) << r.id;
        EXPECT_EQ(style->style, r.style) << r.id;
    }
    int pane = -1;
    EXPECT_TRUE(qbFindPaneCommand(32936, &pane));
    EXPECT_EQ(pane, 3);
    EXPECT_FALSE(qbFindPaneCommand(CmdFileSave, &pane));
    // Seven still and eight in-motion styles a pane.
    EXPECT_EQ(qbPaneStyleCommands().size(), 4 * 15);
}

TEST(PanePrinter, ThePictureFitsThePageInProportionAtTheTop)
{
    const QRect page(0, 0, 1000, 1400);
    EXPECT_EQ(PanePrinter::placement(QSize(200, 100), page), QRect(0, 0, 1000, 500));
    EXPECT_EQ(PanePrinter::placement(QSize(100, 280), page), QRect(250, 0, 500, 1400));
    EXPECT_TRUE(PanePrinter::placement(QSize(0, 10), page).isNull());
}

}  // namespace
