// The Script Editor and the Prototype Editor in the real program on the test
// run's X server, driven from the keyboard as a user would: a script written
// in the Script Editor turns a clicked box green in test mode; a PROTO's
// default changed in the Prototype Editor changes every instance; both stay
// so when the world is saved and opened again.
#include "tests/support/ProgramDriver.h"

namespace {

using namespace qbprogram;

class InterfaceEditors : public Program {
protected:
    // Waits for the world's picture: the area that `match` finds, once two
    // pictures in a row show it in the same place (empty if it never shows).
    QRect waitForShape(bool (*match)(QRgb))
    {
        QRect box, previous;
        waitFor([&] {
            previous = box;
            box = pixelsInWindowOf(p.processId(), match);
            return !box.isEmpty() && box == previous;
        });
        return box;
    }
    // Home (the root item), Down `downs` times, then Enter, once the main
    // window takes input: the item's editor (0 when none opened).
    unsigned long openEditorOfItem(int downs)
    {
        const unsigned long main = mainWindow();
        if (!takesInput(main))
            return 0;
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        sendKey(main, XK_Home);
        for (int i = 0; i < downs; i++)
            sendKey(main, XK_Down);
        sendKey(main, XK_Return);
        return newWindow(before, 10000);
    }
    // Alt + key in a dialog that has the keyboard: the window the mnemonic
    // opened (0 when none did).
    unsigned long mnemonicOpens(unsigned long dialog, KeySym key)
    {
        if (!focusWindow(dialog) || !takesInput(dialog))
            return 0;
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        sendKey(dialog, key, Mod1Mask);
        return newWindow(before, 10000);
    }
    // Gives the keyboard back to a dialog that another one over it had, once
    // it takes input.
    bool focusBack(unsigned long dialog) { return focusWindow(dialog) && takesInput(dialog); }
    // Ctrl+S in the main window; true once the file holds `expected`.
    bool save(const QString &path, const QByteArray &expected)
    {
        focusWindow(mainWindow());
        sendKey(mainWindow(), XK_s, ControlMask);
        return waitFor([&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(expected);
        });
    }
    QString errors() { return QString::fromUtf8(p.readAllStandardError()); }
    static QImage grab(unsigned long window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage();
    }
};

const char kScriptWorld[] =
    "#VRML V2.0 utf8\n"
    "DEF Painter Script { eventIn SFTime touched eventOut SFColor color_changed field SFColor green 0 1 0 }\n"
    "DEF Holder Transform { children [\n"
    "  DEF Touch TouchSensor {}\n"
    "  Shape { appearance Appearance { material DEF Mat Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
    "          geometry Box { size 2 2 2 } }\n"
    "] }\n"
    "ROUTE Touch.touchTime TO Painter.touched\n"
    "ROUTE Painter.color_changed TO Mat.set_diffuseColor\n"
    "ROUTE Painter.color_changed TO Mat.set_emissiveColor\n";

const char kScriptText[] = "vrmlscript: function touched(v) { color_changed = green; }";

TEST_F(InterfaceEditors, ScriptWrittenInTheEditorPaintsTheClickedBoxAndIsSaved)
{
    const QString path = write(QStringLiteral("painter.wrl"), QByteArray(kScriptWorld) + kTestModeLamp);
    start(path);
    const QRect red = waitForShape(isRed);
    ASSERT_FALSE(red.isEmpty()) << errors().toStdString();

    // The Script is the first item under the root: Enter opens the Script
    // Editor, Alt+E the Edit Script dialog.
    const unsigned long editor = openEditorOfItem(1);
    ASSERT_NE(editor, 0u) << "the Script Editor did not open\n" << errors().toStdString();
    const unsigned long script = mnemonicOpens(editor, XK_e);
    ASSERT_NE(script, 0u) << "the Edit Script dialog did not open";
    typeText(script, QString::fromLatin1(kScriptText));
    // Ctrl+Tab to OK (Tab indents the script), Enter; then Enter is the
    // Script Editor's OK.
    sendKey(script, XK_Tab, ControlMask);
    sendKey(script, XK_Return);
    ASSERT_TRUE(windowGone(script)) << "the Edit Script dialog stayed open";
    ASSERT_TRUE(focusBack(editor));
    sendKey(editor, XK_Return);
    ASSERT_TRUE(windowGone(editor)) << "the Script Editor stayed open";

    ASSERT_TRUE(save(path, kScriptText)) << "the script was not saved";

    // Of the program that runs now (it is started again below).
    const auto testModeRuns = [&] { return !pixelsInWindowOf(p.processId(), isYellow).isEmpty(); };
    const auto boxGreen = [&] { return !pixelsInWindowOf(p.processId(), isGreen).isEmpty(); };
    switchTestModeOn(testModeRuns);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(clickOnce(waitForShape(isRed).center()));
    EXPECT_TRUE(waitFor(boxGreen)) << "the box never turned green";
    closeCleanly();

    // Opened again, the saved world still paints the box.
    start(path);
    const QRect again = waitForShape(isRed);
    ASSERT_FALSE(again.isEmpty()) << errors().toStdString();
    switchTestModeOn(testModeRuns);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(clickOnce(waitForShape(isRed).center()));
    EXPECT_TRUE(waitFor(boxGreen)) << "the reopened box never turned green";
    closeCleanly();
}

// Green pixels left and right of the middle of the green area.
struct Halves {
    int left = 0, right = 0;
};

Halves greenHalves(qint64 pid)
{
    Halves h;
    const QRect box = pixelsInWindowOf(pid, isGreen);
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    if (box.isEmpty() || w.empty())
        return h;
    const QImage img =
        QGuiApplication::primaryScreen()->grabWindow(WId(w.front())).toImage().convertToFormat(QImage::Format_RGB32);
    Display *d = XOpenDisplay(nullptr);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, w.front(), DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    XCloseDisplay(d);
    const int middle = box.center().x() - rx;
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            if (isGreen(img.pixel(x, y)))
                ++(x < middle ? h.left : h.right);
    return h;
}

const char kProtoWorld[] =
    "#VRML V2.0 utf8\n"
    "PROTO Ball [ field SFFloat r 0.4 ] {\n"
    "  Shape { appearance Appearance { material Material { diffuseColor 0 1 0 emissiveColor 0 1 0 } }\n"
    "          geometry Sphere { radius IS r } } }\n"
    "Transform { translation -2.5 0 0 children Ball { } }\n"
    "Transform { translation 2.5 0 0 children Ball { } }\n";

TEST_F(InterfaceEditors, ProtoDefaultChangedInTheEditorChangesEveryInstanceAndIsSaved)
{
    const QString path = write(QStringLiteral("balls.wrl"), kProtoWorld);
    start(path);
    const qint64 pid = p.processId();
    // Both balls drawn, and the same in two pictures in a row.
    Halves before, previous;
    ASSERT_TRUE(waitFor([&] {
        previous = before;
        before = greenHalves(pid);
        return before.left > 50 && before.right > 50 && before.left == previous.left &&
               before.right == previous.right;
    })) << "left " << before.left << ", right " << before.right << "\n" << errors().toStdString();

    // The PROTO is the first item: Enter opens the Prototype Editor with its
    // only entry chosen; Alt+S edits its default in the number dialog.
    const unsigned long editor = openEditorOfItem(1);
    ASSERT_NE(editor, 0u) << "the Prototype Editor did not open\n" << errors().toStdString();
    const unsigned long number = mnemonicOpens(editor, XK_s);
    ASSERT_NE(number, 0u) << "the number dialog did not open";
    sendKey(number, XK_a, ControlMask);
    typeText(number, QStringLiteral("1.2"));
    sendKey(number, XK_Return);
    ASSERT_TRUE(windowGone(number)) << "the number dialog stayed open";
    ASSERT_TRUE(focusBack(editor));
    // Apply puts the value into the entry: the button's mnemonic clicks it a
    // moment later, and the entry list (the lower half) shows the new value.
    // Enter is OK.
    const auto entryList = [&] {
        const QImage shown = grab(editor);
        return shown.copy(0, shown.height() * 2 / 5, shown.width(), shown.height() * 2 / 5);
    };
    const QImage unapplied = entryList();
    sendKey(editor, XK_a, Mod1Mask);
    EXPECT_TRUE(waitFor([&] { return entryList() != unapplied; })) << "Apply changed nothing in the entry list";
    sendKey(editor, XK_Return);
    ASSERT_TRUE(windowGone(editor)) << "the Prototype Editor stayed open";

    // Both balls grow.
    Halves after;
    EXPECT_TRUE(waitFor([&] {
        after = greenHalves(pid);
        return after.left > 3 * before.left && after.right > 3 * before.right;
    })) << "left " << before.left << " -> " << after.left << ", right " << before.right << " -> "
               << after.right;
    ASSERT_TRUE(save(path, "SFFloat r 1.2")) << "the new default was not saved";
    closeCleanly();

    start(path);
    ASSERT_FALSE(waitForShape(isGreen).isEmpty()) << errors().toStdString();
    Halves reopened;
    EXPECT_TRUE(waitFor([&] {
        reopened = greenHalves(p.processId());
        return reopened.left > 3 * before.left && reopened.right > 3 * before.right;
    })) << "reopened: left " << reopened.left << ", right " << reopened.right;
    closeCleanly();
}

}  // namespace
