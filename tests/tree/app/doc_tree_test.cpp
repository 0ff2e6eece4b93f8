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
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "kit/SoMfcColorEditor.h"
#include "core/MwReader.h"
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
#include "tests/tree/app/PumpUntil.h"

namespace {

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
    QTreeWidget *w = doc->GetTreeView();
    ASSERT_EQ(w->topLevelItemCount(), 1);
    EXPECT_EQ(w->topLevelItem(0)->text(0), QStringLiteral("world.wrl"));
    EXPECT_EQ(w->topLevelItem(0)->childCount(), 3);
    EXPECT_TRUE(w->topLevelItem(0)->isExpanded());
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
    EXPECT_EQ(doc->GetTreeView()->topLevelItem(0)->childCount(), 2);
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

// The widget gets items for a branch once it is expanded; selecting a deep
// item brings its branch in.
TEST(QtTreeControlTest, CollapsedBranchesGetWidgetItemsWhenOpened)
{
    QTreeWidget widget;
    QtTreeControl control(&widget);
    const TreeHandle top = control.InsertItem(0, TreeInsertLast, QStringLiteral("top"), 0, nullptr);
    const TreeHandle mid = control.InsertItem(top, TreeInsertLast, QStringLiteral("mid"), 1, nullptr);
    const TreeHandle leaf = control.InsertItem(mid, TreeInsertLast, QStringLiteral("leaf"), 57, nullptr);
    ASSERT_EQ(widget.topLevelItemCount(), 1);
    EXPECT_EQ(widget.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(widget.topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    control.Expand(top, true);
    ASSERT_EQ(widget.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(widget.topLevelItem(0)->child(0)->text(0), QStringLiteral("mid"));
    EXPECT_TRUE(widget.topLevelItem(0)->isExpanded());

    control.SelectItem(leaf);
    ASSERT_NE(widget.currentItem(), nullptr);
    EXPECT_EQ(widget.currentItem()->text(0), QStringLiteral("leaf"));
    EXPECT_EQ(QtTreeControl::handleOf(widget.currentItem()), leaf);
    EXPECT_EQ(control.GetCaretItem(), leaf);

    // Order among siblings follows the insert positions.
    control.InsertItem(top, TreeInsertFirst, QStringLiteral("first"), 1, nullptr);
    control.InsertItem(top, mid, QStringLiteral("after mid"), 1, nullptr);
    QStringList texts;
    for (int i = 0; i < widget.topLevelItem(0)->childCount(); i++)
        texts << widget.topLevelItem(0)->child(i)->text(0);
    EXPECT_EQ(texts, (QStringList{"first", "mid", "after mid"}));
    control.DeleteItem(mid);
    EXPECT_EQ(widget.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(control.GetNextSiblingItem(control.GetChildItem(top)),
              QtTreeControl::handleOf(widget.topLevelItem(0)->child(1)));
}
