// The real program's windows on the test run's X server, their places, and
// synthetic keys and clicks sent to them. A window manager may run or not.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "tests/support/HangGuard.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qbtest {

// The program's windows come and go while a test looks at them: a request
// about a window that has just gone fails quietly instead of ending the test.
inline int ignoreXError(Display *, XErrorEvent *) { return 0; }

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

// The shown top-level windows of a process, largest first (with or without
// a window manager).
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

// A window's area in root-window coordinates (empty when it is gone).
inline QRect rootRectOf(unsigned long window)
{
    if (!window)
        return QRect();
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QRect();
    XWindowAttributes a;
    int rx = 0, ry = 0;
    Window child;
    const bool ok = XGetWindowAttributes(d, window, &a) &&
                    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    return ok ? QRect(rx, ry, a.width, a.height) : QRect();
}

// Asks for a new size of a top-level window (a window manager may adjust it).
inline void resizeWindow(unsigned long window, int width, int height)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XResizeWindow(d, window, unsigned(width), unsigned(height));
    XFlush(d);
    XCloseDisplay(d);
}

// Presses and releases a key in a window (state: modifier masks).
inline void sendKey(unsigned long window, KeySym sym, unsigned int state = 0)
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
    XSync(d, False);   // both events are in the window's queue
    XCloseDisplay(d);
}

// A left click at (x, y) in a window's own coordinates, sent to the window.
inline void clickAt(unsigned long window, int x, int y)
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
    }
    XSync(d, False);   // both events are in the window's queue
    XCloseDisplay(d);
}

// TRUE while a window is mapped and viewable (every parent of it mapped).
inline bool isViewable(unsigned long window)
{
    if (!window)
        return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XSetErrorHandler(ignoreXError);
    XWindowAttributes a;
    const bool viewable = XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
    XCloseDisplay(d);
    return viewable;
}

// TRUE while the server has the pointer over `window` or a window inside
// it (the chain of windows XQueryPointer reports from the root down).
inline bool pointerOver(unsigned long window)
{
    if (!window)
        return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XSetErrorHandler(ignoreXError);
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
    XCloseDisplay(d);
    return over;
}

// Gives a window the X input focus (there is no window manager) and waits
// until the server has put it there: once the window is viewable (or the
// hang guard has run out) it is asked once. Input sent after this reaches
// the program after its focus event. FALSE when the focus never came.
inline bool focusWindow(unsigned long window)
{
    QElapsedTimer t;
    t.start();
    while (!isViewable(window) && t.elapsed() < kHangGuardMs)
        QThread::msleep(10);
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XSetErrorHandler(ignoreXError);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    Window now = None;
    int revert = 0;
    XGetInputFocus(d, &now, &revert);   // a round trip: the request above is done
    XCloseDisplay(d);
    return now == window;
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
        answered = false;
        QElapsedTimer t;
        t.start();
        while (!answered && t.elapsed() < kHangGuardMs) {
            while (!answered && XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                answered = r.type == ClientMessage && r.xclient.message_type == protocols &&
                           r.xclient.data.l[0] == long(ping) && r.xclient.data.l[1] == round;
            }
            if (!answered)
                QThread::msleep(5);
        }
    }
    XCloseDisplay(d);
    return answered;
}

}  // namespace qbtest
