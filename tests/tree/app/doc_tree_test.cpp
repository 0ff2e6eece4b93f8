// The object tree inside the editor: built when a world is attached, Enter
// on a colour item runs the colour editor, Delete and Undo through the
// document's commands, the undo stack cleared by saving.
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "kit/SoMfcColorEditor.h"
#include "core/MwReader.h"
#include "nodes/MwElevationGrid.h"
#include "platform/Commands.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tree/FieldItems.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeView.h"
#include "tests/app/WorldEditFixture.h"
#include "tests/support/EventLoop.h"

namespace {

using qbtest::pumpUntil;

// The view's rows as shown: each label after a space per level.
QStringList shownRows(QAbstractItemView *w)
{
    QStringList rows;
    QtTreeControl *c = QtTreeControl::of(w);
    if (!c)
        return rows;
    c->Sync();
    for (int r = 0; r < w->model()->rowCount(); r++) {
        const QModelIndex i = w->model()->index(r, 0);
        rows << QString(c->depth(QtTreeControl::handleOf(i)), QLatin1Char(' ')) + i.data().toString();
    }
    return rows;
}

const char kWorld[] = "#VRML V2.0 utf8\n"
                      "DEF Sun DirectionalLight { color 1 1 1 }\n"
                      "DEF Crate Transform { children Shape { geometry Box {} } }\n"
                      "DEF Sky Background { skyColor 0 0 1 }\n";

class DocTreeTest : public WorldEditTest {
protected:
    void SetUp() override
    {
        WorldEditTest::SetUp();
        doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(write(QStringLiteral("world.wrl"), kWorld)));
        ASSERT_TRUE(doc);
        ASSERT_TRUE(pumpUntil([this] { return !doc->loading && !doc->objectTree()->attachPending(); }));
        tree = doc->objectTree();
    }
    QStringList topLabels() const
    {
        QStringList out;
        for (TreeItem *c : tree->root()->children)
            out << c->label;
        return out;
    }
    TreeItem *field(TreeItem *item, const char *name) const
    {
        for (TreeItem *c : item->children)
            if (c->fieldName == QLatin1String(name))
                return c;
        return nullptr;
    }
    void key(Qt::Key k)
    {
        auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
        ASSERT_TRUE(w);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    bool enabled(int id) { return CommandRouter::instance().update(id).enabled(); }

    QbBuildDoc *doc = nullptr;
    TreeView *tree = nullptr;
};

TEST_F(DocTreeTest, AttachListsTopLevelNodesAndFieldsUnderTheFileName)
{
    EXPECT_EQ(tree->root()->label, QStringLiteral("world.wrl"));
    EXPECT_EQ(topLabels(), (QStringList{"Sun", "Crate", "Sky"}));
    EXPECT_NE(field(tree->root()->GetChild(0), "color"), nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), tree->root());
    const QStringList rows = shownRows(doc->GetTreeView());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), QStringLiteral("world.wrl"));
    EXPECT_EQ(rows.filter(QRegularExpression("^ \\S")), (QStringList{" Sun", " Crate", " Sky"}));
}

// The open's four levels of expansion reach PROTO instances as any other
// node: an instance at the top, or two levels down, shows its field rows at
// once; one deeper stays closed with its button.
TEST_F(DocTreeTest, OpenShowsTheFieldRowsOfInstancesWithinFourLevels)
{
    QbBuildDoc *opened = openWorld("PROTO Spin [ exposedField SFTime cycle 2 exposedField SFColor col 1 0 0 ] { Group { } }\n"
                                   "DEF Top Spin { }\n"
                                   "Transform { children DEF Mid Spin { } }\n"
                                   "Transform { children Transform { children DEF Deep Spin { } } }\n");
    ASSERT_TRUE(opened);
    const QStringList rows = shownRows(opened->GetTreeView());
    const auto follows = [&rows](const QStringList &run) {
        const qsizetype at = rows.indexOf(run.front());
        return at >= 0 && rows.mid(at, run.size()) == run;
    };
    EXPECT_TRUE(follows({" Top <Spin> ", "  cycle", "  col"})) << rows.join('\n').toStdString();
    EXPECT_TRUE(follows({"   Mid <Spin> ", "    cycle", "    col"})) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("     Deep <Spin> ")) << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.contains("      cycle")) << rows.join('\n').toStdString();
    const std::function<TreeItem *(TreeItem *)> deepIn = [&deepIn](TreeItem *item) -> TreeItem * {
        if (item->label == QStringLiteral("Deep <Spin> "))
            return item;
        for (TreeItem *c : item->children)
            if (TreeItem *found = deepIn(c))
                return found;
        return nullptr;
    };
    TreeItem *deep = deepIn(opened->objectTree()->root());
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(QtTreeControl::of(opened->GetTreeView())->hasChildren(deep->treeHandle));
}

TEST_F(DocTreeTest, EnterOnAColourItemRunsTheColourEditor)
{
    TreeItem *color = field(tree->root()->GetChild(0), "color");
    ASSERT_TRUE(color);
    auto *f = static_cast<SoSFColor *>(NodeItem::FieldOf(color->GetNode(), QStringLiteral("color")));
    color->Select();
    // The editor writes live; OK keeps what it wrote and marks the world.
    f->setValue(1, 1, 1);
    doc->setModifiedFlag(false);
    ui->modalHandler = [f](QDialog *d) {
        auto *editor = qobject_cast<SoMfcColorEditor *>(d);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Color"));
        EXPECT_TRUE(editor->attached());
        f->setValue(1, 0, 0);
        d->accept();
    };
    key(Qt::Key_Return);
    EXPECT_EQ(f->getValue(), SbColor(1, 0, 0));
    EXPECT_TRUE(doc->isModified());
    // Cancel puts the colour back.
    ui->modalHandler = [f](QDialog *d) {
        f->setValue(0, 1, 0);
        d->reject();
    };
    key(Qt::Key_Return);
    EXPECT_EQ(f->getValue(), SbColor(1, 0, 0));
}

TEST_F(DocTreeTest, DeleteThenUndoThroughTheCommands)
{
    EXPECT_FALSE(enabled(CmdEditUndo));
    TreeItem *crate = tree->root()->GetChild(1);
    crate->Select();
    EXPECT_TRUE(enabled(CmdEditDelete));
    key(Qt::Key_Delete);
    EXPECT_EQ(topLabels(), (QStringList{"Sun", "Sky"}));
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
    EXPECT_EQ(shownRows(doc->GetTreeView()).filter(QRegularExpression("^ \\S")), (QStringList{" Sun", " Sky"}));
    EXPECT_TRUE(doc->isModified());
    ASSERT_TRUE(enabled(CmdEditUndo));
    CommandRouter::instance().execute(CmdEditUndo);
    EXPECT_EQ(topLabels(), (QStringList{"Sun", "Crate", "Sky"}));
    EXPECT_EQ(doc->root()->getNumChildren(), 3);
    EXPECT_FALSE(enabled(CmdEditUndo));

    // Saving clears the stack.
    tree->root()->GetChild(0)->Select();
    doc->DeleteSelection();
    ASSERT_TRUE(enabled(CmdEditUndo));
    ASSERT_TRUE(doc->OnSaveDocument(dir.filePath(QStringLiteral("saved.wrl"))));
    EXPECT_TRUE(doc->undoStack.isEmpty());
    EXPECT_FALSE(enabled(CmdEditUndo));
}

}  // namespace

// The view shows the entries of open branches, in tree order; selecting a
// deep entry opens its branch; order among siblings follows the insert
// positions.
TEST(QtTreeControlTest, RowsAreTheEntriesOfOpenBranches)
{
    FlatTreeView view;
    QtTreeControl control(&view);
    const TreeHandle top = control.InsertItem(0, TreeInsertLast, QStringLiteral("top"), 0, nullptr);
    const TreeHandle mid = control.InsertItem(top, TreeInsertLast, QStringLiteral("mid"), 1, nullptr);
    const TreeHandle leaf = control.InsertItem(mid, TreeInsertLast, QStringLiteral("leaf"), 57, nullptr);
    EXPECT_EQ(shownRows(&view), (QStringList{"top"}));
    control.Expand(top, true);
    EXPECT_EQ(shownRows(&view), (QStringList{"top", " mid"}));

    control.SelectItem(leaf);
    EXPECT_EQ(shownRows(&view), (QStringList{"top", " mid", "  leaf"}));
    EXPECT_EQ(QtTreeControl::handleOf(view.currentIndex()), leaf);
    EXPECT_EQ(control.GetCaretItem(), leaf);

    control.InsertItem(top, TreeInsertFirst, QStringLiteral("first"), 1, nullptr);
    control.InsertItem(top, mid, QStringLiteral("after mid"), 1, nullptr);
    EXPECT_EQ(shownRows(&view), (QStringList{"top", " first", " mid", "  leaf", " after mid"}));
    control.Expand(mid, false);
    EXPECT_EQ(shownRows(&view), (QStringList{"top", " first", " mid", " after mid"}));
    control.DeleteItem(mid);
    EXPECT_EQ(shownRows(&view), (QStringList{"top", " first", " after mid"}));
    EXPECT_EQ(control.GetCaretItem(), TreeHandle(0));
    EXPECT_EQ(control.GetNextSiblingItem(control.GetChildItem(top)),
              QtTreeControl::handleOf(view.model()->index(2, 0)));
}

// The view finds, scrolls to and moves among many rows alike in either
// scroll mode, with every hint; rows given after it was laid out are
// reached at once.
TEST(QtTreeControlTest, ViewScrollsToAnyOfManyRows)
{
    FlatTreeView view;
    view.resize(200, 300);
    view.show();
    QtTreeControl control(&view);
    constexpr int kRows = 5000;
    control.BeginUpdate();
    for (int i = 0; i < kRows; i++)
        control.InsertItem(0, TreeInsertLast, QString::number(i), 0, nullptr);
    control.EndUpdate();
    ASSERT_EQ(view.model()->rowCount(), kRows);
    const QRect shown = view.viewport()->rect();
    auto showsRow = [&](int row) {
        const QModelIndex index = view.model()->index(row, 0);
        const QRect rect = view.visualRect(index);
        return shown.contains(rect) && view.indexAt(rect.center()) == index;
    };
    using V = QAbstractItemView;
    for (V::ScrollMode mode : {V::ScrollPerItem, V::ScrollPerPixel}) {
        view.setVerticalScrollMode(mode);
        view.doItemsLayout();
        for (V::ScrollHint hint : {V::EnsureVisible, V::PositionAtTop, V::PositionAtCenter, V::PositionAtBottom})
            for (int row : {0, 1, kRows / 2, kRows - 1}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " hint " << hint << " row " << row);
                view.scrollTo(view.model()->index(0, 0), V::PositionAtTop);
                view.scrollTo(view.model()->index(row, 0), hint);
                EXPECT_TRUE(showsRow(row));
                const QRect rect = view.visualRect(view.model()->index(row, 0));
                if (hint == V::PositionAtTop && row <= kRows / 2)
                    EXPECT_EQ(rect.top(), 0);
                if (hint == V::PositionAtBottom && row >= kRows / 2)
                    EXPECT_GT(rect.bottom() + rect.height(), shown.bottom());
            }
        view.setCurrentIndex(view.model()->index(0, 0));
        QTest::keyClick(&view, Qt::Key_End);
        EXPECT_EQ(view.currentIndex().row(), kRows - 1);
        EXPECT_TRUE(showsRow(kRows - 1));
        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_PageDown);
        EXPECT_GT(view.currentIndex().row(), 1);
        EXPECT_TRUE(showsRow(view.currentIndex().row()));
    }
    TreeHandle last = 0;
    for (int i = 0; i < 100; i++)
        last = control.InsertItem(0, TreeInsertLast, QStringLiteral("more"), 0, nullptr);
    view.scrollTo(control.indexOf(last));
    EXPECT_TRUE(showsRow(kRows + 99));
}

// Changes in a batch reach the view once, when it ends; until then the view
// keeps its rows, and a removed entry's row reads empty instead of freed
// memory. The caret row and a row the view holds on to follow the relayout.
TEST(QtTreeControlTest, ChangesReachTheViewInOneRelayout)
{
    FlatTreeView view;
    QtTreeControl control(&view);
    const TreeHandle top = control.InsertItem(0, TreeInsertLast, QStringLiteral("top"), 0, nullptr);
    control.Expand(top, true);
    const TreeHandle a = control.InsertItem(top, TreeInsertLast, QStringLiteral("a"), 1, nullptr);
    const TreeHandle b = control.InsertItem(top, TreeInsertLast, QStringLiteral("b"), 1, nullptr);
    control.SelectItem(b);
    ASSERT_EQ(shownRows(&view), (QStringList{"top", " a", " b"}));
    const QPersistentModelIndex held = control.indexOf(b);
    int relayouts = 0;
    QObject::connect(view.model(), &QAbstractItemModel::layoutChanged, [&relayouts] { relayouts++; });

    control.BeginUpdate();
    const QModelIndex aRow = view.model()->index(1, 0);
    control.DeleteItem(a);
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(QtTreeControl::handleOf(aRow), TreeHandle(0));
    EXPECT_FALSE(aRow.data().isValid());
    for (int i = 0; i < 100; i++)
        control.InsertItem(top, TreeInsertFirst, QString::number(i), 1, nullptr);
    EXPECT_EQ(view.model()->rowCount(), 3);
    control.EndUpdate();
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(view.model()->rowCount(), 102);
    EXPECT_EQ(QtTreeControl::handleOf(view.currentIndex()), b);
    EXPECT_EQ(held.row(), 101);

    // Outside a batch (a paste, an undo) the changes gather until the event
    // loop comes round.
    for (int i = 0; i < 50; i++)
        control.InsertItem(top, TreeInsertLast, QString::number(i), 1, nullptr);
    EXPECT_EQ(view.model()->rowCount(), 102);
    ASSERT_TRUE(pumpUntil([&] { return relayouts >= 2; }));
    EXPECT_EQ(relayouts, 2);
    EXPECT_EQ(view.model()->rowCount(), 152);
}

// A long list that the event loop lays out reaches the view in steps, each
// the list's beginning in order; a key, a caret beyond the rows given or a
// scroll meanwhile gives the view every row at once.
TEST(QtTreeControlTest, ALongListReachesTheViewInStepsAndWholeWhenUsed)
{
    enum class Act { None, EndKey, CaretBeyond, ScrollToEnd };
    for (const Act act : {Act::None, Act::EndKey, Act::CaretBeyond, Act::ScrollToEnd}) {
        SCOPED_TRACE(int(act));
        ObjectTreeWidget view;
        view.resize(300, 400);
        QtTreeControl control(&view);
        const TreeHandle top = control.InsertItem(0, TreeInsertLast, QStringLiteral("top"), 0, nullptr);
        control.SelectItem(top);
        control.Sync();
        const int count = 100000;
        TreeHandle last = 0;
        control.BeginUpdate();
        for (int i = 0; i < count; i++)
            last = control.InsertItem(top, TreeInsertLast, QString::number(i), 1, nullptr);
        control.EndUpdate();
        control.Expand(top, true);
        QAbstractItemModel *model = view.model();
        int steps = 0;
        int shown = model->rowCount();
        while (control.relayoutPosted()) {
            QCoreApplication::processEvents();
            const int rows = model->rowCount();
            ASSERT_GE(rows, shown);
            if (rows != shown)
                steps++;
            shown = rows;
            // The rows given are the list's beginning.
            ASSERT_EQ(model->index(rows - 1, 0).data().toString(), rows == 1 ? QStringLiteral("top")
                                                                             : QString::number(rows - 2));
            if (act == Act::None || !control.rowsPending())
                continue;
            if (act == Act::EndKey) {
                QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                QApplication::sendEvent(&view, &end);
                EXPECT_EQ(QtTreeControl::handleOf(view.currentIndex()), last);
            } else if (act == Act::CaretBeyond) {
                control.SelectItem(last);
                EXPECT_EQ(QtTreeControl::handleOf(view.currentIndex()), last);
            } else {
                view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            }
            EXPECT_FALSE(control.relayoutPosted());
            EXPECT_EQ(model->rowCount(), count + 1);
        }
        EXPECT_EQ(model->rowCount(), count + 1);
        EXPECT_EQ(model->index(count, 0).data().toString(), QString::number(count - 1));
        if (act == Act::None) {
            EXPECT_GT(steps, 1);
        }
    }
}

namespace {

// The control's open rows by its own tree walk, in order.
std::vector<TreeHandle> openRows(const QtTreeControl &control)
{
    std::vector<TreeHandle> rows;
    std::function<void(TreeHandle)> walk = [&](TreeHandle first) {
        for (TreeHandle h = first; h; h = control.GetNextSiblingItem(h)) {
            rows.push_back(h);
            if (control.IsExpanded(h))
                walk(control.GetChildItem(h));
        }
    };
    walk(control.GetChildItem(0));
    return rows;
}

std::vector<TreeHandle> viewRows(QAbstractItemView &view)
{
    std::vector<TreeHandle> rows;
    for (int r = 0; r < view.model()->rowCount(); r++)
        rows.push_back(QtTreeControl::handleOf(view.model()->index(r, 0)));
    return rows;
}

}  // namespace

// The rows of a large tree reach the view over several turns of the event
// loop. Whatever changes between those turns, the view ends with the rows of
// the tree as it is then; and a view detached meanwhile, its entries freed,
// is left alone by what was still to come.
TEST(QtTreeControlTest, ARelayoutOverManyTurnsEndsWithTheTreeAsItIs)
{
    enum class Change { None, Insert, Delete, Collapse, Expand, Reserve, Detach };
    for (const Change change : {Change::None, Change::Insert, Change::Delete, Change::Collapse, Change::Expand,
                                Change::Reserve, Change::Detach}) {
        SCOPED_TRACE(int(change));
        ObjectTreeWidget view;
        view.resize(300, 400);
        QtTreeControl control(&view);
        std::vector<TreeHandle> groups;
        control.BeginUpdate();
        for (int g = 0; g < 100; g++) {
            const TreeHandle group = control.InsertItem(0, TreeInsertLast, QString::number(g), 0, nullptr);
            groups.push_back(group);
            for (int i = 0; i < 2000; i++)
                control.InsertItem(group, TreeInsertLast, QString::number(i), 1, nullptr);
        }
        control.EndUpdate();
        // Opening the branches (all but one) is a change the event loop
        // takes to the view. The changes are made where the rows were
        // gathered first.
        const TreeHandle early = groups[0], closed = groups[1];
        for (TreeHandle group : groups)
            control.Expand(group, group != closed);
        bool changed = false;
        while (control.relayoutPosted()) {
            QCoreApplication::processEvents();
            if (changed || !control.relayoutPosted())
                continue;
            changed = true;
            switch (change) {
            case Change::None: break;
            case Change::Insert: control.InsertItem(early, TreeInsertFirst, QStringLiteral("new"), 1, nullptr); break;
            case Change::Delete: control.DeleteItem(control.GetChildItem(early)); break;
            case Change::Collapse: control.Expand(early, false); break;
            case Change::Expand: control.Expand(closed, true); break;
            case Change::Reserve: control.ReserveChildren(early, 100000); break;
            case Change::Detach:
                control.DetachView();
                while (!control.FreeEntries(1000)) {
                }
                break;
            }
        }
        if (change == Change::Detach) {
            EXPECT_EQ(view.model(), nullptr);
            continue;
        }
        EXPECT_TRUE(changed);
        const std::vector<TreeHandle> rows = openRows(control);
        const int opened = change == Change::Expand ? 100 : change == Change::Collapse ? 98 : 99;
        ASSERT_EQ(rows.size(), std::size_t(100 + 2000 * opened + (change == Change::Insert) -
                                           (change == Change::Delete)));
        EXPECT_TRUE(viewRows(view) == rows);
    }
}

// A double click runs the item's Edit and nothing else: the click before it
// on the selected row does not go on to start renaming it, so no DEF name
// the user never typed reaches the world.
TEST_F(DocTreeTest, DoubleClickDoesNotStartRenaming)
{
    TreeItem *crate = tree->root()->GetChild(1);
    TreeItem *shape = nullptr;
    crate->ExpandAll();
    for (TreeItem *f : crate->children)
        for (TreeItem *c : f->children)
            if (c->label == QLatin1String("Shape"))
                shape = c;
    ASSERT_TRUE(shape);
    auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
    ASSERT_TRUE(w);
    QWidget *window = w->window();
    window->resize(600, 700);
    window->show();
    window->activateWindow();
    w->setFocus();
    ASSERT_TRUE(pumpUntil([w] { return w->hasFocus(); }));
    const QModelIndex row = QtTreeControl::of(w)->indexOf(shape->treeHandle);
    ASSERT_TRUE(row.isValid());
    w->scrollTo(row);
    const QPoint at = w->visualRect(row).center();
    // What the window system sends for a click and for a double click.
    const auto send = [w, at](QEvent::Type type) {
        QMouseEvent e(type, QPointF(at), QPointF(w->viewport()->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &e);
    };
    const auto click = [&] {
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
    };
    click();
    ASSERT_TRUE(shape->selected);
    click();
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    // A pending rename begins once a double click's time is over.
    const auto renaming = [w] {
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->isVisible())
                return true;
        return false;
    };
    qbtest::pump(3 * QApplication::doubleClickInterval());
    EXPECT_FALSE(renaming());
    EXPECT_STREQ(shape->GetNode()->getName().getString(), "");
    // A click on the selected row, on its own, still renames it.
    click();
    EXPECT_TRUE(pumpUntil(renaming));
}

// OK in the ElevationGrid editor can be taken back with Edit > Undo, which
// gives the grid the heights and size it had before.
TEST_F(DocTreeTest, UndoTakesBackAnElevationGridEditorsOk)
{
    doc->OnCloseDocument();
    doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(write(
        QStringLiteral("grid.wrl"),
        "#VRML V2.0 utf8\nShape { geometry DEF Land ElevationGrid { xDimension 3 zDimension 2 height [1 2 3, 4 5 6] } }\n")));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(pumpUntil([this] { return !doc->loading && !doc->objectTree()->attachPending(); }));
    tree = doc->objectTree();
    auto *grid = static_cast<MwElevationGrid *>(SoNode::getByName("Land"));
    ASSERT_TRUE(grid);
    const NodeItemList *items = tree->ItemsOfNode(grid);
    ASSERT_TRUE(items && !items->empty());
    EXPECT_FALSE(enabled(CmdEditUndo));
    ui->modalHandler = [grid](QDialog *d) {
        grid->height.set1Value(4, 9.0f);
        d->accept();
    };
    items->front()->Edit();
    ASSERT_EQ(grid->height[4], 9.0f);
    ASSERT_TRUE(enabled(CmdEditUndo));
    CommandRouter::instance().execute(CmdEditUndo);
    EXPECT_EQ(grid->height[4], 5.0f);
    EXPECT_EQ(grid->xDimension.getValue(), 3);
    EXPECT_EQ(grid->height.getNum(), 6);
    EXPECT_FALSE(enabled(CmdEditUndo));
}
