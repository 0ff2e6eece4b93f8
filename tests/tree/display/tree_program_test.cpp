// The object tree in the real program on the test run's X server, with a
// world of the corpus: the keyboard walks the tree pane to a top-level
// light's colour field, Enter opens the colour editor, OK turns the light
// red in the main pane; Delete on a node item takes its geometry out of the
// picture and Undo brings it back; Delete from the tree's context menu takes
// it out again.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/ProgramProcess.h"
#include "tests/support/X11Windows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char kWorld[] = QB_CORPUS "/xj3d/parsetest/geometry/ElevationGrid.wrl";

using qbtest::windowsOfProcess;

// Pixels of the main window lit by a light without green (red to magenta),
// and lit grey ones (the world under a white light).
struct Picture {
    int red = 0;
    int grey = 0;
};

Picture pictureOf(qint64 pid)
{
    Picture p;
    QScreen *screen = QGuiApplication::primaryScreen();
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    if (!screen || w.empty())
        return p;
    const QImage img = screen->grabWindow(WId(w.front())).toImage().convertToFormat(QImage::Format_RGB32);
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

using qbtest::sendKey;

using qbtest::clickAt;
using qbtest::focusWindow;

class TreeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        if (!QFile::exists(QString::fromUtf8(kWorld)))
            GTEST_SKIP() << "corpus world missing";
        ASSERT_TRUE(qbtest::startProgram(p, QStringLiteral(QBBUILD_PATH), dir.path(),
                                         {QStringLiteral("-nologo"), QString::fromUtf8(kWorld)}));
    }
    // The edited world would ask to be saved: the program is stopped.
    void TearDown() override { qbtest::killIfRunning(p); }
    template <class Done>
    bool waitFor(Done done, int ms)
    {
        return qbtest::waitWhileRunning(p, done, ms);
    }
    QString state() { return QString::fromUtf8(p.readAllStandardError()); }
    // Waits until a window takes input: it is viewable and shows a picture
    // that two grabs in a row agree on.
    bool takesInput(unsigned long window)
    {
        QImage last;
        return waitFor([&] {
            if (!qbtest::isViewable(window))
                return false;
            const QImage now = QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage();
            const bool still = !now.isNull() && now == last;
            last = now;
            return still;
        }, 10000);
    }

    QTemporaryDir dir;
    QProcess p;
};

TEST_F(TreeProgram, ColourEditDeleteAndUndoFromTheTree)
{
    const qint64 pid = p.processId();
    ASSERT_TRUE(waitFor([pid] { return !windowsOfProcess(pid).empty(); }, 30000)) << state().toStdString();
    // The world is shown under its white light; nothing is red yet.
    ASSERT_TRUE(waitFor([pid] { return pictureOf(pid).grey > 3000; }, 30000)) << state().toStdString();
    const unsigned long main = windowsOfProcess(pid).front();
    const int redBefore = pictureOf(pid).red;

    // The tree has the keyboard and the root is selected: the light comes
    // first, then its fields "ambientIntensity" and "color".
    for (int i = 0; i < 3; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }, 10000))
        << "the colour editor did not open\n" << state().toStdString();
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
    clickAt(editor, 196, 112);
    EXPECT_TRUE(waitFor(swatchRed, 10000)) << "the wheel did not take the click";
    sendKey(editor, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, 10000)) << "the editor stayed open";
    int redLit = 0;
    EXPECT_TRUE(waitFor([&] { return (redLit = pictureOf(pid).red) > redBefore + 300; }, 10000))
        << "red pixels before " << redBefore << ", after " << redLit;

    // Delete the Transform that holds the grid (after the light's "direction",
    // "intensity" and "on"): its colour goes.
    for (int i = 0; i < 4; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Delete);
    EXPECT_TRUE(waitFor([&] { return pictureOf(pid).red < redLit / 10; }, 10000))
        << "red pixels after Delete " << pictureOf(pid).red;
    // Ctrl+Z (Undo) puts it back; shortcuts need the window to have the
    // input focus.
    focusWindow(main);
    sendKey(main, XK_z, ControlMask);
    EXPECT_TRUE(waitFor([&] { return pictureOf(pid).red > redLit / 2; }, 10000))
        << "red pixels after Undo " << pictureOf(pid).red;

    // The same Transform deleted from the tree's context menu: Undo left the
    // root selected, the Transform is seven rows down (the light's item and
    // its five fields first); the menu key opens the menu, D takes Delete.
    for (int i = 0; i < 7; i++)
        sendKey(main, XK_Down);
    sendKey(main, XK_Menu);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }, 10000))
        << "the context menu did not open\n" << state().toStdString();
    const unsigned long menu = windowsOfProcess(pid).back();
    sendKey(menu, XK_d);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, 10000)) << "the menu stayed open";
    EXPECT_TRUE(waitFor([&] { return pictureOf(pid).red < redLit / 10; }, 10000))
        << "red pixels after Delete from the menu " << pictureOf(pid).red;
    EXPECT_EQ(p.state(), QProcess::Running);
}

}  // namespace
