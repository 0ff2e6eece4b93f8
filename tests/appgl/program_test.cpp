// The real program on the test run's X server: it opens a world named on its
// command line, draws it in the main pane, and closes cleanly; a world that
// does not parse is answered and the program keeps running; its pane bars
// show, and Hide and Show take a Transform out of the picture and back.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include "tests/support/X11Windows.h"

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

#include "core/MwGzip.h"

namespace {

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

using qbtest::windowsOfProcess;

unsigned long windowOfProcess(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    return w.empty() ? 0 : w.front();
}

// Reddish pixels in the program's main window.
int redInWindowOf(qint64 pid)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const unsigned long window = windowOfProcess(pid);
    if (!screen || !window)
        return 0;
    const QImage img = screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80)
                ++n;
        }
    return n;
}


// The bounding box, in root-window coordinates, of the pixels of the
// program's main window that `match` accepts; empty when none.
template <class Match>
QRect pixelsInWindowOf(qint64 pid, Match match)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const unsigned long window = windowOfProcess(pid);
    if (!screen || !window)
        return QRect();
    const QImage img = screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
    // Rows and columns that the matching area fills densely: small pictures
    // of the same colour (tool-bar icons) stay out of the box.
    std::vector<int> rows(size_t(img.height()), 0), columns(size_t(img.width()), 0);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (match(img.pixel(x, y))) {
                ++rows[size_t(y)];
                ++columns[size_t(x)];
                ++n;
            }
    if (n < 400)   // a shape in a pane, not a tool-bar icon
        return QRect();
    const int rowMost = *std::max_element(rows.begin(), rows.end());
    const int columnMost = *std::max_element(columns.begin(), columns.end());
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (rows[size_t(y)] * 4 > rowMost && columns[size_t(x)] * 4 > columnMost)
                box |= QRect(x, y, 1, 1);
    Display *d = XOpenDisplay(nullptr);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    return box.translated(rx, ry);
}


// The root-window area of the process's windows, largest first (the main
// window, then dialogs, then menus).
std::vector<long> windowAreasOf(qint64 pid)
{
    std::vector<long> areas;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return areas;
    for (unsigned long w : windowsOfProcess(pid)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a))
            areas.push_back(long(a.width) * a.height);
    }
    XCloseDisplay(d);
    return areas;
}

// The process's main window in root-window coordinates.
QRect windowRectOf(qint64 pid)
{
    const unsigned long window = windowOfProcess(pid);
    Display *d = XOpenDisplay(nullptr);
    if (!d || !window)
        return QRect();
    XWindowAttributes a;
    int rx = 0, ry = 0;
    Window child;
    const bool ok = XGetWindowAttributes(d, window, &a) &&
                    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    return ok ? QRect(rx, ry, a.width, a.height) : QRect();
}

// TRUE while the keyboard focus is in the process's main window.
bool mainWindowHasFocus(qint64 pid)
{
    const unsigned long main = windowOfProcess(pid);
    Display *d = XOpenDisplay(nullptr);
    if (!d || !main)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    bool inside = false;
    for (Window w = focus; w && w != PointerRoot && !inside;) {
        if (w == main) {
            inside = true;
            break;
        }
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    XCloseDisplay(d);
    return inside;
}

bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }
bool isGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }

// Input through the window system, as a user's mouse and keyboard give it.
void fakeClick(QPoint rootPos)
{
    Display *d = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(d, -1, rootPos.x(), rootPos.y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, 20);
    XTestFakeButtonEvent(d, 1, False, 20);
    XFlush(d);
    XCloseDisplay(d);
}

// Types `keys` (key syms), holding `modifier` (0 for none) over the first.
void fakeKeys(QPoint pointer, unsigned long modifier, std::initializer_list<unsigned long> keys)
{
    Display *d = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(d, -1, pointer.x(), pointer.y(), CurrentTime);
    bool first = true;
    for (unsigned long k : keys) {
        const KeyCode code = XKeysymToKeycode(d, k);
        if (first && modifier)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, 20);
        XTestFakeKeyEvent(d, code, True, 20);
        XTestFakeKeyEvent(d, code, False, 20);
        if (first && modifier)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, 20);
        first = false;
        XFlush(d);
    }
    XFlush(d);
    XCloseDisplay(d);
}

void pressReturn(unsigned long window) { qbtest::sendKey(window, XK_Return); }

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
    }
    void start(const QString &world)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QB_PROFILE"), dir.filePath(QStringLiteral("QBBUILD2.INI")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(QBBUILD_PATH), {QStringLiteral("-nologo"), world});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Does `act` and waits up to 3 s for `done`; three tries (input sent
    // before the program was ready for it is lost).
    template <class Act, class Done>
    bool tryUntil(Act act, Done done)
    {
        for (int i = 0; i < 3; ++i) {
            act();
            if (waitFor(done, 3000))
                return true;
        }
        return false;
    }
    template <class Done>
    bool waitFor(Done done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms && p.state() == QProcess::Running)
            QThread::msleep(200);
        return done();
    }
    // The main pane's red box once drawn and settled; empty when it never
    // shows.
    QRect settledRedBox()
    {
        const qint64 pid = p.processId();
        if (!waitFor([pid] { return !pixelsInWindowOf(pid, isRed).isEmpty(); }, 30000))
            return QRect();
        QThread::msleep(300);
        return pixelsInWindowOf(pid, isRed);
    }
    void closeCleanly()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(15000)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    void TearDown() override
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QTemporaryDir dir;
    QProcess p;
};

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
    // A blue lamp beside the red box turns yellow as soon as test mode runs
    // (a looping clock), which tells the test that the menu command took.
    start(write(QStringLiteral("touch.wrl"),
                "#VRML V2.0 utf8\n"
                "Group { children [\n"
                "  DEF Touch TouchSensor {}\n"
                "  Shape { appearance Appearance { material DEF Mat Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
                "          geometry Box { size 2 2 2 } }\n"
                "] }\n"
                "Transform { translation 0 -2.5 0 children Shape {\n"
                "  appearance Appearance { material DEF Lamp Material { diffuseColor 0 0 1 emissiveColor 0 0 1 } }\n"
                "  geometry Box { size 4 0.5 0.5 } } }\n"
                "DEF Clock TimeSensor { cycleInterval 2 }\n"
                "DEF Paint ColorInterpolator { key [0 1] keyValue [0 1 0, 0 1 0] }\n"
                "DEF Tick TimeSensor { loop TRUE }\n"
                "DEF Glow ColorInterpolator { key [0 1] keyValue [1 1 0, 1 1 0] }\n"
                "ROUTE Touch.touchTime TO Clock.set_startTime\n"
                "ROUTE Clock.fraction_changed TO Paint.set_fraction\n"
                "ROUTE Paint.value_changed TO Mat.set_emissiveColor\n"
                "ROUTE Paint.value_changed TO Mat.set_diffuseColor\n"
                "ROUTE Tick.fraction_changed TO Glow.set_fraction\n"
                "ROUTE Glow.value_changed TO Lamp.set_emissiveColor\n"
                "ROUTE Glow.value_changed TO Lamp.set_diffuseColor\n"));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const auto isYellow = [](QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 80; };
    // The largest red area is the main pane's box: click inside it, so the
    // window takes the keyboard focus (there is no window manager).
    const auto focused = [&] { return mainWindowHasFocus(pid); };
    const auto menuOpen = [&] { return windowAreasOf(pid).size() >= 2; };
    const auto testModeRuns = [&] { return !pixelsInWindowOf(pid, isYellow).isEmpty(); };
    ASSERT_FALSE(testModeRuns());
    // Test Mode is the View menu's last item. Keys sent before the menu had
    // the keyboard are lost: the command is chosen again until the lamp lights.
    ASSERT_TRUE(tryUntil(
        [&] {
            ASSERT_TRUE(tryUntil([&] { fakeClick(red.center()); }, focused)) << "the window never took the focus";
            ASSERT_TRUE(tryUntil([&] { fakeKeys(red.center(), XK_Alt_L, {XK_v}); }, menuOpen))
                << "the View menu never opened";
            QThread::msleep(200);
            fakeKeys(red.center(), 0, {XK_Up, XK_Return});
            ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() == 1; }, 10000)) << "the menu stayed open";
        },
        testModeRuns))
        << "test mode never started";
    // The box is found again before each click: on a busy machine the
    // window may still have been settling when it was first seen.
    EXPECT_TRUE(tryUntil(
        [&] {
            const QRect now = pixelsInWindowOf(pid, isRed);
            fakeClick((now.isEmpty() ? red : now).center());
        },
        [&] { return !pixelsInWindowOf(pid, isGreen).isEmpty(); }))
        << "the box never turned green";
    closeCleanly();
}

// Save As Gzip from the File menu, as a user reaches it: Alt+F, G, and
// Return in the save dialog, which proposes the world's name with ".gz".
TEST_F(Program, SaveAsGzipIsReachedFromTheFileMenu)
{
    start(write(QStringLiteral("red.wrl"), kRedBox));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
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
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int stripRows = 0;
    for (int y = red.top() - 1; y >= 0 && stripRows == 0; --y)
        for (; y >= 0 && isStrip(screen.pixel(red.center().x(), y)); --y)
            ++stripRows;
    EXPECT_NEAR(stripRows, 24, 2) << "no pane bar above the main pane's box";

    // The tree (at the window's left, below its few items) takes the
    // keyboard from a click; Home and Down choose the Transform's item.
    const QRect window = windowRectOf(pid);
    const QPoint inTree(window.left() + 100, red.bottom());
    const auto focused = [&] { return mainWindowHasFocus(pid); };
    const auto menuOpen = [&] { return windowAreasOf(pid).size() >= 2; };
    // Input lost on a busy machine is sent again: each step gives up quietly
    // and the whole command is tried again until the picture changes.
    const auto runEditCommand = [&](unsigned long key) {
        if (!tryUntil([&] { fakeClick(inTree); }, focused))
            return;
        fakeKeys(inTree, 0, {XK_Home, XK_Down});
        QThread::msleep(200);
        if (!tryUntil([&] { fakeKeys(inTree, XK_Alt_L, {XK_e}); }, menuOpen))
            return;
        QThread::msleep(200);
        fakeKeys(inTree, 0, {key});
        // A command that was not offered leaves the menu open.
        if (!waitFor([&] { return windowAreasOf(pid).size() == 1; }, 3000))
            fakeKeys(inTree, 0, {XK_Escape});
    };
    // (The tree's hidden-item pictures have a little red of their own.)
    EXPECT_TRUE(tryUntil([&] { runEditCommand(XK_h); }, [&] { return pixelsInWindowOf(pid, isRed).isEmpty(); }))
        << "the Transform never vanished";
    EXPECT_TRUE(tryUntil([&] { runEditCommand(XK_s); }, [&] { return pixelsInWindowOf(pid, isRed).contains(red.center()); }))
        << "the Transform never came back";
    closeCleanly();
}

}  // namespace
