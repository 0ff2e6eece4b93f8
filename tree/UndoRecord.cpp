#include "tree/UndoRecord.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include "core/MwRuntime.h"
#include "nodes/MwTransform.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

UndoRecord::UndoRecord(int k) : kind(k), saved(new SoSeparator)
{
    saved->ref();
}

UndoRecord::~UndoRecord()
{
    path.clear();
    saved->unref();
    if (m_expected)
        m_expected->unref();
}

void UndoRecord::RecordPath(TreeItem *item)
{
    path.clear();
    for (TreeItem *p = item; p && p->parent; p = p->parent)
        path.insert(path.begin(), p->GetIndex());
}

// The node that the recorded place must still hold for the record to apply:
// the item's own node (kinds 1, 4, 7, 8) or its parent's (kinds 2, 3).
void UndoRecord::expect(SoNode *node)
{
    if (node)
        node->ref();
    if (m_expected)
        m_expected->unref();
    m_expected = node;
}

void UndoRecord::SaveNode(TreeItem *item)
{
    if (!item)
        return;
    if (pathPending) {
        RecordPath(item);
        pathPending = false;
        expect(item->parent ? item->parent->GetNode() : nullptr);
    }
    // The node itself, not a copy: the nodes it shares with the rest of the
    // world (a USE inside it, or the node a USE item stands for) are shared
    // again after the undo.
    if (SoNode *node = item->GetNode()) {
        saved->addChild(node);
        SoField *bind = NodeItem::FieldOf(node, QStringLiteral("set_bind"));
        m_wasBound = bind && bind->isOfType(SoSFBool::getClassTypeId()) && static_cast<SoSFBool *>(bind)->getValue();
    }
}

void UndoRecord::SaveTransform(TreeItem *transformItem)
{
    if (!transformItem)
        return;
    RecordPath(transformItem);
    pathPending = false;
    SoNode *node = transformItem->GetNode();
    expect(node);
    if (!node || !node->isOfType(MwTransform::getClassTypeId()))
        return;
    auto *t = static_cast<MwTransform *>(node);
    auto *snap = new SoTransform;
    snap->translation = t->translation.getValue();
    snap->rotation = t->rotation.getValue();
    snap->scaleFactor = t->scale.getValue();
    snap->scaleOrientation = t->scaleOrientation.getValue();
    snap->center = t->center.getValue();
    saved->addChild(snap);
}

void UndoRecord::SetCount(TreeItem *item, int n)
{
    if (pathPending && item) {
        RecordPath(item);
        pathPending = false;
        expect(item->GetNode());
    }
    count = n;
}

TreeItem *UndoRecord::FindItem(TreeView *view, int keep)
{
    TreeItem *item = view ? view->root() : nullptr;
    const int steps = int(path.size()) + keep;
    for (int i = 0; i < steps && item; i++) {
        const int index = path.front();
        path.erase(path.begin());
        item = item->GetChild(index);
    }
    return item;
}

void UndoRecord::RebindNode(TreeView *view, SoNode *node)
{
    if (!node || !view || !view->host())
        return;
    for (const char *name : {"Fog", "Viewpoint", "Background"}) {
        const SoType t = MwRuntime::typeFromVrmlName(name);
        if (t.isBad() || !node->isOfType(t))
            continue;
        SoField *f = NodeItem::FieldOf(node, QStringLiteral("set_bind"));
        if (f && f->isOfType(SoSFBool::getClassTypeId()) && static_cast<SoSFBool *>(f)->getValue())
            view->host()->BindNode(node);
        return;
    }
}

bool UndoRecord::Undo(TreeView *view)
{
    switch (kind) {
    case UndoKindPaste:
    case UndoKindInsert: UndoInsert(view); return true;
    case UndoKindDelete:
    case UndoKindCut: UndoDelete(view); return true;
    case UndoKindTransform: UndoTransformValues(view); return true;
    default: return false;
    }
}

static void sceneEdited(TreeView *view)
{
    if (view && view->host())
        view->host()->OnSceneEdited();
}

void UndoRecord::UndoInsert(TreeView *view)
{
    TreeItem *item = FindItem(view, 0);
    // A path that now leads elsewhere must not remove another node.
    if (item && item->GetNode() == m_expected && m_expected) {
        // The node the insert replaced in a single-node field goes back.
        auto *field = dynamic_cast<NodeItem *>(item->parent);
        const int index = item->GetIndex();
        for (int i = 0; i < count && item; i++) {
            TreeItem *next = item->GetNextSibling(item);
            if (!next)
                for (TreeItem *p = item->parent; p && !next; p = p->parent)
                    next = p->GetNextSibling(p);
            if (auto *p = dynamic_cast<NodeItem *>(item->parent))
                p->RemoveChildNode(item->GetNode(), true);
            item = next;
        }
        if (field && saved->getNumChildren() > 0) {
            TreeBuilder builder(view->root());
            NodeItem *back = builder.CreateItem(saved->getChild(0));
            if (back) {
                field->InsertChildItem(back, index);
                if (back->parent)
                    builder.AddChildItems(back);
                else
                    delete back;
            }
        }
    }
    sceneEdited(view);
}

void UndoRecord::UndoDelete(TreeView *view)
{
    TreeItem *parentItem = FindItem(view, -1);
    const int index = path.empty() ? 0 : path.front();
    if (!path.empty())
        path.erase(path.begin());
    auto *parent = dynamic_cast<NodeItem *>(parentItem);
    if (parent && parent->GetNode() == m_expected) {
        parent->Select();
        TreeBuilder builder(view->root());
        for (int i = 0; i < saved->getNumChildren(); i++) {
            SoNode *node = saved->getChild(i);
            NodeItem *item = builder.CreateItem(node);
            if (!item)
                continue;
            parent->InsertChildItem(item, index);
            if (!item->parent) {
                delete item;
                continue;
            }
            builder.AddChildItems(item);
            parent->Select();
            if (m_wasBound)
                if (SoField *bind = NodeItem::FieldOf(node, QStringLiteral("set_bind")))
                    static_cast<SoSFBool *>(bind)->setValue(TRUE);
            RebindNode(view, node);
        }
    }
    sceneEdited(view);
}

void UndoRecord::UndoTransformValues(TreeView *view)
{
    TreeItem *item = FindItem(view, 0);
    SoNode *snapNode = saved->getNumChildren() ? saved->getChild(0) : nullptr;
    SoNode *node = item ? item->GetNode() : nullptr;
    if (node && node == m_expected && node->isOfType(MwTransform::getClassTypeId()) && snapNode
        && snapNode->isOfType(SoTransform::getClassTypeId())) {
        auto *t = static_cast<MwTransform *>(node);
        auto *snap = static_cast<SoTransform *>(snapNode);
        t->translation = snap->translation.getValue();
        t->rotation = snap->rotation.getValue();
        t->scale = snap->scaleFactor.getValue();
        t->scaleOrientation = snap->scaleOrientation.getValue();
        t->center = snap->center.getValue();
        saved->removeChild(0);
    }
    sceneEdited(view);
}

bool RunUndo(TreeView *view, QList<UndoRecord *> &stack)
{
    if (!view || stack.isEmpty())
        return false;
    TreeHost *host = view->host();
    view->FinishAttach();
    if (host && host->IsKeyFrameMode())
        return false;
    if (host)
        host->RequestIdleProcessing();
    UndoRecord *record = stack.takeFirst();
    if (host)
        host->RequestIdleProcessing();
    record->Undo(view);
    delete record;
    view->root()->ReconnectRoutes();
    if (host)
        host->RequestIdleProcessing();
    return true;
}
