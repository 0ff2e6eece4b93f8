// The object tree in the real program on the test run's X server, with a
// world of the corpus: the keyboard walks the tree pane to a top-level
// light's colour field, Enter opens the colour editor, OK turns the light
// red in the main pane; Delete on a node item takes its geometry out of the
// picture and Undo brings it back; Delete from the tree's context menu takes
// it out again.
#include "tests/support/ProgramDriver.h"

namespace {

// A world of the shared corpus (QB_CORPUS in the environment names another
// corpus folder, as for the corpus tests).
QString corpusWorld()
{
    return qEnvironmentVariable("QB_CORPUS", QStringLiteral(QB_CORPUS)) +
           QStringLiteral("/xj3d/parsetest/geometry/ElevationGrid.wrl");
}

using namespace qbprogram;

// Pixels of the main window lit by a light without green (red to magenta),
// and lit grey ones (the world under a white light).
struct Picture {
    int red = 0;
    int grey = 0;
};

Picture colours(qint64 pid)
{
    Picture p;
    const QImage img = qbprogram::pictureOf(windowOfProcess(pid));
    // The tree pane and the bars hold no such colour.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 90 && qGreen(c) < qRed(c) / 3)
                ++p.red;
            else if (qRed(c) > 60 && qRed(c) < 200 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c))
                ++p.grey;
        }
    return p;
}

class TreeProgram : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        if (IsSkipped())
            return;
        const QString world = corpusWorld();
        ASSERT_TRUE(QFile::exists(world)) << "no corpus world at " << world.toStdString();
        start(world);
    }
    // The edited world would ask to be saved: the program is killed at the end.
    std::string state() { return errors(); }
};

TEST_F(TreeProgram, ColourEditDeleteAndUndoFromTheTree)
{
    const qint64 pid = p.processId();
    ASSERT_TRUE(waitFor([pid] { return !windowsOfProcess(pid).empty(); })) << state();
    // The world is shown under its white light; nothing is red yet.
    ASSERT_TRUE(waitFor([pid] { return colours(pid).grey > 3000; })) << state();
    const unsigned long main = windowsOfProcess(pid).front();
    const int redBefore = colours(pid).red;

    // The tree has the keyboard once the window has it, and a user starts
    // once it shows the root selected with the world listed under it: the
    // tree is built, lays out its rows and places its caret on turns of their
    // own, which can come well after the world first draws. Then the light
    // comes first, then its fields "ambientIntensity" and "color".
    ASSERT_TRUE(focusWindow(main));
    const auto worldListed = [pid] {
        const QRect w = windowRectOf(pid);
        const QRect root = selectedRowIn(treePaneArea(w, 90, w.left() + w.width() / 4));
        if (root.isEmpty())
            return false;
        return inkIn(root.translated(0, root.height())) > 20;
    };
    ASSERT_TRUE(waitFor(worldListed)) << "the tree never listed the world under its selected root\n" << state();
    for (int i = 0; i < 3; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }))
        << "the colour editor did not open\n" << state();
    const unsigned long editor = windowsOfProcess(pid).back();
    ASSERT_TRUE(focusWindow(editor));
    ASSERT_TRUE(takesInput(editor));
    // A click on the red edge of the colour wheel, then OK (Return) once the
    // new colour shows red.
    const auto swatchRed = [editor] {
        const QImage swatch = QGuiApplication::primaryScreen()->grabWindow(WId(editor), 260, 40, 20, 20).toImage();
        const QRgb c = swatch.isNull() ? 0 : swatch.pixel(10, 10);
        return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
    };
    clickOnce(editor, QPoint(196, 112));
    EXPECT_TRUE(waitFor(swatchRed)) << "the wheel did not take the click";
    sendKey(editor, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; })) << "the editor stayed open";
    int redLit = 0;
    EXPECT_TRUE(waitFor([&] { return (redLit = colours(pid).red) > redBefore + 300; }))
        << "red pixels before " << redBefore << ", after " << redLit;

    // Delete the Transform that holds the grid (after the light's "direction",
    // "intensity" and "on"): its colour goes.
    for (int i = 0; i < 4; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Delete);
    EXPECT_TRUE(waitFor([&] { return colours(pid).red < redLit / 10; }))
        << "red pixels after Delete " << colours(pid).red;
    // Ctrl+Z (Undo) puts it back; shortcuts need the window to have the
    // input focus.
    focusWindow(main);
    sendKey(main, XK_z, ControlMask);
    EXPECT_TRUE(waitFor([&] { return colours(pid).red > redLit / 2; }))
        << "red pixels after Undo " << colours(pid).red;

    // The same Transform deleted from the tree's context menu: Undo left the
    // root selected, the Transform is seven rows down (the light's item and
    // its five fields first); the menu key opens the menu, D takes Delete.
    for (int i = 0; i < 7; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Menu);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }))
        << "the context menu did not open\n" << state();
    const unsigned long menu = windowsOfProcess(pid).back();
    sendKey(menu, XK_d);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; })) << "the menu stayed open";
    EXPECT_TRUE(waitFor([&] { return colours(pid).red < redLit / 10; }))
        << "red pixels after Delete from the menu " << colours(pid).red;
    EXPECT_EQ(p.state(), QProcess::Running);
}

}  // namespace
