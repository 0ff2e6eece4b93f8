// Drives the real program on the test run's X server: starts it on a world
// with a profile of its own, finds its windows, looks at their pixels and
// gives it mouse and keyboard input as a user's devices would.
#pragma once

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
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include "tests/support/X11Windows.h"

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

namespace qbprogram {

using qbtest::windowsOfProcess;

inline unsigned long windowOfProcess(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    return w.empty() ? 0 : w.front();
}

// Reddish pixels in the program's main window.
inline int redInWindowOf(qint64 pid)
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
inline QRect pixelsInWindowOf(qint64 pid, Match match)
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
inline std::vector<long> windowAreasOf(qint64 pid)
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

// TRUE while the keyboard focus is in `main` or one of its descendants.
inline bool windowHasFocus(unsigned long main)
{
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

// TRUE while the keyboard focus is in the process's main window.
inline bool mainWindowHasFocus(qint64 pid) { return windowHasFocus(windowOfProcess(pid)); }

// TRUE while the keyboard focus is in the process's first dialog.
inline bool dialogHasFocus(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    return w.size() >= 2 && windowHasFocus(w[1]);
}

// A root-window point just inside the process's first dialog.
inline QPoint dialogMargin(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    if (w.size() < 2)
        return QPoint();
    Display *d = XOpenDisplay(nullptr);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, w[1], DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    return QPoint(rx + 4, ry + 4);
}

inline bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }
inline bool isGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }

// Input through the window system, as a user's mouse and keyboard give it.
inline void fakeClick(QPoint rootPos)
{
    Display *d = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(d, -1, rootPos.x(), rootPos.y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, 20);
    XTestFakeButtonEvent(d, 1, False, 20);
    XFlush(d);
    XCloseDisplay(d);
}

// Types `keys` (key syms), holding `modifier` (0 for none) over the first.
inline void fakeKeys(QPoint pointer, unsigned long modifier, std::initializer_list<unsigned long> keys)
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

inline void pressReturn(unsigned long window) { qbtest::sendKey(window, XK_Return); }

inline bool isYellow(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 80; }

// A blue bar below the world's shapes that turns yellow as soon as test mode
// runs (a looping clock): it tells a test that the menu command took.
constexpr const char *kTestModeLamp =
    "Transform { translation 0 -2.5 0 children Shape {\n"
    "  appearance Appearance { material DEF Lamp Material { diffuseColor 0 0 1 emissiveColor 0 0 1 } }\n"
    "  geometry Box { size 4 0.5 0.5 } } }\n"
    "DEF Tick TimeSensor { loop TRUE }\n"
    "DEF Glow ColorInterpolator { key [0 1] keyValue [1 1 0, 1 1 0] }\n"
    "ROUTE Tick.fraction_changed TO Glow.set_fraction\n"
    "ROUTE Glow.value_changed TO Lamp.set_emissiveColor\n"
    "ROUTE Glow.value_changed TO Lamp.set_diffuseColor\n";

// Types text into a window as key presses (ASCII; shifted characters with
// the Shift state), a short pause after each.
inline void typeText(unsigned long window, const QString &text)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    for (QChar c : text) {
        const KeySym sym =
            c == QLatin1Char(' ') ? XK_space : XStringToKeysym(QByteArray(1, char(c.unicode())).constData());
        KeySym plain = sym;
        if (sym == NoSymbol) {
            // Punctuation goes by its key-sym name.
            static const std::pair<char, KeySym> kNames[] = {
                {':', XK_colon},     {';', XK_semicolon}, {'(', XK_parenleft}, {')', XK_parenright},
                {'{', XK_braceleft}, {'}', XK_braceright}, {'=', XK_equal},    {'_', XK_underscore},
                {',', XK_comma},     {'.', XK_period},     {'"', XK_quotedbl}, {'-', XK_minus}};
            for (const auto &n : kNames)
                if (n.first == char(c.unicode()))
                    plain = n.second;
        }
        const KeyCode code = XKeysymToKeycode(d, plain);
        if (!code)
            continue;
        // Shifted when the key's unshifted symbol is another one.
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != plain;
        qbtest::sendKey(window, plain, shift ? ShiftMask : 0);
        QThread::msleep(15);
    }
    XCloseDisplay(d);
}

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
    // A window of the program that was not among `before`, once one shows
    // (0 after `ms`).
    unsigned long newWindow(const std::vector<unsigned long> &before, int ms = 10000)
    {
        unsigned long found = 0;
        waitFor([&] {
            for (unsigned long w : qbtest::windowsOfProcess(p.processId()))
                if (std::find(before.begin(), before.end(), w) == before.end())
                    found = w;
            return found != 0;
        }, ms);
        if (found)
            QThread::msleep(600);   // until it takes input
        return found;
    }
    bool windowGone(unsigned long window, int ms = 10000)
    {
        return waitFor([&] {
            const std::vector<unsigned long> now = qbtest::windowsOfProcess(p.processId());
            return std::find(now.begin(), now.end(), window) == now.end();
        }, ms);
    }
    // Switches test mode on through the View menu (its last item), after a
    // click on `box` gives the window the keyboard; the command is chosen
    // again until `runs` (keys sent before the menu had the keyboard are
    // lost).
    template <class Runs>
    void switchTestModeOn(QRect box, Runs runs)
    {
        const qint64 pid = p.processId();
        const auto focused = [&] { return mainWindowHasFocus(pid); };
        const auto menuOpen = [&] { return windowAreasOf(pid).size() >= 2; };
        // A slow start is waited for: choosing the command again would
        // switch test mode off.
        for (int i = 0; i < 3 && !runs(); ++i) {
            // A click gives the window the keyboard; on a busy server it is
            // also given it directly.
            ASSERT_TRUE(tryUntil(
                [&] {
                    if (!focused()) {
                        fakeClick(box.center());
                        if (!waitFor(focused, 1000))
                            qbtest::focusWindow(windowOfProcess(pid));
                    }
                    fakeKeys(box.center(), XK_Alt_L, {XK_v});
                },
                menuOpen))
                << "the View menu never opened";
            QThread::msleep(200);
            fakeKeys(box.center(), 0, {XK_Up, XK_Return});
            ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() == 1; }, 10000)) << "the menu stayed open";
            waitFor(runs, 10000);
        }
        ASSERT_TRUE(runs()) << "test mode never started";
    }
    // Clicks the shape that `match` finds (found again before each click:
    // on a busy machine the window may still be settling), else `fallback`,
    // until `done`.
    template <class Match, class Done>
    bool clickShapeUntil(Match match, QRect fallback, Done done)
    {
        const qint64 pid = p.processId();
        return tryUntil(
            [&] {
                const QRect now = pixelsInWindowOf(pid, match);
                fakeClick((now.isEmpty() ? fallback : now).center());
            },
            done);
    }
    void closeCleanly()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(15000)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    // Starts the program on a world written from `text`; the area of its
    // red pixels once they show (empty if they never do).
    QRect startOnRed(const QString &name, const QByteArray &text)
    {
        start(write(name, text));
        const qint64 pid = p.processId();
        QRect red;
        waitFor([&] { return !(red = pixelsInWindowOf(pid, isRed)).isEmpty(); }, 30000);
        return red;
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

}  // namespace qbprogram
