/*
 * Keeps three structures in step: the item tree, the rows of the tree control and the scene graph.
 * Items own their children and are placed in the control through placeInControl and
 * InsertIntoTree, at once or when their parent gets its row. Node items also hold a reference to
 * their scene node, enter it in the view's index, and pass scene edits up the parents until the
 * root changes its group. Around these edits, removed nodes are forgotten together with their USE
 * items, and ROUTEs are connected again by name through RouteLookup, in tree order.
 */
#include "tree/TreeItem.h"

#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLabel.h>

#include <Inventor/lists/SbPList.h>

#include <Inventor/lists/SoBaseList.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <unordered_set>

#include "core/MwDataLink.h"
#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "nodes/MwInterpolator.h"
#include "tree/BlockPool.h"
#include "tree/PlaceSearch.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"
#include "tree/ProtoItems.h"
#include "tree/UseItem.h"

// --- TreeItem -----------------------------------------------------------------------------

static BlockPool &itemPool()
{
    // Never destroyed: items may outlive the statics at exit.
    static BlockPool *pool = new BlockPool;
    // One pool serves the items and the memory of their child lists, so both kinds of block go
    // back to the same place.
    return *pool;
}

void *TreeItem::operator new(std::size_t size) { return itemPool().allocate(size); }

// The size must be the one the block was allocated with. Deleting through the virtual destructor
// passes the size of the item's real class, also when the pointer is a TreeItem.
void TreeItem::operator delete(void *p, std::size_t size) { BlockPool::release(p, size); }

void *TreeItemListMemory::allocate(std::size_t bytes) { return itemPool().allocate(bytes); }

void TreeItemListMemory::release(void *p, std::size_t bytes) { BlockPool::release(p, bytes); }

TreeItem::TreeItem() = default;

// The control items below an item went with its own.
static void forgetControlItems(TreeItem *item)
{
    // With a zero handle the descendants' own destructors leave the control alone; their rows are
    // gone already and must not be deleted a second time.
    for (TreeItem *c : item->children) {
        c->treeHandle = 0;
        forgetControlItems(c);
    }
}

void TreeItem::releaseControlItem()
{
    // The control item goes first, taking its descendants in one removal
    // (one by one, a large subtree costs the control time squared).
    if (treeView && treeHandle && treeView->alive && treeView->control()) {
        // The item pointer is cleared before the row goes, so that the control cannot hand out an
        // item that is being destroyed while it removes the row.
        treeView->control()->SetItemData(treeHandle, nullptr);
        treeView->control()->DeleteItem(treeHandle);
        treeHandle = 0;
        forgetControlItems(this);
    }
}

// A NodeItem has by now released its row and children in its own destructor; the two calls then
// find a zero handle and an empty list. The selection is searched last, so that the view keeps no
// pointer to this item.
TreeItem::~TreeItem()
{
    TreeView::ItemGone(this);
    releaseControlItem();
    destroyChildren();
    if (treeView && selected) {
        auto &sel = treeView->selection;
        sel.erase(std::remove(sel.begin(), sel.end(), this), sel.end());
    }
}

void TreeItem::destroyChildren()
{
    // Each child goes with its own children first.
    TreeItemList list;
    // The list is emptied before the first delete, so code that runs during the deletes and looks
    // at this item's children finds none, not a list with freed pointers.
    list.swap(children);
    for (TreeItem *c : list)
        delete c;
}

TreeControl *TreeItem::control() const { return treeView ? treeView->control() : nullptr; }

// Makes this the one selected item: the old selection is cleared through the root, then this item
// goes to the front, where GetSelection reads it. While suppressSelection is set the items' state
// still changes, but the control's caret stays where it is.
void TreeItem::Select()
{
    if (TreeItem *root = GetRoot())
        root->ClearSelection();
    selected = true;
    if (treeView) {
        treeView->selection.insert(treeView->selection.begin(), this);
        if (treeHandle && !treeView->suppressSelection && control()) {
            control()->SelectItem(treeHandle);
            control()->EnsureVisible(treeHandle);
        }
    }
}

void TreeItem::ClearSelection()
{
    if (!treeView)
        return;
    for (TreeItem *item : treeView->selection)
        item->selected = false;
    treeView->selection.clear();
}

// A selected item without a parent answers with itself. Otherwise the answer is the view's first
// selected item, wherever it lies in the tree, not one searched for below this item. A leaf, or an
// item without a view, gives nullptr.
TreeItem *TreeItem::GetSelection()
{
    if (!parent && selected)
        return this;
    if (leaf || !treeView)
        return nullptr;
    return treeView->selection.empty() ? nullptr : treeView->selection.front();
}

// The view's root wins over climbing the parents, so an item that has a view but is not linked to
// a parent yet still finds the tree's root.
TreeItem *TreeItem::GetRoot() const
{
    if (treeView && treeView->root())
        return treeView->root();
    const TreeItem *top = this;
    while (top->parent)
        top = top->parent;
    return const_cast<TreeItem *>(top);
}

// indexHint is only where the search starts: inserting or deleting a sibling moves the others
// without updating their hints. Without a parent the index is -1.
int TreeItem::GetIndex() const
{
    return parent ? findFromHint(parent->children, this, indexHint) : -1;
}

// The child indexes from the root down to this item: the third child of the first top-level item
// gives {0, 2}, the root an empty path. Comparing two paths as vectors gives tree order, which
// ReconnectRoutesAround sorts by.
std::vector<int> TreeItem::PlaceInTree() const
{
    std::vector<int> path;
    for (const TreeItem *item = this; item->parent; item = item->parent)
        path.push_back(item->GetIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

TreeItem *TreeItem::GetChild(int index) const
{
    return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
}

TreeItem *TreeItem::GetNextSibling(TreeItem *item) const
{
    if (!item || !item->parent)
        return nullptr;
    const int i = item->GetIndex();
    return i < 0 ? nullptr : item->parent->GetChild(i + 1);
}

// Field items below an SFNode item do not count, only items for the node it holds.
bool TreeItem::InSingleNodeField() const
{
    return parent && parent->IsType(TypeSFNode) && !IsFieldTypeCode(typeCode);
}

bool TreeItem::IsDescendantOf(const TreeItem *item) const
{
    for (const TreeItem *p = parent; p; p = p->parent)
        if (p == item)
            return true;
    return false;
}

TreeItem *TreeItem::FindAncestorOfType(int code) const
{
    for (TreeItem *p = parent; p; p = p->parent)
        if (p->IsType(code))
            return p;
    return nullptr;
}

void TreeItem::AttachToView(TreeView *view)
{
    treeView = view;
    for (TreeItem *c : children)
        c->AttachToView(view);
}

// Links the item to this parent and gives it a row if that is possible now. Below a parent that
// has no row yet the item waits, and InsertIntoTree places it when the parent's own row is made. A
// view without a control still goes through InsertIntoTree, because that is what adds the field
// items. The caller has already put the item in `children`.
void TreeItem::placeInControl(TreeItem *item, TreeHandle neighbour, bool after)
{
    item->parent = this;
    if (treeView && item->treeView != treeView)
        item->AttachToView(treeView);
    if (treeView && (treeHandle || this == treeView->root() || !treeView->control()))
        item->InsertIntoTree(treeHandle, neighbour, after);
}

// Climbs from a leaf to the nearest item that can hold children and leaves in `index` the place of
// the last leaf passed. For a leaf at 2 under a normal parent it returns that parent with index 2,
// so InsertChildAfter inserts at 3. For an item that is no leaf, `index` stays as the caller gave
// it.
TreeItem *TreeItem::nonLeafOwner(int &index)
{
    TreeItem *owner = this;
    while (owner->leaf && owner->parent) {
        index = owner->GetIndex();
        owner = owner->parent;
    }
    return owner;
}

// Adds and selects the item. On a leaf it becomes the next sibling instead of a child. Below the
// root it goes first, or last in append mode; elsewhere it goes last. AddChildItem follows the
// same rule in the root's group, so a change here has to be made there too.
void TreeItem::AddChild(TreeItem *item)
{
    if (!item)
        return;
    if (leaf && parent) {
        InsertChildAfter(item, GetIndex());
        return;
    }
    const bool atHead = treeView && treeView->root() == this && !TreeBuilder::appendMode;
    if (atHead) {
        // The first row's handle has to be read before the insertion, as afterwards front() is the
        // new item, which has no row.
        const TreeHandle first = children.empty() ? 0 : children.front()->treeHandle;
        children.insert(children.begin(), item);
        item->indexHint = 0;
        placeInControl(item, first, false);
    } else {
        AppendChild(item);
    }
    noChildren = false;
    item->Select();
}

// The plain step for adding at the end: unlike AddChild and InsertChild it does not select the
// item, clear noChildren or redirect from a leaf.
void TreeItem::AppendChild(TreeItem *item)
{
    if (!item)
        return;
    item->indexHint = int(children.size());
    children.push_back(item);
    placeInControl(item, 0, false);
}

// Puts the item before the child now at `index`; an index outside the list appends it. With three
// children, 1 places it second and 3 places it last.
void TreeItem::InsertChild(TreeItem *item, int index)
{
    if (!item)
        return;
    if (leaf && parent) {
        InsertChildAfter(item, GetIndex());
        return;
    }
    if (!children.empty() && index >= 0 && index < int(children.size())) {
        const TreeHandle before = children[size_t(index)]->treeHandle;
        children.insert(children.begin() + index, item);
        item->indexHint = index;
        placeInControl(item, before, false);
    } else {
        AppendChild(item);
    }
    noChildren = false;
    item->Select();
}

// Places the item after the child at `index` of the nearest item that is no leaf. When called on a
// leaf, the given index is replaced by the leaf's own place. An index outside the list appends.
void TreeItem::InsertChildAfter(TreeItem *item, int index)
{
    if (!item)
        return;
    int at = index;
    TreeItem *owner = nonLeafOwner(at);
    if (at < 0 || at >= int(owner->children.size())) {
        item->indexHint = int(owner->children.size());
        owner->children.push_back(item);
        owner->placeInControl(item, 0, false);
    } else {
        const TreeHandle neighbour = owner->children[size_t(at)]->treeHandle;
        owner->children.insert(owner->children.begin() + at + 1, item);
        item->indexHint = at + 1;
        owner->placeInControl(item, neighbour, neighbour != 0);
    }
    owner->noChildren = false;
    item->Select();
}

// Makes the row for this item and for the children still without one. The control can only insert
// after a row, so "before a neighbour" becomes "after the row preceding it": with rows A and B,
// before B means after A, and before A means first. The row must exist before the children are
// placed, as they need its handle as their parent.
void TreeItem::InsertIntoTree(TreeHandle parentHandle, TreeHandle neighbourHandle, bool after)
{
    if (parent)
        treeView = parent->treeView;
    TreeControl *c = control();
    if (!c) {
        AddFieldItems();
        return;
    }
    // The control's root row is made on first use; top-level items go under it, since their parent
    // handle is 0.
    if (!treeView->rootHandle)
        treeView->OnInitialUpdate();
    TreeHandle position = TreeInsertLast;
    if (neighbourHandle) {
        if (after) {
            position = neighbourHandle;
        } else {
            const TreeHandle prev = c->GetPrevSiblingItem(neighbourHandle);
            position = prev ? prev : TreeInsertFirst;
        }
    }
    treeHandle = c->InsertItem(parentHandle ? parentHandle : treeView->rootHandle, position, label, typeCode, this);
    // Children placed before this item had a control item follow it in.
    for (TreeItem *child : children)
        if (!child->treeHandle)
            child->InsertIntoTree(treeHandle, 0, false);
    AddFieldItems();
}

// Takes the item off the list before deleting it, so the list never holds a freed pointer. If the
// parent link does not match, the list is searched by pointer, and an item that is not found,
// nullptr included, is left alone. Only the tree changes here; the scene is the business of the
// NodeItem methods.
void TreeItem::DeleteChild(TreeItem *item)
{
    int unused = 0;
    TreeItem *owner = nonLeafOwner(unused);
    auto &list = owner->children;
    int at = item && item->parent == owner ? item->GetIndex() : -1;
    if (at < 0) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return;
        at = int(it - list.begin());
    }
    list.erase(list.begin() + at);
    delete item;
    if (list.empty())
        owner->noChildren = true;
}

// On a leaf this does nothing, while DeleteAllChildren removes the children of a leaf as well.
void TreeItem::DeleteChildren()
{
    if (leaf)
        return;
    DeleteAllChildren();
}

void TreeItem::DeleteAllChildren()
{
    destroyChildren();
    noChildren = true;
}

// A depth of 0 opens this item alone and 1 its children too. A negative depth never reaches 0 on
// the way down and so opens the whole subtree.
void TreeItem::Expand(int depth)
{
    if (TreeControl *c = control())
        if (treeHandle)
            c->Expand(treeHandle, true);
    if (depth != 0)
        for (TreeItem *child : children)
            child->Expand(depth - 1);
}

void TreeItem::CollapseAll()
{
    if (TreeControl *c = control())
        if (treeHandle)
            c->Expand(treeHandle, false);
    for (TreeItem *child : children)
        child->CollapseAll();
}

void TreeItem::SetLabel(const QString &text)
{
    label = text;
    if (TreeControl *c = control())
        if (treeHandle)
            c->SetItemText(treeHandle, text);
}

// --- NodeItem -------------------------------------------------------------------------------

NodeItem::NodeItem() { typeCode = TypeNode; }

// The children must go while the node is still held, as field items below share it without a
// reference of their own. The row goes before them, so that the control removes the subtree in one
// step. Leaving this to the base destructor would be too late: it runs after the node has been
// released.
NodeItem::~NodeItem()
{
    if (placeholder)
        placeholder->unref();
    releaseControlItem();
    destroyChildren();
    if (node) {
        if (treeView)
            treeView->UnindexItem(this, node);
        if (!sharesNode) {
            // The back pointer is cleared only if it still names this item, as another item of the
            // same node may have claimed it since through ClaimBackPointer.
            if (MwDataLink *link = MwRuntime::getDataLink(node))
                if (link->treeItem == this)
                    link->treeItem = nullptr;
            node->unref();
        }
        node = nullptr;
    }
}

// The group is made on the first request and kept by one reference, which the destructor gives
// back. Later calls return the same group.
SoGroup *NodeItem::Placeholder()
{
    if (!placeholder) {
        placeholder = new SoGroup;
        placeholder->ref();
    }
    return placeholder;
}

void NodeItem::AttachToView(TreeView *view)
{
    // The index entry moves while treeView still names the old view, as the base method overwrites
    // it. When the view is unchanged nothing is indexed again, so the node does not get a second
    // entry.
    if (treeView != view) {
        if (treeView && node)
            treeView->UnindexItem(this, node);
        if (view && node)
            view->IndexItem(this, node);
    }
    TreeItem::AttachToView(view);
}

// Releases the old node and takes the new one, keeping the view's index in step. An item that
// shares its node takes no reference, so sharesNode must be set before the first call and not
// change while a node is held, or ref and unref no longer pair.
void NodeItem::SetNode(SoNode *n)
{
    if (n == node)
        return;
    // The new node is referenced before the old one is released, since the old node may be the
    // only thing that keeps it alive.
    if (n && !sharesNode)
        n->ref();
    if (node) {
        if (treeView)
            treeView->UnindexItem(this, node);
        if (!sharesNode)
            node->unref();
    }
    node = n;
    if (node && treeView)
        treeView->IndexItem(this, node);
}

void NodeItem::ClaimBackPointer()
{
    if (node)
        if (MwDataLink *link = MwRuntime::getDataLink(node))
            link->treeItem = this;
}

// Changes only the stored label. A row that already exists keeps its text, so this belongs before
// InsertIntoTree; SetLabel updates both.
void NodeItem::ApplyDefLabel()
{
    if (!node)
        return;
    const SbName name = node->getName();
    if (name.getLength() > 1)
        label = QString::fromUtf8(name.getString());
}

SoField *NodeItem::FieldOf(SoNode *n, const QString &name)
{
    if (!n || name.isEmpty())
        return nullptr;
    // Field names are plain ASCII: they are spelt out on the stack, as this
    // runs for every field item of a world's tree.
    char key[64];
    const qsizetype length = name.size();
    // The terminating zero needs a place too, so the buffer takes names of up to 63 characters;
    // longer ones go through a UTF-8 copy.
    if (length >= qsizetype(sizeof key))
        return FieldOf(n, name.toUtf8().constData());
    const QChar *chars = name.constData();
    for (qsizetype i = 0; i < length; i++) {
        if (chars[i].unicode() >= 0x80)
            return FieldOf(n, name.toUtf8().constData());
        key[i] = char(chars[i].unicode());
    }
    key[length] = 0;
    return FieldOf(n, key);
}

// The node's interface table is asked first, and the node's own fields only when it has no entry
// of that name or an entry without a field, such as an event.
SoField *NodeItem::FieldOf(SoNode *n, const char *name)
{
    if (!n || !name || !*name)
        return nullptr;
    if (MwDataLink *link = MwRuntime::getDataLink(n))
        if (MwFieldLink *entry = link->findLinkByName(name))
            if (entry->field)
                return entry->field;
    return n->getField(SbName(name));
}

SoField *NodeItem::FieldOf(SoNode *n, const SbName &name)
{
    if (!n || name.getLength() == 0)
        return nullptr;
    if (MwDataLink *link = MwRuntime::getDataLink(n))
        if (MwFieldLink *entry = link->findLinkByName(name))
            if (entry->field)
                return entry->field;
    return n->getField(name);
}

SoGroup *NodeItem::rootGroup() const
{
    return node && node->isOfType(SoGroup::getClassTypeId()) ? static_cast<SoGroup *>(node) : nullptr;
}

void NodeItem::recordNode(SoNode *n)
{
    if (treeView)
        treeView->nodeList().append(n);
}

static NodeItem *asNodeItem(TreeItem *item) { return dynamic_cast<NodeItem *>(item); }

// The child item that stands for value `index` of a child list holding
// `child`: the item at that index when it holds the node, else the first
// child item that does (nodes without an item class leave gaps).
static TreeItem *itemForChild(TreeItem *owner, int index, SoNode *child)
{
    // The quick way fails once items and values no longer run in parallel. If the second value has
    // no item, the node at index 2 has its item at 1, and the search below finds it. Items that
    // share the node are passed over there, as they stand for its fields.
    TreeItem *at = owner->GetChild(index);
    if (at && at->GetNode() == child)
        return at;
    for (TreeItem *c : owner->children)
        if (c->GetNode() == child && !c->sharesNode)
            return c;
    return nullptr;
}

void NodeItem::AddChildNode(SoNode *child)
{
    // The root appends; any other item places the node after its own.
    SoGroup *group = rootGroup();
    InsertChildNode(child, isRoot() && group ? group->getNumChildren() : 0);
}

// Only the root changes the scene here. Any other item hands the call to its parent with the place
// after itself, and so on upwards, so the index given by the caller counts only at the root. Each
// override on the way up can take the call over. For the group the index is brought into range: 7
// in a group of three children becomes 3.
void NodeItem::InsertChildNode(SoNode *child, int index)
{
    if (!isRoot()) {
        if (NodeItem *p = asNodeItem(parent))
            p->InsertChildNode(child, GetIndex() + 1);
        return;
    }
    SoGroup *group = rootGroup();
    if (!child || !group)
        return;
    recordNode(child);
    group->insertChild(child, std::min(std::max(index, 0), group->getNumChildren()));
}

// The item is placed in the tree before its node goes into the group. Both go to the same end,
// first or last by appendMode, so item and child indexes agree. An item without a node is added to
// the tree only.
void NodeItem::AddChildItem(TreeItem *item)
{
    if (!isRoot()) {
        if (NodeItem *p = asNodeItem(parent))
            p->InsertChildItem(item, GetIndex() + 1);
        return;
    }
    if (!item)
        return;
    AddChild(item);
    SoGroup *group = rootGroup();
    SoNode *child = item->GetNode();
    if (!group || !child)
        return;
    recordNode(child);
    if (TreeBuilder::appendMode)
        group->addChild(child);
    else
        group->insertChild(child, 0);
}

// As with nodes, a call below the root climbs and ends up after the item it passed last. At the
// root an item without a node is refused before anything has changed.
void NodeItem::InsertChildItem(TreeItem *item, int index)
{
    if (!isRoot()) {
        if (NodeItem *p = asNodeItem(parent))
            p->InsertChildItem(item, GetIndex() + 1);
        return;
    }
    SoGroup *group = rootGroup();
    if (!item || !item->GetNode() || !group)
        return;
    InsertChild(item, index);
    recordNode(item->GetNode());
    group->insertChild(item->GetNode(), std::min(std::max(index, 0), group->getNumChildren()));
}

// Removes a node from the world together with its item, if deleteItem is set. Below the root the
// call climbs, and a null child is filled in with the first such item's node.
void NodeItem::RemoveChildNode(SoNode *child, bool deleteItem)
{
    if (!isRoot()) {
        if (NodeItem *p = asNodeItem(parent))
            p->RemoveChildNode(child ? child : node, deleteItem);
        return;
    }
    SoGroup *group = rootGroup();
    if (!child || !group)
        return;
    const int b = group->findChild(child);
    if (b < 0)
        return;
    // The group holds the node until the end, whatever the items release.
    child->ref();
    // A removed DEF node takes its USE items with it; removing a USE item leaves the node and its
    // other uses alone.
    TreeItem *item = itemForChild(this, b, child);
    if (item && !item->IsType(TypeUse))
        ForgetSubtreeNodes(item);
    // The selection moves to this item first, so it does not rest on an item about to be deleted.
    Select();
    if (deleteItem && item)
        DeleteChild(item);
    // The place is looked up again: forgetting the nodes may have removed USE occurrences from
    // this same group and shifted the children.
    const int at = group->findChild(child);
    if (at >= 0)
        group->removeChild(at);
    child->unref();
}

int NodeItem::RemoveChildItem(TreeItem *item)
{
    const int index = item && item->parent == this ? item->GetIndex() : -1;
    if (index < 0)
        return -1;
    ForgetSubtreeNodes(item);
    DeleteChild(item);
    if (SoGroup *group = rootGroup())
        if (index < group->getNumChildren())
            group->removeChild(index);
    return index;
}

void NodeItem::ReplaceChildNode(SoNode *oldNode, SoNode *newNode)
{
    if (!oldNode || !newNode)
        return;
    if (!isRoot()) {
        if (NodeItem *p = asNodeItem(parent))
            p->ReplaceChildNode(oldNode, newNode);
        return;
    }
    if (SoGroup *group = rootGroup()) {
        const int at = group->findChild(oldNode);
        if (at >= 0)
            group->replaceChild(at, newNode);
    }
}

// --- labels and routes --------------------------------------------------------------------------

void NodeItem::RefreshLabels()
{
    RouteLookup lookup(this);
    refreshLabels(lookup);
}

void NodeItem::refreshLabels(RouteLookup &lookup)
{
    // Items without a row are skipped, but their children are still visited.
    if (node && !sharesNode && treeHandle) {
        if (MwRuntime::isRoute(node)) {
            lookup.resolve(static_cast<MwRoute *>(node));
        } else if (IsType(TypeUse) || IsType(TypeProtoInstance)) {
            // These keep the form of their labels: "USE: " and the name, the
            // instance's name with its PROTO's.
            const QString text = IsType(TypeUse)
                                     ? UseItem::LabelFor(GetNode())
                                     : ProtoInstanceItem::LabelFor(static_cast<MwProtoInstance *>(node));
            if (text != label)
                SetLabel(text);
        } else {
            const SbName name = node->getName();
            if (name.getLength() > 0) {
                const QString text = QString::fromUtf8(name.getString());
                if (text != label)
                    SetLabel(text);
            }
        }
    }
    for (TreeItem *c : children)
        if (NodeItem *n = asNodeItem(c))
            n->refreshLabels(lookup);
}

// This plain form does not use the lookup; the ROUTE reconnects by its own means.
void NodeItem::ReconnectRoute(RouteLookup *)
{
    if (node && MwRuntime::isRoute(node))
        static_cast<MwRoute *>(node)->reconnect();
}

// Connects each ROUTE item below again, in tree order. With no ROUTE alive the walk over the tree
// is spared.
void NodeItem::ReconnectRoutes()
{
    if (MwRoute::alive() == 0)
        return;
    RouteLookup lookup(this);
    reconnectRoutes(lookup);
}

void NodeItem::reconnectRoutes(RouteLookup &lookup)
{
    if (node && !sharesNode && MwRuntime::isRoute(node))
        ReconnectRoute(&lookup);
    for (TreeItem *c : children)
        if (NodeItem *n = asNodeItem(c))
            n->reconnectRoutes(lookup);
}

struct RouteLookup::Index {
    SbPList nodes;
    std::unique_ptr<MwRouteIndex> byName;
    SbUniqueId rootId = 0;
};

RouteLookup *RouteLookup::building = nullptr;

RouteLookup::RouteLookup(TreeItem *anyItem, bool followChanges_) : followChanges(followChanges_)
{
    TreeItem *top = anyItem ? anyItem->GetRoot() : nullptr;
    root = top ? top->GetNode() : nullptr;
}

RouteLookup::~RouteLookup() { delete index; }

// Builds the index of the world's nodes on first use. With followChanges it is built anew once the
// root's node id differs, as Inventor gives a node a new id whenever it or something below it
// changes. The root must not be null; resolve and endsOf check that before they come here.
MwRouteIndex &RouteLookup::byName()
{
    if (index && followChanges && index->rootId != root->getNodeId()) {
        delete index;
        index = nullptr;
    }
    if (!index) {
        index = new Index;
        MwDataLink::collectNodesUnder(root, index->nodes);
        index->byName = std::make_unique<MwRouteIndex>(index->nodes);
        index->rootId = root->getNodeId();
    }
    return *index->byName;
}

// Gives the node's child index in the world group, -1 when it is not in the world, or -2 when this
// cannot tell, for example with several items or a place deeper in the tree. On -2 the callers
// fall back to the full index, so a doubtful case must never be reported as -1.
int RouteLookup::placeInWorld(SoNode *n)
{
    // The world's nodes are the world group's children with an interface
    // table and, through their tables, the nodes their node fields hold and
    // PROTO bodies; the finished tree has an item at each such place.
    if (!MwRuntime::getDataLink(n))
        return -1;
    auto *world = static_cast<SoGroup *>(root);
    const NodeItemList *items = nearView->ItemsOfNode(n);
    if (!items || items->empty())
        return world->findChild(n) < 0 ? -1 : -2;
    // One item, directly below the root: the node stands there alone.
    if (items->size() != 1 || items->front()->parent != nearView->root() || items->front()->sharesNode)
        return -2;
    // Item and child index mostly agree, which spares a search of the group; findChild settles it
    // when nodes without items have shifted them.
    const int at = items->front()->GetIndex();
    if (at < world->getNumChildren() && world->getChild(at) == n)
        return at;
    const int found = world->findChild(n);
    return found < 0 ? -2 : found;
}

// Looks for the named end among the top-level nodes without indexing the world. Returns false when
// the answer is uncertain, and true with a null `found` when there is surely no such node. For a
// ROUTE at 5 and nodes of the name at 2, 4 and 9 it finds the one at 4; with nodes at 7 and 9
// only, the one at 9.
bool RouteLookup::findNear(const SbName &name, MwRoute *route, SoNode *&found)
{
    found = nullptr;
    if (name.getLength() == 0)
        return true;
    const int self = placeInWorld(route);
    if (self == -2)
        return false;
    if (self == -1)
        return true;
    // As MwRouteIndex: the nearest before the route, else the last.
    SoBaseList named;
    // The list must not count references: dropping them at the end would destroy a node that
    // nobody else holds yet.
    named.addReferences(FALSE);
    // With more than 16 nodes of one name the full index is used instead of placing each of them.
    if (SoBase::getNamedBases(name, named, SoNode::getClassTypeId()) > 16)
        return false;
    int before = -1, last = -1;
    SoNode *beforeNode = nullptr, *lastNode = nullptr;
    for (int i = 0; i < named.getLength(); i++) {
        auto *n = static_cast<SoNode *>(named[i]);
        const int at = placeInWorld(n);
        if (at == -2)
            return false;
        if (at < 0)
            continue;
        if (at < self && at > before) {
            before = at;
            beforeNode = n;
        }
        if (at > last) {
            last = at;
            lastNode = n;
        }
    }
    found = beforeNode ? beforeNode : lastNode;
    return true;
}

// Tries the near search first, and only for a plain world group, since placeInWorld treats the
// root as one. If either end is uncertain both are taken from the index, which overwrites a `to`
// that was already found.
void RouteLookup::endsOf(MwRoute *route, SoNode *&from, SoNode *&to)
{
    from = to = nullptr;
    if (!route || !root)
        return;
    if (nearView && !MwRuntime::getDataLink(root) && root->isOfType(SoGroup::getClassTypeId()) &&
        findNear(route->getToNodeName(), route, to) && findNear(route->getFromNodeName(), route, from))
        return;
    to = byName().find(route->getToNodeName(), route);
    from = byName().find(route->getFromNodeName(), route);
}

bool RouteLookup::resolve(MwRoute *route)
{
    if (!route || !root)
        return false;
    if (!nearView)
        return route->resolve(byName());
    SoNode *from, *to;
    endsOf(route, from, to);
    return from && to && route->resolveFound(from, to);
}

namespace {

bool isInterpolator(const SoNode *n) { return n && n->isOfType(MwInterpolator::getClassTypeId()); }

// The ROUTEs listed in the node's interface table.
template <class Fn>
void forEachListedRoute(SoNode *n, Fn fn)
{
    if (MwDataLink *link = n ? MwRuntime::getDataLink(n) : nullptr)
        for (const MwFieldLink *e : link->entries)
            for (const MwRouteList *list : {&e->outgoing(), &e->incoming()})
                for (int i = 0; i < list->getNum(); i++)
                    fn((*list)[i]);
}

}  // namespace

// Connects again only the ROUTEs that an edit of these nodes can affect, instead of all of them.
// They are gathered from the nodes and all below them, from names changed by earlier edits, from
// loose ROUTEs and from shared interpolator ends, then connected in tree order. Away from a plain
// world root it falls back to the whole pass.
void NodeItem::ReconnectRoutesAround(const std::vector<SoNode *> &nodes)
{
    if (MwRoute::alive() == 0)
        return;
    if (parent || !treeView || !node || MwRuntime::getDataLink(node) || !node->isOfType(SoGroup::getClassTypeId())) {
        ReconnectRoutes();
        return;
    }
    TreeView *view = treeView;
    RouteLookup lookup(this);
    lookup.preferWorldGroup(view);
    // The ROUTE items of this tree to connect again: those the whole pass
    // would reach (not sharing their node, below the root).
    std::vector<NodeItem *> routes;
    // Holds items, nodes and name strings alike, by address. SbName keeps one copy of each string,
    // so the address of its text stands for the name.
    std::unordered_set<const void *> seen;
    const auto addRoute = [&](NodeItem *item) {
        if (!item || !item->node || item->sharesNode || item->treeView != view || !seen.insert(item).second)
            return;
        const TreeItem *top = item;
        while (top->parent)
            top = top->parent;
        if (top == this)
            routes.push_back(item);
    };
    const auto addRouteNode = [&](SoNode *route) {
        if (MwDataLink *link = route ? MwRuntime::getDataLink(route) : nullptr)
            if (link->treeItem && MwRuntime::isRoute(route))
                addRoute(static_cast<NodeItem *>(static_cast<TreeItem *>(link->treeItem)));
        if (const NodeItemList *items = route ? view->ItemsOfNode(route) : nullptr)
            for (NodeItem *item : *items)
                addRoute(item);
    };
    // The ROUTEs of a node: listed at it, or naming it.
    const auto takeNode = [&](SoNode *n) {
        if (!n || !seen.insert(n).second)
            return;
        if (MwRuntime::isRoute(n))
            addRouteNode(n);
        forEachListedRoute(n, addRouteNode);
        const SbName name = n->getName();
        if (name.getLength() > 0 && seen.insert(name.getString()).second)
            if (const std::vector<NodeItem *> *naming = view->RoutesNaming(name))
                for (NodeItem *item : *naming)
                    addRoute(item);
    };
    SbPList below;
    for (SoNode *n : nodes)
        if (n) {
            below.append(n);
            MwDataLink::collectNodesUnder(n, below);
        }
    for (int i = 0; i < below.getLength(); i++)
        takeNode(static_cast<SoNode *>(below[i]));
    // Nodes that earlier edits put in, took out or renamed.
    for (const char *name : view->TakeChangedNames())
        if (seen.insert(name).second)
            if (const std::vector<NodeItem *> *naming = view->RoutesNaming(SbName(name)))
                for (NodeItem *item : *naming)
                    addRoute(item);
    // Routes not joined at both ends: one that names a node may join now.
    for (MwRoute *route : MwRoute::loose())
        if (route->getFromNodeName().getLength() > 0 && route->getToNodeName().getLength() > 0)
            addRouteNode(route);
    // An interpolator's channel keeps the last ROUTE met at it, and a TO
    // field fed by an interpolator the last such ROUTE: the ROUTEs that
    // share such an end with one connected again are met again too.
    for (size_t r = 0; r < routes.size(); r++) {
        auto *route = static_cast<MwRoute *>(routes[r]->node);
        SoNode *from, *to;
        lookup.endsOf(route, from, to);
        const bool fromInterpolator = isInterpolator(from) || isInterpolator(route->getFromNode());
        // Both the ends the names lead to now and the ends still connected are examined: the ROUTE
        // may leave one interpolator and join another, and either side can have other ROUTEs.
        for (SoNode *end : {from, to, route->getFromNode(), route->getToNode()})
            if (end && (fromInterpolator || isInterpolator(end)))
                takeNode(end);
    }
    std::vector<std::pair<std::vector<int>, NodeItem *>> ordered;
    ordered.reserve(routes.size());
    for (NodeItem *item : routes)
        ordered.emplace_back(item->PlaceInTree(), item);
    // Where several ROUTEs share an end the last one connected wins, so the order must be that of
    // the whole pass. Paths sort that way: {0, 2} comes before {1}, and {1} before {1, 0}.
    std::sort(ordered.begin(), ordered.end());
    for (auto &o : ordered)
        o.second->ReconnectRoute(&lookup);
}

// --- hiding -----------------------------------------------------------------------------------

void NodeItem::Hide() { setShown(false); }

void NodeItem::Show()
{
    if (!visible)
        setShown(true);
}

// Passes the state down the subtree. The host is told only by items that hold the node themselves,
// so field items sharing it do not report it again. When showing, Show stops at a node item that
// is already visible.
void NodeItem::setShown(bool shown)
{
    visible = shown;
    if (node && !sharesNode && treeView && treeView->host())
        treeView->host()->ShowBindableNode(node, shown);
    for (TreeItem *c : children)
        if (NodeItem *n = asNodeItem(c))
            shown ? n->Show() : n->Hide();
        else
            c->visible = shown;
}

// --- USE bookkeeping ----------------------------------------------------------------------------

// TRUE when a comes before b in tree order (neither the other's descendant
// unless it is its ancestor).
static bool precedes(const TreeItem *a, const TreeItem *b)
{
    std::vector<const TreeItem *> pa, pb;
    for (const TreeItem *p = a; p; p = p->parent)
        pa.push_back(p);
    for (const TreeItem *p = b; p; p = p->parent)
        pb.push_back(p);
    // Walk down from the top while the chains agree.
    auto ia = pa.rbegin(), ib = pb.rbegin();
    const TreeItem *common = nullptr;
    while (ia != pa.rend() && ib != pb.rend() && *ia == *ib) {
        common = *ia;
        ++ia;
        ++ib;
    }
    if (ia == pa.rend())
        return true;    // a is b or an ancestor of b
    if (ib == pb.rend())
        return false;   // b is an ancestor of a
    if (!common)
        return false;
    // Here both chains have left `common` at different children, so whichever of the two comes
    // first in its list decides.
    for (const TreeItem *c : common->children) {
        if (c == *ia)
            return true;
        if (c == *ib)
            return false;
    }
    return false;
}

static TreeItem *searchByNode(TreeItem *item, SoNode *n)
{
    if (item->GetNode() == n)
        return item;
    if (item->leaf)
        return nullptr;
    for (TreeItem *c : item->children)
        if (TreeItem *found = searchByNode(c, n))
            return found;
    return nullptr;
}

// Finds the first item of the node in tree order, this one included. Without a view the subtree is
// searched; with one only the node's indexed items are checked, by climbing from each to this
// item. Both ways must give the same answer, so a leaf on the way up rules a candidate out, just
// as the search does not descend into leaves.
TreeItem *NodeItem::FindItemByNode(SoNode *n)
{
    if (node == n)
        return this;
    if (leaf)
        return nullptr;
    const NodeItemList *candidates = treeView ? treeView->ItemsOfNode(n) : nullptr;
    if (!treeView)
        return searchByNode(this, n);
    if (!candidates)
        return nullptr;
    // The items of the node from the view's index: the first in tree order
    // that lies below this item, not below a leaf.
    TreeItem *best = nullptr;
    for (NodeItem *c : *candidates) {
        bool below = false;
        for (TreeItem *p = c->parent; p; p = p->parent) {
            if (p == this) {
                below = true;
                break;
            }
            if (p->leaf)
                break;
        }
        if (below && (!best || precedes(c, best)))
            best = c;
    }
    return best;
}

// Undoes recordNode and then removes the node's USE items; nothing happens when the node was not
// in the list.
void NodeItem::ForgetNode(SoNode *n)
{
    if (treeView && treeView->nodeList().remove(n))
        RemoveUseItems(n);
}

// Gathers the nodes that go with a subtree. A field item contributes the values of its field,
// because its own node is only the owner's; a plain node item contributes its node.
static void collectForgotten(TreeItem *item, std::vector<SoNode *> &nodes)
{
    // A USE item owns nothing: its node is the DEF item's.
    if (item->IsType(TypeUse))
        return;
    SoNode *owner = item->GetNode();
    // A value that a USE item of the field stands for belongs to its DEF
    // item elsewhere: forgetting it would take that node's other USE items
    // (and their places in the world) with it.
    // (Gathered once: a children field of thousands of nodes would
    // otherwise look through its items once per value.)
    std::vector<SoNode *> uses;
    for (TreeItem *c : item->children)
        if (c->IsType(TypeUse))
            uses.push_back(c->GetNode());
    std::sort(uses.begin(), uses.end());
    auto usedHere = [&uses](SoNode *v) { return std::binary_search(uses.begin(), uses.end(), v); };
    if (item->IsType(TypeMFNode)) {
        if (SoField *f = NodeItem::FieldOf(owner, item->fieldName))
            if (f->isOfType(SoMFNode::getClassTypeId())) {
                auto *mf = static_cast<SoMFNode *>(f);
                for (int i = 0; i < mf->getNum(); i++)
                    if (SoNode *v = (*mf)[i])
                        if (!usedHere(v))
                            nodes.push_back(v);
            }
    } else if (item->IsType(TypeSFNode)) {
        if (SoField *f = NodeItem::FieldOf(owner, item->fieldName))
            if (f->isOfType(SoSFNode::getClassTypeId()))
                if (SoNode *v = static_cast<SoSFNode *>(f)->getValue())
                    if (!usedHere(v))
                        nodes.push_back(v);
    } else if (owner && !item->sharesNode) {
        nodes.push_back(owner);
    }
    for (TreeItem *c : item->children)
        collectForgotten(c, nodes);
}

int NodeItem::keepNodesOnReplace = 0;

void NodeItem::ForgetSubtreeNodes(TreeItem *item)
{
    // The root is never forgotten this way. The counter lets a replacement keep its nodes
    // recorded, and as it is a count, such sections can nest.
    if (!item || !item->parent || keepNodesOnReplace > 0)
        return;
    // The nodes are gathered first: forgetting one deletes its USE items,
    // which may lie in the walked subtree.
    std::vector<SoNode *> nodes;
    collectForgotten(item, nodes);
    for (SoNode *n : nodes)
        ForgetNode(n);
}

// Returns a USE item of the node, or nullptr. Only the first item of the node in each top-level
// subtree counts, and where several subtrees begin with a USE item the earliest is returned.
TreeItem *NodeItem::FindUseItem(SoNode *n)
{
    TreeItem *root = GetRoot();
    if (!root || !n)
        return nullptr;
    if (treeView) {
        // Through the index: per top-level subtree, the first item of the
        // node in tree order must be a USE item.
        const NodeItemList *candidates = treeView->ItemsOfNode(n);
        // Mostly the node has its own item only (a removed subtree's nodes
        // are forgotten one by one): no USE item to find.
        if (!candidates ||
            std::none_of(candidates->begin(), candidates->end(), [](NodeItem *c) { return c->IsType(TypeUse); }))
            return nullptr;
        std::vector<std::pair<TreeItem *, TreeItem *>> firsts;   // (top-level item, first item)
        for (NodeItem *c : *candidates) {
            TreeItem *top = c;
            bool reachable = true;
            // Climbs to the top-level item. A leaf above the candidate makes it unreachable, as
            // FindItemByNode does not look below leaves either.
            while (top->parent && top->parent != root) {
                top = top->parent;
                if (top->leaf && top != c)
                    reachable = false;
            }
            if (top->parent != root || !reachable)
                continue;
            auto it = std::find_if(firsts.begin(), firsts.end(), [top](const auto &p) { return p.first == top; });
            if (it == firsts.end())
                firsts.emplace_back(top, c);
            else if (precedes(c, it->second))
                it->second = c;
        }
        TreeItem *best = nullptr;
        for (const auto &p : firsts)
            if (p.second->IsType(TypeUse) && (!best || precedes(p.second, best)))
                best = p.second;
        return best;
    }
    for (TreeItem *top : root->children)
        if (NodeItem *t = asNodeItem(top))
            if (TreeItem *found = t->FindItemByNode(n))
                if (found->IsType(TypeUse))
                    return found;
    return nullptr;
}

void NodeItem::RemoveUseItems(SoNode *n)
{
    // Each round deletes the item it found, which is what ends the loop; a USE item without a
    // parent cannot be deleted that way, hence the break.
    while (TreeItem *u = FindUseItem(n)) {
        UndoRecord *record = treeView ? treeView->removalRecord : nullptr;
        // The node is read before detaching, as that may clear it. The record learns both the node
        // and whether it was cleared, and must be told before DeleteChild frees the item.
        SoNode *scene = record ? static_cast<NodeItem *>(u)->node : nullptr;
        DetachUseItem(u);
        if (record)
            record->NoteRemovedUse(u, scene, scene && !static_cast<NodeItem *>(u)->node);
        if (TreeItem *p = u->parent)
            p->DeleteChild(u);
        else
            break;
    }
}

void NodeItem::DetachUseItem(TreeItem *useItem)
{
    auto *u = dynamic_cast<UseItem *>(useItem);
    if (!u || !u->node || u->node->isOfType(SoLabel::getClassTypeId()))
        return;
    // The USE's own occurrence leaves its parent's field.
    u->DetachFromScene();
}

// Walks backwards from the item, so the nearest earlier node of that name wins, as VRML asks of a
// USE. Ancestors are passed over: a node used inside itself would make the scene graph a cycle.
SoNode *NodeItem::FindDefNode(TreeItem *item, const char *name)
{
    if (!item || !treeView || !name)
        return nullptr;
    for (TreeItem *p = treeView->GetPrevItem(item); p; p = treeView->GetPrevItem(p)) {
        if (p->sharesNode || p->IsType(TypeUse) || item->IsDescendantOf(p))
            continue;
        SoNode *n = p->GetNode();
        if (n && std::strcmp(n->getName().getString(), name) == 0)
            return n;
    }
    return nullptr;
}

// Points a USE item at the nearest earlier node of the name; without one nothing changes. The
// scene is changed first, because it needs the item's old node to find the place to replace. An
// item without a node has its target inserted at its own index.
void NodeItem::SetUseNode(TreeItem *useItem, const char *name)
{
    NodeItem *u = asNodeItem(useItem);
    SoNode *target = u ? FindDefNode(u, name) : nullptr;
    if (!target)
        return;
    if (NodeItem *p = asNodeItem(u->parent)) {
        if (u->node)
            p->ReplaceChildNode(u->node, target);
        else
            p->InsertChildNode(target, u->GetIndex());
    }
    u->SetNode(target);
}

// --- binding -----------------------------------------------------------------------------------

bool BindNodeInViews(SoNode *node)
{
    MwDataLink *link = node ? MwRuntime::getDataLink(node) : nullptr;
    auto *item = link ? static_cast<TreeItem *>(link->treeItem) : nullptr;
    if (!item || !item->treeView || !item->treeView->host())
        return false;
    item->treeView->host()->BindNode(node);
    return true;
}
