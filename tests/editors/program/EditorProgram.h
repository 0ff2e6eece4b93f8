// The real program on the test run's X server, driven as a user drives it:
// the pointer and the keyboard go through the X server (XTest), places to
// click are found in pictures of the windows, and every wait is for
// something to show.
#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoFullPath.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include "tests/support/ProgramProcess.h"
#include "tests/support/X11Windows.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace editorprogram {

// A window's picture, in its own pixels.
inline QImage pictureOf(unsigned long window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && window ? screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32)
                            : QImage();
}

// Where a window's own (0, 0) is on the screen.
inline QPoint originOf(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return QPoint();
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return QPoint(x, y);
}

// Pointer input through the X server, at screen points.
inline void pointerTo(QPoint at)
{
    Display *d = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

inline void button(bool down)
{
    Display *d = XOpenDisplay(nullptr);
    XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

inline void click(QPoint at)
{
    pointerTo(at);
    button(true);
    button(false);
}

// A drag in steps, as a hand moves the mouse.
inline void drag(QPoint from, QPoint to, int steps = 12)
{
    pointerTo(from);
    button(true);
    for (int i = 1; i <= steps; i++)
        pointerTo(from + (to - from) * i / steps);
    button(false);
}

// Keys through the X server, with a modifier held over them (0: none).
inline void keys(unsigned long modifier, std::initializer_list<unsigned long> syms)
{
    Display *d = XOpenDisplay(nullptr);
    if (modifier)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, CurrentTime);
    for (unsigned long k : syms) {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, CurrentTime);
    }
    if (modifier)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

inline bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; }
// Red as a lit face shows it, in light or in shade.
inline bool isLitRed(QRgb c) { return qRed(c) > 70 && qRed(c) > 3 * qGreen(c) && qRed(c) > 3 * qBlue(c); }
// The editors' unpainted faces: a lit grey.
inline bool isGrey(QRgb c)
{
    return qRed(c) > 60 && qRed(c) < 215 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8;
}
// The markers of points that are not selected.
inline bool isMarker(QRgb c) { return qRed(c) > 170 && qGreen(c) > 170 && qBlue(c) < 70; }

// The pixels of `area` (window pixels) that `match` takes: their number and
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

// A saved world as the scene library's own reader reads it: no root when
// it cannot.
class CoinReading {
public:
    explicit CoinReading(const QString &path)
    {
        SoInput in;
        if (in.openFile(path.toLocal8Bit().constData()))
            root = SoDB::readAll(&in);
        if (root)
            root->ref();
    }
    ~CoinReading()
    {
        if (root)
            root->unref();
    }
    CoinReading(const CoinReading &) = delete;
    CoinReading &operator=(const CoinReading &) = delete;
    // The first node of a type, searched through node fields too.
    template <class Node>
    Node *first() const
    {
        if (!root)
            return nullptr;
        SoSearchAction search;
        search.setType(Node::getClassTypeId());
        search.apply(root);
        SoNode *tail = search.getPath() ? static_cast<SoFullPath *>(search.getPath())->getTail() : nullptr;
        return tail && tail->isOfType(Node::getClassTypeId()) ? static_cast<Node *>(tail) : nullptr;
    }
    SoSeparator *root = nullptr;
};

class EditorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override { qbtest::killIfRunning(p); }

    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    bool start(const QString &world)
    {
        return qbtest::startProgram(p, QStringLiteral(QBBUILD_PATH), dir.path(), {QStringLiteral("-nologo"), world});
    }
    template <class Done>
    bool waitFor(Done done, int ms = 20000)
    {
        return qbtest::waitWhileRunning(p, done, ms, 50);
    }
    std::vector<unsigned long> windows() const { return qbtest::windowsOfProcess(p.processId()); }
    // The main window once its panes show `match` pixels.
    template <class Match>
    unsigned long mainShowing(Match match)
    {
        unsigned long main = 0;
        waitFor([&] {
            const std::vector<unsigned long> w = windows();
            main = w.empty() ? 0 : w.front();
            return main && find(pictureOf(main), pictureOf(main).rect(), match).count > 2000;
        }, 30000);
        return main;
    }
    // The window that a step opened, once it shows.
    unsigned long opened(const std::vector<unsigned long> &before)
    {
        unsigned long found = 0;
        waitFor([&] {
            for (unsigned long w : windows())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    found = w;
            return found != 0 && !pictureOf(found).isNull();
        });
        return found;
    }
    // Waits until a window takes input: it is viewable and shows a painted
    // picture that two grabs in a row agree on.
    bool takesInput(unsigned long window)
    {
        QImage last;
        return waitFor([&] {
            if (!qbtest::isViewable(window))
                return false;
            const QImage now = pictureOf(window);
            const bool still = !now.isNull() && now == last;
            last = now;
            return still;
        }, 10000);
    }
    // Clicks a spot of a window (window pixels) once, when the window takes
    // input and the server has the pointer over it. FALSE when it never did.
    bool clickOnce(unsigned long window, QPoint at)
    {
        if (!takesInput(window))
            return false;
        pointerTo(originOf(window) + at);
        if (!waitFor([window] { return qbtest::pointerOver(window); }, 5000))
            return false;
        button(true);
        button(false);
        return true;
    }
    // One click, then the wait for what it does.
    template <class Done>
    bool clickAndWait(unsigned long window, QPoint at, Done done)
    {
        return clickOnce(window, at) && waitFor(done);
    }
    // Starts the program on a world written from `text`, waits until its
    // panes show the world's red, and opens the editor of the last item the
    // tree shows (the world's geometry) with Enter. The main window and the
    // editor's window, 0 for either that did not show.
    std::pair<unsigned long, unsigned long> openEditorOn(const QString &world)
    {
        if (!start(world))
            return {0, 0};
        const unsigned long main = mainShowing(isRed);
        if (!main || !focus(main))
            return {main, 0};
        editorBefore = windows();
        keys(0, {XK_End, XK_Return});
        return {main, opened(editorBefore)};
    }
    // TRUE once the editor opened by openEditorOn has closed.
    bool editorClosed() const { return windows().size() == editorBefore.size(); }

    // Saves with Ctrl+S once the main window has the keyboard, and waits for
    // the world file to change.
    bool save(unsigned long main, const QString &world)
    {
        QFile f(world);
        f.open(QIODevice::ReadOnly);
        const QByteArray before = f.readAll();
        f.close();
        if (!focus(main))
            return false;
        keys(XK_Control_L, {XK_s});
        return waitFor([&] {
            QFile g(world);
            return g.open(QIODevice::ReadOnly) && g.readAll() != before;
        });
    }
    // Gives a window the keyboard (there is no window manager) and waits
    // until it has it.
    bool focus(unsigned long window)
    {
        const auto has = [window] {
            Display *d = XOpenDisplay(nullptr);
            Window f = 0;
            int revert = 0;
            XGetInputFocus(d, &f, &revert);
            XCloseDisplay(d);
            return f == window;
        };
        Display *d = XOpenDisplay(nullptr);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XFlush(d);
        XCloseDisplay(d);
        return waitFor(has, 5000);
    }
    // OK in the editor's window at `ok`, Ctrl+S in the main window, and the
    // program's end.
    void okSaveAndQuit(unsigned long main, unsigned long sheet, QPoint ok, const QString &world)
    {
        ASSERT_TRUE(clickAndWait(sheet, ok, [&] { return editorClosed(); })) << "OK did not close";
        ASSERT_TRUE(save(main, world)) << "nothing was saved";
        quit();
    }
    // OK, Save and the program's end as okSaveAndQuit, then the saved world
    // as the scene library reads it: its first `Node` (null, after a
    // failure, when any step failed).
    template <class Node>
    Node *okSaveQuitAndRead(unsigned long main, unsigned long sheet, QPoint ok, const QString &world)
    {
        okSaveAndQuit(main, sheet, ok, world);
        if (HasFatalFailure())
            return nullptr;
        saved = std::make_unique<CoinReading>(world);
        EXPECT_TRUE(saved->root) << "the scene library cannot read the saved world";
        return saved->first<Node>();
    }
    void quit()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(qbtest::kHangGuardMs)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitCode(), 0);
    }
    std::string errors() { return p.readAllStandardError().toStdString(); }

    QTemporaryDir dir;
    QProcess p;
    std::vector<unsigned long> editorBefore;
    std::unique_ptr<CoinReading> saved;
};

}  // namespace editorprogram
