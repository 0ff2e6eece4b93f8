// Drives the real program on the test run's X server as a user does: starts
// it on a world with a profile of its own, finds its windows, looks at what
// the screen shows of them, gives it mouse and keyboard input through the X
// server, and waits for what it does. Every program test uses this driver.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/HangGuard.h"

namespace qbprogram {

// --- Waiting ------------------------------------------------------------------------------------
//
// A test waits for something to show, however slow the machine is; the only
// limit is a guard against a program that hangs, well under the test run's
// own limit.
using qbtest::kHangGuardMs;

// The programs the tests started. No event loop runs while a test waits,
// so their output pipes are emptied into each process's buffer at every
// step of a wait: a program that writes more than a pipe holds would
// otherwise stop, its window frozen, until the test read it.
inline std::vector<QPointer<QProcess>> &watchedPrograms()
{
    static std::vector<QPointer<QProcess>> programs;
    return programs;
}
inline void watchOutput(QProcess &p) { watchedPrograms().emplace_back(&p); }
inline void drainOutput()
{
    auto &programs = watchedPrograms();
    programs.erase(std::remove_if(programs.begin(), programs.end(), [](const QPointer<QProcess> &q) { return !q; }),
                   programs.end());
    for (const QPointer<QProcess> &q : programs)
        if (q->state() == QProcess::Running)
            q->waitForReadyRead(0);
}

// TRUE once `p` has ended, within the hang guard (a wait may have seen it
// end already).
inline bool ended(QProcess &p)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(kHangGuardMs);
}

// Asks `done` until it says yes, for at most `ms`, and while `p` (when
// given) runs. The last answer stands: a condition that compares one picture
// with the one before can say yes once and no on a second asking.
template <class Done>
bool waitUntil(Done done, int ms = kHangGuardMs, const QProcess *p = nullptr, int stepMs = 50)
{
    QElapsedTimer t;
    t.start();
    bool ok = done();
    while (!ok && t.elapsed() < ms && (!p || p->state() == QProcess::Running)) {
        QThread::msleep(stepMs);
        drainOutput();
        ok = done();
    }
    return ok;
}

template <class Done>
bool waitWhileRunning(const QProcess &p, Done done, int ms = kHangGuardMs, int stepMs = 50)
{
    return waitUntil(done, ms, &p, stepMs);
}

// --- The process --------------------------------------------------------------------------------

// Starts the program with `args`, its profile "QBBUILD2.INI" in `folder`, on
// the X server and without sound; in `folder` unless the process names
// another working folder. `extra` adds to (or replaces in) its environment.
// FALSE when it does not start.
inline bool startProgram(QProcess &p, const QString &folder, const QStringList &args,
                         const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QB_PROFILE"), folder + QStringLiteral("/QBBUILD2.INI"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    if (p.workingDirectory().isEmpty())
        p.setWorkingDirectory(folder);
    p.start(QStringLiteral(QBBUILD_PATH), args);
    watchOutput(p);
    return p.waitForStarted(kHangGuardMs);
}

// Kills a program that a test left running.
inline void killIfRunning(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(kHangGuardMs);
    }
}

// --- Windows ------------------------------------------------------------------------------------

// The program's windows come and go while a test looks at them: a request
// about a window that has just gone fails quietly instead of ending the test.
inline int ignoreXError(Display *, XErrorEvent *) { return 0; }

// Asks the server about `window` on a connection of its own, closed again
// whatever the answer; `none` without a window or a server. Tests poll
// these often: a connection left open would use up the server's clients.
template <class T, class Ask>
T askAbout(unsigned long window, T none, Ask ask)
{
    if (!window)
        return none;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return none;
    XSetErrorHandler(ignoreXError);
    const T answer = ask(d);
    XCloseDisplay(d);
    return answer;
}

namespace detail {

// The process id a window carries (-1 without one).
inline long windowPid(Display *d, Window w, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
            Success ||
        !data)
        return -1;
    const long pid = items ? long(*reinterpret_cast<unsigned long *>(data)) : -1;
    XFree(data);
    return pid;
}

// Collects the shown windows of `pid` below `parent`. A window manager puts
// each top-level window into a frame of its own, so windows without a
// process id are looked into (a few levels deep).
inline void collectWindows(Display *d, Window parent, Atom pidAtom, long long pid, int depth,
                           std::vector<std::pair<long, unsigned long>> &found)
{
    Window rootReturn, parentReturn, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &rootReturn, &parentReturn, &children, &n))
        return;
    for (unsigned int i = 0; i < n; i++) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        const long owner = windowPid(d, children[i], pidAtom);
        if (owner == pid)
            found.emplace_back(long(a.width) * a.height, children[i]);
        else if (owner < 0 && depth < 3)
            collectWindows(d, children[i], pidAtom, pid, depth + 1, found);
    }
    if (children)
        XFree(children);
}

}  // namespace detail

// The shown top-level windows of a process, largest first (the main window,
// then dialogs, then menus), with or without a window manager.
inline std::vector<unsigned long> windowsOfProcess(long long pid)
{
    XSetErrorHandler(ignoreXError);
    std::vector<std::pair<long, unsigned long>> found;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom != None)
        detail::collectWindows(d, DefaultRootWindow(d), pidAtom, pid, 0, found);
    XCloseDisplay(d);
    std::sort(found.rbegin(), found.rend());
    std::vector<unsigned long> windows;
    for (const auto &f : found)
        windows.push_back(f.second);
    return windows;
}

// The process's main window (0 while it shows none).
inline unsigned long windowOfProcess(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    return w.empty() ? 0 : w.front();
}

// A window's area in root-window coordinates (empty when it is gone).
inline QRect rootRectOf(unsigned long window)
{
    return askAbout(window, QRect(), [window](Display *d) {
        XWindowAttributes a;
        int rx = 0, ry = 0;
        Window child;
        const bool ok = XGetWindowAttributes(d, window, &a) &&
                        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
        return ok ? QRect(rx, ry, a.width, a.height) : QRect();
    });
}

// Where a window's own (0, 0) is on the screen.
inline QPoint originOf(unsigned long window) { return rootRectOf(window).topLeft(); }

// The process's main window in root-window coordinates.
inline QRect windowRectOf(qint64 pid) { return rootRectOf(windowOfProcess(pid)); }

// The root-window area of the process's windows, largest first.
inline std::vector<long> windowAreasOf(qint64 pid)
{
    std::vector<long> areas;
    for (unsigned long w : windowsOfProcess(pid)) {
        const QRect r = rootRectOf(w);
        if (!r.isEmpty())
            areas.push_back(long(r.width()) * r.height());
    }
    return areas;
}

// The whole screen, in root-window coordinates.
inline QRect screenRect()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QRect();
    const QRect r(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    XCloseDisplay(d);
    return r;
}

// Asks for a new size of a top-level window (a window manager may adjust it).
// Resizes a top-level window and has the program paint it anew. Until the
// program paints, the server shows the old picture cut to the new size,
// which looks like a layout of its own (a grid of panes, the right and
// bottom ones narrower): the window is cleared to black and exposed, so
// that what it shows after the resize is the program's own picture.
inline void resizeWindow(unsigned long window, int width, int height)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XSetErrorHandler(ignoreXError);
    XResizeWindow(d, window, unsigned(width), unsigned(height));
    XSetWindowBackground(d, window, BlackPixel(d, DefaultScreen(d)));
    XClearArea(d, window, 0, 0, 0, 0, True);
    XSync(d, False);
    XCloseDisplay(d);
}

// Moves a top-level window (there is no window manager to ask) and has the
// program paint it anew where it lands. The server moves a window's pixels
// along with it, and a window the program has not painted yet holds what
// the screen showed under it: the window is cleared to black and exposed,
// so that whatever it shows after the move is the program's own picture.
inline void moveWindow(unsigned long window, QPoint to)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XSetErrorHandler(ignoreXError);
    XMoveWindow(d, window, to.x(), to.y());
    XSetWindowBackground(d, window, BlackPixel(d, DefaultScreen(d)));
    XClearArea(d, window, 0, 0, 0, 0, True);
    XSync(d, False);
    XCloseDisplay(d);
}

// The title the X server holds for a window (UTF-8 name, else the plain one).
inline QString windowTitle(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QString();
    XSetErrorHandler(ignoreXError);
    QString title;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
        XFree(data);
    } else {
        char *name = nullptr;
        if (XFetchName(d, window, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    XCloseDisplay(d);
    return title;
}

// TRUE while a window is mapped and viewable (every parent of it mapped).
inline bool isViewable(unsigned long window)
{
    return askAbout(window, false, [window](Display *d) {
        XWindowAttributes a;
        return XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
    });
}

// TRUE for a pop-up window (a menu, a tool tip): one that window managers
// leave alone.
inline bool isPopup(unsigned long window)
{
    return askAbout(window, false, [window](Display *d) {
        XWindowAttributes a;
        return XGetWindowAttributes(d, window, &a) && a.override_redirect;
    });
}

// TRUE while the server has the pointer over `window` or a window inside
// it (the chain of windows XQueryPointer reports from the root down).
inline bool pointerOver(unsigned long window)
{
    return askAbout(window, false, [window](Display *d) {
        bool over = false;
        Window w = DefaultRootWindow(d);
        for (int depth = 0; w != None && !over && depth < 64; depth++) {
            Window root, child = None;
            int rx, ry, wx, wy;
            unsigned int mask;
            if (!XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask))
                break;
            over = child == window;
            w = child;
        }
        return over;
    });
}

// For a message when input took no effect: the chain of windows under the
// pointer, from the root down (id, owner's process id or -, input-only,
// override-redirect), the buttons held, the focus window, and whether some
// client holds the pointer or the keyboard (a grab tried here, and let go
// at once when it succeeds).
inline std::string inputReport()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return "no display";
    XSetErrorHandler(ignoreXError);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    const Window rootWindow = DefaultRootWindow(d);
    std::string out = "under the pointer:";
    unsigned int buttons = 0;
    Window w = rootWindow;
    for (int depth = 0; w != None && depth < 64; depth++) {
        Window root, child = None;
        int rx, ry, wx, wy;
        unsigned int mask;
        if (!XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask))
            break;
        if (w == rootWindow) {
            buttons = mask;
            out += " (" + std::to_string(rx) + "," + std::to_string(ry) + ")";
        }
        if (child == None)
            break;
        XWindowAttributes a{};
        XGetWindowAttributes(d, child, &a);
        const long pid = pidAtom != None ? detail::windowPid(d, child, pidAtom) : -1;
        char id[32];
        std::snprintf(id, sizeof id, " 0x%lx", child);
        out += id;
        out += "[" + (pid < 0 ? std::string("-") : std::to_string(pid));
        out += a.c_class == InputOnly ? ",input-only" : "";
        out += a.override_redirect ? ",override]" : "]";
        w = child;
    }
    out += "; buttons held (a bit each) " + std::to_string((buttons >> 8) & 0x1f);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    char id[48];
    std::snprintf(id, sizeof id, "; focus 0x%lx", focus);
    out += id;
    const int pointerGrab = XGrabPointer(d, rootWindow, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                         None, CurrentTime);
    if (pointerGrab == GrabSuccess)
        XUngrabPointer(d, CurrentTime);
    const int keyboardGrab = XGrabKeyboard(d, rootWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboardGrab == GrabSuccess)
        XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    const auto grab = [](int r) {
        return r == GrabSuccess ? "free" : r == AlreadyGrabbed ? "grabbed by another client" : "not grabbable";
    };
    return out + "; pointer " + grab(pointerGrab) + ", keyboard " + grab(keyboardGrab);
}

// TRUE while the keyboard focus is in `window` or one of its descendants.
inline bool windowHasFocus(unsigned long window)
{
    return askAbout(window, false, [window](Display *d) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        for (Window w = focus; w && w != PointerRoot;) {
            if (w == window)
                return true;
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
        return false;
    });
}

// Gives a window the keyboard focus, as a window manager does when it is
// clicked (there is none), once the window is viewable, and waits until the
// server has put it there. Input sent after this reaches the program after
// its focus event. FALSE when the focus never came.
inline bool focusWindow(unsigned long window)
{
    if (!window || !waitUntil([window] { return isViewable(window); }))
        return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XSetErrorHandler(ignoreXError);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return waitUntil([window] { return windowHasFocus(window); });
}

// --- Pictures -----------------------------------------------------------------------------------

// A window's picture as the screen shows it, in its own pixels (null when it
// cannot be grabbed).
inline QImage pictureOf(unsigned long window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && window ? screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32)
                            : QImage();
}

// What a window shows now: null when it cannot be grabbed, and also when it
// is one flat colour (nothing painted in it yet).
inline QImage drawnPicture(unsigned long window)
{
    const QImage img = pictureOf(window);
    if (img.isNull())
        return img;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != first)
                return img;
    return QImage();
}

inline bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }
inline bool isGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }
inline bool isYellow(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 80; }

// The pixels of `area` of a picture that `match` takes: their number and
// their mean place.
struct Found {
    int count = 0;
    QPoint centre;
};
template <class Match>
Found find(const QImage &picture, QRect area, Match match)
{
    Found f;
    long long sx = 0, sy = 0;
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); y++)
        for (int x = area.left(); x <= area.right(); x++)
            if (match(picture.pixel(x, y))) {
                f.count++;
                sx += x;
                sy += y;
            }
    if (f.count)
        f.centre = QPoint(int(sx / f.count), int(sy / f.count));
    return f;
}

// Reddish pixels in the program's main window (every other row and column).
inline int redInWindowOf(qint64 pid)
{
    const QImage img = pictureOf(windowOfProcess(pid));
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            n += isRed(img.pixel(x, y));
    return n;
}

// The bounding box, in root-window coordinates, of the pixels of one of the
// program's windows that `match` accepts (inside `within`, window pixels,
// when given); empty when none.
template <class Match>
inline QRect pixelsInWindow(unsigned long window, Match match, QRect within = QRect())
{
    const QImage img = pictureOf(window);
    if (img.isNull())
        return QRect();
    // Rows and columns that the matching area fills densely: small pictures
    // of the same colour (tool-bar icons) stay out of the box.
    std::vector<int> rows(size_t(img.height()), 0), columns(size_t(img.width()), 0);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if ((within.isNull() || within.contains(x, y)) && match(img.pixel(x, y))) {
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
    return box.translated(originOf(window));
}

// The same in the program's main window.
template <class Match>
inline QRect pixelsInWindowOf(qint64 pid, Match match, QRect within = QRect())
{
    return pixelsInWindow(windowOfProcess(pid), match, within);
}

// Waits until the program that owns `window` has handled every event sent
// to it before this call: it answers a window manager's ping. Two pings, one
// after the other's answer: the program answers while it reads its events
// and hands them to its widgets after, so the second answer comes once the
// widgets have had what came before the first. FALSE when the program
// never answered.
inline bool eventsHandled(unsigned long window)
{
    if (!window)
        return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XSetErrorHandler(ignoreXError);
    // The answers go to the root window, to the clients that ask for its
    // structure or its children's.
    XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    bool answered = true;
    for (long round = 1; round <= 2 && answered; round++) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping);
        e.xclient.data.l[1] = round;   // the time stamp: tells this round's answer
        e.xclient.data.l[2] = long(window);
        XSendEvent(d, window, False, NoEventMask, &e);
        XFlush(d);
        answered = waitUntil([&] {
            while (XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if (r.type == ClientMessage && r.xclient.message_type == protocols &&
                    r.xclient.data.l[0] == long(ping) && r.xclient.data.l[1] == round)
                    return true;
            }
            return false;
        }, kHangGuardMs, nullptr, 5);
    }
    XCloseDisplay(d);
    return answered;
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
    return w.size() < 2 ? QPoint() : originOf(w[1]) + QPoint(4, 4);
}

// --- Keys to a window ---------------------------------------------------------------------------

// TRUE while no window has the keyboard focus.
inline bool keyboardFree()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const bool free = focus == None || focus == PointerRoot || focus == DefaultRootWindow(d);
    XCloseDisplay(d);
    return free;
}

// The program gives a key to the window it last saw take the keyboard, not
// to the window the key names: a dialog that is drawn but has not yet taken
// the keyboard would lose the key to the window under it (which its
// modality then drops). Waits until a window (not a pop-up: those take keys
// without the focus) has the keyboard, or no window has it (the key then
// goes where it is sent).
inline void waitForKeyboard(unsigned long window)
{
    if (!isPopup(window))
        waitUntil([window] { return windowHasFocus(window) || keyboardFree(); });
}

// Presses and releases a key in a window (state: modifier masks). Both
// events are in the window's queue when it returns.
inline void sendKey(unsigned long window, KeySym sym, unsigned int state = 0)
{
    waitForKeyboard(window);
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
    XSync(d, False);
    XCloseDisplay(d);
}

inline void pressReturn(unsigned long window) { sendKey(window, XK_Return); }

// Types text into a window as key presses (ASCII; shifted characters with
// the Shift state). Each key is in the window's queue before the next is
// sent, so the keys arrive in order and need no pause between them.
inline void typeText(unsigned long window, const QString &text)
{
    waitForKeyboard(window);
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
        sendKey(window, plain, shift ? ShiftMask : 0);
    }
    XCloseDisplay(d);
}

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

// --- The screen, the pointer and the keyboard ---------------------------------------------------
//
// A user sees the scene panes as areas of the world's background colour and
// the shapes in them by their colours; the driver finds both in a picture of
// the screen and works the pointer and the keyboard through the X server's
// test extension, so every event takes the whole way a real device's does.

// What the screen shows in `area` (root-window coordinates), as a user sees
// it; null when it cannot be read.
inline QImage grabScreen(QRect area)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QImage();
    const Window root = DefaultRootWindow(d);
    XWindowAttributes ra;
    XGetWindowAttributes(d, root, &ra);
    area &= QRect(0, 0, ra.width, ra.height);
    QImage out;
    if (!area.isEmpty())
        if (XImage *xi = XGetImage(d, root, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                                   AllPlanes, ZPixmap)) {
            out = QImage(area.width(), area.height(), QImage::Format_RGB32);
            const bool plain = xi->bits_per_pixel == 32 && xi->red_mask == 0xff0000 && xi->green_mask == 0xff00 &&
                               xi->blue_mask == 0xff && xi->byte_order == LSBFirst;
            for (int y = 0; y < area.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
                if (plain) {
                    const auto *src = reinterpret_cast<const uint32_t *>(xi->data + size_t(y) * xi->bytes_per_line);
                    for (int x = 0; x < area.width(); ++x)
                        line[x] = 0xff000000u | src[x];
                } else {
                    for (int x = 0; x < area.width(); ++x) {
                        const unsigned long p = XGetPixel(xi, x, y);
                        line[x] = qRgb(int((p & xi->red_mask) >> 16), int((p & xi->green_mask) >> 8),
                                       int(p & xi->blue_mask));
                    }
                }
            }
            XDestroyImage(xi);
        }
    XCloseDisplay(d);
    return out;
}

// The first band of lines in `area` (root-window coordinates) where the
// selection's colour of an active window spans more than 100 pixels: a
// list's or tree's selected row, whole, as the screen shows it; empty when
// none.
inline QRect selectedRowIn(QRect area)
{
    const QImage img = grabScreen(area);
    QRect row;
    for (int y = 0; y < img.height(); ++y) {
        int n = 0, left = -1;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) > 90 && qGreen(c) < 190) {
                ++n;
                if (left < 0)
                    left = x;
            }
        }
        // Once a band has begun, lines through the row's text match less.
        if (n > 100 || (!row.isEmpty() && n * 4 > row.width()))
            row |= QRect(area.left() + left, area.top() + y, n, 1);
        else if (!row.isEmpty())
            break;
    }
    return row;
}

// How many pixels of `area` (root-window coordinates) are as dark as text.
inline int inkIn(QRect area)
{
    const QImage img = grabScreen(area);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 90;
    return n;
}

// Where the main window's object tree lies, from `below` its top (past the
// bars) to `right`, in root-window coordinates; the status bar is left out,
// since its progress bar shows in the selection's colour while a world is
// read.
inline QRect treePaneArea(QRect window, int below, int right)
{
    return QRect(QPoint(window.left(), window.top() + below), QPoint(right, window.bottom() - 30));
}

// Keeps what the whole screen shows now, for a failure's message: the file
// it went to (in the system's temporary folder, which outlives the test's
// own), or why there is none.
inline std::string keepScreen(const char *what)
{
    static int kept = 0;
    const QString path = QStringLiteral("%1/qbtest-%2-%3-%4.png")
                             .arg(QDir::tempPath())
                             .arg(QString::number(::getpid()), QString::number(++kept), QString::fromLatin1(what));
    const QImage screen = grabScreen(QRect(0, 0, 1 << 15, 1 << 15));
    return screen.save(path) ? "the screen is kept in " + path.toStdString() : std::string("no picture of the screen");
}

// A connected area of matching pixels: bounding box and centre of mass, in
// root-window coordinates.
struct Blob {
    QRect box;
    QPointF centre;
    int pixels = 0;
    bool found() const { return pixels > 0; }
    QPoint point() const { return QPoint(qRound(centre.x()), qRound(centre.y())); }
};

// Colours within `tolerance` (per channel) of `c`.
inline auto colourNear(QColor c, int tolerance = 40)
{
    return [r = c.red(), g = c.green(), b = c.blue(), tolerance](QRgb p) {
        return qAbs(qRed(p) - r) <= tolerance && qAbs(qGreen(p) - g) <= tolerance && qAbs(qBlue(p) - b) <= tolerance;
    };
}

// One picture of the screen and what is found in it.
class Screenshot {
public:
    Screenshot() = default;
    // The screen inside `area` (root-window coordinates).
    explicit Screenshot(QRect area) : m_origin(area.topLeft()), m_image(grabScreen(area)) {}

    bool isNull() const { return m_image.isNull(); }
    const QImage &image() const { return m_image; }
    QRgb at(QPoint rootPos) const
    {
        const QPoint p = rootPos - m_origin;
        return m_image.rect().contains(p) ? m_image.pixel(p) : 0;
    }

    // The connected areas of pixels that `match` accepts, at least
    // `minPixels` large, in reading order (top to bottom, then left to
    // right, by their boxes' top-left corners).
    template <class Match>
    std::vector<Blob> blobs(Match match, int minPixels, QRect within = QRect()) const
    {
        std::vector<Blob> out;
        const int w = m_image.width(), h = m_image.height();
        QRect area = QRect(0, 0, w, h);
        if (!within.isNull())
            area &= within.translated(-m_origin);
        std::vector<unsigned char> seen(size_t(w) * size_t(h), 0);
        std::vector<QPoint> stack;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (seen[size_t(y) * w + x] || !match(m_image.pixel(x, y)))
                    continue;
                Blob b;
                double sx = 0, sy = 0;
                int minX = x, maxX = x, minY = y, maxY = y;
                seen[size_t(y) * w + x] = 1;
                stack.push_back(QPoint(x, y));
                while (!stack.empty()) {
                    const QPoint q = stack.back();
                    stack.pop_back();
                    ++b.pixels;
                    sx += q.x();
                    sy += q.y();
                    minX = std::min(minX, q.x());
                    maxX = std::max(maxX, q.x());
                    minY = std::min(minY, q.y());
                    maxY = std::max(maxY, q.y());
                    const QPoint next[4] = {q + QPoint(1, 0), q - QPoint(1, 0), q + QPoint(0, 1), q - QPoint(0, 1)};
                    for (const QPoint &n : next)
                        if (area.contains(n) && !seen[size_t(n.y()) * w + n.x()] && match(m_image.pixel(n))) {
                            seen[size_t(n.y()) * w + n.x()] = 1;
                            stack.push_back(n);
                        }
                }
                if (b.pixels < minPixels)
                    continue;
                b.box = QRect(QPoint(minX, minY), QPoint(maxX, maxY)).translated(m_origin);
                b.centre = QPointF(sx / b.pixels, sy / b.pixels) + QPointF(m_origin);
                out.push_back(b);
            }
        std::sort(out.begin(), out.end(), [](const Blob &a, const Blob &b) {
            return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
        });
        return out;
    }

    // The scene panes: areas of the background colour at least 60 x 60
    // pixels large (the pane bars above them and the shapes in them are
    // not of that colour). Panes side by side share a row: a row is sorted
    // left to right.
    template <class Match>
    std::vector<QRect> panes(Match background) const
    {
        std::vector<QRect> out;
        for (const Blob &b : blobs(background, 3600))
            if (b.box.width() >= 60 && b.box.height() >= 60)
                out.push_back(b.box);
        std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) {
            if (qAbs(a.top() - b.top()) > 20)
                return a.top() < b.top();
            return a.left() < b.left();
        });
        return out;
    }

    // The largest area of a shape's colour inside `pane`; not found when
    // it has fewer than `minPixels`.
    template <class Match>
    Blob shape(Match colour, QRect pane, int minPixels = 30) const
    {
        Blob best;
        for (const Blob &b : blobs(colour, minPixels, pane))
            if (b.pixels > best.pixels)
                best = b;
        return best;
    }

private:
    QPoint m_origin;
    QImage m_image;
};

// The pointer, moved and pressed through the X server (XTest): the program
// gets the same events a mouse gives.
namespace pointer {

inline void send(const std::function<void(Display *)> &what)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    what(d);
    XSync(d, False);
    XCloseDisplay(d);
}

inline void moveTo(QPoint rootPos)
{
    send([&](Display *d) { XTestFakeMotionEvent(d, -1, rootPos.x(), rootPos.y(), CurrentTime); });
}

inline void click(QPoint rootPos)
{
    send([&](Display *d) {
        XTestFakeMotionEvent(d, -1, rootPos.x(), rootPos.y(), CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    });
}

// Presses the left button at `from`, moves in `steps` even steps to `to`
// and lets go there.
inline void drag(QPoint from, QPoint to, int steps = 10)
{
    send([&](Display *d) {
        XTestFakeMotionEvent(d, -1, from.x(), from.y(), CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            XTestFakeMotionEvent(d, -1, p.x(), p.y(), CurrentTime);
        }
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    });
}

// A drag along a path of points.
inline void dragAlong(const std::vector<QPoint> &path)
{
    if (path.empty())
        return;
    send([&](Display *d) {
        XTestFakeMotionEvent(d, -1, path.front().x(), path.front().y(), CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        for (size_t i = 1; i < path.size(); ++i)
            XTestFakeMotionEvent(d, -1, path[i].x(), path[i].y(), CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    });
}

}  // namespace pointer

// Keys through the X server to the window that has the input focus;
// `modifier` (a key sym, 0 for none) is held over all of them.
inline void typeKeys(unsigned long modifier, std::initializer_list<unsigned long> keys)
{
    pointer::send([&](Display *d) {
        if (modifier)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, CurrentTime);
        for (unsigned long k : keys) {
            const KeyCode code = XKeysymToKeycode(d, k);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        if (modifier)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, CurrentTime);
    });
}

// The mnemonic letter of a menu text ("&Main View" gives M), 0 for none.
inline QChar mnemonicOf(const char *text)
{
    const QString t = QString::fromLatin1(text ? text : "");
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != QLatin1Char('&'))
            continue;
        if (t[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return t[i + 1].toUpper();
    }
    return QChar();
}


// Keys with the pointer at `pointer` first, each one pressed a little after
// the one before as a hand types them (the server spaces them); `modifier`
// (0 for none) is held over the first.
inline void fakeKeys(QPoint pointer, unsigned long modifier, std::initializer_list<unsigned long> keys)
{
    pointer::send([&](Display *d) {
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
        }
    });
}

// The real program under test: started in a folder of the test's own, with
// its own profile, and killed when a test leaves it running.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override { killIfRunning(p); }

    // Starts the program on `world` (FALSE, and a failure, when it does not
    // start).
    bool start(const QString &world, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        const bool started = startProgram(p, dir.path(), {QStringLiteral("-nologo"), world}, extra);
        EXPECT_TRUE(started) << "the program did not start";
        return started;
    }
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    // What the program wrote to its error output so far.
    std::string errors() { return p.readAllStandardError().toStdString(); }

    template <class Done>
    bool waitFor(Done done, int ms = kHangGuardMs)
    {
        return waitWhileRunning(p, done, ms);
    }

    // --- the driver's view of the program: its windows, its panes and its
    // menus, as a user reaches them ---

    std::vector<unsigned long> windows() const { return windowsOfProcess(p.processId()); }
    unsigned long mainWindow() { return windowOfProcess(p.processId()); }
    // A picture of the main window as the screen shows it.
    Screenshot shot() { return Screenshot(windowRectOf(p.processId())); }
    // Gives the main window the keyboard, and waits until it has it.
    bool focusMain()
    {
        const unsigned long main = mainWindow();
        return main && (windowHasFocus(main) || focusWindow(main));
    }
    // A window of the program that was not among `before`, once one shows
    // and takes input (0 when none did).
    unsigned long newWindow(const std::vector<unsigned long> &before, int ms = kHangGuardMs)
    {
        unsigned long found = 0;
        waitFor([&] {
            for (unsigned long w : windows())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    found = w;
            return found != 0;
        }, ms);
        if (found)
            takesInput(found);
        return found;
    }
    // Waits until `window` shows a painted picture that two grabs in a row
    // agree on.
    bool windowSettled(unsigned long window, int ms = kHangGuardMs)
    {
        QImage last;
        return waitFor([&] {
            const QImage now = drawnPicture(window);
            const bool still = !now.isNull() && now == last;
            last = now;
            return still;
        }, ms);
    }
    bool windowGone(unsigned long window, int ms = kHangGuardMs)
    {
        return waitFor([&] {
            const std::vector<unsigned long> now = windows();
            return std::find(now.begin(), now.end(), window) == now.end();
        }, ms);
    }
    // Waits until a window of the program takes input: it is viewable and
    // shows a painted picture that two grabs in a row agree on.
    bool takesInput(unsigned long window, int ms = kHangGuardMs)
    {
        return waitFor([window] { return isViewable(window); }, ms) && windowSettled(window, ms);
    }
    // The main window once its panes show more than 2000 pixels `match`
    // takes (0 when they never do).
    template <class Match>
    unsigned long mainShowing(Match match)
    {
        unsigned long main = 0;
        waitFor([&] {
            main = mainWindow();
            const QImage img = pictureOf(main);
            return main && find(img, img.rect(), match).count > 2000;
        });
        return main;
    }
    // The program's window that the server has the pointer over (0: none).
    unsigned long windowUnderPointer()
    {
        for (unsigned long w : windows())
            if (pointerOver(w))
                return w;
        return 0;
    }
    // One click of `button` at a screen point, once the program's window
    // there takes input and the server has the pointer over it. FALSE when
    // no window of the program is there or it never settled.
    bool clickOnce(QPoint rootPos, unsigned int button = 1)
    {
        pointer::moveTo(rootPos);
        unsigned long under = 0;
        if (!waitFor([&] { return (under = windowUnderPointer()) != 0; }) || !takesInput(under))
            return false;
        pointer::send([&](Display *d) {
            XTestFakeButtonEvent(d, button, True, CurrentTime);
            XTestFakeButtonEvent(d, button, False, CurrentTime);
        });
        return true;
    }
    // The same at a point of a window (window pixels).
    bool clickOnce(unsigned long window, QPoint at) { return takesInput(window) && clickOnce(originOf(window) + at); }
    // One click, then the wait for what it does.
    template <class Done>
    bool clickAndWait(unsigned long window, QPoint at, Done done)
    {
        return clickOnce(window, at) && waitFor(done);
    }
    // Opens the menu bar's menu of mnemonic `letter` (a key sym) with Alt,
    // once the main window has the keyboard; the menu's window once it has
    // shown and painted (0 when it never opened).
    unsigned long openMenu(unsigned long letter)
    {
        if (!focusMain())
            return 0;
        const std::vector<unsigned long> before = windows();
        typeKeys(XK_Alt_L, {letter});
        return newWindow(before);
    }
    // A key for an open menu that opens a submenu: the submenu's window once
    // it has shown and painted (0 when none opened).
    unsigned long keyOpensSubmenu(unsigned long key)
    {
        const std::vector<unsigned long> before = windows();
        typeKeys(0, {key});
        return newWindow(before);
    }
    // Gives the program's first dialog the keyboard once it takes input, as
    // a window manager does when it is clicked, and waits until it has it.
    bool focusDialog()
    {
        const std::vector<unsigned long> w = windows();
        return w.size() >= 2 && takesInput(w[1]) && (windowHasFocus(w[1]) || focusWindow(w[1]));
    }
    // Types `keys` into the open menus and waits until every one of them has
    // closed: the command was chosen. FALSE when a menu stays open.
    bool chooseFromMenu(std::initializer_list<unsigned long> keys)
    {
        std::vector<unsigned long> menus;   // the pop-ups: windows the server places unmanaged
        for (unsigned long w : windows())
            if (isPopup(w))
                menus.push_back(w);
        typeKeys(0, keys);
        return waitFor([&] {
            const std::vector<unsigned long> now = windows();
            return std::none_of(menus.begin(), menus.end(),
                                [&](unsigned long w) { return std::find(now.begin(), now.end(), w) != now.end(); });
        });
    }
    // Waits until the main window is the program's only window (menus and
    // dialogs closed).
    bool onlyMainWindowLeft(int ms = kHangGuardMs)
    {
        return waitFor([&] { return windows().size() == 1; }, ms);
    }
    // Switches test mode on through the View menu (its last item) and waits
    // until `runs`.
    template <class Runs>
    void switchTestModeOn(Runs runs)
    {
        ASSERT_FALSE(runs()) << "test mode runs already";
        ASSERT_TRUE(openMenu(XK_v)) << "the View menu never opened";
        ASSERT_TRUE(chooseFromMenu({XK_Up, XK_Return})) << "the menu stayed open";
        ASSERT_TRUE(waitFor(runs)) << "test mode never started";
    }
    // Asks the program to end, as the desktop does, and checks that it ends
    // cleanly.
    void closeCleanly()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(ended(p)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    // The main pane's red box once drawn and settled (two grabs in a row
    // find it in the same place) in a main window that takes input; empty
    // when it never shows.
    QRect settledRedBox()
    {
        const qint64 pid = p.processId();
        QRect box, last;
        if (!waitFor([&] {
                last = box;
                box = pixelsInWindowOf(pid, isRed);
                return !box.isEmpty() && box == last;
            }) ||
            !takesInput(mainWindow()))
            return QRect();
        return box;
    }
    // Starts the program on a world written from `text`; its settled red box
    // (empty if it never shows).
    QRect startOnRed(const QString &name, const QByteArray &text)
    {
        start(write(name, text));
        return settledRedBox();
    }

    QTemporaryDir dir;
    QProcess p;
};

}  // namespace qbprogram
