// The real program's windows on the test run's X server, and synthetic keys
// and clicks sent to them (there is no window manager under Xvfb).
#pragma once

#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qbtest {

// The program's windows come and go while a test looks at them: a request
// about a window that has just gone fails quietly instead of ending the test.
inline int ignoreXError(Display *, XErrorEvent *) { return 0; }

// The shown top-level windows of a process, largest first.
inline std::vector<unsigned long> windowsOfProcess(long long pid)
{
    XSetErrorHandler(ignoreXError);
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
    XFlush(d);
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
        XFlush(d);
        QThread::msleep(60);
    }
    XCloseDisplay(d);
}

// Gives a window the X input focus (there is no window manager).
inline void focusWindow(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
    QThread::msleep(300);
}

}  // namespace qbtest
