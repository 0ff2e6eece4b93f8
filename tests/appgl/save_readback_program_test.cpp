// Edits in the real program from the keyboard, each saved and the saved
// world read back by the scene library's own VRML 2.0 reader (in a process
// of its own): a paste into a full node field, a PROTO interface change, the
// undo of a deleted node that shares another, a USE copy picked in a pane
// and deleted, and a script written in the dialogs. What the other reader
// finds is what the editor showed.
#include "res/CommandIds.h"
#include "tests/support/ProgramMenus.h"

#include <QStyleHints>

#include <csignal>

#include <sys/resource.h>

namespace {

using namespace qbprogram;

// The description of a world that the checker prints: one line per node
// ("VRMLShape DEF Ball"), field value or ROUTE.
QString otherReaderDescription(const QString &path)
{
    QProcess check;
    check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), path});
    if (!check.waitForFinished(qbtest::kHangGuardMs))
        return QStringLiteral("the checker did not finish");
    return QString::fromUtf8(check.readAllStandardOutput());
}

class SaveReadBack : public ProgramWithMenus {
protected:
    unsigned long mainWindow() { return windowsOfProcess(p.processId()).front(); }
    QString errors() { return QString::fromUtf8(p.readAllStandardError()); }
    // Opens the world and waits for its red shape.
    void open(const QString &name, const QByteArray &body)
    {
        path = write(name, QByteArray("#VRML V2.0 utf8\n") + body);
        start(path);
        const qint64 pid = p.processId();
        ASSERT_TRUE(waitFor([pid] { return !pixelsInWindowOf(pid, isRed).isEmpty(); }))
            << errors().toStdString();
        original = readSaved();
    }
    // Selects the first tree item whose label starts with `label` (the
    // tree's type-ahead search from the root). Keys the program takes within
    // the platform's keyboard input interval of the last search add to it
    // ("Tick" then "geometry" searches "Tickgeometry"), so a new search
    // starts once that interval has run out since the program took the
    // last one's keys (however late a busy machine lets it take them).
    void selectItem(const QString &label)
    {
        const int interval = QGuiApplication::styleHints()->keyboardInputInterval();
        while (lastSearch.isValid() && lastSearch.elapsed() <= interval + 100)
            QThread::msleep(10);
        const unsigned long main = mainWindow();
        sendKey(main, XK_Home);
        typeText(main, label);
        ASSERT_TRUE(eventsHandled(main)) << "the program took no keys";
        lastSearch.start();
    }
    // Ctrl + key from the keyboard, with the pointer over the tree.
    void shortcut(KeySym key)
    {
        focusWindow(mainWindow());
        const QRect window = windowRectOf(p.processId());
        fakeKeys(window.topLeft() + QPoint(100, 200), XK_Control_L, {key});
    }
    // Enter on the selected item: its editor, or 0 when none opens.
    unsigned long openEditor()
    {
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        sendKey(mainWindow(), XK_Return);
        return newWindow(before, 10000);
    }
    QByteArray readSaved()
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Ctrl+S; true once the file is rewritten and holds `expected`.
    bool save(const QByteArray &expected)
    {
        shortcut(XK_s);
        return waitFor([&] {
            const QByteArray now = readSaved();
            return now != original && now.contains(expected);
        });
    }

    // File > Close from the keyboard: the question it asks (0 when none).
    unsigned long closeAsks()
    {
        if (!openMenu(XK_f))
            return 0;
        const std::vector<unsigned long> before = windows();
        typeKeys(0, {XK_c});
        return newWindow(before);
    }
    QString path;
    QByteArray original;
    QElapsedTimer lastSearch;
};

TEST_F(SaveReadBack, PasteIntoAFullGeometryFieldIsWhatTheFileHolds)
{
    open(QStringLiteral("paste.wrl"),
         "DEF Ball Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Sphere { } }\n"
         "DEF Tick TimeSensor { }\n"
         "Transform { translation 4 0 0 children Shape { geometry DEF Cube Box { } } }\n");
    if (HasFatalFailure())
        return;

    // A TimeSensor pasted onto the Sphere's geometry field is refused with
    // a message.
    selectItem(QStringLiteral("Tick"));
    shortcut(XK_c);
    selectItem(QStringLiteral("geometry"));
    const std::vector<unsigned long> before = windowsOfProcess(p.processId());
    shortcut(XK_v);
    const unsigned long message = newWindow(before, 10000);
    ASSERT_NE(message, 0u) << "no message refused the TimeSensor\n" << errors().toStdString();
    // A key reaches the box only once it has the keyboard.
    if (!windowHasFocus(message))
        focusWindow(message);
    ASSERT_TRUE(waitFor([&] { return windowHasFocus(message); }, qbtest::kHangGuardMs));
    pressReturn(message);
    ASSERT_TRUE(windowGone(message)) << "the message stayed open";

    // A Box takes the Sphere's place.
    selectItem(QStringLiteral("Cube"));
    shortcut(XK_c);
    selectItem(QStringLiteral("geometry"));
    shortcut(XK_v);
    ASSERT_TRUE(save("Box")) << "the world was not saved\n" << errors().toStdString();
    closeCleanly();

    const QString world = otherReaderDescription(path);
    EXPECT_EQ(world.count(QStringLiteral("VRMLTimeSensor DEF Tick")), 1) << world.toStdString();
    EXPECT_FALSE(world.contains(QStringLiteral("VRMLSphere"))) << world.toStdString();
    const int ball = world.indexOf(QStringLiteral("VRMLShape DEF Ball"));
    ASSERT_GE(ball, 0) << world.toStdString();
    const int geometry = world.indexOf(QStringLiteral("geometry"), ball);
    ASSERT_GE(geometry, 0) << world.toStdString();
    EXPECT_TRUE(world.mid(geometry).section(QLatin1Char('\n'), 1, 1).contains(QStringLiteral("VRMLBox")))
        << world.toStdString();
}

TEST_F(SaveReadBack, FieldAddedInThePrototypeEditorKeepsTheInstancesValues)
{
    open(QStringLiteral("proto.wrl"),
         "PROTO Orb [ field SFFloat rad 1 ] { Shape { appearance Appearance { material Material {"
         " diffuseColor 1 0 0 emissiveColor 1 0 0 } } geometry Sphere { radius IS rad } } }\n"
         "DEF Big Orb { rad 1.5 }\n");
    if (HasFatalFailure())
        return;
    selectItem(QStringLiteral("Orb"));
    const unsigned long editor = openEditor();
    ASSERT_NE(editor, 0u) << "the Prototype Editor did not open\n" << errors().toStdString();
    // Field Name, "extra", Apply; back in the name box, Enter is OK.
    focusWindow(editor);
    const QPoint inside = dialogMargin(p.processId());
    fakeKeys(inside, XK_Alt_L, {XK_n});
    typeText(editor, QStringLiteral("extra"));
    fakeKeys(inside, XK_Alt_L, {XK_a});
    fakeKeys(inside, XK_Alt_L, {XK_n});
    pressReturn(editor);
    ASSERT_TRUE(windowGone(editor)) << "the Prototype Editor stayed open";
    ASSERT_TRUE(save("extra")) << "the world was not saved\n" << errors().toStdString();
    closeCleanly();

    const QString saved = QString::fromUtf8(readSaved());
    EXPECT_TRUE(saved.contains(QStringLiteral("rad 1.5"))) << saved.toStdString();
    // The new field starts from its type's start value, not from rad's 1.
    EXPECT_TRUE(saved.contains(QStringLiteral("SFFloat extra 0\n"))) << saved.toStdString();
    const QString world = otherReaderDescription(path);
    const int big = world.indexOf(QStringLiteral("instance of Orb DEF Big"));
    ASSERT_GE(big, 0) << world.toStdString();
    EXPECT_TRUE(world.mid(big).contains(QStringLiteral("radius 1.5"))) << world.toStdString();
}

TEST_F(SaveReadBack, UndoOfADeleteKeepsTheSharedNodeShared)
{
    open(QStringLiteral("shared.wrl"),
         "DEF Eye Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Box { } }\n"
         "DEF Pair Transform { translation 3 0 0 children [ USE Eye ] }\n");
    if (HasFatalFailure())
        return;
    selectItem(QStringLiteral("Pair"));
    focusWindow(mainWindow());
    sendKey(mainWindow(), XK_Delete);
    shortcut(XK_z);
    ASSERT_TRUE(save("Pair")) << "the world was not saved\n" << errors().toStdString();
    closeCleanly();

    const QString world = otherReaderDescription(path);
    EXPECT_EQ(world.count(QStringLiteral("DEF Eye")), 1) << world.toStdString();
    EXPECT_EQ(world.count(QStringLiteral("USE Eye")), 1) << world.toStdString();
    EXPECT_TRUE(world.contains(QStringLiteral("VRMLTransform DEF Pair"))) << world.toStdString();
}

// A USE copy clicked in a pane is the tree's selection: Edit > Delete then
// takes the copy away and leaves its DEF original drawn (nothing selected
// would delete nothing, the DEF item selected would take the original), and
// Undo brings the copy back; in the Main pane and in the Top pane, each in a
// program of its own, so that no selection is left from the other.
TEST_F(SaveReadBack, ClickedUseCopyIsTheTreesSelectionForDelete)
{
    const auto sky = colourNear(QColor(51, 77, 128), 12);
    // The red pixels of a picture inside a box's outline.
    const auto red = [](const Screenshot &s, const Blob &box) {
        int n = 0;
        for (int y = box.box.top(); y <= box.box.bottom(); ++y)
            for (int x = box.box.left(); x <= box.box.right(); ++x)
                n += isRed(s.at(QPoint(x, y))) ? 1 : 0;
        return n;
    };
    struct Pane {
        const char *name;
        int layout;
        size_t panes, index;   // the layout's panes, and the one used (reading order)
    };
    for (const Pane &at : {Pane{"Main pane", CmdMainView, 1, 0}, Pane{"Top pane", CmdEqualizeViews, 4, 1}}) {
        SCOPED_TRACE(at.name);
        open(QStringLiteral("usecopy.wrl"),
             "Background { skyColor 0.2 0.3 0.5 }\n"
             "Transform { translation -1.5 0 0 children DEF Eye Shape { appearance Appearance {"
             " material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } } geometry Box { size 1 1 1 } } }\n"
             "DEF Pair Transform { translation 1.5 0 0 children USE Eye }\n");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(chooseMenuCommand(2, at.layout));
        // The pane's two boxes, original then copy, once two pictures in a
        // row find them in the same places.
        QRect pane;
        std::vector<Blob> boxes, last;
        ASSERT_TRUE(waitFor([&] {
            last = boxes;
            const Screenshot s = shot();
            const std::vector<QRect> panes = s.panes(sky);
            pane = panes.size() == at.panes ? panes[at.index] : QRect();
            boxes = pane.isNull() ? std::vector<Blob>() : s.blobs(isRed, 30, pane);
            std::sort(boxes.begin(), boxes.end(),
                      [](const Blob &a, const Blob &b) { return a.centre.x() < b.centre.x(); });
            return boxes.size() == 2 && last.size() == 2 && boxes[0].box == last[0].box &&
                   boxes[1].box == last[1].box;
        })) << "the pane did not show the two boxes";
        const Blob original = boxes[0], copy = boxes[1];
        ASSERT_GT(std::abs(copy.point().x() - pane.center().x()), pane.width() / 8)
            << "the copy is at the pane's centre";

        ASSERT_TRUE(clickOnce(copy.point()));
        ASSERT_TRUE(chooseMenuCommand(1, CmdEditDelete))
            << "Edit > Delete was not chosen (it is off while no item is selected)";
        Screenshot s;
        EXPECT_TRUE(waitFor([&] {
            s = shot();
            return red(s, copy) == 0;
        })) << "Edit > Delete left the copy drawn";
        EXPECT_GT(red(s, original), original.pixels * 9 / 10) << "Edit > Delete took the original away";
        shortcut(XK_z);
        EXPECT_TRUE(waitFor([&] { return red(shot(), copy) > copy.pixels * 8 / 10; }))
            << "Undo did not bring the copy back";
        ASSERT_TRUE(save("Pair")) << "the world was not saved\n" << errors().toStdString();
        closeCleanly();

        const QString world = otherReaderDescription(path);
        EXPECT_EQ(world.count(QStringLiteral("DEF Eye")), 1) << world.toStdString();
        EXPECT_EQ(world.count(QStringLiteral("USE Eye")), 1) << world.toStdString();
    }
}

TEST_F(SaveReadBack, UndoOfDeletingTheSharedNodeBringsBackItsUses)
{
    open(QStringLiteral("defheld.wrl"),
         "DEF Eye Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Box { } }\n"
         "DEF Pair Transform { translation 3 0 0 children [ USE Eye ] }\n"
         "DEF Trio Transform { translation -3 0 0 children USE Eye }\n");
    if (HasFatalFailure())
        return;
    selectItem(QStringLiteral("Eye"));
    focusWindow(mainWindow());
    sendKey(mainWindow(), XK_Delete);
    shortcut(XK_z);
    ASSERT_TRUE(save("Trio")) << "the world was not saved\n" << errors().toStdString();
    closeCleanly();

    const QString world = otherReaderDescription(path);
    EXPECT_EQ(world.count(QStringLiteral("DEF Eye")), 1) << world.toStdString();
    EXPECT_EQ(world.count(QStringLiteral("USE Eye")), 2) << world.toStdString();
    const int pair = world.indexOf(QStringLiteral("VRMLTransform DEF Pair"));
    ASSERT_GE(pair, 0) << world.toStdString();
    EXPECT_GT(world.indexOf(QStringLiteral("USE Eye"), pair), pair) << world.toStdString();
}

TEST_F(SaveReadBack, ScriptWrittenInTheDialogsKeepsItsLines)
{
    open(QStringLiteral("script.wrl"),
         "Script { }\n"
         "DEF Quiet Script { }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Box { } }\n");
    if (HasFatalFailure())
        return;
    // OK on an empty Script changes nothing.
    selectItem(QStringLiteral("Quiet"));
    unsigned long editor = openEditor();
    ASSERT_NE(editor, 0u) << "the Script Editor did not open\n" << errors().toStdString();
    pressReturn(editor);
    ASSERT_TRUE(windowGone(editor)) << "the Script Editor stayed open";

    selectItem(QStringLiteral("Script"));
    editor = openEditor();
    ASSERT_NE(editor, 0u) << "the Script Editor did not open\n" << errors().toStdString();
    const std::vector<unsigned long> before = windowsOfProcess(p.processId());
    focusWindow(editor);
    sendKey(editor, XK_e, Mod1Mask);
    const unsigned long text = newWindow(before, 10000);
    ASSERT_NE(text, 0u) << "the Edit Script dialog did not open";
    // The script is typed at the end of whatever the box holds.
    focusWindow(text);
    fakeKeys(dialogMargin(p.processId()), XK_Control_L, {XK_End});
    typeText(text, QStringLiteral("vrmlscript:"));
    sendKey(text, XK_Return);
    typeText(text, QStringLiteral("function initialize() {"));
    sendKey(text, XK_Return);
    typeText(text, QStringLiteral("}"));
    // Ctrl+Tab to OK (Tab indents the script), Enter; then Enter is the
    // Script Editor's OK.
    sendKey(text, XK_Tab, ControlMask);
    sendKey(text, XK_Return);
    ASSERT_TRUE(windowGone(text)) << "the Edit Script dialog stayed open";
    focusWindow(editor);
    pressReturn(editor);
    ASSERT_TRUE(windowGone(editor)) << "the Script Editor stayed open";
    ASSERT_TRUE(save("vrmlscript")) << "the world was not saved\n" << errors().toStdString();
    closeCleanly();

    const QString saved = QString::fromUtf8(readSaved());
    EXPECT_TRUE(saved.contains(QStringLiteral("url \"vrmlscript:\nfunction initialize() {\n}"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("DEF Script"))) << saved.toStdString();
    EXPECT_EQ(saved.count(QStringLiteral("url")), 1) << saved.toStdString();
    const QString world = otherReaderDescription(path);
    EXPECT_TRUE(world.contains(QStringLiteral("url \"vrmlscript:\nfunction initialize() {\n}"))) << world.toStdString();
}

// File > Close asks before it drops an edit: Cancel keeps the world as it
// is, Yes saves it first.
TEST_F(SaveReadBack, CloseAsksBeforeItDropsAnEdit)
{
    open(QStringLiteral("close.wrl"),
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Box { } }\n"
         "DEF Pair Transform { }\n");
    if (HasFatalFailure())
        return;
    selectItem(QStringLiteral("Pair"));
    sendKey(mainWindow(), XK_Delete);

    unsigned long question = closeAsks();
    ASSERT_NE(question, 0u) << "Close dropped the edit without asking\n" << errors().toStdString();
    sendKey(question, XK_Escape);
    ASSERT_TRUE(windowGone(question)) << "the question stayed open";
    const qint64 pid = p.processId();
    EXPECT_FALSE(pixelsInWindowOf(pid, isRed).isEmpty()) << "Cancel closed the world";
    EXPECT_EQ(readSaved(), original);

    question = closeAsks();
    ASSERT_NE(question, 0u) << "the second Close did not ask";
    pressReturn(question);   // Yes
    ASSERT_TRUE(waitFor([&] { return readSaved() != original; })) << "Yes did not save the world";
    ASSERT_TRUE(waitFor([pid] { return pixelsInWindowOf(pid, isRed).isEmpty(); })) << "the world stayed open";
    closeCleanly();

    const QString world = otherReaderDescription(path);
    EXPECT_TRUE(world.contains(QStringLiteral("VRMLShape"))) << world.toStdString();
    EXPECT_FALSE(world.contains(QStringLiteral("Pair"))) << world.toStdString();
}

// A save that cannot be written whole (here the file would pass the size
// the process may write, as on a full disk) leaves the old file as it was,
// leaves no scraps beside it, and says so (what it says is checked where
// the document saves).
TEST_F(SaveReadBack, ASaveThatCannotBeWrittenLeavesTheOldFileWhole)
{
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    open(QStringLiteral("full.wrl"),
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
         " geometry Box { } }\n"
         "DEF Pair Transform { }\n"
         "WorldInfo { info \"" + QByteArray(6000, 'x') + "\" }\n");
    if (HasFatalFailure())
        return;
    selectItem(QStringLiteral("Pair"));
    sendKey(mainWindow(), XK_Delete);
    const std::vector<unsigned long> before = windows();
    shortcut(XK_s);
    const unsigned long message = newWindow(before);
    ASSERT_NE(message, 0u) << "the failed save said nothing\n" << errors().toStdString();
    pressReturn(message);
    ASSERT_TRUE(windowGone(message));

    EXPECT_EQ(readSaved(), original);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".qbsave-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    // The world keeps its edit: Close still asks.
    const unsigned long question = closeAsks();
    EXPECT_NE(question, 0u) << "the world counted as saved";
    const QString world = otherReaderDescription(path);
    EXPECT_TRUE(world.contains(QStringLiteral("DEF Pair"))) << world.toStdString();
}

}  // namespace
