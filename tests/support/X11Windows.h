// The real program's windows on the test run's X server, what the screen
// shows of them, and synthetic keys and clicks sent to them. A window manager
// may run or not.
#pragma once

#include <QImage>
#include <QRect>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace qbtest {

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
