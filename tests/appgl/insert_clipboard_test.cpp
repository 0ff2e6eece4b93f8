// A user's round trip in the editor's window: Insert Box from the menu, the
// box in all four panes and in the tree; Copy it, Paste it into a second
// world; Save both, close them, open them again. Undo after each edit puts
// the state before it back.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "kit/SoMfcGLBase.h"
#include <QTest>
#include <QAbstractItemView>

#include <Inventor/nodes/SoSeparator.h>

#include "app/QbBuildView.h"
#include "app/QbChildFrame.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/QtTreeControl.h"
#include "tree/SpecNodeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

// Pixels of a pane that differ from its corner (the background).
int shapePixels(QbBuildView *view)
{
    auto *gl = qobject_cast<SoMfcGLWidget *>(view ? view->glWindow() : nullptr);
    if (!gl)
        return -1;
    const QImage img = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return -1;
    const QRgb background = img.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qAbs(qGray(img.pixel(x, y)) - qGray(background)) > 30)
                ++n;
    return n;
}

bool boxInAllPanes(QbBuildDoc *doc)
{
    for (int i = 0; i < 4; i++)
        if (shapePixels(doc->sceneView(i)) < 50)
            return false;
    return true;
}

bool panesEmpty(QbBuildDoc *doc)
{
    for (int i = 0; i < 4; i++)
        if (shapePixels(doc->sceneView(i)) != 0)
            return false;
    return true;
}

// The first row of the tree pane with that label (invalid for none).
QModelIndex treeRow(QbBuildDoc *doc, const QString &label)
{
    QAbstractItemView *tree = doc->GetTreeView();
    QtTreeControl *control = QtTreeControl::of(tree);
    if (!control)
        return QModelIndex();
    control->Sync();
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, label, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// The tree pane shows a row of that label somewhere.
bool treeShows(QbBuildDoc *doc, const QString &label) { return treeRow(doc, label).isValid(); }

// A Transform holding a Shape whose geometry is a Box, first in the world.
bool holdsWrappedBox(QbBuildDoc *doc)
{
    SoSeparator *root = doc->root();
    if (!root || root->getNumChildren() < 1 || !SpecNodeItem::IsNodeOf(root->getChild(0), "Transform"))
        return false;
    TreeItem *transform = doc->objectTree()->root()->GetChild(0);
    for (TreeItem *f : transform->children)
        if (f->fieldName == QLatin1String("children") && f->GetChild(0))
            for (TreeItem *g : f->GetChild(0)->children)
                if (g->fieldName == QLatin1String("geometry") && g->GetChild(0))
                    return SpecNodeItem::IsNodeOf(g->GetChild(0)->GetNode(), "Box");
    return false;
}

class InsertAndClipboard : public qbtest::AppWindowTest {
protected:
    InsertAndClipboard()
    {
        windowWidth = 1000;
        windowHeight = 800;
    }
    // What the menu item does: the command goes to the active world.
    void choose(int id)
    {
        CommandRouter::instance().updateAction(id);
        QAction *a = CommandRouter::instance().action(id);
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
        pump();
    }
    void activate(QbBuildDoc *doc)
    {
        app->mainFrame()->mdiArea()->setActiveSubWindow(doc->childFrame);
        ASSERT_TRUE(pumpUntil([&] { return app->mainFrame()->currentDoc() == doc; }));
    }
    // A click on the item's row in the tree pane.
    void clickTreeItem(QbBuildDoc *doc, TreeItem *item)
    {
        QAbstractItemView *tree = doc->GetTreeView();
        const QModelIndex found = treeRow(doc, item->label);
        ASSERT_TRUE(found.isValid()) << item->label.toStdString();
        tree->scrollTo(found);
        const QRect row = tree->visualRect(found);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(pumpUntil([&] { return doc->objectTree()->GetSelectedItem() == item; }));
    }
};

}  // namespace

TEST_F(InsertAndClipboard, InsertCopyPasteSaveAndReopenWithUndoAfterEachEdit)
{
    const QString pathA = write(QStringLiteral("a.wrl"), "#VRML V2.0 utf8\n");
    const QString pathB = write(QStringLiteral("b.wrl"), "#VRML V2.0 utf8\n");
    QbBuildDoc *b = openWorld(pathB);
    QbBuildDoc *a = openWorld(pathA);
    ASSERT_TRUE(a && b);
    app->mainFrame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainFrame()));
    for (QbBuildDoc *doc : {b, a}) {
        activate(doc);
        choose(CmdEqualizeViews);
    }
    ASSERT_TRUE(pumpUntil([&] { return panesEmpty(a); }));

    // Insert Box: the box in all four panes and in the tree; Undo takes it away.
    choose(CmdInsertBox);
    EXPECT_TRUE(pumpUntil([&] { return boxInAllPanes(a); })) << "the box is not in every pane";
    EXPECT_TRUE(treeShows(a, QStringLiteral("Box")));
    EXPECT_TRUE(holdsWrappedBox(a));
    choose(CmdEditUndo);
    EXPECT_TRUE(pumpUntil([&] { return panesEmpty(a); })) << "Undo left the box";
    EXPECT_FALSE(treeShows(a, QStringLiteral("Box")));
    choose(CmdInsertBox);
    ASSERT_TRUE(pumpUntil([&] { return boxInAllPanes(a); }));

    // Copy the Transform, paste it into the other world.
    clickTreeItem(a, a->objectTree()->root()->GetChild(0));
    choose(CmdEditCopy);
    activate(b);
    clickTreeItem(b, b->objectTree()->root());
    choose(CmdEditPaste);
    EXPECT_TRUE(pumpUntil([&] { return boxInAllPanes(b); })) << "the pasted box is not in every pane";
    EXPECT_TRUE(holdsWrappedBox(b));
    choose(CmdEditUndo);
    EXPECT_TRUE(pumpUntil([&] { return panesEmpty(b); })) << "Undo left the pasted box";
    clickTreeItem(b, b->objectTree()->root());
    choose(CmdEditPaste);
    ASSERT_TRUE(pumpUntil([&] { return boxInAllPanes(b); }));

    // Save both, close them and open them again: both hold their boxes.
    for (QbBuildDoc *doc : {a, b}) {
        activate(doc);
        choose(CmdFileSave);
        EXPECT_FALSE(doc->isModified());
        EXPECT_FALSE(doc->CanUndo());
        choose(CmdFileClose);
    }
    ASSERT_TRUE(pumpUntil([&] { return app->docManager.documents().isEmpty(); }));
    for (const QString &path : {pathA, pathB}) {
        QbBuildDoc *doc = openWorld(path);
        ASSERT_TRUE(doc) << path.toStdString();
        doc->objectTree()->FinishAttach();
        EXPECT_TRUE(holdsWrappedBox(doc)) << path.toStdString();
        activate(doc);
        choose(CmdEqualizeViews);
        EXPECT_TRUE(pumpUntil([&] { return boxInAllPanes(doc); })) << path.toStdString();
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}
