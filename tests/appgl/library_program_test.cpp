// The libraries in the real program: a material dragged from its palette
// onto a shape in the main pane, and an object added to the library from
// the tree that, after a new start, is dragged back into the tree.
#include <QCursor>
#include <QDir>
#include <QFileInfo>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLGroup.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "core/MwRuntime.h"

#include "library/Library.h"
#include "library/LibraryCategories.h"
#include "library/LibraryPaths.h"
#include "library/ui/LibDragSources.h"
#include "platform/AppGlobals.h"
#include "platform/Profile.h"
#include "res/Art.h"
#include "tests/support/ProgramDriver.h"
#include "tests/library/LibraryFill.h"

#include <X11/extensions/Xfixes.h>

namespace {

using namespace qbprogram;

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

// A box lit red, not glowing, so that a texture drawn on it shows.
const char kLitRedBox[] = "#VRML V2.0 utf8\n"
                          "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
                          " geometry Box { size 2 2 2 } }\n";

// TRUE when the X server shows the cursor of a library drag of the kind
// offering its drop: the library's picture with the arrow's tip at the
// pointer.
bool offersDrop(int dragKind)
{
    const QCursor library = qbCursor(LibDragCursorId(dragKind));
    const QImage picture = library.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    int fixesEvent = 0, fixesError = 0;
    bool shows = false;
    if (XFixesQueryExtension(x, &fixesEvent, &fixesError))
        if (XFixesCursorImage *c = XFixesGetCursorImage(x)) {
            const int left = c->xhot - library.hotSpot().x(), top = c->yhot - library.hotSpot().y();
            shows = left >= 0 && top >= 0 && left + picture.width() <= c->width &&
                    top + picture.height() <= c->height;
            for (int y = 0; shows && y < picture.height(); ++y)
                for (int x = 0; shows && x < picture.width(); ++x)
                    shows = uint(c->pixels[(top + y) * c->width + left + x]) == picture.pixel(x, y);
            XFree(c);
        }
    XCloseDisplay(x);
    return shows;
}

// A user's drag of a library item of `dragKind` with the left button from
// `from` to `to` in a window of process `pid`. A drag starts once the
// pointer has moved a little inside the source: a few small steps first,
// and the rest of the way once the program shows its drag window (the drag
// has begun). At `to` the button is let go once the cursor offers the drop,
// as a user would. The drag is done when the drag window has gone. Returns
// FALSE when the drag never began (the button is let go where the pointer
// is) or never ended.
bool fakeDrag(qint64 pid, int dragKind, QPoint from, QPoint to)
{
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    const auto moveTo = [x](QPoint at) {
        XTestFakeMotionEvent(x, -1, at.x(), at.y(), CurrentTime);
        XSync(x, False);
    };
    const std::vector<unsigned long> before = windowsOfProcess(pid);
    const auto dragWindowShown = [&] {
        for (unsigned long w : windowsOfProcess(pid))
            if (std::find(before.begin(), before.end(), w) == before.end())
                return true;
        return false;
    };
    moveTo(from);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    const QPoint step = to - from;
    const int length = std::max(1, std::max(std::abs(step.x()), std::abs(step.y())));
    // 2, 4, 6, 8, then 20 pixels along the way (beyond the start distance).
    for (int px : {2, 4, 6, 8, 20})
        moveTo(from + QPoint(step.x() * std::min(px, length) / length, step.y() * std::min(px, length) / length));
    const bool began = waitUntil(dragWindowShown);
    if (began) {
        for (int i = 1; i <= 20; ++i)
            moveTo(from + QPoint(step.x() * i / 20, step.y() * i / 20));
        moveTo(to + QPoint(1, 0));
        waitUntil([&] { return offersDrop(dragKind); });
    }
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
    return began && waitUntil([&] { return !dragWindowShown(); });
}

class LibraryProgram : public Program {
protected:
    // The main window's part left of xLimit (a root-window x), `below`
    // pixels below its top: the tree pane, where the tests look for rows.
    QRect treeArea(int xLimit, int below)
    {
        return treePaneArea(windowRectOf(p.processId()), below, xLimit - 1);
    }
    // The tree's highlighted row; empty when none.
    QRect selectedTreeRow(int xLimit) { return selectedRowIn(treeArea(xLimit, 90)); }
    // The dark (text) pixels of the tree pane, below the bars.
    int treeInk(int xLimit)
    {
        const QImage img = grabScreen(treeArea(xLimit, 110));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 40; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90)
                    ++n;
            }
        return n;
    }
    // Where a palette goes: the screen's lower right corner, clear of the
    // tree pane and of the world's box.
    static QPoint paletteCorner()
    {
        const QRect screen = screenRect();
        return QPoint(screen.width() - 480, screen.height() - 400);
    }
    // Opens a library palette ("&Libraries", "&Import From...", then `key`)
    // and moves it out of the way of the main window (there is no window
    // manager to ask); its window once it shows pixels `match` accepts.
    // The menus are reached after a click beside the world's `box`: a
    // click on it would pick it, and the tree would show more rows.
    template <class Match>
    unsigned long openPalette(const QRect &box, unsigned long key, Match match)
    {
        const qint64 pid = p.processId();
        unsigned long palette = 0;
        const auto shown = [&] {
            for (unsigned long w : windowsOfProcess(pid))
                if (w != windowOfProcess(pid) && !pixelsInWindow(w, match).isEmpty()) {
                    palette = w;
                    return true;
                }
            return false;
        };
        // A click in the pane gives the window the keyboard, as a user's does.
        if (!mainWindowHasFocus(pid) && !clickOnce(QPoint(box.right() + 20, box.top() + 10)))
            return 0;
        if (!openMenu(XK_l) || !keyOpensSubmenu(XK_i))
            return 0;
        if (!chooseFromMenu({key}) || !waitFor(shown))
            return 0;
        moveWindow(palette, paletteCorner());
        // The main window shows what the palette covered once it has drawn
        // that part again.
        return windowSettled(windowOfProcess(pid)) ? palette : 0;
    }
    // Drags from the palette's preview (pixels `match` accepts) to `to`,
    // and waits for `done`.
    template <class Match, class Done>
    bool dragFromPreview(unsigned long palette, int dragKind, Match match, QPoint to, Done done)
    {
        QRect preview;
        if (!waitFor([&] { return !(preview = pixelsInWindow(palette, match)).isEmpty() &&
                                  preview.left() >= paletteCorner().x(); }))
            return false;
        // One drag: it reports whether the drag began and ended.
        return fakeDrag(p.processId(), dragKind, preview.center(), to) && waitFor(done);
    }
    // Ends a program whose world has changed: Return answers the question
    // about saving it.
    void closeSavingChanges()
    {
        const std::vector<unsigned long> before = windowsOfProcess(p.processId());
        ::kill(pid_t(p.processId()), SIGTERM);
        const unsigned long question = newWindow(before);
        ASSERT_TRUE(question) << "no save question: the world did not change";
        pressReturn(question);
        ASSERT_TRUE(qbprogram::ended(p)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitCode(), 0);
    }
    // The library of a kind as an earlier run left it, in this test's base
    // folder and settings file.
    template <class Kind, class Make>
    void leaveLibrary(std::initializer_list<const char *> descriptions, Make make)
    {
        const QString saved = Profile::app().path();
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        const std::string base = dir.path().toStdString();
        LibraryPaths::setFolders(base, base + "/Texture/", base + "/Material/", base + "/Object/", base + "/XForm/");
        LibraryCategories().Save();
        Kind library;
        fillLibrary(library, descriptions, make);
        Profile::app().setPath(saved);
    }
    QByteArray savedWorld()
    {
        QFile world(dir.filePath(QStringLiteral("red.wrl")));
        return world.open(QIODevice::ReadOnly) ? world.readAll() : QByteArray();
    }
};

TEST_F(LibraryProgram, ARealDragOfALibraryMaterialPaintsTheShapeUnderIt)
{
    // The library as an earlier run left it: one green material.
    leaveLibrary<MaterialLibrary>({"Leaf"}, [] {
        auto *green = new SoMaterial;
        green->diffuseColor.setValue(0, 1, 0);
        green->emissiveColor.setValue(0, 1, 0);
        return green;
    });

    start(write(QStringLiteral("red.wrl"), kRedBox));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << "state " << p.state() << " exit " << p.exitCode() << ":\n"
                                << p.readAllStandardError().constData();
    const unsigned long palette = openPalette(red, XK_m, isGreen);
    ASSERT_TRUE(palette) << "the material palette never showed its item";
    const QPoint to = red.center();
    EXPECT_TRUE(dragFromPreview(palette, LibDragMaterial, isGreen, to, [&] {
        const QRect green = pixelsInWindowOf(pid, isGreen);
        return !green.isEmpty() && green.contains(to);
    })) << "the box never took the dragged material";
    closeSavingChanges();
    EXPECT_TRUE(savedWorld().contains("diffuseColor 0 1 0"));
}

// "Add To Object Library" on the world's Shape, a new start of the program,
// and a real drag of the new item from the object palette onto the tree's
// root item, which inserts a second box.
TEST_F(LibraryProgram, AnObjectAddedToTheLibraryIsThereAfterARestartAndDropsIntoTheTree)
{
    start(write(QStringLiteral("red.wrl"), kRedBox));
    const qint64 pid = p.processId();
    QRect red = settledRedBox(), root;
    ASSERT_FALSE(red.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !(root = selectedTreeRow(red.left())).isEmpty(); }));
    // The Shape is the row under the root.
    const QPoint shapeRow(root.left() + 80, root.center().y() + root.height());
    ASSERT_TRUE(clickOnce(shapeRow));
    ASSERT_TRUE(waitFor([&] { return selectedTreeRow(red.left()).contains(shapeRow); }))
        << "the Shape row never took the selection";
    const std::vector<unsigned long> before = windowsOfProcess(pid);
    ASSERT_TRUE(openMenu(XK_e)) << "the Edit menu never opened";
    ASSERT_TRUE(keyOpensSubmenu(XK_l)) << "no Library menu";
    ASSERT_TRUE(chooseFromMenu({XK_o})) << "the menus stayed open";
    ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() >= 2 && windowAreasOf(pid)[1] > 200 * 100; }))
        << "Add To Object Library never asked for the item";
    const unsigned long dialog = newWindow(before);
    ASSERT_TRUE(dialog);
    // Its fields take keys once the dialog has the keyboard.
    ASSERT_TRUE(focusWindow(dialog)) << "the dialog never took the keyboard";
    typeText(dialog, QStringLiteral("crate"));
    qbprogram::sendKey(dialog, XK_Tab);
    // The DEF name: the dropped item's row in the tree shows it.
    typeText(dialog, QStringLiteral("WoodenCrateBox"));
    pressReturn(dialog);
    const auto recorded = [&] {
        for (const QFileInfo &f : QDir(dir.filePath(QStringLiteral("Object"))).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("crate"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(recorded)) << "the object library never recorded the item";
    ASSERT_TRUE(windowGone(dialog));
    closeCleanly();

    // A new start: the object palette shows the item, read from its file.
    start(dir.filePath(QStringLiteral("red.wrl")));
    red = settledRedBox();
    ASSERT_FALSE(red.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !(root = selectedTreeRow(red.left())).isEmpty(); }));
    const unsigned long palette = openPalette(red, XK_o, isRed);
    ASSERT_TRUE(palette) << "the object palette never showed the item";
    // The dropped Shape adds its rows (dark text) to the tree.
    const int ink = treeInk(red.left());
    EXPECT_TRUE(dragFromPreview(palette, LibDragObject, isRed, root.center(), [&] { return treeInk(red.left()) > ink + 100; }))
        << "the tree never showed the dropped item";
    closeSavingChanges();
    EXPECT_EQ(savedWorld().count("geometry Box"), 2);
    // The item keeps the DEF name it was given.
    EXPECT_TRUE(savedWorld().contains("DEF WoodenCrateBox Shape"));
}

// An object item dropped on the pane's empty space goes to the world's root:
// the world gets a second box.
TEST_F(LibraryProgram, AnObjectDroppedOnEmptyPaneSpaceJoinsTheWorld)
{
    // The object library as an earlier run left it: the red box.
    const QByteArray item = write(QStringLiteral("item.wrl"), kRedBox).toLocal8Bit();
    leaveLibrary<ObjectLibrary>({"Crate"}, [&] { return MwRuntime::readFile(item.constData(), TRUE); });

    start(write(QStringLiteral("red.wrl"), kRedBox));
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const unsigned long palette = openPalette(red, XK_o, isRed);
    ASSERT_TRUE(palette) << "the object palette never showed its item";
    const int ink = treeInk(red.left());
    // A drop selects where it went; the new rows may lie below the tree's
    // visible part. Either shows that it took (a second drag would drop the
    // box again).
    const QRect selected = selectedTreeRow(red.left());
    // Below the box, in the pane, where nothing is drawn; above it where
    // the palette lies below (a small screen).
    QPoint empty(red.center().x() + red.width() / 3, red.bottom() + 30);
    if (rootRectOf(palette).adjusted(-10, -10, 10, 10).contains(empty))
        empty.setY(red.top() - 30);
    EXPECT_TRUE(dragFromPreview(palette, LibDragObject, isRed, empty, [&] {
        return treeInk(red.left()) != ink || selectedTreeRow(red.left()) != selected;
    })) << "the tree never showed the dropped item";
    closeSavingChanges();
    EXPECT_EQ(savedWorld().count("geometry Box"), 2) << savedWorld().constData();
}

// A texture dragged from the texture palette onto the box in the main pane
// goes into the world; the panes draw without textures until the pane's
// "Rendering" > "Still" > "Default" is chosen, and then the box shows the
// texture's green.
TEST_F(LibraryProgram, ADroppedTextureShowsOnceThePaneDrawsTextures)
{
    QDir().mkpath(dir.filePath(QStringLiteral("Texture")));
    QImage leaf(16, 16, QImage::Format_RGB32);
    leaf.fill(QColor(0, 255, 0));
    ASSERT_TRUE(leaf.save(dir.filePath(QStringLiteral("Texture/leaf.png"))));
    const QByteArray image = dir.filePath(QStringLiteral("Texture/leaf.png")).toLocal8Bit();
    leaveLibrary<TextureLibrary>({"Leaf"}, [&] {
        auto *texture = new SoTexture2;
        texture->filename.setValue(image.constData());
        return texture;
    });

    start(write(QStringLiteral("red.wrl"), kLitRedBox));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    const unsigned long palette = openPalette(red, XK_t, isGreen);
    ASSERT_TRUE(palette) << "the texture palette never showed its item";
    // The tree opens on the new texture: its rows' text shows.
    const QRect main = windowRectOf(pid);
    const QRect tree(main.left() + 40, red.top() - 20, red.left() - main.left() - 60, red.height() + 40);
    const auto ink = [&] { return inkIn(tree); };
    const int before = ink();
    ASSERT_TRUE(dragFromPreview(palette, LibDragTexture, isGreen, red.center(), [&] { return ink() != before; }))
        << "the tree never showed the dropped texture";
    // The panes draw without textures: the box stays red.
    ASSERT_TRUE(pixelsInWindowOf(pid, isGreen, red).isEmpty()) << "textures are drawn from the start";

    // The main pane's context menu: "&Rendering", "&Still", "&Default".
    const QPoint beside(red.right() + 20, red.center().y());
    ASSERT_TRUE(clickOnce(beside, 3));
    ASSERT_TRUE(waitFor([&] { return windowAreasOf(pid).size() >= 2; })) << "no context menu";
    ASSERT_TRUE(keyOpensSubmenu(XK_r));
    ASSERT_TRUE(keyOpensSubmenu(XK_s));
    ASSERT_TRUE(chooseFromMenu({XK_d}));
    EXPECT_TRUE(waitFor([&] { return pixelsInWindowOf(pid, isGreen, red).width() > red.width() / 2; }))
        << "the box does not show the texture";
    closeSavingChanges();
    EXPECT_TRUE(savedWorld().contains("ImageTexture")) << savedWorld().constData();
}

// A world whose box lies in a Group; the object item is a bigger green box
// that hides the red one once it is in the world.
const char kGroupedRedBox[] = "#VRML V2.0 utf8\n"
                              "Group { children [ Shape { appearance Appearance { material Material {"
                              " diffuseColor 1 0 0 emissiveColor 1 0 0 } } geometry Box { size 2 2 2 } } ] }\n";
const char kGreenBox[] = "#VRML V2.0 utf8\n"
                         "Shape { appearance Appearance { material Material { diffuseColor 0 1 0 emissiveColor 0 1 0 } }"
                         " geometry Box { size 2.4 2.4 2.4 } }\n";

// An object dropped on a grouping node's "children" item goes into that
// field; over the tree's empty space the drag shows the cursor of a refused
// drop, and releasing there adds nothing.
TEST_F(LibraryProgram, AnObjectDroppedOnAChildrenItemGoesIntoThatGroup)
{
    const QByteArray item = write(QStringLiteral("item.wrl"), kGreenBox).toLocal8Bit();
    leaveLibrary<ObjectLibrary>({"Crate"}, [&] { return MwRuntime::readFile(item.constData(), TRUE); });

    start(write(QStringLiteral("red.wrl"), kGroupedRedBox));
    const qint64 pid = p.processId();
    const QRect red = settledRedBox();
    ASSERT_FALSE(red.isEmpty()) << p.readAllStandardError().constData();
    QRect root;
    ASSERT_TRUE(waitFor([&] { return !(root = selectedTreeRow(red.left())).isEmpty(); }));
    // The tree as the world opens it, a row each: the world, Group,
    // bboxCenter, bboxSize, children, Shape, appearance, Appearance,
    // geometry, Box; then empty space.
    const auto row = [&](int i) { return QPoint(root.left() + 60, root.center().y() + i * root.height()); };
    const QPoint children = row(4), empty = row(14);
    ASSERT_LT(empty.y(), windowRectOf(pid).bottom() - 40);

    const unsigned long palette = openPalette(red, XK_o, isGreen);
    ASSERT_TRUE(palette) << "the object palette never showed its item";
    QRect preview;
    ASSERT_TRUE(waitFor([&] { return !(preview = pixelsInWindow(palette, isGreen)).isEmpty() &&
                                     preview.left() >= paletteCorner().x(); }));

    // A drag held over the tree: over the children item the cursor is the
    // object library's, which offers the drop; over empty space it is not,
    // and letting go there adds nothing.
    Display *x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x);
    const auto moveTo = [x](QPoint at) {
        XTestFakeMotionEvent(x, -1, at.x(), at.y(), CurrentTime);
        XFlush(x);
    };
    moveTo(preview.center());
    const std::vector<unsigned long> windowsBefore = windowsOfProcess(pid);
    const auto dragWindowShown = [&] {
        for (unsigned long w : windowsOfProcess(pid))
            if (std::find(windowsBefore.begin(), windowsBefore.end(), w) == windowsBefore.end())
                return true;
        return false;
    };
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    // A drag starts once the pointer has moved a little: 30 px is more than
    // the platform's start distance.
    for (int i = 1; i <= 10; i++)
        moveTo(preview.center() + QPoint(-3 * i, 0));
    ASSERT_TRUE(waitFor(dragWindowShown)) << "no drag started";
    moveTo(children);
    // Where the drag can drop, the tree selects the item under it.
    EXPECT_TRUE(waitFor([&] { return selectedTreeRow(red.left()).contains(children); }))
        << "the children item does not take the drop";
    EXPECT_TRUE(waitFor([] { return offersDrop(LibDragObject); }))
        << "over the children item the cursor does not offer the drop";
    moveTo(empty);
    EXPECT_TRUE(waitFor([] { return !offersDrop(LibDragObject); }))
        << "over empty space the cursor offers a drop that does nothing";
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
    XCloseDisplay(x);
    // The drag has ended once its window has gone; the next drag may show
    // the same window again.
    ASSERT_TRUE(waitFor([&] {
        const std::vector<unsigned long> now = windowsOfProcess(pid);
        return std::all_of(now.begin(), now.end(), [&](unsigned long w) {
            return std::find(windowsBefore.begin(), windowsBefore.end(), w) != windowsBefore.end();
        });
    })) << "the drag never ended";

    // Dropped on the children item, the green box goes into the Group.
    EXPECT_TRUE(dragFromPreview(palette, LibDragObject, isGreen, children, [&] {
        return pixelsInWindowOf(pid, isGreen, red).width() > red.width() / 2;
    })) << "the dropped box never showed";
    // The tree draws the selection in its own time, after or before the pane.
    EXPECT_TRUE(waitFor([&] { return selectedTreeRow(red.left()).contains(children); }))
        << "the children item is not selected";
    closeSavingChanges();
    const QByteArray world = savedWorld();
    EXPECT_EQ(world.count("geometry Box"), 2) << world.constData();
    SoInput in;
    in.setBuffer(world.constData(), size_t(world.size()));
    SoSeparator *scene = SoDB::readAll(&in);
    ASSERT_TRUE(scene) << "the scene library cannot read the saved world";
    scene->ref();
    // One Group at the top, holding both boxes.
    ASSERT_EQ(scene->getNumChildren(), 1);
    ASSERT_TRUE(scene->getChild(0)->isOfType(SoVRMLGroup::getClassTypeId()));
    EXPECT_EQ(static_cast<SoVRMLGroup *>(scene->getChild(0))->getNumChildren(), 2);
    scene->unref();
}

}  // namespace
