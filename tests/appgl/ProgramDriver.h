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
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include "res/Menus.h"
#include "res/Strings.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/X11Windows.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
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


// The bounding box, in root-window coordinates, of the pixels of one of the
// program's windows that `match` accepts; empty when none.
template <class Match>
inline QRect pixelsInWindow(unsigned long window, Match match, QRect within = QRect())
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !window)
        return QRect();
    const QImage img = screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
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
    Display *d = XOpenDisplay(nullptr);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    return box.translated(rx, ry);
}

// The same in the program's main window.
template <class Match>
inline QRect pixelsInWindowOf(qint64 pid, Match match, QRect within = QRect())
{
    return pixelsInWindow(windowOfProcess(pid), match, within);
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

// The process's main window in root-window coordinates.
inline QRect windowRectOf(qint64 pid) { return qbtest::rootRectOf(windowOfProcess(pid)); }

// What a window shows now: null when it cannot be grabbed, and also when it
// is one flat colour (nothing painted in it yet).
inline QImage drawnPicture(unsigned long window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !window)
        return QImage();
    const QImage img = screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return img;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != first)
                return img;
    return QImage();
}

// TRUE while the keyboard focus is in `main` or one of its descendants.
inline bool windowHasFocus(unsigned long main)
{
    if (!main)
        return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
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

// TRUE for a pop-up window (a menu, a tool tip): one that window managers
// leave alone.
inline bool isPopup(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XWindowAttributes a;
    const bool popup = XGetWindowAttributes(d, window, &a) && a.override_redirect;
    XCloseDisplay(d);
    return popup;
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
// the Shift state). Each key is in the window's queue when sendKey returns
// (closing its connection waits for the server), so the keys arrive in
// order and need no pause between them.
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
    }
    XCloseDisplay(d);
}


// --- Panes, shapes and the pointer ----------------------------------------------------------
//
// A user sees the scene panes as areas of the world's background colour and
// the shapes in them by their colours; the driver finds both in a picture of
// the screen and works the pointer through the X server's test extension,
// so every event takes the whole way a real device's does.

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

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
    }
    void start(const QString &world)
    {
        ASSERT_TRUE(qbtest::startProgram(p, QStringLiteral(QBBUILD_PATH), dir.path(), {QStringLiteral("-nologo"), world}));
    }
    // --- the driver's view of the program: its main window, its panes and
    // its menus, as a user reaches them ---

    unsigned long mainWindow() { return windowOfProcess(p.processId()); }
    // A picture of the main window as the screen shows it.
    Screenshot shot() { return Screenshot(windowRectOf(p.processId())); }
    // Gives the main window the keyboard, and waits until it has it.
    bool focusMain()
    {
        const unsigned long main = mainWindow();
        if (!main)
            return false;
        if (windowHasFocus(main))
            return true;
        pointer::send([main](Display *d) { XSetInputFocus(d, main, RevertToParent, CurrentTime); });
        return waitFor([main] { return windowHasFocus(main); }, 3000);
    }
    // Chooses a command of the menu bar's popup `popup` (0 File, 1 Edit, 2
    // View, ...) by its keys, as a user does: Alt and the popup's letter,
    // then the item's letter (as often as items before it share that letter,
    // and Return when the letter alone does not choose it). When such a walk
    // would pass a sub-menu (which opens when it is reached), the arrow keys
    // walk instead. FALSE when the menu did not open or close.
    bool chooseMenuCommand(int popup, int id)
    {
        const QVector<MenuItem> &bar = qbMenuBar();
        if (popup < 0 || popup >= bar.size())
            return false;
        struct Entry {
            QChar letter;
            bool separator, subMenu;
        };
        std::vector<Entry> items;
        int target = -1, first = -1;
        for (const MenuItem &m : bar[popup].items) {
            const char *text = nullptr;
            if (m.kind == MenuItem::Command)
                if (const CommandText *t = qbCommandText(m.id))
                    text = t->menuText;
            if (m.kind == MenuItem::Popup)
                text = m.text;
            if (m.kind == MenuItem::Command && m.id == id)
                target = int(items.size());
            if (first < 0 && m.kind != MenuItem::Separator)
                first = int(items.size());   // a menu opened by its key starts on its first item
            items.push_back({mnemonicOf(text), m.kind == MenuItem::Separator, m.kind == MenuItem::Popup});
        }
        if (target < 0)
            return false;
        const QChar letter = items[size_t(target)].letter;
        std::vector<int> same;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].separator && items[i].letter == letter)
                same.push_back(int(i));
        // Each press of a letter that several items share moves to the next
        // of them (from the first when none after the current one has it).
        std::vector<KeySym> keys;
        const KeySym letterKey = XStringToKeysym(QString(letter.toLower()).toLatin1().constData());
        if (same.size() == 1) {
            keys.push_back(letterKey);
        } else {
            bool passesSubMenu = false;
            int current = first;
            for (int presses = 0; current != target && presses < 16; ++presses) {
                const auto after = std::find_if(same.begin(), same.end(), [&](int i) { return i > current; });
                const bool onOne = std::find(same.begin(), same.end(), current) != same.end();
                current = onOne && after != same.end() ? *after : same.front();
                passesSubMenu = passesSubMenu || (current != target && items[size_t(current)].subMenu);
                keys.push_back(letterKey);
            }
            if (passesSubMenu) {
                // Down from the first item, or Up round to the last one.
                keys.clear();
                int downs = 0, ups = 1;
                for (int i = first; i < target; ++i)
                    downs += items[size_t(i)].separator ? 0 : 1;
                for (size_t i = size_t(target) + 1; i < items.size(); ++i)
                    ups += items[i].separator ? 0 : 1;
                keys.assign(size_t(std::min(downs, ups)), downs <= ups ? XK_Down : XK_Up);
            }
            keys.push_back(XK_Return);
        }
        const qint64 pid = p.processId();
        if (!focusMain())
            return false;
        const KeySym popupKey = XStringToKeysym(QString(mnemonicOf(bar[popup].text).toLower()).toLatin1().constData());
        typeKeys(XK_Alt_L, {popupKey});
        if (!waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }, 3000))
            return false;
        for (KeySym k : keys)
            typeKeys(0, {k});
        return waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, 3000);
    }

    template <class Done>
    bool waitFor(Done done, int ms)
    {
        return qbtest::waitWhileRunning(p, done, ms, 50);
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
        // It takes input once the program has shown and painted it.
        if (found)
            takesInput(found, 5000);
        return found;
    }
    // Waits until `window` shows a painted picture that two grabs in a row
    // agree on; FALSE after `ms`.
    bool windowSettled(unsigned long window, int ms)
    {
        QImage last;
        return qbtest::waitWhileRunning(
            p,
            [&] {
                const QImage now = drawnPicture(window);
                const bool still = !now.isNull() && now == last;
                last = now;
                return still;
            },
            ms, 50);
    }
    bool windowGone(unsigned long window, int ms = 10000)
    {
        return waitFor([&] {
            const std::vector<unsigned long> now = qbtest::windowsOfProcess(p.processId());
            return std::find(now.begin(), now.end(), window) == now.end();
        }, ms);
    }
    // Waits until a window of the program takes input: it is viewable and
    // shows a painted picture that two grabs in a row agree on.
    bool takesInput(unsigned long window, int ms = 10000)
    {
        return waitFor([window] { return qbtest::isViewable(window); }, ms) && windowSettled(window, ms);
    }
    // The program's window that the server has the pointer over (0: none).
    unsigned long windowUnderPointer()
    {
        for (unsigned long w : windowsOfProcess(p.processId()))
            if (qbtest::pointerOver(w))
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
        if (!waitFor([&] { return (under = windowUnderPointer()) != 0; }, 5000) || !takesInput(under))
            return false;
        pointer::send([&](Display *d) {
            XTestFakeButtonEvent(d, button, True, CurrentTime);
            XTestFakeButtonEvent(d, button, False, CurrentTime);
        });
        return true;
    }
    // Opens the menu bar's menu of mnemonic `letter` (a key sym) with Alt,
    // once the main window has the keyboard; the menu's window once it has
    // shown and painted (0 when it never opened).
    unsigned long openMenu(unsigned long letter)
    {
        if (!focusMain())
            return 0;
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        typeKeys(XK_Alt_L, {letter});
        return newWindow(before, 5000);
    }
    // A key for an open menu that opens a submenu: the submenu's window once
    // it has shown and painted (0 when none opened).
    unsigned long keyOpensSubmenu(unsigned long key)
    {
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        typeKeys(0, {key});
        return newWindow(before, 5000);
    }
    // Gives the program's first dialog the keyboard once it takes input, as
    // a window manager does when it is clicked, and waits until it has it.
    bool focusDialog()
    {
        const std::vector<unsigned long> w = windowsOfProcess(p.processId());
        if (w.size() < 2 || !takesInput(w[1]))
            return false;
        const qint64 pid = p.processId();
        if (!dialogHasFocus(pid))
            pointer::send([&](Display *d) { XSetInputFocus(d, w[1], RevertToParent, CurrentTime); });
        return waitFor([pid] { return dialogHasFocus(pid); }, 5000);
    }
    // Types `keys` into the open menus and waits until every one of them has
    // closed: the command was chosen. FALSE when a menu stays open.
    bool chooseFromMenu(std::initializer_list<unsigned long> keys)
    {
        const qint64 pid = p.processId();
        std::vector<unsigned long> menus;   // the pop-ups: windows the server places unmanaged
        for (unsigned long w : windowsOfProcess(pid))
            if (isPopup(w))
                menus.push_back(w);
        typeKeys(0, keys);
        return waitFor([&] {
            const std::vector<unsigned long> now = windowsOfProcess(pid);
            return std::none_of(menus.begin(), menus.end(),
                                [&](unsigned long w) { return std::find(now.begin(), now.end(), w) != now.end(); });
        }, 10000);
    }
    // Waits until the main window is the program's only window (menus and
    // dialogs closed).
    bool onlyMainWindowLeft(int ms = 10000)
    {
        const qint64 pid = p.processId();
        return waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, ms);
    }
    // Switches test mode on through the View menu (its last item) and waits
    // until `runs`.
    template <class Runs>
    void switchTestModeOn(Runs runs)
    {
        ASSERT_FALSE(runs()) << "test mode runs already";
        ASSERT_TRUE(openMenu(XK_v)) << "the View menu never opened";
        ASSERT_TRUE(chooseFromMenu({XK_Up, XK_Return})) << "the menu stayed open";
        ASSERT_TRUE(waitFor(runs, 10000)) << "test mode never started";
    }
    void closeCleanly()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(qbtest::kHangGuardMs)) << p.readAllStandardError().constData();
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
            }, 30000) ||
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
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    void TearDown() override { qbtest::killIfRunning(p); }

    QTemporaryDir dir;
    QProcess p;
};

}  // namespace qbprogram
