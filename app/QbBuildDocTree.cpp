// The document's side of the object tree: the tree made over the tree pane,
// its build when a world is attached, the Undo and Delete commands, and what
// the tree's items ask of their document.
#include "app/QbBuildDoc.h"

#include <Inventor/nodes/SoGroup.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/KeyFrameHostView.h"
#include "app/QbBuildApp.h"
#include "app/QbMainFrame.h"
#include "kit/SoMfcRenderArea.h"
#include "library/LibraryItem.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwTransform.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/TurnTimer.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

// A budget per slice of the tree build: the window keeps ticking meanwhile.
constexpr double kBuildSliceMs = 8;

// The main frame's key-frame test sees a tree item through this.
class KeyItemAdapter : public KeyTreeItem {
public:
    explicit KeyItemAdapter(TreeItem *item) : m_item(item) {}
    SoNode *GetNode() const override { return m_item->GetNode(); }
    KeyTreeItem *GetParentItem() const override { return nullptr; }

private:
    TreeItem *m_item;
};

}  // namespace

TreeView *QbBuildDoc::objectTree()
{
    // A tree made before the pane existed is made again over the pane.
    if (m_tree && !m_treeControl && treeView && m_tree->root()->children.empty())
        m_tree.reset();
    if (!m_tree) {
        if (treeView)
            m_treeControl = std::make_unique<QtTreeControl>(treeView.data());
        m_tree = std::make_unique<TreeView>(this, m_treeControl.get());
        if (auto *w = qobject_cast<ObjectTreeWidget *>(treeView.data()))
            w->setTreeView(m_tree.get());
        m_tree->OnInitialUpdate();
    }
    return m_tree.get();
}

void QbBuildDoc::detachObjectTree()
{
    if (m_treeBuild)
        m_treeBuild->stop();
    if (auto *w = qobject_cast<ObjectTreeWidget *>(treeView.data()))
        w->setTreeView(nullptr);
}

void QbBuildDoc::releaseObjectTree()
{
    if (!m_tree)
        return;
    m_tree->DetachHost();
    // The view forgets the control's rows at once.
    if (m_treeControl)
        m_treeControl->DetachView();
    std::shared_ptr<TreeView> tree(std::move(m_tree));
    std::shared_ptr<QtTreeControl> control(std::move(m_treeControl));
    SoMfcDoc::ReleaseInSlices([tree, control](double budgetMs) mutable {
        const auto start = std::chrono::steady_clock::now();
        const auto spent = [&start] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        if (tree) {
            // The top-level items, each with its subtree, while the time lasts.
            TreeItemList &top = tree->root()->children;
            while (!top.empty()) {
                TreeItem *item = top.back();
                top.pop_back();
                delete item;
                if (spent() > budgetMs)
                    return false;
            }
            tree.reset();
            if (spent() > budgetMs)
                return false;
        }
        // The control's rows.
        if (control && !control->FreeEntries(budgetMs - spent()))
            return false;
        control.reset();
        return true;
    });
}

void QbBuildDoc::BuildObjectTree(const QString &label, double budgetMs)
{
    TreeView *tree = objectTree();
    tree->BeginAttach(m_root, label);
    // A small world is built at once; a large one in slices on the event
    // loop, so that the window stays live. The first slice takes what is
    // left of the caller's turn, within bounds: a few milliseconds at least,
    // so that a small world comes whole.
    if (tree->ContinueAttach(std::clamp(budgetMs, kBuildSliceMs / 2, kBuildSliceMs * 2))) {
        focusTree();
        return;
    }
    if (!m_treeBuild) {
        m_treeBuild = new TurnTimer(this, kBuildSliceMs, [this] {
            if (!m_tree || m_tree->ContinueAttach(kBuildSliceMs)) {
                focusTree();
                return;
            }
            // The next slice falls due after this one: a timer that fell
            // due during it runs first.
            m_treeBuild->startStep();
        });
    }
    m_treeBuild->startStep();
}

void QbBuildDoc::focusTree()
{
    // The tree is the frame's first view: it takes the keyboard.
    if (treeView && treeView->isVisible())
        treeView->setFocus(Qt::OtherFocusReason);
}

void QbBuildDoc::setRootItemText(const QString &text)
{
    TreeView *tree = objectTree();
    if (tree->root()->GetNode() != m_root)
        tree->SetRootNode(m_root);
    tree->SetRootLabel(text);
}

void QbBuildDoc::OnEditUndo()
{
    if (keyFrameMode)
        return;
    RunUndo(objectTree(), undoStack);
}

bool QbBuildDoc::CanDeleteSelection() { return objectTree()->CanDeleteSelection(); }

void QbBuildDoc::DeleteSelection() { objectTree()->DeleteSelection(); }

bool QbBuildDoc::IsReading() const { return readState() == SoMfcReadJob::Reading; }

bool QbBuildDoc::CanKeyTreeItem(TreeItem *item)
{
    QbMainFrame *main = mainFrame();
    if (!main || !item)
        return false;
    KeyItemAdapter adapter(item);
    return main->CanKeyTreeItem(&adapter, item->label);
}

bool QbBuildDoc::IsCommandEnabled(int id) { return CommandRouter::instance().update(id).enabled(); }

void QbBuildDoc::RunCommand(int id) { CommandRouter::instance().execute(id); }

void QbBuildDoc::RequestIdleProcessing()
{
    SoMfcRenderArea::RequestIdleProcessing();
    // Command states (Undo, Delete) follow the edit.
    ::RequestIdleProcessing();
}

void QbBuildDoc::ShowMessage(const QString &text) { showMessage(text, MsgIcon::Exclamation); }

void QbBuildDoc::AnimateField(SoField *field, bool showEditor)
{
    if (keyFrameView)
        keyFrameView->AnimateField(field, showEditor);
}

bool QbBuildDoc::treeCommand(int id)
{
    switch (id) {
    case CmdEditUndo:
        SoMfcRenderArea::RequestIdleProcessing();
        OnEditUndo();
        return true;
    case CmdEditDelete:
        if (!keyFrameMode)
            DeleteSelection();
        return true;
    case CmdExpandAllChildren:
    case CmdCollapseAllChildren:
        if (TreeItem *item = objectTree()->GetSelectedItem()) {
            if (id == CmdExpandAllChildren)
                item->ExpandAll();
            else
                item->CollapseAll();
        }
        return true;
    default:
        return false;
    }
}

bool QbBuildDoc::treeUpdate(int id, CmdUi &ui)
{
    switch (id) {
    case CmdEditUndo: ui.Enable(CanUndo()); return true;
    case CmdEditDelete: ui.Enable(!loading && CanDeleteSelection()); return true;
    case CmdExpandAllChildren:
    case CmdCollapseAllChildren: ui.Enable(!loading && objectTree()->GetSelectedItem()); return true;
    default: return false;
    }
}
