// The real program on the test run's X server: it opens a world named on its
// command line, draws it in the main pane, and closes cleanly; a world that
// does not parse is answered and the program keeps running.
#include "core/MwGzip.h"
#include "tests/support/ProgramDriver.h"
#include "tests/appgl/TwoViewpointsWorld.h"

#include <sys/stat.h>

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
        EXPECT_TRUE(waitFor([pid] { return redInWindowOf(pid) > 200; }))
            << "state " << p.state() << ", exit " << p.exitCode() << ":\n"
            << p.readAllStandardError().constData();
        closeCleanly();
    }
}

// The first start with an empty cache folder has the GL driver make its
// code for the usual drawing states in a process of its own, kept in the
// driver's cache there; the world shows all the same, and a later start
// finds that done. The mark of it replaces a link in its place, never
// writing through it.
TEST_F(Program, TheFirstStartPrimesTheDriversCacheOnce)
{
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString mark = cache + QStringLiteral("/QuorbelBuilder/renderer-primed");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mark).path()));
    const QString users = write(QStringLiteral("users.txt"), "the user's own\n");
    ASSERT_TRUE(QFile::link(users, mark));
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    const QString world = write(QStringLiteral("red.wrl"), kRedBox);
    const auto markFile = [&mark] {
        struct stat st;
        return ::lstat(QFile::encodeName(mark).constData(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_ino : ino_t(0);
    };

    start(world, env);
    const qint64 pid = p.processId();
    EXPECT_TRUE(waitFor([pid] { return redInWindowOf(pid) > 200; })) << errors();
    ASSERT_TRUE(waitFor([&] { return markFile() != 0; })) << errors();
    closeCleanly();
    const ino_t primed = markFile();
    QFile kept(users);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own\n");

    start(world, env);
    const qint64 again = p.processId();
    EXPECT_TRUE(waitFor([again] { return redInWindowOf(again) > 200; })) << errors();
    closeCleanly();
    EXPECT_EQ(markFile(), primed);
}

TEST_F(Program, AWorldThatDoesNotParseIsAnsweredAndTheProgramRuns)
{
    start(write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 }\n"));
    const qint64 pid = p.processId();
    // The main window and the message box.
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }));
    pressReturn(windowsOfProcess(pid).back());
    EXPECT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }));
    EXPECT_EQ(p.state(), QProcess::Running);
    closeCleanly();
}

// An emissive red without a diffuse colour reflects no ambient light: the
// panes of the edit mode, the main pane among them, draw it pure red, also
// with an ambient intensity of its own under a light with ambient light.
TEST_F(Program, AnEmissiveRedWithoutDiffuseColourIsDrawnPureRed)
{
    const char *worlds[] = {
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }"
        " geometry Box { size 2 2 2 } }\n",
        "DirectionalLight { ambientIntensity 1 direction 0 0 -1 }\n"
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 ambientIntensity 1 } }"
        " geometry Box { size 2 2 2 } }\n",
    };
    // The box's red, with or without a grey of ambient light in it.
    const auto reddish = [](QRgb c) {
        return qRed(c) > 200 && qGreen(c) < 130 && qBlue(c) < 130 && std::abs(qGreen(c) - qBlue(c)) <= 8;
    };
    const auto pure = [](QRgb c) { return qRed(c) > 250 && qGreen(c) <= 2 && qBlue(c) <= 2; };
    for (const char *world : worlds) {
        SCOPED_TRACE(world);
        start(write(QStringLiteral("emissive.wrl"), QByteArray("#VRML V2.0 utf8\n") + world));
        const unsigned long main = mainShowing(reddish);
        ASSERT_TRUE(main && windowSettled(main)) << p.readAllStandardError().constData();
        const QImage shown = pictureOf(main);
        const int red = find(shown, shown.rect(), reddish).count;
        EXPECT_GT(red, 2000);
        // A few red pixels of the program's own art may be about.
        const int impure = red - find(shown, shown.rect(), pure).count;
        EXPECT_LT(impure * 100, red) << impure << " of " << red << " red pixels are drawn with ambient light";
        closeCleanly();
    }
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
    ASSERT_FALSE(settledRedBox().isEmpty()) << p.readAllStandardError().constData();
    switchTestModeOn([&] { return !pixelsInWindowOf(pid, isYellow).isEmpty(); });
    if (HasFatalFailure())
        return;
    // The largest red area is the main pane's box, where test mode shows it.
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty());
    ASSERT_TRUE(clickOnce(red.center()));
    EXPECT_TRUE(waitFor([&] { return !pixelsInWindowOf(pid, isGreen).isEmpty(); }))
        << "the box never turned green";
    closeCleanly();
}

// A user's pick: a click on the box in the main pane (Pick mode after the
// load) puts its Shape into a Transform that carries the manipulator; Save
// (Ctrl+S) then writes the Transform.
TEST_F(Program, ClickingABoxInPickModeWrapsItForTheManipulator)
{
    const QString world = write(QStringLiteral("pick.wrl"), kRedBox);
    start(world);
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const auto wrapped = [&] {
        QFile f(world);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("Transform");
    };
    // The pick shows the manipulator; then Save.
    const QImage before = drawnPicture(mainWindow());
    ASSERT_TRUE(clickOnce(red.center()));
    ASSERT_TRUE(waitFor([&] { return drawnPicture(mainWindow()) != before; })) << "the click picked nothing";
    ASSERT_TRUE(focusMain());
    typeKeys(XK_Control_L, {XK_s});
    EXPECT_TRUE(waitFor(wrapped)) << "the clicked box was never saved inside a Transform";
    closeCleanly();
}

// Save As Gzip from the File menu, as a user reaches it: Alt+F, G, and
// Return in the save dialog, which proposes the world's name with ".gz".
TEST_F(Program, SaveAsGzipIsReachedFromTheFileMenu)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), kRedBox);
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    ASSERT_TRUE(openMenu(XK_f)) << "the File menu never opened";
    ASSERT_TRUE(chooseFromMenu({XK_g})) << "the File menu stayed open";
    // The save dialog: a second window larger than a menu.
    ASSERT_TRUE(waitFor([pid] {
        const std::vector<long> areas = windowAreasOf(pid);
        return areas.size() >= 2 && areas[1] > 300 * 200;
    })) << "no save dialog";
    ASSERT_TRUE(focusDialog()) << "the save dialog never took the keyboard";
    typeKeys(0, {XK_Return});
    const QString saved = dir.filePath(QStringLiteral("red.wrl.gz"));
    EXPECT_TRUE(waitFor([&] {
        QFile f(saved);
        return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\x1f\x8b", 2);
    })) << "no gzip world written";
    closeCleanly();
}

// The Viewpoints dialog as a user reaches it: View, Main Pane, Camera Positions;
// Down picks the second viewpoint and Return (Go To) binds it, so the main
// pane looks at the green box instead of the red one.
TEST_F(Program, ViewpointsGoToChangesTheMainPanesPicture)
{
    const QRect red = startOnRed(QStringLiteral("views.wrl"), qbtest::kTwoViewpointsWorld);
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const auto dialogOpen = [&] {
        const std::vector<long> areas = windowAreasOf(pid);
        return areas.size() >= 2 && areas[1] > 150 * 150;
    };
    const auto greenOnly = [&] {
        return !pixelsInWindowOf(pid, isGreen).isEmpty() && pixelsInWindowOf(pid, isRed).isEmpty();
    };
    ASSERT_TRUE(openMenu(XK_v)) << "the View menu never opened";
    // "&Model", "&Main View", "&Main Pane": the third m opens the pane's
    // menu, where c is "&Camera Positions".
    typeKeys(0, {XK_m, XK_m});
    ASSERT_TRUE(keyOpensSubmenu(XK_m)) << "no Main Pane menu";
    ASSERT_TRUE(chooseFromMenu({XK_c})) << "the menus stayed open";
    ASSERT_TRUE(waitFor(dialogOpen)) << "no Viewpoints dialog";
    ASSERT_TRUE(focusDialog()) << "the dialog never took the keyboard";
    // With two lines, Down again stays on the second.
    typeKeys(0, {XK_Down, XK_Return});
    ASSERT_TRUE(onlyMainWindowLeft()) << "the dialog stayed open";
    EXPECT_TRUE(waitFor(greenOnly)) << "the main pane never showed the second viewpoint";
    closeCleanly();
}

// The Material Editor as a user reaches it: Return on a Material item in the
// tree. Transparency 1 typed into the editor lets the green box behind the
// red one show through after OK; after Cancel the red box stays as it was.
TEST_F(Program, MaterialEditorOkChangesTheShapeAndCancelLeavesIt)
{
    const QRect red = startOnRed(QStringLiteral("paint.wrl"), "#VRML V2.0 utf8\n"
                "DEF Paint Material { diffuseColor 1 0 0 emissiveColor 1 0 0 }\n"
                "Shape { appearance Appearance { material USE Paint } geometry Box { size 2 2 2 } }\n"
                "Transform { translation 0 0 -5 children Shape { appearance Appearance {"
                " material Material { diffuseColor 0 1 0 emissiveColor 0 1 0 } } geometry Box { size 2 2 2 } } }\n");
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    // The tree's selected root line: the world's name on the selection colour,
    // in the tree at the window's left (the pane bars share the colour).
    const auto isSelection = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) > 100 && qGreen(c) < 180; };
    const QRect window = windowRectOf(pid);
    const QRect treeSide(0, 0, window.width() / 4, window.height());
    QRect rootLine;
    ASSERT_TRUE(waitFor([&] { return !(rootLine = pixelsInWindowOf(pid, isSelection, treeSide)).isEmpty(); }));
    const auto dialogOpen = [&] {
        const std::vector<long> areas = windowAreasOf(pid);
        return areas.size() >= 2 && areas[1] > 200 * 200;
    };
    const auto redOnly = [&] { return !pixelsInWindowOf(pid, isRed).isEmpty() && pixelsInWindowOf(pid, isGreen).isEmpty(); };
    const auto greenOnly = [&] { return !pixelsInWindowOf(pid, isGreen).isEmpty() && pixelsInWindowOf(pid, isRed).isEmpty(); };
    // Opens the editor on the Material item (the root's first child), types
    // transparency 1 into its third number, and ends it with `endKey`.
    // The tree has the main window's keyboard.
    const auto editWith = [&](unsigned long endKey) {
        ASSERT_TRUE(focusMain());
        typeKeys(0, {XK_Home, XK_Down, XK_Return});
        ASSERT_TRUE(waitFor(dialogOpen)) << "no Material Editor";
        ASSERT_TRUE(focusDialog()) << "the editor never took the keyboard";
        typeKeys(0, {XK_Tab, XK_Tab, XK_1, endKey});
        ASSERT_TRUE(onlyMainWindowLeft()) << "the editor stayed open";
    };
    editWith(XK_Escape);
    ASSERT_TRUE(takesInput(mainWindow()));
    EXPECT_TRUE(redOnly()) << "Cancel changed the shape";
    editWith(XK_Return);
    EXPECT_TRUE(waitFor(greenOnly)) << "OK left the shape as it was";
    // The changed world asks to be saved when the program closes: Return saves it.
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; })) << "no save prompt";
    pressReturn(windowsOfProcess(pid).back());
    ASSERT_TRUE(qbprogram::ended(p));
    EXPECT_EQ(p.exitCode(), 0);
    QFile saved(dir.filePath(QStringLiteral("paint.wrl")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("transparency 1")) << "the saved world lacks the new transparency";
}

// The real program's pane bars, and Hide and Show as a user reaches them:
// the Transform's item chosen in the object tree with the keyboard, then
// the Edit menu's Hide and Show.
TEST_F(Program, PaneBarsShowAndHideAndShowMakeATransformVanishAndComeBack)
{
    start(write(QStringLiteral("hide.wrl"),
                "#VRML V2.0 utf8\n"
                "DEF Boxes Transform { children Shape { appearance Appearance {"
                " material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } } geometry Box { size 2 2 2 } } }\n"));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();

    // A strip 24 pixels high in the caption colour runs across the top of
    // the main pane, above its box.
    const auto isStrip = [](QRgb c) {
        return qAbs(qRed(c) - 48) < 30 && qAbs(qGreen(c) - 140) < 30 && qAbs(qBlue(c) - 198) < 30;
    };
    const Screenshot main = shot();
    int stripRows = 0;
    for (int y = red.top() - 1; y >= 0 && stripRows == 0; --y)
        for (; y >= 0 && isStrip(main.at(QPoint(red.center().x(), y))); --y)
            ++stripRows;
    EXPECT_NEAR(stripRows, 24, 2) << "no pane bar above the main pane's box";

    // The tree (at the window's left, below its few items) takes the
    // keyboard from a click; Home and Down choose the Transform's item.
    const QRect window = windowRectOf(pid);
    const QPoint inTree(window.left() + 100, red.bottom());
    const auto runEditCommand = [&](unsigned long key) {
        ASSERT_TRUE(clickOnce(inTree));
        ASSERT_TRUE(focusMain());
        typeKeys(0, {XK_Home, XK_Down});
        ASSERT_TRUE(openMenu(XK_e)) << "the Edit menu never opened";
        ASSERT_TRUE(chooseFromMenu({key})) << "the command was not offered";
    };
    // (The tree's hidden-item pictures have a little red of their own.)
    runEditCommand(XK_h);
    EXPECT_TRUE(waitFor([&] { return pixelsInWindowOf(pid, isRed).isEmpty(); })) << "the Transform never vanished";
    runEditCommand(XK_s);
    EXPECT_TRUE(waitFor([&] { return pixelsInWindowOf(pid, isRed).contains(red.center()); }))
        << "the Transform never came back";
    closeCleanly();
}

// In the Navigation mode, the left button held in the main pane below the
// point where it was pressed flies the camera back at every tick of the
// pane's timer while the pointer stands still: the box grows smaller and
// smaller, and stays as it is once the button is let go.
TEST_F(Program, NavigationHeldInThePaneFliesTheCameraAtEveryTick)
{
    const QRect red = startOnRed(QStringLiteral("fly.wrl"), kRedBox);
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const qint64 pid = p.processId();
    // Left of the box and above its middle: the main pane's background.
    const QPoint at(red.left() - 30, red.center().y() - 20);

    // The pane's menu (right button) chooses the mode.
    const std::vector<unsigned long> before = windows();
    ASSERT_TRUE(clickOnce(at, 3));
    ASSERT_TRUE(newWindow(before)) << "the pane's menu never opened";
    ASSERT_TRUE(chooseFromMenu({XK_n})) << "the menu stayed open";
    ASSERT_TRUE(onlyMainWindowLeft());

    const auto width = [pid] { return pixelsInWindowOf(pid, isRed).width(); };
    pointer::send([&](Display *d) {
        XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeMotionEvent(d, -1, at.x(), at.y() + 12, CurrentTime);
    });
    // The pointer stands still; the picture goes on changing.
    int seen = red.width(), moves = 0, now = 0;
    while (moves < 3 && waitFor([&] {
               now = width();
               return now > 0 && now < seen;
           })) {
        seen = now;
        ++moves;
    }
    pointer::send([](Display *d) { XTestFakeButtonEvent(d, 1, False, CurrentTime); });
    ASSERT_EQ(moves, 3) << "the camera stopped; the box is " << now << " wide";
    const QRect after = settledRedBox();
    ASSERT_FALSE(after.isEmpty()) << "the box flew out of sight";
    EXPECT_LT(after.width(), red.width());
    EXPECT_TRUE(red.contains(after.center())) << "the camera turned instead of flying back";
    closeCleanly();
}

}  // namespace
