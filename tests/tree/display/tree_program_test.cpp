// The object tree in the real program on the test run's X server, with a
// world of the corpus: the keyboard finds a top-level light and its colour
// field in the tree pane, Enter opens the colour editor, OK takes the green
// out of the light in the main pane; Delete on a node item takes its geometry out of the
// picture and Undo brings it back.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char kWorld[] = QB_CORPUS "/xj3d/parsetest/geometry/ElevationGrid.wrl";

// The shown top-level windows of a process, largest first.
std::vector<unsigned long> windowsOf(qint64 pid)
{
    std::vector<std::pair<long, unsigned long>> found;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    Window rootReturn, parent, *children = nullptr;
    unsigned int n = 0;
    if (pidAtom != None && XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; i++) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) != Success || !data)
                continue;
            const long windowPid = items ? long(*reinterpret_cast<unsigned long *>(data)) : -1;
            XFree(data);
            XWindowAttributes a;
            if (windowPid != pid || !XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
                continue;
            found.emplace_back(long(a.width) * a.height, children[i]);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(d);
    std::sort(found.rbegin(), found.rend());
    std::vector<unsigned long> windows;
    for (const auto &f : found)
        windows.push_back(f.second);
    return windows;
}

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
    const std::vector<unsigned long> w = windowsOf(pid);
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

void sendKey(unsigned long window, KeySym sym, unsigned int state = 0)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    for (bool down : {true, false}) {
        XKeyEvent e{};
        e.type = down ? KeyPress : KeyRelease;
        e.display = d;
        e.window = window;
        e.root = DefaultRootWindow(d);
        e.same_screen = True;
        e.state = state;
        e.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent *>(&e));
    }
    XFlush(d);
    XCloseDisplay(d);
    QThread::msleep(40);
}

void clickAt(unsigned long window, int x, int y)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    for (bool down : {true, false}) {
        XButtonEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.display = d;
        e.window = window;
        e.root = DefaultRootWindow(d);
        e.same_screen = True;
        e.x = x;
        e.y = y;
        e.button = Button1;
        e.state = down ? 0 : Button1Mask;
        XSendEvent(d, window, True, down ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent *>(&e));
        XFlush(d);
        QThread::msleep(60);
    }
    XCloseDisplay(d);
}

// Gives a window the X input focus (there is no window manager).
void focusWindow(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
    QThread::msleep(300);
}

void typeText(unsigned long window, const char *text)
{
    for (const char *c = text; *c; ++c) {
        if (*c == '.') {
            sendKey(window, XK_period);
        } else {
            const char s[2] = {*c, 0};
            const bool upper = *c >= 'A' && *c <= 'Z';
            sendKey(window, XStringToKeysym(s), upper ? ShiftMask : 0);
        }
    }
}

class TreeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        if (!QFile::exists(QString::fromUtf8(kWorld)))
            GTEST_SKIP() << "corpus world missing";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QB_PROFILE"), dir.filePath(QStringLiteral("QBBUILD2.INI")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(QBBUILD_PATH), {QStringLiteral("-nologo"), QString::fromUtf8(kWorld)});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    void TearDown() override
    {
        // The edited world would ask to be saved: the program is stopped.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    template <class Done>
    bool waitFor(Done done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms && p.state() == QProcess::Running)
            QThread::msleep(100);
        return done();
    }
    QString state() { return QString::fromUtf8(p.readAllStandardError()); }

    QTemporaryDir dir;
    QProcess p;
};

TEST_F(TreeProgram, ColourEditDeleteAndUndoFromTheTree)
{
    const qint64 pid = p.processId();
    ASSERT_TRUE(waitFor([pid] { return !windowsOf(pid).empty(); }, 30000)) << state().toStdString();
    // The world is shown under its white light; nothing is red yet.
    ASSERT_TRUE(waitFor([pid] { return pictureOf(pid).grey > 3000; }, 30000)) << state().toStdString();
    const unsigned long main = windowsOf(pid).front();
    const int redBefore = pictureOf(pid).red;

    // The tree has the keyboard: find the light, then its colour field.
    typeText(main, "DirectionalLight");
    QThread::msleep(700);
    typeText(main, "color");
    QThread::msleep(300);
    sendKey(main, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOf(pid).size() >= 2; }, 10000))
        << "the colour editor did not open\n" << state().toStdString();
    const unsigned long editor = windowsOf(pid).back();
    QThread::msleep(300);
    // A click on the red edge of the colour wheel, then OK (Return).
    clickAt(editor, 196, 112);
    QThread::msleep(300);
    sendKey(editor, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOf(pid).size() == 1; }, 10000)) << "the editor stayed open";
    int redLit = 0;
    EXPECT_TRUE(waitFor([&] { return (redLit = pictureOf(pid).red) > redBefore + 300; }, 10000))
        << "red pixels before " << redBefore << ", after " << redLit;

    // Delete the Transform that holds the grid: its colour goes.
    typeText(main, "Transform");
    QThread::msleep(300);
    sendKey(main, XK_Delete);
    EXPECT_TRUE(waitFor([&] { return pictureOf(pid).red < redLit / 10; }, 10000))
        << "red pixels after Delete " << pictureOf(pid).red;
    // Ctrl+Z (Undo) puts it back; shortcuts need the window to have the
    // input focus.
    focusWindow(main);
    sendKey(main, XK_z, ControlMask);
    EXPECT_TRUE(waitFor([&] { return pictureOf(pid).red > redLit / 2; }, 10000))
        << "red pixels after Undo " << pictureOf(pid).red;
    EXPECT_EQ(p.state(), QProcess::Running);
}

}  // namespace
