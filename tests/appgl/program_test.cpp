// The real program on the test run's X server: it opens a world named on its
// command line, draws it in the main pane, and closes cleanly; a world that
// does not parse is answered and the program keeps running.
#include "core/MwGzip.h"
#include "tests/appgl/ProgramDriver.h"

namespace {

using namespace qbprogram;

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

TEST_F(Program, OpensAndDrawsPlainAndGzipWorldsAndClosesCleanly)
{
    const QString plain = write(QStringLiteral("red.wrl"), kRedBox);
    const QString gz = dir.filePath(QStringLiteral("red.wrz"));
    QByteArray out = QFile::encodeName(gz);
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), out.data(), 0), 0);
    for (const QString &world : {plain, gz}) {
        SCOPED_TRACE(world.toStdString());
        start(world);
        const qint64 pid = p.processId();
        EXPECT_TRUE(waitFor([pid] { return redInWindowOf(pid) > 200; }, 30000))
            << "state " << p.state() << ", exit " << p.exitCode() << ":\n"
            << p.readAllStandardError().constData();
        closeCleanly();
    }
}

TEST_F(Program, AWorldThatDoesNotParseIsAnsweredAndTheProgramRuns)
{
    start(write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 }\n"));
    const qint64 pid = p.processId();
    // The main window and the message box.
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }, 30000));
    pressReturn(windowsOfProcess(pid).back());
    EXPECT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, 10000));
    EXPECT_EQ(p.state(), QProcess::Running);
    closeCleanly();
}

// A user's test run: open a world whose box is animated by a TouchSensor,
// switch test mode on from the View menu, click the box, see it change.
TEST_F(Program, ClickingABoxInTestModeRunsItsAnimation)
{
    start(write(QStringLiteral("touch.wrl"),
                QByteArray("#VRML V2.0 utf8\n"
                           "Group { children [\n"
                           "  DEF Touch TouchSensor {}\n"
                           "  Shape { appearance Appearance { material DEF Mat Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
                           "          geometry Box { size 2 2 2 } }\n"
                           "] }\n"
                           "DEF Clock TimeSensor { cycleInterval 2 }\n"
                           "DEF Paint ColorInterpolator { key [0 1] keyValue [0 1 0, 0 1 0] }\n"
                           "ROUTE Touch.touchTime TO Clock.set_startTime\n"
                           "ROUTE Clock.fraction_changed TO Paint.set_fraction\n"
                           "ROUTE Paint.value_changed TO Mat.set_emissiveColor\n"
                           "ROUTE Paint.value_changed TO Mat.set_diffuseColor\n") +
                    kTestModeLamp));
    const qint64 pid = p.processId();
    QRect red;
    ASSERT_TRUE(waitFor([&] { return !(red = pixelsInWindowOf(pid, isRed)).isEmpty(); }, 30000))
        << p.readAllStandardError().constData();
    QThread::msleep(300);
    red = pixelsInWindowOf(pid, isRed);
    const auto testModeRuns = [&] { return !pixelsInWindowOf(pid, isYellow).isEmpty(); };
    ASSERT_FALSE(testModeRuns());
    // The largest red area is the main pane's box: the click that gives the
    // window the focus lands inside it (there is no window manager).
    switchTestModeOn(red, testModeRuns);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(clickShapeUntil(isRed, red, [&] { return !pixelsInWindowOf(pid, isGreen).isEmpty(); }))
        << "the box never turned green";
    closeCleanly();
}

// Save As Gzip from the File menu, as a user reaches it: Alt+F, G, and
// Return in the save dialog, which proposes the world's name with ".gz".
TEST_F(Program, SaveAsGzipIsReachedFromTheFileMenu)
{
    start(write(QStringLiteral("red.wrl"), kRedBox));
    const qint64 pid = p.processId();
    QRect red;
    ASSERT_TRUE(waitFor([&] { return !(red = pixelsInWindowOf(pid, isRed)).isEmpty(); }, 30000))
        << p.readAllStandardError().constData();
    const auto focused = [&] { return mainWindowHasFocus(pid); };
    const auto menuOpen = [&] { return windowAreasOf(pid).size() >= 2; };
    ASSERT_TRUE(tryUntil([&] { fakeClick(red.center()); }, focused)) << "the window never took the focus";
    ASSERT_TRUE(tryUntil([&] { fakeKeys(red.center(), XK_Alt_L, {XK_f}); }, menuOpen))
        << "the File menu never opened";
    fakeKeys(red.center(), 0, {XK_g});
    // The save dialog: a second window larger than a menu.
    ASSERT_TRUE(waitFor([pid] {
        const std::vector<long> areas = windowAreasOf(pid);
        return areas.size() >= 2 && areas[1] > 300 * 200;
    }, 10000)) << "no save dialog";
    QThread::msleep(500);   // the dialog takes the focus once shown
    fakeKeys(red.center(), 0, {XK_Return});
    const QString saved = dir.filePath(QStringLiteral("red.wrl.gz"));
    EXPECT_TRUE(waitFor([&] {
        QFile f(saved);
        return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\x1f\x8b", 2);
    }, 10000)) << "no gzip world written";
    closeCleanly();
}

}  // namespace
