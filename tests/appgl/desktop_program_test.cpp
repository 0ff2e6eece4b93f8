// The real program as a desktop application: its window placement across
// sessions, worlds handed over by the desktop while it runs, the Window
// menu's arrangements, Print Preview, the help, the save dialogs and what
// reaches the terminal.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include "core/MwGzip.h"
#include "core/MwRuntime.h"
#include "tests/support/LocalListener.h"
#include "tests/support/ProgramDriver.h"

#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace qbprogram;

QByteArray boxWorld(const char *colour)
{
    return QByteArray("#VRML V2.0 utf8\n"
                      "Shape { appearance Appearance { material Material { diffuseColor ") +
           colour + " emissiveColor " + colour + " } } geometry Box { size 2 2 2 } }\n";
}

QRect windowRect(unsigned long window) { return qbprogram::rootRectOf(window); }

// Whether the window asks the window manager to be maximised (both
// directions in its _NET_WM_STATE).
bool asksMaximised(unsigned long window)
{
    return askAbout(window, false, [window](Display *d) {
        const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
        const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, window, state, 0, 64, False, XA_ATOM, &type, &format, &n, &left, &data) != Success)
            return false;
        int found = 0;
        for (unsigned long i = 0; data && i < n; ++i) {
            const Atom a = reinterpret_cast<Atom *>(data)[i];
            found += a == vert || a == horz;
        }
        if (data)
            XFree(data);
        return found == 2;
    });
}

// Both readers take the saved world: the scene library's own and ours.
void expectBothReadersTake(const QString &path)
{
    SoInput in;
    ASSERT_TRUE(in.openFile(QFile::encodeName(path).constData())) << path.toStdString();
    SoSeparator *theirs = SoDB::readAll(&in);
    ASSERT_TRUE(theirs) << path.toStdString();
    theirs->ref();
    EXPECT_GT(theirs->getNumChildren(), 0);
    theirs->unref();
    SoNode *ours = MwRuntime::readFile(QFile::encodeName(path).constData(), TRUE);
    ASSERT_TRUE(ours) << path.toStdString();
    ours->ref();
    ours->unref();
}

class Desktop : public Program {
protected:
    // The keyboard in the program's dialog, once it takes input.
    void dialogFocused() { ASSERT_TRUE(focusDialog()) << "the dialog never took the keyboard"; }
    // Opens a menu of the main window with Alt and its letter, then types
    // `keys` in it.
    void menuKeys(unsigned long menuLetter, std::initializer_list<unsigned long> keys)
    {
        ASSERT_TRUE(openMenu(menuLetter)) << "the menu never opened";
        ASSERT_TRUE(chooseFromMenu(keys)) << "the menu stayed open";
    }
    // File Open with its keys, once its dialog shows and has the keyboard.
    void showFileOpen()
    {
        ASSERT_NO_FATAL_FAILURE(menuKeys(XK_f, {XK_o}));
        const qint64 pid = p.processId();
        ASSERT_TRUE(waitFor([pid] {
            const std::vector<long> areas = windowAreasOf(pid);
            return areas.size() >= 2 && areas[1] > 300 * 200;
        })) << "no Open dialog";
        dialogFocused();
    }
    // Opens the world `fileName` of the Open dialog's folder.
    void openWithFileOpen(const QString &fileName)
    {
        ASSERT_NO_FATAL_FAILURE(showFileOpen());
        const unsigned long dialog = windowsOfProcess(p.processId())[1];
        typeText(dialog, fileName);
        pressReturn(dialog);
    }
    // A value of the profile file as written ("[section]", "key=value").
    QString profileValue(const QString &section, const QString &key)
    {
        QFile f(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        QString current;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.startsWith(QLatin1Char('[')))
                current = l.mid(1, l.indexOf(QLatin1Char(']')) - 1);
            else if (current == section && l.startsWith(key + QLatin1Char('=')))
                return l.mid(key.size() + 1);
        }
        return QString();
    }
};

// Worlds opened from the desktop go to the running editor, every one of
// them: it opens the second world, says which names name nothing, and then
// arranges its two world windows as the Window menu says.
TEST_F(Desktop, WorldsFromTheDesktopJoinTheRunningEditorAndTheWindowMenuArrangesBoth)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const QRect main = windowRectOf(pid);

    // The desktop starts the program again on a world and two missing files.
    QProcess second;
    ASSERT_TRUE(startProgram(second, dir.path(),
                             {write(QStringLiteral("green.wrl"), boxWorld("0 1 0")),
                              dir.filePath(QStringLiteral("missing.wrl")), dir.filePath(QStringLiteral("gone.wrl"))}));
    ASSERT_TRUE(qbprogram::ended(second)) << "a second editor kept running";
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    ASSERT_TRUE(waitFor([pid] { return !pixelsInWindowOf(pid, isGreen).isEmpty(); }))
        << "the running editor never showed the second world";
    // One message names the two missing files; it goes with Return.
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 2; })) << "no message about the rest";
    dialogFocused();
    typeKeys(0, {XK_Return});
    ASSERT_TRUE(onlyMainWindowLeft()) << "the message stayed";

    // Tile: the two worlds' boxes apart, one above the other or side by side.
    const auto apart = [&](bool sideBySide) {
        const QRect r = pixelsInWindowOf(pid, isRed), g = pixelsInWindowOf(pid, isGreen);
        if (r.isEmpty() || g.isEmpty())
            return false;
        return sideBySide ? (r.right() < g.left() || g.right() < r.left())
                          : (r.bottom() < g.top() || g.bottom() < r.top());
    };
    menuKeys(XK_w, {XK_t});
    EXPECT_TRUE(waitFor([&] { return apart(false); })) << "Tile Horizontally did not stack the worlds";
    menuKeys(XK_w, {XK_v});
    EXPECT_TRUE(waitFor([&] { return apart(true); })) << "Tile Vertically did not set them side by side";

    // Cascade: the active world on top in a window nearly the size of the area.
    menuKeys(XK_w, {XK_c});
    EXPECT_TRUE(waitFor([&] {
        const QRect g = pixelsInWindowOf(pid, isGreen);
        return !g.isEmpty() && g.width() > main.width() / 3 && g.height() > main.height() / 4;
    })) << "Cascade left the world window small: " << pixelsInWindowOf(pid, isGreen).width();
    closeCleanly();
}

// Outside a desktop session the editor keeps its hand-off socket in a folder
// of the temporary folder that must be the user's alone. Whatever holds the
// usual names there (runtime-<uid>, and runtime-<user name> where the
// toolkit looks next: a folder open to all, a link), a second start still
// hands its world over, also while clients that send nothing hold
// connections to the editor.
TEST_F(Desktop, ASecondStartHandsOverWhateverHoldsTheUsualRuntimeFolders)
{
    const QString usualName = QStringLiteral("runtime-") + QString::number(::getuid());
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_TRUE(user);
    const QString userName = QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name);
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder open to all");
        QTemporaryDir temp;
        const QByteArray target = QFile::encodeName(temp.filePath(QStringLiteral("mine")));
        ASSERT_EQ(::mkdir(target.constData(), 0700), 0);
        for (const QString &name : {usualName, userName}) {
            const QByteArray usual = QFile::encodeName(temp.filePath(name));
            if (link) {
                ASSERT_EQ(::symlink(target.constData(), usual.constData()), 0);
            } else {
                ASSERT_EQ(::mkdir(usual.constData(), 0700), 0);
                ASSERT_EQ(::chmod(usual.constData(), 0777), 0);
            }
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        start(write(QStringLiteral("red.wrl"), boxWorld("1 0 0")), env);
        const qint64 pid = p.processId();
        ASSERT_FALSE(settledRedBox().isEmpty()) << p.readAllStandardError().constData();

        // The editor listens in a private folder of its own making.
        QString socketPath;
        ASSERT_TRUE(waitFor([&] {
            for (const QString &folder : QDir(temp.path()).entryList({usualName + QStringLiteral("-*")}, QDir::Dirs))
                for (const QString &name : QDir(temp.filePath(folder)).entryList({QStringLiteral("*.socket")},
                                                                                QDir::System))
                    socketPath = temp.filePath(folder + QLatin1Char('/') + name);
            return !socketPath.isEmpty();
        })) << "no hand-off socket beside the usual folder";
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(socketPath).path()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            << std::oct << st.st_mode;

        // Clients that connect and never send a request.
        std::vector<int> idle;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray sp = QFile::encodeName(socketPath);
        ASSERT_LT(size_t(sp.size()), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, sp.constData(), size_t(sp.size()));
        for (int i = 0; i < 64; i++) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
                idle.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        EXPECT_GT(idle.size(), 8u);

        QProcess second;
        ASSERT_TRUE(startProgram(second, dir.path(), {write(QStringLiteral("green.wrl"), boxWorld("0 1 0"))}, env));
        EXPECT_TRUE(qbprogram::ended(second)) << "a second editor kept running";
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        killIfRunning(second);
        EXPECT_TRUE(waitFor([pid] { return !pixelsInWindowOf(pid, isGreen).isEmpty(); }))
            << "the running editor never showed the second world";
        for (int fd : idle)
            ::close(fd);
        closeCleanly();
    }
}

// A maximised session followed by a start on a world: the window comes back
// maximised on the screen, and the setting is still there after it closes.
// A normal session saved partly off the screen comes back on it.
TEST_F(Desktop, TheWindowComesBackOnTheScreenAsTheLastSessionLeftIt)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    struct Case {
        const char *saved;
        bool maximised;
        QSize size;            // the window's inner size when not maximised
        const char *kept;      // the show command and normal rectangle written at the end
    } cases[] = {
        {"2,3,-1,-1,-1,-1,40,30,700,500", true, QSize(), "3,-1,-1,-1,-1,40,30,700,500"},
        {"0,1,-1,-1,-1,-1,-300,-60,400,390", false, QSize(700, 450), "1,-1,-1,-1,-1,0,0,700,450"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        write(QStringLiteral("QBBUILD2.INI"), QByteArray("[Settings]\nWindowPos=") + c.saved + "\n");
        const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
        const qint64 pid = p.processId();
        ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
        const QRect shown = windowRectOf(pid);
        EXPECT_TRUE(area.contains(shown)) << "the window is off the screen: " << shown.x() << "," << shown.y();
        // (Maximised, the window manager sizes it: under a bare X server it
        // keeps its normal size. That it asks to be maximised shows in its
        // state, and that it stayed so in the profile.)
        EXPECT_EQ(asksMaximised(windowOfProcess(pid)), c.maximised);
        EXPECT_TRUE(windowTitle(windowOfProcess(pid)).endsWith(QLatin1String("red.wrl]")))
            << windowTitle(windowOfProcess(pid)).toStdString();
        if (!c.maximised) {
            EXPECT_EQ(shown.size(), c.size);
        }
        closeCleanly();
        const QString saved = profileValue(QStringLiteral("Settings"), QStringLiteral("WindowPos"));
        EXPECT_EQ(saved.section(QLatin1Char(','), 1), QString::fromLatin1(c.kept))
            << "the setting was overwritten: " << saved.toStdString();
    }
}

// The main pane's menu (the right button beside the box) lists the world's
// viewpoints: "&Viewpoints..." opens the Viewpoints dialog.
TEST_F(Desktop, TheMainPanesMenuOpensTheViewpoints)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"),
                                 boxWorld("1 0 0") + "Viewpoint { position 0 0 10 description \"Front\" }\n");
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    ASSERT_TRUE(clickOnce(QPoint(red.right() + 20, red.center().y()), 3));
    ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() >= 2; })) << "no context menu";
    const std::vector<unsigned long> before = windows();
    ASSERT_TRUE(chooseFromMenu({XK_v})) << "the menu stayed open";
    const unsigned long dialog = newWindow(before);
    ASSERT_TRUE(dialog) << "no Viewpoints dialog";
    EXPECT_EQ(windowTitle(dialog), QStringLiteral("Viewpoints"));
    dialogFocused();
    typeKeys(0, {XK_Escape});
    ASSERT_TRUE(onlyMainWindowLeft()) << "the dialog stayed";
    closeCleanly();
}

// Print Preview shows the pane's picture on one page in a window large
// enough to see it.
TEST_F(Desktop, PrintPreviewShowsThePaneOnAPageInAFullSizeWindow)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const std::vector<unsigned long> before = windowsOfProcess(pid);
    // Straight from the menu, as the world opened.
    menuKeys(XK_f, {XK_v});
    const unsigned long preview = newWindow(before);
    ASSERT_TRUE(preview) << "no Print Preview window";
    const QRect r = windowRect(preview);
    EXPECT_GE(r.height(), 400) << r.height();
    EXPECT_GE(r.width(), 400) << r.width();
    // The page holds the pane's red box.
    EXPECT_TRUE(waitFor([&] { return !pixelsInWindow(preview, isRed).isEmpty(); }))
        << "the preview shows no page with the pane on it";
    qbprogram::sendKey(preview, XK_Escape);
    EXPECT_TRUE(windowGone(preview));
    closeCleanly();
}

// F1 shows the help page in a window of the program; Shift+F1 starts the
// click-for-help mode, where a click explains instead of acting.
TEST_F(Desktop, HelpTopicsShowTheHelpPageAndWhatsThisExplainsAClick)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const QPoint beside(red.right() + 20, red.center().y());
    // A click beside the box gives the window the keyboard.
    ASSERT_TRUE(clickOnce(beside));
    ASSERT_TRUE(focusMain()) << "the main window never took the keyboard";
    ASSERT_TRUE(takesInput(mainWindow()));

    std::vector<unsigned long> before = windowsOfProcess(pid);
    fakeKeys(beside, 0, {XK_F1});
    const unsigned long help = newWindow(before);
    ASSERT_TRUE(help) << "F1 showed nothing";
    EXPECT_EQ(windowTitle(help), QStringLiteral("Quorbel Builder 2.0 Help"));
    const QRect helpRect = windowRect(help);
    EXPECT_GE(helpRect.width(), 400);
    EXPECT_GE(helpRect.height(), 300);
    qbprogram::sendKey(help, XK_Escape);
    ASSERT_TRUE(windowGone(help));

    // What's This: the click on the box shows an explanation and does not
    // pick the box (no manipulator appears, the red stays as it was).
    // A click beside the box gives the window the keyboard.
    ASSERT_TRUE(clickOnce(beside));
    ASSERT_TRUE(focusMain()) << "the main window never took the keyboard";
    ASSERT_TRUE(takesInput(mainWindow()));
    before = windowsOfProcess(pid);
    const QRect redBefore = pixelsInWindowOf(pid, isRed);
    // The click follows the key in the same queue: the mode is on when it comes.
    fakeKeys(beside, XK_Shift_L, {XK_F1});
    pointer::click(red.center());
    const unsigned long popup = newWindow(before);
    ASSERT_TRUE(popup) << "no explanation after the click";
    EXPECT_NE(windowTitle(popup), QStringLiteral("Quorbel Builder 2.0 Help"));
    EXPECT_LT(long(windowRect(popup).width()) * windowRect(popup).height(),
              long(helpRect.width()) * helpRect.height());
    pointer::click(beside);   // a click anywhere closes it
    EXPECT_TRUE(windowGone(popup));
    EXPECT_EQ(pixelsInWindowOf(pid, isRed), redBefore);
    closeCleanly();
}

// Save As offers VRML worlds, so a bare name becomes a .wrl world; Save As
// Gzip's header names the world, not a scratch file. Both read back.
TEST_F(Desktop, SaveDialogsNameWorldsByTheirTypes)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    const qint64 pid = p.processId();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const QPoint beside(red.right() + red.width() / 2, red.center().y());
    const auto dialogOpen = [&] {
        const std::vector<long> areas = windowAreasOf(pid);
        return areas.size() >= 2 && areas[1] > 300 * 200;
    };

    menuKeys(XK_f, {XK_a});
    ASSERT_TRUE(waitFor(dialogOpen)) << "no Save As dialog";
    dialogFocused();
    const unsigned long dialog = windowsOfProcess(pid)[1];
    // The proposed name selected: typing replaces it.
    fakeKeys(beside, XK_Control_L, {XK_a});
    typeText(dialog, QStringLiteral("plain"));
    fakeKeys(beside, 0, {XK_Return});
    const QString plain = dir.filePath(QStringLiteral("plain.wrl"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(plain).size() > 0; })) << "no plain.wrl written";
    ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() == 1; }));
    expectBothReadersTake(plain);

    menuKeys(XK_f, {XK_g});
    ASSERT_TRUE(waitFor(dialogOpen)) << "no Save As Gzip dialog";
    dialogFocused();
    fakeKeys(beside, 0, {XK_Return});
    const QString gz = dir.filePath(QStringLiteral("plain.wrl.gz"));
    ASSERT_TRUE(waitFor([&] {
        QFile f(gz);
        return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\x1f\x8b", 2);
    })) << "no gzip world written";
    ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() == 1; }));
    QFile f(gz);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(64);
    ASSERT_TRUE(head.size() > 10 && (head[3] & 0x08));
    EXPECT_EQ(QByteArray(head.constData() + 10), QByteArray("plain.wrl"));
    expectBothReadersTake(gz);
    closeCleanly();
}

// A world that does not read names its log as the file is called; File
// Open lists compressed worlds with the plain ones, so the first world the
// dialog lists here is the gzip one.
TEST_F(Desktop, AReadErrorNamesItsLogAndFileOpenListsCompressedWorlds)
{
    const QString plain = write(QStringLiteral("blue.wrl"), boxWorld("0 0 1"));
    QByteArray gz = QFile::encodeName(dir.filePath(QStringLiteral("blue.wrl.gz")));
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), gz.data(), 0), 0);
    QFile::remove(plain);
    start(write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 }\n"));
    const qint64 pid = p.processId();
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; })) << "no read error box";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("error.log"))));
    // A key reaches the box only once it has the keyboard.
    dialogFocused();
    pressReturn(windowsOfProcess(pid).back());
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }));

    const auto isBlue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80; };
    ASSERT_NO_FATAL_FAILURE(showFileOpen());
    // The dialog reads its folder after it shows: the keys below move in the
    // list only once it lists both worlds under its header (three lines of
    // text in the list's name column).
    const unsigned long dialog = windowsOfProcess(pid)[1];
    const auto bothListed = [dialog] {
        const QImage img = pictureOf(dialog);
        int lines = 0;
        bool inLine = false;
        for (int y = img.height() / 10; y < img.height() * 8 / 10; ++y) {
            bool ink = false;
            for (int x = img.width() * 18 / 100; x < img.width() * 55 / 100 && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 90;
            lines += ink && !inLine;
            inLine = ink;
        }
        return lines >= 3;
    };
    ASSERT_TRUE(waitFor(bothListed)) << "the Open dialog never listed the worlds";
    // From the file name to the list of files, its first entry, open.
    qbprogram::sendKey(dialog, XK_Tab, ShiftMask);
    // Down and Up again: the first entry selected.
    qbprogram::sendKey(dialog, XK_Down);
    qbprogram::sendKey(dialog, XK_Up);
    qbprogram::sendKey(dialog, XK_Return);
    EXPECT_TRUE(waitFor([&] { return !pixelsInWindowOf(pid, isBlue).isEmpty(); }))
        << "the compressed world was not the first one listed";
    closeCleanly();
}

// Started without a world, the editor readies its GL behind the empty
// window: it ends cleanly when closed at once, and a world opened into it
// later with File Open is drawn in its panes.
TEST_F(Desktop, AWorldOpenedIntoTheEmptyWindowIsDrawn)
{
    const auto emptyWindowUp = [this] {
        if (!startProgram(p, dir.path(), {QStringLiteral("-nologo")}))
            return false;
        return waitFor([this] { return mainWindow() != 0; }) && takesInput(mainWindow());
    };
    ASSERT_TRUE(emptyWindowUp()) << "no empty window";
    closeCleanly();

    const QString world = write(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    ASSERT_TRUE(emptyWindowUp()) << "no empty window the second time";
    // The dialog opens in the folder the program was started in.
    ASSERT_NO_FATAL_FAILURE(openWithFileOpen(QFileInfo(world).fileName()));
    EXPECT_FALSE(settledRedBox().isEmpty()) << "the world opened into the empty window was not drawn";
    closeCleanly();
}

// The software renderer draws the panes on the program's own thread: none
// of its helper threads runs while a world is shown, unless the environment
// asks for them.
TEST_F(Desktop, TheSoftwareRendererRunsTheHelperThreadsTheEnvironmentAsksFor)
{
    const QString world = write(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    const auto rendererThreads = [this] {
        int n = 0;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p.processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe"))
                n++;
        }
        return n;
    };
    QProcessEnvironment two;
    two.insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("2"));
    ASSERT_TRUE(start(world, two));
    ASSERT_FALSE(settledRedBox().isEmpty()) << "the world was not drawn";
    const int asked = rendererThreads();
    closeCleanly();
    if (asked == 0)
        GTEST_SKIP() << "the GL here is not the software renderer";
    EXPECT_EQ(asked, 2);
    if (qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        GTEST_SKIP() << "this run's environment chooses the renderer's threads";
    ASSERT_TRUE(start(world));
    ASSERT_FALSE(settledRedBox().isEmpty()) << "the world was not drawn";
    EXPECT_EQ(rendererThreads(), 0);
    closeCleanly();
}

// A stranger's world opened with File Open names FIFOs and a server: the
// open returns and says why, nothing connects, and the program still answers
// and ends when asked.
TEST_F(Desktop, AWorldNamingFifosAndAServerOpensAndTheProgramAnswers)
{
    const QRect red = startOnRed(QStringLiteral("red.wrl"), boxWorld("1 0 0"));
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const qint64 pid = p.processId();
    for (const char *name : {"pipe.wrl", "pipe.png", "pipe.mpg"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), 0600), 0) << name;
    qbtest::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    const QByteArray server = QByteArray("http://") + listener.address().c_str() + "/";
    auto textured = [](const QByteArray &texture) {
        return "Shape { appearance Appearance { texture " + texture + " } geometry Sphere { radius 0.2 } }\n";
    };
    const QString world = write(QStringLiteral("stranger.wrl"),
                                boxWorld("0 0 1") + "Inline { url \"pipe.wrl\" }\n" +
                                    "Inline { url \"" + server + "w.wrl\" }\n" +
                                    textured("ImageTexture { url \"pipe.png\" }") +
                                    textured("MovieTexture { url \"pipe.mpg\" }") +
                                    textured("MovieTexture { url \"" + server + "m.mpg\" }"));
    // The dialog opens in the folder of the world shown.
    ASSERT_NO_FATAL_FAILURE(openWithFileOpen(QFileInfo(world).fileName()));

    // The world is drawn, and a box names the FIFO it left out.
    const auto isBlue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80; };
    ASSERT_TRUE(waitFor([&] { return !pixelsInWindowOf(pid, isBlue).isEmpty() && windowsOfProcess(pid).size() >= 2; }))
        << "the world never showed with its message: blue " << !pixelsInWindowOf(pid, isBlue).isEmpty() << ", "
        << windowsOfProcess(pid).size() << " windows";
    dialogFocused();
    pressReturn(windowsOfProcess(pid).back());
    EXPECT_TRUE(onlyMainWindowLeft()) << "the message stayed";
    EXPECT_FALSE(listener.called());
    QFile log(dir.filePath(QStringLiteral("error.log")));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly) && log.readAll().contains("pipe.wrl: is not a regular file"));
    closeCleanly();
}

// A Sound in test mode with no output device: the editor says so in its box,
// and the sound library's own complaints stay off the terminal.
TEST_F(Desktop, NoSoundDeviceIsToldOnceAndTheTerminalStaysQuiet)
{
    // A one-second silent tone the AudioClip can load.
    QByteArray wav("RIFF");
    const int samples = 8000;
    auto le32 = [](int v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](short v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    wav += le32(36 + samples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) +
           le16(8) + "data" + le32(samples) + QByteArray(samples, char(128));
    write(QStringLiteral("tone.wav"), wav);
    const QByteArray world = boxWorld("1 0 0") +
                             "Sound { source AudioClip { url \"tone.wav\" loop TRUE } minFront 100 maxFront 100 }\n" +
                             kTestModeLamp;
    QProcessEnvironment noDevice;
    // An audio system that finds no device, whatever the machine has.
    noDevice.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("alsa"));
    noDevice.insert(QStringLiteral("ALSA_CONFIG_PATH"), dir.filePath(QStringLiteral("missing/alsa.conf")));
    start(write(QStringLiteral("sound.wrl"), world), noDevice);
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    // View, Test (its last item).
    menuKeys(XK_v, {XK_Up, XK_Return});
    ASSERT_TRUE(waitFor([&] { return !pixelsInWindowOf(pid, isYellow).isEmpty(); })) << "no test mode";
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() >= 2; }))
        << "the editor never said there is no sound";
    // A key reaches the box only once it has the keyboard.
    dialogFocused();
    pressReturn(windowsOfProcess(pid).back());
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 1; }));
    closeCleanly();
    const QString terminal = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_FALSE(terminal.contains(QLatin1String("ALSA lib"))) << terminal.toStdString();
    EXPECT_FALSE(terminal.contains(QLatin1String("AL lib"))) << terminal.toStdString();
}

}  // namespace
