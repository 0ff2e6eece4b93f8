// The object tree of one document, apart from its widget: the root item
// ("New World") that owns every item, the selection, the walks in tree
// order, the icons of hidden items, renaming, double click and keys, the
// context menu's entries, the library drop, delete and undo. The widget
// (ObjectTreeWidget) turns its events into these calls.
#pragma once

#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "tree/NodeTable.h"
#include "tree/TreeControl.h"

class NodeItem;
class QObject;
class RouteLookup;
class SbName;
class SoNode;
class SoSeparator;
class TreeHost;
class TreeItem;
class UndoRecord;

// One entry of the tree's context menu.
struct TreeMenuEntry {
    QString text;
    int command = 0;       // 0 for a separator or a submenu
    bool enabled = false;
    std::vector<TreeMenuEntry> submenu;
};

class TreeView {
public:
    TreeView(TreeHost *host, TreeControl *control);
    ~TreeView();
    TreeView(const TreeView &) = delete;
    TreeView &operator=(const TreeView &) = delete;

    TreeHost *host() const { return m_host; }
    // The host goes first and the tree is taken apart later: from here its
    // items reach neither the host, the control nor the view.
    void DetachHost()
    {
        alive = false;
        m_host = nullptr;
        m_waiting.clear();
        dropHeldItems();
    }
    TreeControl *control() const { return m_control; }
    NodeItem *root() const { return m_root; }
    // The document's node list: every node that has an owning item, so that
    // a node met again becomes a USE item.
    NodeTable &nodeList() { return m_nodes; }

    // The world's root group becomes the root item's node; the old items go.
    void SetRootNode(SoNode *rootGroup);
    void SetRootLabel(const QString &text);
    // The items of a loaded world: the root takes the label and the root
    // group, every top-level node gets its item and subtree (the control's
    // caret stays put meanwhile), the root is expanded four levels and
    // selected.
    void AttachWorld(SoNode *rootGroup, const QString &label);
    // The same in slices: Begin, then Continue until it answers true (each
    // call builds top-level nodes for about budgetMs). Finish builds the
    // rest at once; every editing call finishes a pending build first.
    void BeginAttach(SoNode *rootGroup, const QString &label);
    bool ContinueAttach(double budgetMs);
    void FinishAttach() { ContinueAttach(-1); }
    bool attachPending() const { return m_pending; }
    // While the items are built in slices, work that needs them all (an
    // edit, a pick) waits instead of building the rest at once: it runs
    // after the build's end, in the order given, one piece a turn, and
    // work given while earlier work waits waits too. True when `work` was
    // put off; false when it is to run now. A new world drops what waits.
    bool PutOffUntilBuilt(std::function<void()> work);
    // The same for work on an item: dropped when the item is deleted
    // meanwhile.
    bool PutOffUntilBuilt(TreeItem *item, std::function<void(TreeItem *)> work);
    bool workWaits() const { return m_pending || !m_waiting.empty(); }
    // An item is deleted: work that waits with it in hand is dropped. (The
    // list is not the view's own: an item may outlive its view.)
    static void ItemGone(TreeItem *item)
    {
        if (!s_heldItems.empty())
            s_heldItems.erase(std::remove_if(s_heldItems.begin(), s_heldItems.end(),
                                             [item](const HeldItem &h) { return h.item == item; }),
                              s_heldItems.end());
    }
    // Creates the root's control item when it has none yet.
    void OnInitialUpdate();

    TreeItem *GetSelectedItem() const;
    TreeItem *GetNextItem(TreeItem *item) const;
    TreeItem *GetNextSelectedItem(TreeItem *item) const;
    TreeItem *GetPrevItem(TreeItem *item) const;
    TreeItem *ItemFromHandle(TreeHandle h) const;

    void SetHiddenImage(TreeHandle h);
    void RestoreImage(TreeHandle h);
    void SetHiddenImages(TreeHandle h);
    void RestoreImages(TreeHandle h);
    void MarkHidden(TreeHandle h) { SetHiddenImage(h); SetHiddenImages(h); }
    void MarkShown(TreeHandle h) { RestoreImage(h); RestoreImages(h); }

    // --- user actions (the widget's events) ---
    // Double click: TRUE when the control should expand or collapse.
    bool OnDoubleClick(TreeItem *item);
    // Enter on the caret item.
    void OnEnterKey();
    void OnDeleteKey();
    // Label editing: the text to start from, or false when refused.
    bool BeginLabelEdit(TreeItem *item, QString &startText);
    // The label the item ends with; false when nothing changed.
    bool EndLabelEdit(TreeItem *item, const QString &text);
    // Whether a text can be a DEF name.
    static bool IsValidName(const QString &text);
    // The context menu (popup 0 of menu 259) for the selection; empty when
    // the world has no items.
    std::vector<TreeMenuEntry> ContextMenu() const;

    // --- library drag and drop ---
    bool CanDropOn(TreeItem *item) const;
    void DropOnItem(TreeItem *item);
    void DropOn(TreeItem *target);
    // Object drop: the world file's top-level nodes go in at the target.
    bool DropObjectFile(TreeItem *target, const QString &path);
    // The top-level nodes of a group go in at the target as new items (after
    // a node item, into a node field item, at the head of the root: in order
    // or, without rootInOrder, each first) with one undo record of kind 1.
    // The items made, in the group's order.
    std::vector<TreeItem *> InsertNodesAt(NodeItem *target, SoNode *scene, bool rootInOrder);

    // --- editing ---
    bool CanDeleteSelection() const;
    // Removes the selected node with an undo record of that kind (delete or cut).
    void DeleteSelection(int undoKind = 2);

    // --- node index: the node items of each node (field items are not listed) ---
    void IndexItem(NodeItem *item, SoNode *node);
    void UnindexItem(NodeItem *item, SoNode *node);
    const NodeItemList *ItemsOfNode(SoNode *node) const { return m_nodes.items(node); }
    // The ROUTE items whose FROM or TO node name is `name`, or nullptr. The
    // table is gathered from the tree when first asked for after ROUTE items
    // came or went or any route's names changed; an item in it may have
    // left the tree since, but none is missing.
    const std::vector<NodeItem *> *RoutesNaming(const SbName &name);
    // The names of the nodes whose items came or went, and the old and new
    // names of renamed nodes, since the world was built or this was last
    // asked; emptied by the asking. ROUTEs of those names may now find
    // other nodes.
    std::vector<const char *> TakeChangedNames();

    bool alive = true;
    bool suppressSelection = false;
    // The record of a removal under way: the USE items that go with the
    // removed node are noted in it.
    UndoRecord *removalRecord = nullptr;
    // Set while Undo puts items back where they stood: the places inserts
    // choose (lights first in a group) do not apply.
    bool restoringPlaces = false;
    std::vector<TreeItem *> selection;
    TreeHandle rootHandle = 0;
    // Set while a key-frame double click is handled; label editing is refused.
    static bool keyFrameClick;

private:
    TreeHost *m_host;
    TreeControl *m_control;
    NodeItem *m_root = nullptr;
    NodeTable m_nodes;
    bool m_pending = false;
    int m_nextTopLevel = 0;
    QString m_pendingLabel;
    // The world's nodes by name for the ROUTE items of an attach, kept from
    // one step of it to the next.
    std::unique_ptr<RouteLookup> m_attachRoutes;
    struct RouteNames;
    std::unique_ptr<RouteNames> m_routeNames;
    // Counts the ROUTE items put in and taken out of the node index.
    unsigned m_routeItemChanges = 0;
    std::vector<const char *> m_changedNames;
    size_t m_changedUnique = 0;
    void noteChangedName(SoNode *node);
    // What waits for the build's end, and the context of its turns.
    std::deque<std::function<void()>> m_waiting;
    std::unique_ptr<QObject> m_turns;
    bool m_runningWaiting = false;
    // The items that waiting work holds, once per piece of work, of every view.
    struct HeldItem {
        const TreeView *view;
        TreeItem *item;
    };
    static std::vector<HeldItem> s_heldItems;
    void dropHeldItems();
    void runWaitingLater();
};
