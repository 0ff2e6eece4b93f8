/*
 * Stores what is needed to reverse one edit of the object tree and carries the reversal out. The
 * recording calls keep a path of child indices, the node expected there, and the removed nodes or
 * old transform values; BeginInsert and FinishInsert bracket an insert, and the view points to the
 * record between the two. Undo uses the path up, compares the node it finds with the expected one
 * and puts nodes, USE items, field values and timers back, noting the nodes it touches. RunUndo
 * takes records from the stack and reconnects ROUTEs afterwards. A record therefore serves for one
 * undo.
 */
#include "tree/UndoRecord.h"

#include <Inventor/SbString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <unordered_set>

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tree/UseItem.h"

// A new Inventor node starts with a reference count of zero. Without a reference of the record's
// own, a passing ref and unref would destroy the separator while the record still uses it.
UndoRecord::UndoRecord(int k) : kind(k), saved(new SoSeparator)
{
    saved->ref();
}

// Gives back one reference for each pointer stored. A node may stand in several lists, and each
// entry has its own reference. Timers still listed are only unreferenced here; releaseHeldTimers
// is what lifts their hold.
UndoRecord::~UndoRecord()
{
    path.clear();
    saved->unref();
    if (m_expected)
        m_expected->unref();
    for (RemovedUse &u : m_removedUses) {
        if (u.ref)
            u.ref->unref();
        if (u.scene)
            u.scene->unref();
    }
    for (SoNode *t : m_heldTimers)
        t->unref();
    if (m_owner)
        m_owner->unref();
    for (SoNode *n : m_unlistedUses)
        n->unref();
    for (SoNode *n : m_touched)
        n->unref();
}

void UndoRecord::touch(SoNode *node)
{
    if (!node)
        return;
    node->ref();
    m_touched.push_back(node);
}

// Appends to the caller's vector without taking references, so the caller must reference the nodes
// before it deletes the record.
bool UndoRecord::TouchedNodes(std::vector<SoNode *> &nodes) const
{
    nodes.insert(nodes.end(), m_touched.begin(), m_touched.end());
    return m_touchedKnown;
}

// Follows the first `steps` indices and leaves the path intact, unlike FindItem, which uses it up.
// A missing child ends the walk with null.
static TreeItem *itemAtPath(TreeView *view, const std::vector<int> &path, size_t steps)
{
    TreeItem *item = view ? view->root() : nullptr;
    for (size_t i = 0; i < steps && item; i++)
        item = item->GetChild(path[i]);
    return item;
}

void UndoRecord::RecordPath(TreeItem *item) { path = item ? item->PlaceInTree() : std::vector<int>(); }

// Call it while the item still stands in its place, since the path is read from the tree now. It
// has to be right only for the tree at this moment, because the entries are replayed in reverse
// order.
void UndoRecord::NoteRemovedUse(TreeItem *useItem, SoNode *scene, bool detached)
{
    if (!useItem || !useItem->parent)
        return;
    RemovedUse u;
    u.path = useItem->PlaceInTree();
    u.ref = useItem->GetNode();
    u.scene = scene;
    u.detached = detached;
    for (SoNode *n : {u.ref, u.scene})
        if (n)
            n->ref();
    m_removedUses.push_back(std::move(u));
}

void UndoRecord::BeginInsert(TreeView *view, TreeItem *target)
{
    // The target is either the single-node field itself or the node inside one. Both lead to the
    // field's first child, the node about to be replaced, and the saved separator keeps that node
    // alive.
    TreeItem *single = target && target->IsType(TypeSFNode) ? target : nullptr;
    if (!single && target && target->InSingleNodeField())
        single = target->parent;
    if (single && single->GetChild(0))
        if (SoNode *old = single->GetChild(0)->GetNode())
            saved->addChild(old);
    // The view gets a plain pointer, so FinishInsert must clear it before this record is deleted.
    if (view)
        view->removalRecord = this;
    // The field that receives the insert: the target if it is a node field, else the node field
    // that is the target's parent. Any other target gives null, and no owner values are recorded.
    TreeItem *into = target && (target->IsType(TypeSFNode) || target->IsType(TypeMFNode)) ? target
                     : target && target->parent && !IsFieldTypeCode(target->typeCode) &&
                               (target->parent->IsType(TypeSFNode) || target->parent->IsType(TypeMFNode))
                         ? target->parent
                         : nullptr;
    MwDataLink *link = into && into->GetNode() ? MwRuntime::getDataLink(into->GetNode()) : nullptr;
    // An owner already recorded is kept, so a second insert under the same record cannot overwrite
    // the older values.
    if (!link || m_owner)
        return;
    m_owner = into->GetNode();
    m_owner->ref();
    // Each entry gets a pair, with empty text for a null field or one that holds nodes. With three
    // entries of which the second holds nodes, the list is text, empty, text, so index i still
    // means entry i in restoreOwnerValues.
    for (const MwFieldLink *e : link->entries) {
        SbString text;
        if (e->field && e->holdsNodes == 0)
            e->field->get(text);
        m_ownerValues.emplace_back(text.getString(), e->field && e->field->isDefault());
    }
}

// Sets only the fields whose text differs from the recorded one. If an insert made a range of 10
// into 10, 20, the texts differ and the old one is set again. When the number of entries has
// changed, the indices no longer match and nothing is restored.
void UndoRecord::restoreOwnerValues(TreeView *view)
{
    MwDataLink *link = m_owner ? MwRuntime::getDataLink(m_owner) : nullptr;
    if (!link || link->entries.size() != m_ownerValues.size())
        return;
    bool changed = false;
    for (size_t i = 0; i < m_ownerValues.size(); i++) {
        SoField *f = link->entries[i]->field;
        if (!f || link->entries[i]->holdsNodes != 0)
            continue;
        SbString now;
        f->get(now);
        if (m_ownerValues[i].first != now.getString()) {
            f->set(m_ownerValues[i].first.c_str());
            changed = true;
        }
        // Setting a field clears its default flag, so the recorded flag must go in after the
        // value.
        f->setDefault(m_ownerValues[i].second);
    }
    // The owner's item shows the fields again (an LOD's range items).
    if (changed && view)
        if (const NodeItemList *items = view->ItemsOfNode(m_owner))
            for (NodeItem *item : *items)
                item->ChildNodesChanged();
}

// Must run after the insert: TakeSavedOutOfWorld compares the saved nodes with the tree as it
// stands, and a node not yet replaced would still count as part of the world.
void UndoRecord::FinishInsert(TreeView *view)
{
    if (!view)
        return;
    view->removalRecord = nullptr;
    TakeSavedOutOfWorld(view);
}

// Whether anything outside the node's own subtree can reach it: a ROUTE, or
// a clock that runs it.
static bool takesPartInWorld(SoNode *n)
{
    if (n->isOfType(MwTimeSensor::getClassTypeId()))
        return true;
    MwDataLink *link = MwRuntime::getDataLink(n);
    if (!link)
        return false;
    for (const MwFieldLink *e : link->entries)
        if (e->outgoing().getNum() > 0 || e->incoming().getNum() > 0)
            return true;
    return false;
}

// Works in two passes. The first picks the saved nodes that are timers or have a ROUTE; the second
// passes over those still found below the root. The world's nodes are gathered only if the first
// pass found something.
void UndoRecord::TakeSavedOutOfWorld(TreeView *view)
{
    SbPList removed;
    MwDataLink::collectNodesUnder(saved, removed);
    std::vector<SoNode *> active;
    for (int i = 0; i < removed.getLength(); i++) {
        auto *n = static_cast<SoNode *>(removed[i]);
        if (n && takesPartInWorld(n))
            active.push_back(n);
    }
    if (active.empty())
        return;
    // A node that still stands elsewhere (a USE of it outside the removed
    // subtree) keeps its part.
    SbPList world;
    if (view && view->root())
        MwDataLink::collectNodesUnder(view->root()->GetNode(), world);
    std::unordered_set<const void *> inWorld;
    inWorld.reserve(size_t(world.getLength()));
    for (int i = 0; i < world.getLength(); i++)
        inWorld.insert(world[i]);
    for (SoNode *n : active) {
        if (inWorld.count(n))
            continue;
        // The ROUTEs of the world's tree that reach it: Undo connects the
        // tree's ROUTEs again (routes of PROTO bodies stay as they are).
        if (MwDataLink *link = MwRuntime::getDataLink(n)) {
            // The ROUTEs are gathered before the first one is disconnected, so that no field's
            // list is walked while a disconnect may change it.
            std::vector<MwRoute *> routes;
            for (const MwFieldLink *e : link->entries)
                for (const MwRouteList *list : {&e->outgoing(), &e->incoming()})
                    for (int i = 0; i < list->getNum(); i++)
                        if (MwDataLink *r = MwRuntime::getDataLink((*list)[i]))
                            if (r->treeItem && MwRuntime::isRoute((*list)[i]))
                                routes.push_back(static_cast<MwRoute *>((*list)[i]));
            for (MwRoute *r : routes)
                r->disconnect(TRUE);
        }
        if (n->isOfType(MwTimeSensor::getClassTypeId())) {
            auto *timer = static_cast<MwTimeSensor *>(n);
            // A timer that is already held is left out, so releaseHeldTimers lifts only the holds
            // made here.
            if (!timer->isHeld() && std::find(m_heldTimers.begin(), m_heldTimers.end(), n) == m_heldTimers.end()) {
                timer->setHeld(true);
                n->ref();
                m_heldTimers.push_back(n);
            }
        }
    }
}

// The swap empties the list before a timer is released, so neither a later call nor the destructor
// can drop the same reference twice. The cast relies on TakeSavedOutOfWorld listing only
// MwTimeSensor nodes.
void UndoRecord::releaseHeldTimers()
{
    std::vector<SoNode *> timers;
    timers.swap(m_heldTimers);
    for (SoNode *n : timers) {
        static_cast<MwTimeSensor *>(n)->setHeld(false);
        n->unref();
    }
}

// The USE items that left with the removed node, last first: each goes back
// to its place, and its occurrence back into its parent's field.
void UndoRecord::restoreRemovedUses(TreeView *view)
{
    // Take two USE items at 2 and 3 of one parent. The first notes 2 and goes; the second has
    // moved up and notes 2 as well. Going backwards, the second is inserted at 2, then the first
    // at 2, which pushes the second to 3 again.
    for (auto u = m_removedUses.rbegin(); u != m_removedUses.rend(); ++u) {
        if (u->path.empty())
            continue;
        auto *parent = itemAtPath(view, u->path, u->path.size() - 1);
        if (!parent)
            continue;
        auto *item = new UseItem(nullptr);
        parent->InsertChild(item, u->path.back());
        // The insert can leave the item without a parent or under another one. Its owner then
        // deletes it, or it is deleted directly if it has none.
        if (item->parent != parent) {
            TreeItem *owner = item->parent;
            if (owner)
                owner->DeleteChild(item);
            else
                delete item;
            continue;
        }
        touch(u->ref);
        touch(u->scene);
        // An occurrence that left the scene is handed to Repoint. One that stayed is only set as
        // the item's node, so that it is not put in a second time.
        if (u->detached) {
            item->Repoint(u->ref, u->scene);
        } else {
            item->Repoint(u->ref, nullptr);
            item->SetNode(u->scene);
        }
    }
}

// The node that the recorded place must still hold for the record to apply:
// the item's own node (kinds 1, 4, 7, 8) or its parent's (kinds 2, 3).
void UndoRecord::expect(SoNode *node)
{
    // The new node is referenced before the old one is released, so passing the node already held
    // cannot destroy it.
    if (node)
        node->ref();
    if (m_expected)
        m_expected->unref();
    m_expected = node;
}

// Must run before the removal, while the item's parent and the other items of its nodes can still
// be read. The first call fixes the path and expects the parent's node, since the item itself will
// be gone at undo; later calls leave the path as it is and add their node.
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
    // again after the undo, and so are the USEs of it elsewhere, which the
    // removal takes along (NoteRemovedUse).
    m_wasUse = item->IsType(TypeUse);
    noteUnlistedUses(item);
    if (SoNode *node = item->GetNode()) {
        saved->addChild(node);
        SoField *bind = NodeItem::FieldOf(node, QStringLiteral("set_bind"));
        m_wasBound = bind && bind->isOfType(SoSFBool::getClassTypeId()) && static_cast<SoSFBool *>(bind)->getValue();
    }
}

// Walks the item's subtree with a stack of its own. A node is noted if the view has items for it,
// all of them USE items, and the view's node list lacks it. Each such node is noted and referenced
// once.
void UndoRecord::noteUnlistedUses(TreeItem *item)
{
    TreeView *view = item->treeView;
    if (!view)
        return;
    std::vector<TreeItem *> todo{item};
    while (!todo.empty()) {
        TreeItem *i = todo.back();
        todo.pop_back();
        if (i->IsType(TypeUse)) {
            SoNode *n = i->GetNode();
            const NodeItemList *items = n ? view->ItemsOfNode(n) : nullptr;
            const bool onlyUses = items && std::all_of(items->begin(), items->end(),
                                                       [](NodeItem *c) { return c->IsType(TypeUse); });
            if (onlyUses && !view->nodeList().contains(n) &&
                std::find(m_unlistedUses.begin(), m_unlistedUses.end(), n) == m_unlistedUses.end()) {
                n->ref();
                m_unlistedUses.push_back(n);
            }
        }
        todo.insert(todo.end(), i->children.begin(), i->children.end());
    }
}

// The snapshot is an SoTransform whose scaleFactor carries the scale field; the other four fields
// have the same names in both nodes. If the node is no MwTransform, the path is still recorded but
// no snapshot is saved, and the undo then changes no values.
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

// The first call with an item fixes the path, unless one is already recorded; later calls only
// change the count, so the path stays at the first inserted item. Unlike SaveNode, it expects the
// item's own node, which is what the undo will remove.
void UndoRecord::SetCount(TreeItem *item, int n)
{
    if (pathPending && item) {
        RecordPath(item);
        pathPending = false;
        expect(item->GetNode());
    }
    count = n;
}

// `keep` is added to the path's length: 0 walks to the recorded item, -1 stops at its parent. With
// the path 0, 2, 1 and -1 it takes two steps and leaves 1 at the front, which UndoDelete uses as
// the insert position. Indices are erased as they are used, so the walk cannot be repeated.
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

// A type name the runtime does not know gives a bad type and is passed over. The first matching
// type ends the search, and the host is asked to bind only if the node's set_bind is TRUE.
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
    m_touchedKnown = true;
    switch (kind) {
    case UndoKindPaste:
    case UndoKindInsert: UndoInsert(view); return true;
    case UndoKindDelete:
    case UndoKindCut: UndoDelete(view); return true;
    case UndoKindTransform: UndoTransformValues(view); return true;
    // UndoKindUseEdit and unknown kinds end here. With the flag false, RunUndo reconnects all
    // ROUTEs instead of those around the touched nodes.
    default: m_touchedKnown = false; return false;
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
        TreeItem *owner = item->parent;
        const int first = item->GetIndex();
        int index = first;
        int left = count;
        // `left` counts items, not passes. With a count of 3, a removal that also takes a USE item
        // from the same parent lowers the child count by two, so one item is left to remove.
        // Counting at least one for each pass keeps the loop finite when the child count does not
        // fall.
        while (left > 0 && item) {
            // Past the last sibling the next item is the next one in tree
            // order outside the item's subtree, found before the removal.
            TreeItem *next = nullptr;
            if (left > 1 && !owner->GetChild(index + 1))
                for (TreeItem *p = owner; p && !next; p = p->parent)
                    next = p->GetNextSibling(p);
            // Removing a node also takes the USE items of it, which came
            // with the insert: they count as removed.
            const int before = owner->ChildCount();
            touch(item->GetNode());
            if (auto *p = dynamic_cast<NodeItem *>(owner))
                p->RemoveChildNode(item->GetNode(), true);
            left -= std::max(1, before - owner->ChildCount());
            if (left <= 0)
                break;
            // The inserted items stand side by side: the next one has taken
            // the removed one's place.
            if ((item = owner->GetChild(index)) == nullptr && (item = next) != nullptr) {
                owner = item->parent;
                index = item->GetIndex();
            }
        }
        // The replaced node goes to `first`, where the inserted item stood; `index` may by now
        // belong to another parent.
        if (field && saved->getNumChildren() > 0) {
            TreeBuilder builder(view->root());
            touch(saved->getChild(0));
            NodeItem *back = builder.CreateItem(saved->getChild(0));
            if (back) {
                field->InsertChildItem(back, first);
                if (back->parent)
                    builder.AddChildItems(back);
                else
                    delete back;
            }
            restoreRemovedUses(view);
            releaseHeldTimers();
        }
        // Runs after the removal and re-insertion, so that changes those make to the owner's
        // fields are overwritten too.
        restoreOwnerValues(view);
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
    // The index means something only below the node it was recorded for, so with any other parent
    // nothing is inserted.
    if (parent && parent->GetNode() == m_expected) {
        parent->Select();
        // The builder makes USE items for listed nodes: those the removed
        // subtree showed as USE items only are listed while it is built.
        std::vector<SoNode *> listed;
        // Only the nodes that append reports as added are remembered, so entries that were in the
        // list before stay in it afterwards.
        for (SoNode *n : m_unlistedUses)
            if (view->nodeList().append(n))
                listed.push_back(n);
        TreeBuilder builder(view->root());
        for (SoNode *n : m_unlistedUses)
            touch(n);
        for (int i = 0; i < saved->getNumChildren(); i++) {
            SoNode *node = saved->getChild(i);
            touch(node);
            // A removed USE item comes back as one, whether or not the node's
            // own item is listed (the items of a Shape's parts are not).
            NodeItem *item = m_wasUse ? new UseItem(node) : builder.CreateItem(node);
            if (!item)
                continue;
            view->restoringPlaces = true;
            parent->InsertChildItem(item, index);
            view->restoringPlaces = false;
            if (!item->parent) {
                delete item;
                continue;
            }
            builder.AddChildItems(item);
            parent->Select();
            // set_bind is written before RebindNode, which reads it to decide whether the host
            // should bind the node.
            if (m_wasBound)
                if (SoField *bind = NodeItem::FieldOf(node, QStringLiteral("set_bind")))
                    static_cast<SoSFBool *>(bind)->setValue(TRUE);
            RebindNode(view, node);
        }
        for (SoNode *n : listed)
            view->nodeList().remove(n);
        // The USE items come after the saved nodes because their paths were noted with those nodes
        // in place and may lead through them.
        restoreRemovedUses(view);
        releaseHeldTimers();
        parent->Select();
    }
    sceneEdited(view);
}

// Copies the snapshot back only if the path still leads to the recorded node, then drops it. The
// scene is reported as edited in either case.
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
    // Leaves before the record is taken, so it stays on the stack for an undo after key-frame
    // mode.
    if (host && host->IsKeyFrameMode())
        return false;
    if (host)
        host->RequestIdleProcessing();
    UndoRecord *record = stack.takeFirst();
    if (host)
        host->RequestIdleProcessing();
    // The result is not used: RunUndo returns true once a record is consumed, even if its place no
    // longer matched and nothing was restored.
    record->Undo(view);
    // The ROUTEs near what the undo changed connect again; the nodes it took
    // out are held until then.
    std::vector<SoNode *> touched;
    const bool known = record->TouchedNodes(touched);
    for (SoNode *n : touched)
        n->ref();
    delete record;
    if (known)
        view->root()->ReconnectRoutesAround(touched);
    else
        view->root()->ReconnectRoutes();
    for (SoNode *n : touched)
        n->unref();
    if (host)
        host->RequestIdleProcessing();
    return true;
}
