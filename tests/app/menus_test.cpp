// The menu bar: what it reaches, its shortcuts and update rules, the Window
// menu's list of worlds, the document enumerator and the library's own
// messages.
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <Inventor/errors/SoDebugError.h>

#include "app/PanePrinter.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDocEnum.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "res/Strings.h"

namespace {

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Done>
bool pumpUntil(Done done, int ms = 5000)
{
    for (int waited = 0; !done() && waited < ms; waited += 5)
        pump(5);
    return done();
}

const char kWorld[] = "#VRML V2.0 utf8\nShape { geometry Box { } }\n";

// Every command of a tool bar, of the bar menu and of a pane's context menu
// has an item in the menu bar, each once, each with a text; Test Mode ends
// the View menu.
TEST(MenuTable, ReachesEveryBarAndPaneCommandOnce)
{
    const QVector<int> ids = qbMenuCommandIds();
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

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QbBuildView::createGLWindows = false;
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"), dir.path());
        ui = std::make_unique<RecordingUi>();
        CurrentFolder::set(dir.path());
        ViewSuspendCount = 0;
        app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = false;
        ASSERT_TRUE(app->InitInstance(o));
    }
    void TearDown() override
    {
        app.reset();
        SoMfcDoc::FinishReleases();
        ui.reset();
        QbBuildView::createGLWindows = true;
    }
    QbBuildDoc *open(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kWorld);
        f.close();
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        if (doc)
            EXPECT_TRUE(pumpUntil([doc] { return !doc->loading; }));
        return doc;
    }
    QbMainFrame *frame() const { return app->mainFrame(); }
    static bool enabled(int id) { return CommandRouter::instance().update(id).enabled(); }
    static CmdUi state(int id) { return CommandRouter::instance().update(id); }
    // The menu-bar action of a command, searched through every sub-menu.
    QAction *menuAction(int id) const
    {
        std::function<QAction *(const QList<QAction *> &)> find = [&](const QList<QAction *> &actions) -> QAction * {
            for (QAction *a : actions) {
                if (a->menu()) {
                    if (QAction *hit = find(a->menu()->actions()))
                        return hit;
                } else if (a->data().toInt() == id) {
                    return a;
                }
            }
            return nullptr;
        };
        return find(frame()->menuBar()->actions());
    }

    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
};

TEST_F(MenuTest, TheMenuBarCarriesEveryTableItemWithItsTextAndShortcut)
{
    QStringList titles;
    for (QAction *a : frame()->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Insert", "&Libraries", "&Window", "&Help"}));
    for (int id : qbMenuCommandIds())
        EXPECT_TRUE(menuAction(id)) << id << " is not in the menu bar";
    const struct { int id; const char *text; const char *keys; } rows[] = {
        {CmdFileSaveAsGzip, "Save As &Gzip....", ""},
        {CmdFilePrint, "&Print...", "Ctrl+P"},
        {CmdFileOpen, "&Open...", "Ctrl+O"},
        {CmdEditUndo, "&Undo", "Ctrl+Z"},
        {CmdEditPaste, "&Paste", "Ctrl+V"},
        {CmdHelpTopics, "&Help Topics", "F1"},
        {CmdInsertNavigationInfo, "&Navigation Info", ""},
        {32963, "S&mooth Shading", ""},
    };
    for (const auto &r : rows) {
        QAction *a = menuAction(r.id);
        ASSERT_TRUE(a) << r.id;
        EXPECT_EQ(a->text(), QString::fromLatin1(r.text)) << r.id;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.keys))) << r.id;
    }
}

TEST_F(MenuTest, UpdateRulesWithoutAndWithAWorld)
{
    // No world: only what needs none is offered.
    for (int id : std::initializer_list<int>{CmdFileSaveAsGzip, CmdFilePrint, CmdFilePrintPreview, CmdWindowCascade, CmdWindowTileVert,
                   32966, 32944, CmdInsertBox})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {CmdFileNew, CmdFileOpen, CmdFilePrintSetup, CmdHeadlight, CmdAppAbout})
        EXPECT_TRUE(enabled(id)) << id;

    QbBuildDoc *doc = open(QStringLiteral("a.wrl"));
    ASSERT_TRUE(doc);
    for (int id : std::initializer_list<int>{CmdFileSaveAsGzip, CmdWindowCascade, CmdWindowTileHorz, 32966, 33013, 32929})
        EXPECT_TRUE(enabled(id)) << id;
    // Switching sides and the viewpoint list are not offered here; printing
    // needs a pane's picture, which a run without windows has not.
    for (int id : std::initializer_list<int>{32924, CmdViewpoints, CmdFilePrint})
        EXPECT_FALSE(enabled(id)) << id;

    // A style command sets its pane's style, and the check mark follows.
    QbBuildViewer *top = doc->sceneView(1)->viewer();
    ASSERT_TRUE(CommandRouter::instance().execute(32962));   // top/bottom, in motion, Hidden Line
    EXPECT_EQ(top->GetDrawStyle(1), 1);
    EXPECT_TRUE(state(32962).checked());
    EXPECT_FALSE(state(32961).checked());
    EXPECT_EQ(doc->sceneView(0)->viewer()->GetDrawStyle(1), 2) << "another pane changed";

    QbBuildViewer *main = doc->sceneView(0)->viewer();
    const bool lit = main->IsHeadlight();
    ASSERT_TRUE(CommandRouter::instance().execute(CmdHeadlight));
    EXPECT_NE(main->IsHeadlight(), lit);
    EXPECT_EQ(state(CmdHeadlight).checked(), !lit);

    // While a world loads its pane commands wait; Save As Gzip has no rule.
    doc->loading = true;
    EXPECT_FALSE(enabled(32966));
    EXPECT_TRUE(enabled(CmdFileSaveAsGzip));
    doc->loading = false;
}

TEST_F(MenuTest, TheWindowMenuListsTheOpenWorlds)
{
    QbBuildDoc *a = open(QStringLiteral("a.wrl"));
    QbBuildDoc *b = open(QStringLiteral("b.wrl"));
    ASSERT_TRUE(a && b);
    frame()->rebuildWindowList();
    QList<QAction *> items = frame()->windowListActions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + a->pathName());
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + b->pathName());
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(frame()->mdiArea()->activeSubWindow(), static_cast<QMdiSubWindow *>(a->childFrame.data()));

    QPointer<QbBuildDoc> gone(b);
    b->OnCloseDocument();
    pumpUntil([&] { return gone.isNull(); });
    frame()->rebuildWindowList();
    ASSERT_EQ(frame()->windowListActions().size(), 1);
    EXPECT_EQ(frame()->windowListActions()[0]->text(), QStringLiteral("&1 ") + a->pathName());
}

TEST_F(MenuTest, TheEnumeratorReturnsEachOpenDocumentOnce)
{
    SoMfcDocEnum none;
    EXPECT_EQ(none.GetNextDoc(), nullptr);

    QbBuildDoc *a = open(QStringLiteral("a.wrl"));
    QbBuildDoc *b = open(QStringLiteral("b.wrl"));
    QbBuildDoc *c = open(QStringLiteral("c.wrl"));
    SoMfcDocEnum docs;
    EXPECT_EQ(docs.GetNextDoc(), a);
    SoMfcDocEnum copy(&app->docManager);
    copy = docs;   // takes the position
    EXPECT_EQ(docs(), b);
    EXPECT_EQ(copy(), b);
    // A world closed during the walk is not handed out.
    QPointer<QbBuildDoc> gone(c);
    c->OnCloseDocument();
    pumpUntil([&] { return gone.isNull(); });
    EXPECT_EQ(docs.GetNextDoc(), nullptr);
    docs.Rewind();
    EXPECT_EQ(docs.GetNextDoc(), a);
    EXPECT_EQ(docs.GetNextDoc(), b);
    EXPECT_EQ(docs.GetNextDoc(), nullptr);
}

TEST_F(MenuTest, TheLibrarysOwnWarningsGoToTheErrorLog)
{
    SoDebugError::postWarning("SoTexture2::filenameSensorCB", "Image file 'gone.png' could not be read");
    QFile log(dir.filePath(QStringLiteral("error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(
        "Parsing: warning in SoTexture2::filenameSensorCB(): Image file 'gone.png' could not be read"));
}

}  // namespace
