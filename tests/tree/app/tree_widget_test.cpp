// The tree pane as the user works it with the mouse and keys: a right click
// opens the tree's context menu and its commands act on the clicked item;
// renaming a row (F2, typing, Enter) gives the node its DEF name, saved; a
// library object dragged over the pane and dropped on an item goes there.
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/app/WorldEditFixture.h"
#include "tests/tree/TreeFixture.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeView.h"

namespace {

const char kWorld[] =
    "DEF Box1 Transform { children [\n"
    "  DEF First Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } } geometry Box { } }\n"
    "  DEF Last Shape { geometry Sphere { } }\n"
    "] }\n";

// What a context menu showed, and the entry taken from it.
struct MenuChoice {
    QString take;          // the entry's text ("&Delete")
    QStringList shown;     // every entry, "(off)" after a disabled one
    bool stop = false;
};

// Once the context menu shows (the event loop of its exec runs this), the
// entry is highlighted and taken with Enter as from the keyboard.
void takeWhenShown(const std::shared_ptr<MenuChoice> &choice)
{
    QTimer::singleShot(0, [choice] {
        if (choice->stop)
            return;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            takeWhenShown(choice);
            return;
        }
        QAction *take = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            choice->shown << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
            if (a->text() == choice->take)
                take = a;
        }
        if (take)
            menu->setActiveAction(take);
        QTest::keyClick(menu, take ? Qt::Key_Return : Qt::Key_Escape);
    });
}

// Entries below `h` (and itself) of the control that have children and are
// not open.
int closedBelow(const QtTreeControl *c, TreeHandle h)
{
    int closed = c->hasChildren(h) && !c->IsExpanded(h) ? 1 : 0;
    for (TreeHandle k = c->GetChildItem(h); k; k = c->GetNextSiblingItem(k))
        closed += closedBelow(c, k);
    return closed;
}

class TreeWidget : public WorldEditTest {
protected:
    void SetUp() override
    {
        WorldEditTest::SetUp();
        doc = openWorld(kWorld);
        ASSERT_TRUE(doc);
        w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
        ASSERT_TRUE(w);
        QWidget *window = w->window();
        window->resize(1000, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        theLibraryDrag.Clear();
        WorldEditTest::TearDown();
    }
    QtTreeControl *control() const { return QtTreeControl::of(w); }
    // The row of an item, its branch opened and in sight.
    QModelIndex rowOf(TreeItem *item)
    {
        TreeItem *was = doc->objectTree()->GetSelectedItem();
        item->Select();
        if (was)
            was->Select();
        const QModelIndex row = control()->indexOf(item->treeHandle);
        if (row.isValid()) {
            w->scrollTo(row);
            pumpUntil([this, row] { return w->viewport()->rect().contains(w->visualRect(row)); });
        }
        return row;
    }
    QPoint centreOf(TreeItem *item)
    {
        const QModelIndex row = rowOf(item);
        return row.isValid() ? w->visualRect(row).center() : QPoint(-1, -1);
    }
    // A right click on the item's row through the window, as the window
    // system delivers it (press, release and the context menu request).
    QStringList rightClick(TreeItem *item, const QString &take)
    {
        auto choice = std::make_shared<MenuChoice>();
        choice->take = take;
        const QPoint at = centreOf(item);
        takeWhenShown(choice);
        QWindow *window = w->window()->windowHandle();
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, w->viewport()->mapTo(w->window(), at));
        choice->stop = true;
        return choice->shown;
    }
    // The row's label editor once it shows (nullptr before).
    QLineEdit *labelEditor() const
    {
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    TreeItem *nodeItem(const char *name)
    {
        const NodeItemList *items = doc->objectTree()->ItemsOfNode(SoNode::getByName(name));
        return items && !items->empty() ? items->front() : nullptr;
    }
    QbBuildDoc *doc = nullptr;
    ObjectTreeWidget *w = nullptr;
};

TEST_F(TreeWidget, RightClickOpensTheContextMenuAndItsCommandsActOnTheItem)
{
    // Delete, taken from the menu of the Material's row.
    TreeItem *red = nodeItem("Red");
    ASSERT_TRUE(red);
    TreeItem *material = red->parent;
    const QStringList shown = rightClick(red, QStringLiteral("&Delete"));
    EXPECT_EQ(shown, (QStringList{"&Delete", "&Edit", "&Hide", "&Show (off)", "Add To &Library",
                                  "&Collapse All Children", "E&xpand All Children", "Show &PROTO Children (off)",
                                  "&IS  (off)"}));
    auto *appearance = material->parent->GetNode();
    EXPECT_EQ(material->ChildCount(), 0);
    EXPECT_EQ(static_cast<SoSFNode *>(appearance->getField("material"))->getValue(), nullptr);
    EXPECT_TRUE(doc->isModified());
    ASSERT_TRUE(canRun(doc, CmdEditUndo));
    run(doc, CmdEditUndo);
    ASSERT_EQ(material->ChildCount(), 1);

    // Edit on a field's row opens its dialog.
    TreeItem *colour = field(nodeItem("Red"), "diffuseColor");
    ASSERT_TRUE(colour);
    ui->modalDialogs.clear();
    rightClick(colour, QStringLiteral("&Edit"));
    EXPECT_EQ(ui->modalDialogs.size(), 1);

    // Expand All Children opens every branch below the Transform's row.
    TreeItem *box = nodeItem("Box1");
    rightClick(box, QStringLiteral("E&xpand All Children"));
    ASSERT_TRUE(rowOf(box).isValid());
    EXPECT_EQ(closedBelow(control(), box->treeHandle), 0);
}

TEST_F(TreeWidget, RenamingARowGivesTheNodeItsDefNameAndSavesIt)
{
    TreeItem *last = nodeItem("Last");
    ASSERT_TRUE(last);
    ASSERT_TRUE(rowOf(last).isValid());
    last->Select();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F2);
    QLineEdit *edit = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (edit = labelEditor()) != nullptr; }));
    EXPECT_EQ(edit->text(), QStringLiteral("Last"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Round ball"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The edit ends once the event loop has taken the key.
    EXPECT_TRUE(pumpUntil([last] { return last->label == QLatin1String("Round_ball"); }));
    EXPECT_EQ(control()->indexOf(last->treeHandle).data().toString(), QStringLiteral("Round_ball"));
    EXPECT_EQ(last->label, QStringLiteral("Round_ball"));
    EXPECT_TRUE(doc->isModified());
    const QString path = dir.filePath(QStringLiteral("renamed.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("DEF Round_ball Shape")) << saved.constData();

    // A field's row is not renamed.
    TreeItem *geometry = field(last, "geometry");
    rowOf(geometry);
    geometry->Select();
    QTest::keyClick(w, Qt::Key_F2);
    QCoreApplication::processEvents();
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(geometry->label, QStringLiteral("geometry"));
}

// A click on the selected row renames it once the double-click time is over;
// a double click is the item's Edit instead and leaves no rename waiting
// (which the view would refuse, with a complaint on the terminal).
TEST_F(TreeWidget, ClickOnTheSelectedRowRenamesItADoubleClickEditsIt)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        warnings << m;
    });
    TreeItem *last = nodeItem("Last");
    ASSERT_TRUE(last);
    const QPoint at = centreOf(last);
    QWindow *window = w->window()->windowHandle();
    const QPoint inWindow = w->viewport()->mapTo(w->window(), at);
    last->Select();

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_TRUE(w->renamePending());
    QLineEdit *edit = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (edit = labelEditor()) != nullptr; })) << "a click on the selected row never started the rename";
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !edit->isVisible(); }));

    ui->modalHandler = [](QDialog *d) { d->reject(); };
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->renamePending()) << "the double click went on to rename the row";
    EXPECT_FALSE(labelEditor());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("edit")).isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeWidget, ALibraryObjectDraggedOverThePaneGoesWhereItIsDropped)
{
    const QString object = write(QStringLiteral("lamp.wrl"), "#VRML V2.0 utf8\nDEF Lamp PointLight { }\n");
    theLibraryDrag.Set(nullptr, LibDragObject, 1);
    theLibraryDrag.path = object;
    QMimeData data;
    data.setData(QLatin1String(ObjectTreeWidget::libraryMimeType()), QByteArray("object"));
    QWidget *port = w->viewport();

    // Over a field that holds no node the drop is refused; over the
    // Transform's children it is taken, and that row is selected.
    TreeItem *colour = field(nodeItem("Red"), "diffuseColor");
    TreeItem *children = field(nodeItem("Box1"), "children");
    ASSERT_TRUE(colour && children);
    QDragEnterEvent enter(centreOf(colour), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent overColour(centreOf(colour), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &overColour);
    EXPECT_FALSE(overColour.isAccepted());
    EXPECT_EQ(theLibraryDrag.overTarget, 0);
    const QPoint at = centreOf(children);
    QDragMoveEvent overChildren(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &overChildren);
    EXPECT_TRUE(overChildren.isAccepted());
    EXPECT_EQ(theLibraryDrag.overTarget, 1);
    EXPECT_TRUE(children->selected);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &drop);
    EXPECT_FALSE(theLibraryDrag.active);

    SoNode *lamp = SoNode::getByName("Lamp");
    ASSERT_TRUE(lamp);
    auto *transform = static_cast<SoGroup *>(SoNode::getByName("Box1"));
    SoField *kids = transform->getField("children");
    SbString text;
    kids->get(text);
    // A light goes first among the children.
    EXPECT_EQ(children->GetChild(0)->GetNode(), lamp);
    const QByteArray kidsText(text.getString());
    EXPECT_LT(kidsText.indexOf("DEF Lamp PointLight"), kidsText.indexOf("DEF First")) << text.getString();
    ASSERT_TRUE(canRun(doc, CmdEditUndo));
    run(doc, CmdEditUndo);
    EXPECT_EQ(children->ChildCount(), 2);
}

// The branch keys and the branch button, as in any tree: they open and close
// the caret row's branch and step into and out of it; rows below follow.
TEST_F(TreeWidget, BranchKeysAndButtonOpenAndCloseTheCaretRow)
{
    TreeItem *shape = nodeItem("First");
    ASSERT_TRUE(shape && shape->parent);
    ASSERT_TRUE(rowOf(shape).isValid());
    shape->Select();
    w->setFocus();
    ASSERT_TRUE(pumpUntil([this] { return w->hasFocus(); }));
    QtTreeControl *c = control();
    c->Expand(shape->treeHandle, true);
    c->Sync();
    const int open = w->model()->rowCount();
    int closed = -1;   // the rows with the Shape's branch closed
    struct Step {
        Qt::Key key;
        bool expanded;      // the Shape's branch afterwards
        TreeItem *caret;    // the caret's item afterwards
    };
    const Step steps[] = {
        {Qt::Key_Minus, false, shape},
        {Qt::Key_Plus, true, shape},
        {Qt::Key_Left, false, shape},
        {Qt::Key_Left, false, shape->parent},
        {Qt::Key_Right, false, shape},
        {Qt::Key_Right, true, shape},
        {Qt::Key_Right, true, shape->children.front()},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QTest::toString(s.key));
        QTest::keyClick(w, s.key);
        c->Sync();
        EXPECT_EQ(c->IsExpanded(shape->treeHandle), s.expanded);
        if (closed < 0 && !s.expanded)
            closed = w->model()->rowCount();
        EXPECT_LT(closed, open);
        EXPECT_EQ(w->model()->rowCount(), s.expanded ? open : closed);
        EXPECT_EQ(doc->objectTree()->GetSelectedItem(), s.caret);
        EXPECT_EQ(QtTreeControl::handleOf(w->currentIndex()), s.caret->treeHandle);
    }
    // The button left of the Shape's icon opens its branch; a click on the
    // label does not.
    shape->Select();
    QTest::keyClick(w, Qt::Key_Minus);
    c->Sync();
    ASSERT_FALSE(c->IsExpanded(shape->treeHandle));
    const QModelIndex row = rowOf(shape);
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->visualRect(row).center());
    c->Sync();
    EXPECT_FALSE(c->IsExpanded(shape->treeHandle));
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->buttonRect(row).center());
    c->Sync();
    EXPECT_TRUE(c->IsExpanded(shape->treeHandle));
    EXPECT_EQ(w->model()->rowCount(), open);
    EXPECT_EQ(doc->objectTree()->GetSelectedItem(), shape);
}

// A tree pane alone in a window, with its control, view and host.
struct BareTree {
    BareTree()
    {
        w->setGeometry(0, 0, 240, 300);
        w->setTreeView(&view);
        window.resize(240, 300);
    }
    ~BareTree() { w->setTreeView(nullptr); }
    RecordingHost host;
    QWidget window;
    ObjectTreeWidget *w = new ObjectTreeWidget(&window);
    QtTreeControl control{w};
    TreeView view{&host, &control};
};

// The pointer moved over the tree, no button held, shows the wait cursor
// while the tree's world is read and the arrow once it has been read.
TEST(TreeCursor, MovingOverTheTreeShowsTheWaitCursorWhileItsWorldIsRead)
{
    BareTree t;
    RecordingHost &host = t.host;
    QWidget &window = t.window;
    ObjectTreeWidget *w = t.w;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *shown = window.windowHandle();
    const struct {
        bool reading;
        Qt::CursorShape cursor;
    } moves[] = {{true, Qt::WaitCursor}, {false, Qt::ArrowCursor}, {true, Qt::WaitCursor}, {false, Qt::ArrowCursor}};
    int i = 0;
    for (const auto &m : moves) {
        host.reading = m.reading;
        const QPoint at = w->viewport()->mapTo(&window, QPoint(30 + 7 * i++, w->viewport()->height() - 40));
        QTest::mouseMove(shown, at);
        EXPECT_EQ(w->cursor().shape(), m.cursor) << "reading " << m.reading << ", move " << i;
    }
}

// A tree given the keyboard before its world is built (a busy machine builds
// it after the window shows): the view makes its one row current without
// selecting it. Once built, the root is selected as well as current.
TEST(TreeCaret, ARootBuiltAfterTheViewTookTheKeyboardShowsSelected)
{
    BareTree t;
    QWidget &window = t.window;
    ObjectTreeWidget *w = t.w;
    QtTreeControl &control = t.control;
    TreeView &view = t.view;
    view.SetRootLabel(QStringLiteral("late.wrl"));
    control.Sync();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    w->setFocus();
    ASSERT_TRUE(qbtest::pumpUntil([w] { return w->hasFocus(); }));
    SoGroup *world = new SoGroup;
    world->ref();
    world->addChild(new SoSeparator);
    view.BeginAttach(world, QStringLiteral("late.wrl"));
    ASSERT_TRUE(view.ContinueAttach(-1));
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        control.Sync();
        return QtTreeControl::handleOf(w->currentIndex()) == view.GetSelectedItem()->treeHandle;
    }));
    EXPECT_TRUE(w->selectionModel()->isSelected(w->currentIndex()));
    world->unref();
}

}  // namespace

