/*
 * Runs the editor's application inside the test process and checks its start-up, status line,
 * bars, key-frame mode, closing and messages. A test first writes the profile entries and world
 * files that start-up reads, then calls start() and drives the application through CommandRouter
 * or by direct calls on the frame and document. Dialogs and message boxes go to the recording UI:
 * prepared answers and modalHandler act for the user, and its lists are checked afterwards.
 * Results that come through the event loop, such as a finished load or close, are waited for with
 * pumpUntil. Some of the state is static and outlives a test, so it is reset by SetUp or by the
 * test that changed it.
 */
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SbString.h>
#include <Inventor/lists/SbStringList.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/KeyFrameHostView.h"
#include "tests/app/KeyFrameViewRecorder.h"
#include "app/KeyFrameView.h"
#include "dialogs/KeyValueEditorDlg.h"
#include "dialogs/OrientationEditorDlg.h"
#include "dialogs/PositionEditorDlg.h"
#include "nodes/MwPositionInterpolator.h"
#include "tree/TreeView.h"
#include <QApplication>
#include "core/MwRoute.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include <QAction>
#include "library/Library.h"
#include "library/ui/LibSelectDlg.h"
#include "library/LibraryCategories.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbMainFrame.h"
#include "app/SplashWindow.h"
#include "app/ToolBarsDlg.h"
#include "core/MwMessageSink.h"
#include "core/MwRuntime.h"
#include <Inventor/nodes/SoGroup.h>
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/PostedEvents.h"
#include "platform/Profile.h"

#include <algorithm>
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "app/QbChildFrame.h"
#include "res/Art.h"
#include "res/CommandIds.h"

#include "tests/app/AppInTestFolder.h"
#include "tests/support/EventLoop.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

// Adds to the base fixture a start with a chosen colour depth and command line, and worlds written
// as files into the test's own folder.
class AppTest : public AppInTestFolder {
protected:
    // Hides the base class's start(StartOptions), which is why the call below names
    // AppInTestFolder. Each call replaces the application but keeps the profile and folder, so a
    // test can start twice to see what was saved; frame() and documents must be fetched again
    // afterwards.
    bool start(int depth = 24, const QStringList &args = {})
    {
        StartOptions o;
        o.arguments = args;
        o.screenDepth = depth;
        return AppInTestFolder::start(o);
    }
    // A world of the header and body.
    QString makeWorld(const QString &name, const QByteArray &body = QByteArray())
    {
        const QString path = dir.filePath(name);
        // The name may contain folders, as "w/start.wrl" does. QFile creates the file but not its
        // folders, so without this the open would fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#VRML V2.0 utf8\n" + body);
        // The file is closed when f goes out of scope, so the text is written out before the
        // caller opens the path.
        return path;
    }
    // Needs an earlier start(), since app is null before it. After a refused start the result is
    // null.
    QbMainFrame *frame() const { return app->mainFrame(); }
    QbBuildDoc *openWorld(const QString &name, const QByteArray &body = QByteArray())
    {
        // The cast relies on OpenDocumentFile making QbBuildDoc objects. A null result is passed
        // on to the caller without waiting.
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(makeWorld(name, body)));
        // The world is read in the background: wait until it is attached.
        if (doc)
            pumpUntil([doc] { return !doc->loading; });
        return doc;
    }
    // isVisible() would be false for a bar while the main window is not shown, as in most of these
    // tests. isHidden() tells whether the bar itself was hidden.
    bool barShown(int bar) const { return !frame()->toolBar(bar)->isHidden(); }
};

} // namespace

// Three spellings of one base must give the same layout. A trailing slash or backslash is cut from
// base, and prefix carries exactly one slash: "/data/qb\" gives base "/data/qb", prefix
// "/data/qb/" and texture "/data/qb/Texture/".
TEST(FolderLayout, TrailingSeparatorAndRoot)
{
    for (const char *base : {"/data/qb", "/data/qb/", "/data/qb\\"}) {
        const FolderLayout f = FolderLayout::fromBase(QLatin1String(base));
        EXPECT_EQ(f.base, QStringLiteral("/data/qb")) << base;
        EXPECT_EQ(f.prefix, QStringLiteral("/data/qb/")) << base;
        EXPECT_EQ(f.texture, QStringLiteral("/data/qb/Texture/"));
        EXPECT_EQ(f.material, QStringLiteral("/data/qb/Material/"));
        EXPECT_EQ(f.object, QStringLiteral("/data/qb/Object/"));
        EXPECT_EQ(f.xform, QStringLiteral("/data/qb/XForm/"));
        EXPECT_EQ(f.worlds, QStringLiteral("/data/qb/Worlds/"));
    }
    // The root already is a separator, so prefix must stay "/" and not become "//". The texture
    // folder is then "/Texture/".
    const FolderLayout root = FolderLayout::fromBase(QStringLiteral("/"));
    EXPECT_EQ(root.prefix, QStringLiteral("/"));
    EXPECT_EQ(root.texture, QStringLiteral("/Texture/"));
    EXPECT_EQ(root.xform, QStringLiteral("/XForm/"));
}

TEST_F(AppTest, StartUsesTheProfileBaseFolderAndTheSearchList)
{
    // Written before start(), because InitInstance takes the base folder from the profile.
    Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"),
                               QStringLiteral("/data/qb/"));
    ASSERT_TRUE(start());
    EXPECT_EQ(app->baseFolder, QStringLiteral("/data/qb"));
    EXPECT_EQ(app->textureFolder, QStringLiteral("/data/qb/Texture/"));
    // Inventor's search list belongs to the whole process and may hold other folders, so the base
    // folder is looked for at any position. It is listed with its trailing slash, unlike
    // baseFolder.
    bool found = false;
    const SbStringList &dirs = SoInput::getDirectories();
    for (int i = 0; i < dirs.getLength(); ++i)
        found = found || QString::fromLatin1(dirs[i]->getString()) == QStringLiteral("/data/qb/");
    EXPECT_TRUE(found);
    // The libraries were read from the default categories, which were saved at once.
    EXPECT_EQ(Profile(Profile::app().path()).getString(QStringLiteral("Material_Category0"),
                                                       QStringLiteral("Name")),
              QStringLiteral("/data/qb/Material/MATERIAL.LIB"));
    // No file named: no document.
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(AppTest, DefaultBaseIsTheCurrentFolderAndACommandLineFileOpens)
{
    const QString world = makeWorld(QStringLiteral("w/start.wrl"));
    ASSERT_TRUE(start(24, {world}));
    // No "Directory" entry was written, so the base falls back to the current folder, which SetUp
    // set to the test's folder.
    EXPECT_EQ(app->baseFolder, dir.path());
    ASSERT_EQ(app->docManager.documents().size(), 1);
    EXPECT_EQ(app->docManager.documents()[0]->pathName(), world);
}

TEST_F(AppTest, FileOpenOffersEightFiltersWithVrmlSelected)
{
    ASSERT_TRUE(start());
    const QString world = makeWorld(QStringLiteral("a.wrl"));
    // The answer has to be queued before the command runs: execute() asks for the file and opens
    // it before it returns.
    ui->fileAnswers = {world};
    CommandRouter::instance().execute(CmdFileOpen);
    // An ASSERT, because the next line takes element 0 of the list.
    ASSERT_EQ(ui->fileDialogs.size(), 1);
    const FileDialogRequest &r = ui->fileDialogs[0];
    EXPECT_EQ(r.title, QStringLiteral("Open"));
    EXPECT_EQ(r.defaultExt, QStringLiteral("wrl"));
    EXPECT_EQ(r.selectedFilter, 0);
    QStringList names, patterns;
    for (const FileFilter &f : r.filters) {
        names << f.name;
        patterns << f.pattern;
    }
    EXPECT_EQ(names, (QStringList{"VRML Files (*.wrl)", "Gzip(*.wrl.gz)", "Gzip(.wrz)",
                                  "RAW Object(*.raw)", "Truespace Obj. (*.cob)",
                                  "Wavefront Object(*.obj)", "3D Studio (*.3ds)",
                                  "All Files (*.*)"}));
    EXPECT_EQ(patterns, (QStringList{"*.wrl;*.wrl.gz;*.wrz", "*.wrl.gz", "*.wrz", "*.RAW", "*.COB", "*.OBJ",
                                     "*.3DS", "*.*"}));
    // The first filter shows compressed worlds with the plain ones.
    for (const char *name : {"/x/a.wrl", "/x/a.wrl.gz", "/x/A.WRZ"})
        EXPECT_TRUE(fileMatchesFilter(QString::fromLatin1(name), r.filters[0])) << name;
    // The whole ending has to match: "a.gz" lacks the ".wrl" that "*.wrl.gz" asks for. Case does
    // not count, so "A.WRZ" above passes.
    EXPECT_FALSE(fileMatchesFilter(QStringLiteral("/x/a.gz"), r.filters[0]));
    // The indices follow the order checked above: 3 is "*.RAW" and 5 is "*.OBJ". Both names differ
    // from their patterns in case.
    EXPECT_TRUE(fileMatchesFilter(QStringLiteral("/x/cube.raw"), r.filters[3]));
    EXPECT_TRUE(fileMatchesFilter(QStringLiteral("/x/CUBE.Obj"), r.filters[5]));
    // The chosen world was opened and its folder made current.
    ASSERT_EQ(app->docManager.documents().size(), 1);
    EXPECT_EQ(CurrentFolder::get(), dir.path());
    EXPECT_EQ(app->docManager.recentFiles().entries().value(0), world);
}

TEST_F(AppTest, MissingPathIsReportedAndLeavesTheRecentList)
{
    ASSERT_TRUE(start());
    const QString missing = dir.filePath(QStringLiteral("gone/away.wrl"));
    // Entered by hand, since the file does not exist and could not get into the list by being
    // opened.
    app->docManager.addToRecentFileList(missing);
    // A folder other than the test's, so that the later check can show that the failed open left
    // the current folder alone.
    CurrentFolder::set(QStringLiteral("/tmp"));
    CommandRouter::instance().updateAll();
    // The entry is offered although its file is missing; existence is checked only when the
    // command is run.
    EXPECT_TRUE(CommandRouter::instance().update(CmdFileMru1).enabled());
    CommandRouter::instance().execute(CmdFileMru1);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, missing + QStringLiteral(" does not exist"));
    EXPECT_EQ(ui->messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    EXPECT_EQ(CurrentFolder::get(), QStringLiteral("/tmp"));
    EXPECT_TRUE(app->docManager.recentFiles().entries().isEmpty());
    // The entry has to leave the profile as well as the list in memory, or the next start would
    // offer it again.
    EXPECT_FALSE(Profile(Profile::app().path()).hasKey(QStringLiteral("Recent File List"),
                                                       QStringLiteral("File1")));
}

// Every world named at the start is opened; the names that name nothing are
// given together in one message.
TEST_F(AppTest, EveryWorldNamedAtTheStartOpensAndOneMessageNamesTheMissing)
{
    const QString a = makeWorld(QStringLiteral("a.wrl")), b = makeWorld(QStringLiteral("b.wrl"));
    const QString missing = dir.filePath(QStringLiteral("missing.wrl"));
    const QString gone = dir.filePath(QStringLiteral("gone/away.wrl"));
    // A switch comes first and a missing name stands between the two worlds. This shows that
    // "-nologo" is not taken for a file and that a missing name does not stop the ones after it.
    ASSERT_TRUE(start(24, {QStringLiteral("-nologo"), a, missing, b, gone}));
    QStringList opened;
    for (Document *d : app->docManager.documents())
        opened << d->pathName();
    EXPECT_EQ(opened, (QStringList{a, b}));
    ASSERT_EQ(ui->messages.size(), 1);
    // The names come in command line order, one to a line, with a newline between them and none
    // after the last.
    EXPECT_EQ(ui->messages[0].text, missing + QStringLiteral(" does not exist\n") + gone +
                                        QStringLiteral(" does not exist"));
    EXPECT_EQ(ui->messages[0].icon, MsgIcon::Exclamation);
}

// Puts a document that loaded well into failedLoadDocument, in place of a load that really fails.
// The application must then close it and clear the pointer.
TEST_F(AppTest, FailedLoadClosesTheDocumentAndDropsOnlyItsEntry)
{
    ASSERT_TRUE(start());
    // This entry starts with the full path of the world that fails, "w/a.wrl". A removal that
    // compared only the beginning of the path would drop both.
    const QString gz = makeWorld(QStringLiteral("w/a.wrl.gz"));
    app->docManager.addToRecentFileList(gz);
    QbBuildDoc *doc = openWorld(QStringLiteral("w/a.wrl"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(app->docManager.recentFiles().entries().size(), 2);
    // Turns null when the document is deleted, so the deletion can be waited for without using a
    // dead pointer.
    QPointer<QbBuildDoc> guard(doc);
    QbBuildApp::failedLoadDocument = doc;
    // Any event will do: the frame gets one so that the application has an occasion to notice the
    // failed document.
    QEvent poke(QEvent::User);
    QCoreApplication::sendEvent(frame(), &poke);
    pumpUntil([&] { return guard.isNull(); });
    EXPECT_FALSE(QbBuildApp::failedLoadDocument);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    EXPECT_EQ(app->docManager.recentFiles().entries(), QStringList{gz});
}

TEST(WindowPlacement, ParseDefaultsAndMinimised)
{
    // A text with too few numbers, or none at all, falls back to show command 3, which stands for
    // maximised.
    EXPECT_EQ(WindowPlacement::parse(QStringLiteral("0,1,2,3")).showCmd, 3u);
    EXPECT_EQ(WindowPlacement::parse(QString()).showCmd, 3u);
    // The second number is the show command and the last four are the normal rectangle. A stored
    // 2, minimised, is read as 1, so that the editor does not come up minimised; toString() then
    // writes the 1.
    const WindowPlacement p = WindowPlacement::parse(QStringLiteral("0,2,-1,-1,-1,-1,10,20,410,320"));
    EXPECT_EQ(p.showCmd, 1u);
    EXPECT_TRUE(p.hasNormalRect);
    EXPECT_EQ(p.toString(), QStringLiteral("0,1,-1,-1,-1,-1,10,20,410,320"));
}

TEST_F(AppTest, WindowPlacementFromTheProfile)
{
    Profile::app().writeString(QStringLiteral("Settings"), QStringLiteral("WindowPos"),
                               QStringLiteral("0,1,2,3,4"));
    ASSERT_TRUE(start());
    // The fixture starts without showing the window, so the stored placement is applied here by
    // hand. The text has only five numbers and gives a maximised window.
    frame()->showPlaced();
    EXPECT_TRUE(frame()->isMaximized());

    // The second start makes a new frame that reads the changed text.
    Profile::app().writeString(QStringLiteral("Settings"), QStringLiteral("WindowPos"),
                               QStringLiteral("0,2,-1,-1,-1,-1,10,20,410,320"));
    ASSERT_TRUE(start());
    frame()->showPlaced();
    EXPECT_FALSE(frame()->isMaximized());
    EXPECT_FALSE(frame()->isMinimized());
    // The rectangle is left, top, right, bottom: 410 - 10 = 400 wide and 320 - 20 = 300 high.
    EXPECT_EQ(frame()->size(), QSize(400, 300));
}

// Three starts share one profile. The first two both end with the Geometry bar hidden and the
// layout saved, but only the third start takes the layout up, because only then has the stamp been
// written.
TEST_F(AppTest, BarLayoutComesBackOnlyAfterTheExitStamp)
{
    ASSERT_TRUE(start());
    frame()->toolBar(QbMainFrame::BarGeometry)->hide();
    ASSERT_TRUE(frame()->close());
    EXPECT_TRUE(Profile::app().hasKey(QStringLiteral("ToolBars"), QStringLiteral("Layout")));
    EXPECT_TRUE(Profile::app().hasKey(QStringLiteral("Settings"), QStringLiteral("WindowPos")));

    // No "Beta Version" written yet: the default layout.
    ASSERT_TRUE(start());
    EXPECT_TRUE(barShown(QbMainFrame::BarGeometry));
    frame()->toolBar(QbMainFrame::BarGeometry)->hide();
    ASSERT_TRUE(frame()->close());
    // Closing the frame saves the layout without the stamp, as the second start showed.
    // ExitInstance writes it, so the test calls it directly.
    app->ExitInstance();
    EXPECT_EQ(Profile::app().getInt(QStringLiteral("Quorbel Builder 2.0"),
                                    QStringLiteral("Beta Version"), -1), 28);

    ASSERT_TRUE(start());
    EXPECT_FALSE(barShown(QbMainFrame::BarGeometry));
    EXPECT_TRUE(barShown(QbMainFrame::BarStandard));
    // The restored layout must not bring up the key-frame bars, since the application starts
    // outside key-frame mode.
    EXPECT_FALSE(barShown(QbMainFrame::BarKeyFrame));
    EXPECT_TRUE(frame()->timeBar()->isHidden());
}

TEST_F(AppTest, ToolBarsDialogCloseWritesToolTipsForTheSixBars)
{
    ASSERT_TRUE(start());
    EXPECT_FALSE(CommandRouter::instance().update(CmdToolBarsDialog).enabled());   // no world
    ASSERT_TRUE(openWorld(QStringLiteral("t.wrl")));
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE(frame()->toolTipsShown(b));
    // Runs while execute() below is inside the modal dialog, and acts for the user. Controls are
    // found by object names that are their numbers as text: "1531" is the tool tip box, "1449" the
    // list of bars and "1" the closing button.
    ui->modalHandler = [](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("1531"))->click();   // tool tips off
        auto *list = d->findChild<QListWidget *>(QStringLiteral("1449"));
        ASSERT_EQ(list->count(), 7);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Geometry Node ToolBar"));
        emit list->itemClicked(list->item(ToolBarsDlg::RowSensor));          // hides Sensors
        emit list->itemClicked(list->item(ToolBarsDlg::RowKeyFrame));        // not outside key frames
        // Leaving by this button is what records the tool tip setting; the second dialog below
        // leaves by reject() to show the difference.
        d->findChild<QPushButton *>(QStringLiteral("1"))->click();
    };
    ASSERT_TRUE(CommandRouter::instance().execute(CmdToolBarsDialog));
    EXPECT_EQ(ui->modalDialogs, QStringList{QStringLiteral("135")});
    // A separate Profile object on the same path is asked, so the check does not rest on what
    // Profile::app() holds. The default of 1 makes a missing entry fail.
    EXPECT_EQ(Profile(Profile::app().path()).getInt(QStringLiteral("ToolBars-Summary"),
                                                    QStringLiteral("ToolTip"), 1), 0);
    // The tool tip box acts on the bars from Standard to Sensors. The KeyFrame bar is outside that
    // range and keeps its tool tips.
    for (int b = QbMainFrame::BarStandard; b <= QbMainFrame::BarSensors; ++b)
        EXPECT_FALSE(frame()->toolTipsShown(b)) << b;
    EXPECT_TRUE(frame()->toolTipsShown(QbMainFrame::BarKeyFrame));
    EXPECT_FALSE(barShown(QbMainFrame::BarSensors));
    EXPECT_FALSE(barShown(QbMainFrame::BarKeyFrame));
    EXPECT_EQ(frame()->barVisible[4], 0);

    // Escape keeps the clicks but records nothing.
    ui->modalHandler = [](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("1531"))->click();
        d->reject();
    };
    CommandRouter::instance().execute(CmdToolBarsDialog);
    // The second click turned the tool tips on again, yet the profile still holds 0. The write
    // therefore belongs to the closing button, not to the click.
    EXPECT_EQ(Profile(Profile::app().path()).getInt(QStringLiteral("ToolBars-Summary"),
                                                    QStringLiteral("ToolTip"), 1), 0);
}

// Hour 0 is shown as 12 AM, hour 12 stays 12 PM, and later hours lose 12, so 13:07 becomes "1:07
// PM". Minutes always have two digits, and the text has a space at each end.
TEST(Clock, TwelveHourTexts)
{
    struct Case { int h, m; const char *text; };
    for (const Case &c : {Case{0, 5, " 12:05 AM "}, Case{12, 5, " 12:05 PM "}, Case{13, 7, " 1:07 PM "},
                          Case{11, 59, " 11:59 AM "}, Case{23, 0, " 11:00 PM "}})
        EXPECT_EQ(QbMainFrame::ClockText(c.h, c.m), QLatin1String(c.text)) << c.h;
}

TEST_F(AppTest, StatusLineStartsWithItsTextsAndTheClockTicks)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->statusPane(PaneMode)->text(), QStringLiteral("PICK"));
    EXPECT_EQ(frame()->statusPane(PaneSpeed)->text(), QStringLiteral("Speed: 1"));
    // The pane holds this fixed text until the first timer tick, so it is checked before OnTimer()
    // runs.
    EXPECT_EQ(frame()->statusPane(PaneClock)->text(), QStringLiteral("00:00 AM"));
    EXPECT_TRUE(frame()->statusPane(PaneManipulator)->text().startsWith(QStringLiteral("Rotation:")));
    EXPECT_TRUE(frame()->clockRunning());
    // The frame asks this function for the time. A fixed answer makes the text predictable, and
    // calling OnTimer() directly saves waiting for a real tick.
    frame()->clock = [] { return QTime(13, 7); };
    frame()->OnTimer();
    EXPECT_EQ(frame()->statusPane(PaneClock)->text(), QStringLiteral(" 1:07 PM "));

    frame()->SetSpeedText(4);
    EXPECT_EQ(frame()->statusPane(PaneSpeed)->text(), QStringLiteral("Speed: 4"));
    // A text that is not accepted as a manipulator reading empties the pane, so that the old
    // rotation does not stay on show.
    frame()->SetManipulatorText(QStringLiteral("short"));
    EXPECT_EQ(frame()->statusPane(PaneManipulator)->text(), QString());

    // The load progress bar lives inside pane 0 while a percentage is set.
    frame()->progressPercent = 40;
    frame()->SetStatusMessage(QStringLiteral("Processing: "));
    // The bar comes and goes in SetStatusMessage(), which looks at progressPercent. The percentage
    // must therefore be set before the text: 40 makes the bar, and 0 below removes it.
    ASSERT_TRUE(frame()->progressBar());
    EXPECT_EQ(frame()->progressBar()->value(), 40);
    EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Processing: "));
    frame()->progressPercent = 0;
    frame()->SetStatusMessage(QStringLiteral("Press F1 for Help"));
    EXPECT_FALSE(frame()->progressBar());
    EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Press F1 for Help"));
}

TEST_F(AppTest, ProgressBarStartsAfterTheProcessingText)
{
    ASSERT_TRUE(start());
    frame()->resize(900, 600);
    // The window is really shown here, because the test is about positions and these are settled
    // by the layout of a shown window.
    frame()->show();
    QLabel *pane = frame()->statusPane(0);
    // Gives the right end of the text in the coordinates of the pane's parent, as pane->geometry()
    // does. It is worked out afresh on each call, since resizing can move the pane.
    const auto textEnd = [pane] {
        return pane->geometry().left() + pane->contentsRect().left() +
               pane->fontMetrics().horizontalAdvance(QStringLiteral("Processing: "));
    };
    frame()->progressPercent = 30;
    frame()->SetStatusMessage(QStringLiteral("Processing: "));
    ASSERT_TRUE(frame()->progressBar());
    // The bar already exists when the width changes, so it must be placed again both when the
    // window grows to 1200 and when it shrinks back to 900.
    for (int width : {1200, 900}) {
        frame()->resize(width, 600);
        const auto placed = [&] {
            const QRect bar = frame()->progressBar()->geometry();
            // The bar may end one pixel beyond the pane's last column. The minimum width rules out
            // a bar squeezed to nothing, which would pass the other two conditions.
            return bar.left() > textEnd() && bar.right() <= pane->geometry().right() + 1 && bar.width() > 10;
        };
        pumpUntil(placed);
        // The conditions are checked again one by one, so that a failure names the one that did
        // not hold and the window width.
        const QRect bar = frame()->progressBar()->geometry();
        EXPECT_GT(bar.left(), textEnd()) << width;
        EXPECT_LE(bar.right(), pane->geometry().right() + 1) << width;
        EXPECT_GT(bar.width(), 10) << width;
    }
    frame()->progressPercent = 0;
    frame()->SetStatusMessage(QStringLiteral("Press F1 for Help"));
    frame()->hide();
}

TEST_F(AppTest, ATransientMessageGivesWayToTheIdleTextAtTheNextIdlePass)
{
    ASSERT_TRUE(start());
    QLabel *pane = frame()->statusPane(0);
    frame()->SetStatusMessage(QStringLiteral("Finished Copying Scene Support Files."));
    EXPECT_EQ(pane->text(), QStringLiteral("Finished Copying Scene Support Files."));
    // Nothing here clears the message. It is replaced once the event loop has nothing else to do
    // and the commands are updated.
    EXPECT_TRUE(pumpUntil([pane] { return pane->text() == QStringLiteral("Press F1 for Help"); }))
        << pane->text().toStdString();

    // The load's own text stays while a world is read, bar or no bar.
    frame()->loadShown = true;
    // With loadShown set, an update must not put the idle text back. This is tried first with no
    // percentage, so without a bar, and then with 20 per cent.
    frame()->SetStatusMessage(QStringLiteral("Processing: "));
    CommandRouter::instance().updateAll();
    EXPECT_EQ(pane->text(), QStringLiteral("Processing: "));
    frame()->progressPercent = 20;
    frame()->SetStatusMessage(QStringLiteral("Processing: "));
    CommandRouter::instance().updateAll();
    EXPECT_EQ(pane->text(), QStringLiteral("Processing: "));
    frame()->progressPercent = 0;
    frame()->loadShown = false;
    frame()->SetStatusMessage(QStringLiteral("Press F1 for Help"));
}

TEST_F(AppTest, TheModePaneEmptiesWhenTheLastWorldCloses)
{
    ASSERT_TRUE(start());
    QbBuildDoc *a = openWorld(QStringLiteral("a.wrl"));
    QbBuildDoc *b = openWorld(QStringLiteral("b.wrl"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(frame()->statusPane(PaneMode)->text(), QStringLiteral("PICK"));
    a->OnCloseDocument();
    // Handles whatever the close left in the event queue, so that the pane is judged after the
    // first world is really gone.
    pump();
    CommandRouter::instance().updateAll();
    EXPECT_EQ(frame()->statusPane(PaneMode)->text(), QStringLiteral("PICK"));
    b->OnCloseDocument();
    // Only the last close may empty the pane; after the first one another world was still open and
    // its mode stayed.
    EXPECT_TRUE(pumpUntil([this] { return frame()->statusPane(PaneMode)->text().isEmpty(); }));
    // The next world shows its mode again.
    ASSERT_TRUE(openWorld(QStringLiteral("c.wrl")));
    EXPECT_EQ(frame()->statusPane(PaneMode)->text(), QStringLiteral("PICK"));
}

TEST_F(AppTest, MainAndDocumentWindowsShowTheProgramIcon)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openWorld(QStringLiteral("w.wrl")));
    // QIcon has no comparison of its own, so each icon is drawn at 32 by 32 and the images are
    // compared.
    const QImage program = qbAppIcon().pixmap(32, 32).toImage();
    // Two null images count as equal, so a missing icon would pass the comparisons below without
    // this check.
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(frame()->windowIcon().pixmap(32, 32).toImage(), program);
    ASSERT_TRUE(frame()->activeChildFrame());
    EXPECT_EQ(frame()->activeChildFrame()->windowIcon().pixmap(32, 32).toImage(), program);
}

TEST_F(AppTest, KeyFrameModeSwapsTheBars)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("k.wrl"));
    ASSERT_TRUE(doc);
    CommandRouter &r = CommandRouter::instance();
    // No Shape in the world: KeyFrame Mode is disabled.
    EXPECT_FALSE(r.update(CmdKeyFrameMode).enabled());
    for (int id : {CmdAnimationTrigger, CmdKeyFrameOptions, CmdToggleTimeBar, CmdKeyEditWindow})
        EXPECT_FALSE(r.update(id).enabled()) << id;
    EXPECT_TRUE(r.update(CmdBarGeometry).enabled());
    EXPECT_FALSE(r.update(CmdBarKeyFrame).enabled());

    // Called directly, because the command itself is disabled for a world without a Shape.
    frame()->OnKeyFrameMode();
    EXPECT_TRUE(doc->keyFrameMode);
    // Test mode is a global Inventor field, not a member of the document. The same pointer is read
    // again after the mode is left.
    auto *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    ASSERT_TRUE(testMode);
    EXPECT_TRUE(testMode->getValue());
    for (int b : {QbMainFrame::BarCommon, QbMainFrame::BarGeometry, QbMainFrame::BarGroup,
                  QbMainFrame::BarSensors})
        EXPECT_FALSE(barShown(b)) << b;
    EXPECT_TRUE(barShown(QbMainFrame::BarStandard));
    EXPECT_TRUE(barShown(QbMainFrame::BarMode));
    EXPECT_TRUE(barShown(QbMainFrame::BarKeyFrame));
    EXPECT_FALSE(frame()->timeBar()->isHidden());
    EXPECT_EQ(frame()->toolBar(QbMainFrame::BarKeyFrame)->windowTitle(), QStringLiteral("KeyFrame"));
    // The key-frame view got the world's root as the animation root: a new
    // animation there, shown on the Time Bar and made the document's.
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view);
    EXPECT_EQ(frame()->keyFrameView, doc->keyFrameView);
    ASSERT_TRUE(view->animationGroup);
    EXPECT_EQ(view->animationGroup->root, static_cast<SoNode *>(doc->root()));
    EXPECT_EQ(doc->currentAnimationGroup, view->animationGroup);
    EXPECT_EQ(frame()->timeBar()->timeLine().GetAnimationGroup(), view->animationGroup);

    // Update rules in key-frame mode.
    EXPECT_TRUE(r.update(CmdAnimationTrigger).enabled());
    EXPECT_TRUE(r.update(CmdKeyFrameOptions).enabled());
    EXPECT_TRUE(r.update(CmdToggleTimeBar).enabled());
    EXPECT_TRUE(r.update(CmdToggleTimeBar).checked());
    EXPECT_FALSE(r.update(CmdKeyEditWindow).enabled());   // edit window not made yet
    auto *box = new MwTransform;
    doc->root()->addChild(box);
    // With true as second argument the field is keyed and its editor opens, which makes the Edit
    // Window command available and checked.
    view->AnimateField(&box->translation, true);
    EXPECT_TRUE(r.update(CmdKeyEditWindow).enabled());
    EXPECT_TRUE(r.update(CmdKeyEditWindow).checked());
    view->CloseInterpolatorEditor();
    // Key-frame mode turns test mode on and holds it there: the command shows as checked but
    // cannot be chosen.
    EXPECT_FALSE(r.update(CmdTestMode).enabled());
    EXPECT_TRUE(r.update(CmdTestMode).checked());
    EXPECT_FALSE(r.update(CmdBarGeometry).enabled());
    EXPECT_TRUE(r.update(CmdBarKeyFrame).enabled());
    r.execute(CmdKeyFrameOptions);
    // Time Bar (33076) reaches the view, which hides and shows the bar.
    r.execute(CmdToggleTimeBar);
    EXPECT_TRUE(frame()->timeBar()->isHidden());
    r.execute(CmdToggleTimeBar);
    EXPECT_FALSE(frame()->timeBar()->isHidden());

    // The Tool Bars dialog toggles only the Standard, Mode and KeyFrame rows.
    ui->modalHandler = [](QDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("1449"));
        // Every row is clicked. The three that react were shown and end up hidden; the other four
        // were already hidden by the mode and must stay so.
        for (int row = 0; row < 7; ++row)
            emit list->itemClicked(list->item(row));
        d->accept();
    };
    r.execute(CmdToolBarsDialog);
    EXPECT_FALSE(barShown(QbMainFrame::BarStandard));
    EXPECT_FALSE(barShown(QbMainFrame::BarMode));
    EXPECT_FALSE(barShown(QbMainFrame::BarKeyFrame));
    for (int b : {QbMainFrame::BarCommon, QbMainFrame::BarGeometry, QbMainFrame::BarGroup,
                  QbMainFrame::BarSensors})
        EXPECT_FALSE(barShown(b)) << b;

    // Leaving: the node bars come back as they were, the key-frame bars go.
    frame()->OnKeyFrameMode();
    EXPECT_FALSE(doc->keyFrameMode);
    EXPECT_FALSE(testMode->getValue());
    // The frame brings these bars back from their state before the mode began. The clicks made on
    // their rows during the mode must not have changed that state.
    for (int b : {QbMainFrame::BarCommon, QbMainFrame::BarGeometry, QbMainFrame::BarGroup,
                  QbMainFrame::BarSensors})
        EXPECT_TRUE(barShown(b)) << b;
    EXPECT_FALSE(barShown(QbMainFrame::BarKeyFrame));
    EXPECT_TRUE(frame()->timeBar()->isHidden());
}

TEST_F(AppTest, KeyFrameViewTakesTheWorldsTimerAndRemovesDeletedRows)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("kf.wrl"));
    ASSERT_TRUE(doc);
    auto *clock = new MwTimeSensor;
    clock->setName("Clock");
    clock->loop.setValue(TRUE);
    auto *door = new MwTransform;
    door->setName("Door");
    doc->root()->addChild(clock);
    doc->root()->addChild(door);

    // The sensor and the transform are added first, because entering the mode looks for a timer
    // already in the world.
    frame()->OnKeyFrameMode();
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view);
    // The view takes the group belonging to the world's own sensor and does not start a new
    // animation.
    EXPECT_EQ(view->animationGroup, clock->animationGroup);
    TimeBar *bar = frame()->timeBar();
    // The sensor's loop field, set to TRUE above, appears as continuous play both in the options
    // and on the button.
    EXPECT_EQ(bar->options().continuousPlay, 1);
    EXPECT_TRUE(bar->action(KF_CONTINUOUS_PLAY)->isChecked());

    // With false the field is keyed without its editor. One channel appears, and with it one row
    // in the field list.
    view->AnimateField(&door->translation, false);
    ASSERT_EQ(bar->fieldList().rowCount(), 1);
    AnimationChannel *channel = view->animationGroup->getChannel(0);
    ASSERT_TRUE(channel && channel->interpolator);
    const int children = doc->root()->getNumChildren();
    EXPECT_EQ(children, 5);   // Clock, Door, the interpolator and its two ROUTEs

    // Commands reach the time line first in key-frame mode.
    EXPECT_TRUE(doc->onCommand(KF_LAST_FRAME));
    EXPECT_EQ(bar->timeLine().currentFrame, 1);
    // The result tells whether the key was used. Delete belongs to the key framer, while A is
    // refused and left for others.
    EXPECT_TRUE(doc->keyFrameView->OnKeyFrameKey(Qt::Key_Delete));
    EXPECT_FALSE(doc->keyFrameView->OnKeyFrameKey(Qt::Key_A));

    // Deleting the row takes the interpolator and its ROUTEs out of the scene.
    doc->setModifiedFlag(false);
    // The list gets a size by hand, so that the click at (10, 8) below can find the only row. That
    // right click picks the row OnDeleteRow() works on.
    bar->fieldList().OnSize(600, 100);   // the bar is not shown in this run
    ASSERT_TRUE(bar->fieldList().OnRButtonDown(10, 8));
    bar->fieldList().OnDeleteRow();
    // The interpolator and its two ROUTEs are gone, 5 - 3 = 2, leaving Clock and Door.
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
    EXPECT_EQ(view->animationGroup->getNumChannels(), 0);
    // The flag was cleared just before the deletion, so only the deletion can have set it.
    EXPECT_TRUE(doc->isModified());

    frame()->OnKeyFrameMode();
    // Once the mode is left the time line no longer gets commands first, so the document reports
    // this one as not handled.
    EXPECT_FALSE(doc->onCommand(KF_LAST_FRAME));
}

TEST_F(AppTest, AnimatingAFieldOpensItsKeyEditorAndShowsTheNewNodesInTheTree)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("anim.wrl"), "DEF Door Transform { translation 1 2 3 }\n");
    ASSERT_TRUE(doc);
    // Inventor looks names up among all nodes in the process and returns the latest one with that
    // name, so this has to follow the load.
    auto *door = static_cast<MwTransform *>(SoNode::getByName("Door"));
    ASSERT_TRUE(door);
    frame()->OnKeyFrameMode();
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view && view->animationGroup);

    view->AnimateField(&door->translation, true);
    auto *position = dynamic_cast<PositionEditorDlg *>(view->editor());
    ASSERT_TRUE(position);
    EXPECT_TRUE(position->isVisible());
    // An override cursor left on Qt's stack would stay for the whole application, so opening the
    // editor must leave none behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    AnimationChannel *channel = view->animationGroup->getChannel(0);
    auto *ip = static_cast<MwPositionInterpolator *>(channel->interpolator);
    // A newly animated field starts with two keys that both hold its present value, here (1, 2,
    // 3), so the animation moves nothing until a key is edited.
    ASSERT_EQ(ip->keyValue.getNum(), 2);
    EXPECT_EQ(ip->keyValue[0], SbVec3f(1, 2, 3));
    EXPECT_EQ(ip->keyValue[1], SbVec3f(1, 2, 3));
    EXPECT_EQ(position->GetInterpolator(), ip);
    // The interpolator and both ROUTEs have their tree items.
    TreeView *tree = doc->objectTree();
    // ItemsOfNode() may give null or an empty list for a node without tree items; the check below
    // treats both as missing.
    for (SoNode *n : {static_cast<SoNode *>(ip), static_cast<SoNode *>(channel->fractionRoute),
                      static_cast<SoNode *>(channel->valueRoute)}) {
        const auto *items = tree->ItemsOfNode(n);
        EXPECT_TRUE(items && !items->empty()) << n->getTypeId().getName().getString();
    }

    // Another kind of field: its own editor replaces the open one.
    view->AnimateField(&door->rotation, true);
    EXPECT_TRUE(dynamic_cast<OrientationEditorDlg *>(view->editor()));
    // Hide closes it.
    view->editor()->OnHide();
    // The editor may go only when events are handled, so its end is waited for.
    pumpUntil([view] { return view->editor() == nullptr; });
    EXPECT_FALSE(view->editWindowCreated());
    frame()->OnKeyFrameMode();
}

// The Edit Window command, from its menu entry or tool button, shows and
// hides the editor of the field being animated: after Hide, and when the
// field was keyed without opening its editor (as a manipulator drag does),
// it brings the editor back on the same interpolator. An open editor takes
// the key of another field of its kind.
TEST_F(AppTest, EditWindowShowsAndHidesTheKeyEditorOfTheAnimatedField)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("edit.wrl"), "DEF Door Transform { translation 1 2 3 }\n"
                                                            "DEF Lid Transform { translation 4 5 6 }\n");
    ASSERT_TRUE(doc);
    auto *door = static_cast<MwTransform *>(SoNode::getByName("Door"));
    auto *lid = static_cast<MwTransform *>(SoNode::getByName("Lid"));
    ASSERT_TRUE(door && lid);
    frame()->OnKeyFrameMode();
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view && view->animationGroup);
    CommandRouter &r = CommandRouter::instance();
    QAction *editWindow = r.action(CmdKeyEditWindow);
    // Acts as a user would: refreshes the action, gives up if it is disabled, triggers it, and
    // refreshes again so that isChecked() is up to date. The explicit false matters, because
    // QAction::trigger() does nothing on a disabled action and gives no sign of it.
    const auto choose = [&] {
        r.updateAction(CmdKeyEditWindow);
        if (!editWindow->isEnabled())
            return false;
        editWindow->trigger();
        pump();
        r.updateAction(CmdKeyEditWindow);
        return true;
    };
    // Treats a hidden editor like a missing one, so the checks do not depend on whether the
    // command hides the editor or destroys it.
    const auto shownEditor = [&]() -> KeyValueEditorDlg * {
        KeyValueEditorDlg *e = view->editor();
        return e && e->isVisible() ? e : nullptr;
    };

    // Keyed without its editor: the command opens it.
    view->AnimateField(&door->translation, false);
    ASSERT_FALSE(shownEditor());
    ASSERT_TRUE(choose()) << "Edit Window is disabled with a field being animated";
    ASSERT_TRUE(dynamic_cast<PositionEditorDlg *>(shownEditor()));
    // Kept for comparison: each time the editor comes back it has to work on this same
    // interpolator, not on a new one.
    MwInterpolator *ip = shownEditor()->GetInterpolator();
    EXPECT_EQ(ip, view->animationGroup->getChannel(0)->interpolator);
    EXPECT_TRUE(editWindow->isChecked());

    // Chosen again it closes the editor; once more it opens it.
    ASSERT_TRUE(choose());
    EXPECT_TRUE(pumpUntil([&] { return shownEditor() == nullptr; }));
    EXPECT_FALSE(editWindow->isChecked());
    ASSERT_TRUE(choose()) << "Edit Window is disabled once the editor was closed";
    ASSERT_TRUE(shownEditor());
    EXPECT_EQ(shownEditor()->GetInterpolator(), ip);

    // Hide closes it; the command brings it back.
    shownEditor()->findChild<QPushButton *>(QStringLiteral("10330"))->click();
    // After Hide the editor has to be gone, not just invisible, so this asks the view itself and
    // not shownEditor().
    EXPECT_TRUE(pumpUntil([&] { return view->editor() == nullptr; }));
    ASSERT_TRUE(choose()) << "Edit Window is disabled after Hide";
    ASSERT_TRUE(shownEditor());
    EXPECT_EQ(shownEditor()->GetInterpolator(), ip);

    // Another field of the same kind: the open editor takes its key.
    KeyValueEditorDlg *open = shownEditor();
    view->AnimateField(&lid->translation, true);
    // Compares pointers: the same dialog must still be open, now working on the new channel's
    // interpolator.
    EXPECT_EQ(shownEditor(), open);
    ASSERT_EQ(view->animationGroup->getNumChannels(), 2);
    EXPECT_EQ(open->GetInterpolator(), view->animationGroup->getChannel(1)->interpolator);
    // The edit field shows the first component of Lid's translation with four decimals. Door's
    // value would read "1.0000", so this tells that the contents changed along with the
    // interpolator.
    EXPECT_EQ(open->findChild<QLineEdit *>(QStringLiteral("3409"))->text(), QStringLiteral("4.0000"));
    view->CloseInterpolatorEditor();
    frame()->OnKeyFrameMode();
}

TEST_F(AppTest, InsertAnimationTriggerOnADoor)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("door.wrl"));
    ASSERT_TRUE(doc);
    const SoType groupType = MwRuntime::typeFromVrmlName("Group");
    ASSERT_FALSE(groupType.isBad());
    auto *door = static_cast<SoGroup *>(groupType.createInstance());
    auto *inner = static_cast<SoGroup *>(groupType.createInstance());
    // Outer and inner group share one name, so the list check below can show that "Door" is
    // offered once and not twice.
    door->setName("Door");
    inner->setName("Door");
    MwRuntime::addChild(door, inner);
    doc->root()->addChild(door);
    frame()->OnKeyFrameMode();
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view && view->animationGroup);

    QStringList listed;
    // Accepting with nothing chosen is refused with a message and leaves the dialog usable, so one
    // run can test the refusal and then choose the first row.
    ui->modalHandler = [&](QDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("10530"));
        for (int i = 0; i < list->count(); i++)
            listed << list->item(i)->text();
        d->accept();   // no node chosen: refused with a message
        list->setCurrentRow(0);
        d->accept();
    };
    CommandRouter::instance().execute(CmdAnimationTrigger);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Door")});
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->messages.first().text, QStringLiteral("Please Select a Node to attach a sensor"));

    // The sensor is appended to the outer Door, as its last child, and takes its name from the
    // node: "Door" gives "Door_TouchSensor".
    SoNode *sensor = door->getChild(door->getNumChildren() - 1);
    EXPECT_EQ(sensor->getName(), SbName("Door_TouchSensor"));
    // The ROUTE goes to the end of the world's root, not below the door.
    auto *route = static_cast<MwRoute *>(doc->root()->getChild(doc->root()->getNumChildren() - 1));
    ASSERT_TRUE(route->isOfType(MwRoute::getClassTypeId()));
    // The ROUTE carries the time of a touch into the start time of the animation's timer, so
    // touching the door starts the animation.
    EXPECT_EQ(route->getFromNode(), sensor);
    EXPECT_EQ(route->getFromFieldName(), SbName("touchTime"));
    EXPECT_EQ(route->getToNode(), view->animationGroup->timer);
    EXPECT_EQ(route->getToFieldName(), SbName("set_startTime"));
    frame()->OnKeyFrameMode();
}

TEST_F(AppTest, KeyFrameModeIsOfferedForAWorldWithAShape)
{
    const SoType shape = MwRuntime::typeFromVrmlName("Shape");
    if (shape.isBad() || !shape.canCreateInstance())
        GTEST_SKIP() << "the Shape node class is not registered yet";
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("s.wrl"));
    doc->root()->addChild(static_cast<SoNode *>(shape.createInstance()));
    EXPECT_TRUE(CommandRouter::instance().update(CmdKeyFrameMode).enabled());
    CommandRouter::instance().execute(CmdKeyFrameMode);
    EXPECT_TRUE(doc->keyFrameMode);
    EXPECT_TRUE(CommandRouter::instance().update(CmdKeyFrameMode).checked());
    // Closing the Time Bar ends key-frame mode at the next update.
    frame()->timeBar()->hide();
    // The mode does not end when the bar is hidden but when this command is next updated. The
    // update therefore has to come before the check of keyFrameMode.
    EXPECT_FALSE(CommandRouter::instance().update(CmdKeyFrameMode).checked());
    EXPECT_FALSE(doc->keyFrameMode);
}

TEST_F(AppTest, InputIsHeldBackWhileADocumentClosesAndTheSplashSwallowsAKey)
{
    ASSERT_TRUE(start());
    // Counts the key presses that get through. sendEvent() passes the application's event filters
    // before the widget, and works although the widget is never shown.
    struct Counter : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent *) override { ++keys; }
    } w;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QbBuildApp::documentClosing = 1;
    QCoreApplication::sendEvent(&w, &key);
    QbBuildApp::documentClosing = 0;
    // A key sent while a document closes is dropped, not kept for later: after the next key the
    // count is 1, not 2.
    EXPECT_EQ(w.keys, 0);
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_EQ(w.keys, 1);

    // The fixture starts without a splash, so it is enabled here by hand and disabled again at the
    // end, since the setting is static.
    SplashWindow::EnableSplash(true);
    SplashWindow::ShowSplash(frame(), 24);
    ASSERT_TRUE(SplashWindow::current());
    // This key closes the splash and is used up by it, so the count stays at 1. Only the next key
    // reaches the widget.
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_EQ(w.keys, 1);
    EXPECT_FALSE(SplashWindow::current());
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_EQ(w.keys, 2);

    // The splash also closes by itself.
    SplashWindow::ShowSplash(frame(), 4);
    ASSERT_TRUE(SplashWindow::current());
    EXPECT_TRUE(pumpUntil([] { return !SplashWindow::current(); }));
    SplashWindow::EnableSplash(false);
}

// A depth of 4 bits gives 16 colours, fewer than the 256 the message asks for. The start is
// refused with one message and leaves no main frame.
TEST_F(AppTest, LowColourDepthRefusesToStart)
{
    EXPECT_FALSE(start(4));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text,
              QStringLiteral("Windows must be in 256-color mode or higher to use this product."));
    EXPECT_EQ(ui->messages[0].icon, MsgIcon::Stop);
    EXPECT_FALSE(app->mainFrame());
}

TEST_F(AppTest, ACancelledCloseKeepsTheClockAndTheMedia)
{
    int shutdowns = 0;
    // The hook is static and refers to the local counter, hence the empty function put in its
    // place at the end.
    QbMainFrame::shutdownSound = [&] { ++shutdowns; };
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("m.wrl"));
    doc->setModifiedFlag();
    ui->answers = {IdCancel};
    EXPECT_FALSE(frame()->close());
    // value(0) gives an empty record when no question was asked, so the test fails here instead of
    // reading outside the list.
    EXPECT_EQ(ui->messages.value(0).text, QStringLiteral("Save changes to m.wrl?"));
    // A cancelled close must leave the editor running as before. The clock and the sound may be
    // stopped only once every document has agreed to close.
    EXPECT_TRUE(frame()->clockRunning());
    EXPECT_EQ(shutdowns, 0);
    EXPECT_EQ(ViewSuspendCount, 0);
    EXPECT_EQ(app->docManager.documents().size(), 1);

    ui->answers = {IdNo};
    // With No the edits are given up and the close goes through; now the clock stops and the sound
    // is shut down exactly once.
    EXPECT_TRUE(frame()->close());
    EXPECT_FALSE(frame()->clockRunning());
    EXPECT_EQ(shutdowns, 1);
    QbMainFrame::shutdownSound = [] {};
}

TEST_F(AppTest, FileCloseOffersUnsavedEditsForSavingAsTheCloseBoxDoes)
{
    ASSERT_TRUE(start());
    QbBuildDoc *doc = openWorld(QStringLiteral("c.wrl"));
    ASSERT_TRUE(doc);
    const auto close = [] { CommandRouter::instance().execute(CmdFileClose); };
    doc->setModifiedFlag();

    // Cancel keeps the world open with its edits.
    ui->answers = {IdCancel};
    close();
    EXPECT_EQ(ui->messages.value(0).text, QStringLiteral("Save changes to c.wrl?"));
    EXPECT_EQ(app->docManager.documents().size(), 1);
    EXPECT_TRUE(doc->isModified());
    // A question that was cancelled must also give back the suspension of the views, or they would
    // stay suspended.
    EXPECT_EQ(ViewSuspendCount, 0);

    // Yes saves, then closes.
    const QString path = dir.filePath(QStringLiteral("c.wrl"));
    // makeWorld() already wrote this file. It is deleted so that finding it again at the end
    // proves that Yes saved the world.
    ASSERT_TRUE(QFile::remove(path));
    // Cleared so that element 0 below is the new question and not the one that was cancelled.
    ui->messages.clear();
    ui->answers = {IdYes};
    close();
    EXPECT_EQ(ui->messages.value(0).text, QStringLiteral("Save changes to c.wrl?"));
    EXPECT_TRUE(pumpUntil([&] { return app->docManager.documents().isEmpty(); }));
    EXPECT_TRUE(QFileInfo::exists(path)) << "the world was not saved before closing";

    // An unmodified world closes without a question.
    openWorld(QStringLiteral("d.wrl"));
    ui->messages.clear();
    close();
    EXPECT_TRUE(pumpUntil([&] { return app->docManager.documents().isEmpty(); }));
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Two messages go to another object and one to the view itself. The view must get a copy of the
// other object's key-framer message, no copy of the slider message, and its own message just once.
TEST_F(AppTest, KeyFramerMessagesAreCopiedToTheKeyFrameView)
{
    ASSERT_TRUE(start());
    KeyFrameViewRecorder view;
    frame()->keyFrameView = &view;
    QObject other;
    postMessage(&other, MsgKeyFramer3, 9, 1);
    postMessage(&other, MsgSliderRow, 9, 1);
    postMessage(&view, MsgKeyFramer5, 4, 4);
    pumpUntil([&] { return view.messages.size() >= 2; });
    // The view's own message arrives first although it was posted last. The copy is made only when
    // the original is delivered, and so queues behind it.
    EXPECT_EQ(view.messages, (QVector<int>{MsgKeyFramer5, MsgKeyFramer3}));
    EXPECT_EQ(view.messageParams, (QVector<qintptr>{4, 9}));
    // The recorder is a local object and goes before TearDown destroys the application, so the
    // frame must not keep its pointer.
    frame()->keyFrameView = nullptr;
}

TEST_F(AppTest, DroppedFilesAreOpened)
{
    ASSERT_TRUE(start());
    const QString world = makeWorld(QStringLiteral("drop/d.wrl"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(world)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers drops only to widgets that accept them. The event below is handed over directly
    // and would not show that this was missing.
    EXPECT_TRUE(frame()->acceptDrops());
    // QWidget's event() is protected, while QObject's is public. The call is virtual, so the
    // frame's own handler still runs.
    static_cast<QObject *>(frame())->event(&drop);
    ASSERT_EQ(app->docManager.documents().size(), 1);
    EXPECT_EQ(app->docManager.documents()[0]->pathName(), world);
    EXPECT_EQ(frame()->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame()->currentDoc(), app->docManager.documents()[0]);
}

TEST_F(AppTest, EngineMessagesAreShownOnTheMainThread)
{
    ASSERT_TRUE(start());
    // What earlier tests' worker threads posted late is not this test's.
    pump();
    ui->messages.clear();
    const QString text = QStringLiteral("Critical Error Reading File");
    std::thread t([] { MwMessageSink::postMessage("Critical Error Reading File"); });
    t.join();
    // The worker has ended and its message is posted, yet nothing may be shown until the main
    // thread handles its events.
    EXPECT_TRUE(ui->messages.isEmpty());
    // Counts this test's text only, so that a late message from an earlier test does not upset the
    // result.
    auto shown = [&] {
        return std::count_if(ui->messages.begin(), ui->messages.end(), [&](const auto &m) { return m.text == text; });
    };
    pumpUntil([&] { return shown() > 0; });
    // Pumps once more after the first showing, so that a message shown twice would be counted.
    pump();
    QStringList texts;
    for (const auto &m : ui->messages)
        texts << m.text;
    EXPECT_EQ(shown(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(AppTest, AboutBoxRunsModally)
{
    ASSERT_TRUE(start());
    // No real count is -1, so this value would tell that the handler never ran.
    int during = -1;
    ui->modalHandler = [&](QDialog *d) {
        during = ViewSuspendCount;
        d->accept();
    };
    CommandRouter::instance().execute(CmdAppAbout);
    EXPECT_EQ(ui->modalDialogs, QStringList{QStringLiteral("100")});
    // The views are suspended once while the dialog is open and released after it.
    EXPECT_EQ(during, 1);
    EXPECT_EQ(ViewSuspendCount, 0);
}

TEST_F(AppTest, LibraryCategoriesLoadAndSaveThroughTheProfile)
{
    Profile &p = Profile::app();
    // Three material sections are announced, but section 1 gets no "Desc". This leaves a gap in
    // the middle of the list.
    p.writeInt(QStringLiteral("Lib_Categories"), QStringLiteral("Material_Category"), 3);
    p.writeString(QStringLiteral("Material_Category0"), QStringLiteral("Name"), QStringLiteral("/l/Pref.lib"));
    p.writeString(QStringLiteral("Material_Category0"), QStringLiteral("Desc"), QStringLiteral("Metals"));
    p.writeString(QStringLiteral("Material_Category1"), QStringLiteral("Name"), QStringLiteral("/l/NoDesc.lib"));
    p.writeString(QStringLiteral("Material_Category2"), QStringLiteral("Name"), QStringLiteral("/l/Wood.lib"));
    p.writeString(QStringLiteral("Material_Category2"), QStringLiteral("Desc"), QStringLiteral("Wood"));
    ASSERT_TRUE(start());
    // Start-up reads nothing while a library has no category file; a section
    // without "Desc" is skipped.
    EXPECT_TRUE(app->materialLibrary->fileName.empty());
    EXPECT_EQ(app->materialLibrary->items.GetCount(), 0);
    const Profile back(p.path());
    // The saved list is closed up: the count goes from 3 to 2, and Wood moves from section 2 to
    // section 1.
    EXPECT_EQ(back.getInt(QStringLiteral("Lib_Categories"), QStringLiteral("Material_Category"), 0), 2);
    EXPECT_EQ(back.getString(QStringLiteral("Material_Category1"), QStringLiteral("Desc")), QStringLiteral("Wood"));
    // A new object reads the categories back from the saved profile. Kind 0 is the material
    // library.
    LibraryCategories again;
    EXPECT_EQ(again.GetDescriptions(0), (std::vector<std::string>{"Metals", "Wood"}));
    // No texture category was written, so the default was filled in and saved: the texture folder
    // followed by "TEXTURE.LIB".
    EXPECT_EQ(back.getString(QStringLiteral("Texture_Category0"), QStringLiteral("Name")),
              app->textureFolder + QStringLiteral("TEXTURE.LIB"));
    EXPECT_EQ(LibraryItem::GetFileName("C:\\lib\\obj\\a.wrl"), "a.wrl");
}

TEST_F(AppTest, BarMenuAndAnimationRoot)
{
    ASSERT_TRUE(start());
    // Qt leaves the menu from createPopupMenu() to the caller, so the test has to delete it.
    std::unique_ptr<QMenu> menu(frame()->createPopupMenu());
    QStringList ids;
    for (QAction *a : menu->actions())
        ids << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // The fixed list checks the order as well as the contents, with the separator before the last
    // entry.
    EXPECT_EQ(ids, (QStringList{"59392", "59401", "59399", "59397", "59398", "59400", "59402", "-", "59393"}));

    // Library groups without a "children" field are no animation root.
    struct Item : KeyTreeItem {
        SoNode *node;
        KeyTreeItem *parent;
        // A minimal tree item with just a node and a parent, which is what the search needs to
        // climb from an item towards the root.
        Item(SoNode *n, KeyTreeItem *p) : node(n), parent(p) {}
        SoNode *GetNode() const override { return node; }
        KeyTreeItem *GetParentItem() const override { return parent; }
    };
    SoSeparator *plain = new SoSeparator;
    // A new Inventor node has a reference count of 0. This reference keeps it alive while the
    // items point at it, and the unref() at the end releases it.
    plain->ref();
    Item top(plain, nullptr), leaf(plain, &top);
    EXPECT_EQ(QbMainFrame::FindAnimationRoot(&leaf), nullptr);
    const SoType group = MwRuntime::typeFromVrmlName("Group");
    if (!group.isBad() && group.canCreateInstance()) {
        SoNode *g = static_cast<SoNode *>(group.createInstance());
        g->ref();
        Item grp(g, nullptr), child(plain, &grp);
        // The search climbs from the child, whose separator does not qualify, to the Group item,
        // and returns the tree item itself, not its node.
        EXPECT_EQ(QbMainFrame::FindAnimationRoot(&child), &grp);
        g->unref();
    }
    plain->unref();
    // Outside key-frame mode no tree item can be keyed.
    EXPECT_FALSE(frame()->CanKeyTreeItem(&leaf, QStringLiteral("children")));
}
