/*
 * Keeps the item tree of one world: builds it from the scene graph in time slices, edits tree and
 * graph together, and finds items again from nodes and ROUTE names. A build runs from BeginAttach
 * through repeated ContinueAttach calls until one returns true, with m_pending set in between.
 * Edits asked for meanwhile go through PutOffUntilBuilt into m_waiting, which runWaitingLater
 * empties one piece per event-loop turn. IndexItem and UnindexItem keep the node index, the
 * changed-name list and the counter that outdates the ROUTE table. Pasting and removal fill an
 * UndoRecord, which ends with the host or is deleted here.
 */
#include "tree/TreeView.h"

#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <algorithm>
#include <unordered_map>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "platform/DialogChecks.h"
#include "platform/AppGlobals.h"
#include "platform/SceneHold.h"
#include "res/CommandIds.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/LibraryDrop.h"
#include "tree/SpecNodeItem.h"
#include "tree/UndoRecord.h"
#include <Inventor/nodes/SoSeparator.h>
#include "tree/UseItem.h"

bool TreeView::keyFrameClick = false;
std::vector<TreeView::HeldItem> TreeView::s_heldItems;

// The root item exists and is selected from the start, but has no control item until
// OnInitialUpdate. m_turns is a plain QObject that serves as context for the timers, so a turn
// still queued when the view dies is never run.
TreeView::TreeView(TreeHost *host, TreeControl *control)
    : m_host(host), m_control(control), m_turns(std::make_unique<QObject>())
{
    RegisterNodeItemClasses();
    m_root = new NodeItem;
    m_root->typeCode = TypeRoot;
    m_root->label = QStringLiteral("New World");
    m_root->treeView = this;
    m_root->selected = true;
    selection.push_back(m_root);
}

TreeView::~TreeView()
{
    // The held list is static and outlives the view, so this view's entries must leave it here.
    dropHeldItems();
    // Must come before the root is deleted: with alive false, an UnindexItem call made while the
    // items die returns without touching the index or the changed names.
    alive = false;
    m_root->treeHandle = 0;
    delete m_root;
    selection.clear();
}

// A nonzero rootHandle makes a second call do nothing, which lets SetRootLabel call this each
// time.
void TreeView::OnInitialUpdate()
{
    if (rootHandle || !m_control)
        return;
    rootHandle = m_control->InsertItem(0, TreeInsertLast, m_root->label, TypeRoot, m_root);
    m_root->treeHandle = rootHandle;
}

// Abandons a build under way instead of finishing it. The index and the changed names are cleared
// after the old children are deleted, because their removal may still write to both, and before
// SetNode, so that nothing of the old world stays beside the new root group.
void TreeView::SetRootNode(SoNode *rootGroup)
{
    m_pending = false;
    m_attachRoutes.reset();
    m_root->DeleteAllChildren();
    m_nodes.clear();
    m_changedNames.clear();
    m_root->SetNode(rootGroup);
}

void TreeView::AttachWorld(SoNode *rootGroup, const QString &label)
{
    BeginAttach(rootGroup, label);
    FinishAttach();
}

// Only prepares: no top-level item is made before the first ContinueAttach.
void TreeView::BeginAttach(SoNode *rootGroup, const QString &label)
{
    m_pending = false;
    // The two lists go together: each waiting piece that works on an item has its own entry among
    // the held items.
    m_waiting.clear();
    dropHeldItems();
    SetRootNode(rootGroup);
    SetRootLabel(label);
    // Stays set across all slices; the last ContinueAttach lifts it.
    suppressSelection = true;
    m_pendingLabel = label;
    m_nextTopLevel = 0;
    // Set only now because SetRootNode above clears it.
    m_pending = true;
    if (m_control)
        m_control->PrepareChildren(rootHandle);
}

// True means that no build is left to do, also when none was pending, so a call at any time is
// harmless. m_nextTopLevel carries the progress: each call goes on with the child after the last
// one built. A root that is no group skips straight to the closing steps.
bool TreeView::ContinueAttach(double budgetMs)
{
    if (!m_pending)
        return true;
    QElapsedTimer clock;
    clock.start();
    SoNode *rootGroup = m_root->GetNode();
    // The four levels of expansion below the root are made per top-level
    // item as it comes; the root itself opens at the end, so that the pane
    // lays its rows out once.
    if (rootGroup && rootGroup->isOfType(SoGroup::getClassTypeId())) {
        auto *group = static_cast<SoGroup *>(rootGroup);
        // One lookup serves every step: gathering the world's nodes for
        // each step would cost a world's walk per few items.
        if (!m_attachRoutes)
            m_attachRoutes = std::make_unique<RouteLookup>(m_root, true);
        // building is set for the length of this slice only, and only when an enclosing caller has
        // not set it already. Whoever set it clears it again; otherwise it would still point at
        // m_attachRoutes after the reset below.
        RouteLookup *outer = RouteLookup::building;
        if (!outer)
            RouteLookup::building = m_attachRoutes.get();
        TreeBuilder builder(m_root);
        std::vector<TreeItem *> added;
        if (m_control)
            m_control->BeginUpdate();
        while (m_nextTopLevel < group->getNumChildren()) {
            if (TreeItem *item = builder.AddNode(group->getChild(m_nextTopLevel++), m_root))
                added.push_back(item);
            // Milliseconds are compared with nanoseconds: a budget of 8 gives a limit of
            // 8,000,000. The test follows the building of a child, so even a budget of 0 makes one
            // child per call, and a negative budget runs to the last.
            if (budgetMs >= 0 && clock.nsecsElapsed() > qint64(budgetMs * 1e6))
                break;
        }
        if (m_control)
            m_control->EndUpdate();
        // Done in the same slice and before any return, so no top-level item waits unopened for a
        // later call.
        for (TreeItem *item : added)
            item->Expand(3);
        if (!outer)
            RouteLookup::building = nullptr;
        if (m_nextTopLevel < group->getNumChildren())
            return false;
    }
    m_pending = false;
    m_attachRoutes.reset();
    // Names noted before the build began, while the old tree was taken apart, concern ROUTEs that
    // are gone.
    m_changedNames.clear();
    m_root->Expand(0);
    m_root->SetLabel(m_pendingLabel);
    // Lifted before the Select below, so that the root is selected in the ordinary way.
    suppressSelection = false;
    m_root->Select();
    // This only queues a turn, so the caller gets its answer before any waiting edit runs.
    if (!m_waiting.empty())
        runWaitingLater();
    return true;
}

// A piece of waiting work usually calls the same method that put it off, and that method asks here
// again. m_runningWaiting then answers false, so the edit goes through instead of queueing itself
// once more.
bool TreeView::PutOffUntilBuilt(std::function<void()> work)
{
    if (m_runningWaiting || !workWaits())
        return false;
    m_waiting.push_back(std::move(work));
    return true;
}

// The pointer is paired with its view in s_heldItems, and ItemGone erases every entry of a deleted
// item. A missing entry at run time therefore means that the item may not be touched. An item held
// by two pieces of work has two entries, and each piece takes out one.
bool TreeView::PutOffUntilBuilt(TreeItem *item, std::function<void(TreeItem *)> work)
{
    if (!PutOffUntilBuilt([this, item, work = std::move(work)] {
            const auto held = std::find_if(s_heldItems.begin(), s_heldItems.end(),
                                           [&](const HeldItem &h) { return h.view == this && h.item == item; });
            if (held == s_heldItems.end())
                return;   // deleted meanwhile
            // Erased before the work runs, as the work may delete the item or put off something
            // new on it.
            s_heldItems.erase(held);
            work(item);
        }))
        return false;
    // Adding the entry after the work is queued is early enough, since the work runs in a later
    // turn of the event loop at the soonest.
    s_heldItems.push_back({this, item});
    return true;
}

void TreeView::dropHeldItems()
{
    s_heldItems.erase(std::remove_if(s_heldItems.begin(), s_heldItems.end(),
                                     [this](const HeldItem &h) { return h.view == this; }),
                      s_heldItems.end());
}

void TreeView::runWaitingLater()
{
    QTimer::singleShot(0, m_turns.get(), [this] {
        // A new build began meanwhile: its end picks up what waits.
        if (m_pending || m_waiting.empty())
            return;
        // An edit waits while a world is being written.
        if (SceneHold::held()) {
            // This callback is not tied to m_turns as the timer is, so it carries a guarded
            // pointer and uses the view only while that pointer is not null.
            SceneHold::whenFree([turns = QPointer<QObject>(m_turns.get()), this] {
                if (turns)
                    runWaitingLater();
            });
            return;
        }
        // Moved out of the queue before it runs, because the work may add to m_waiting or, by
        // starting a new world, clear it.
        std::function<void()> work = std::move(m_waiting.front());
        m_waiting.pop_front();
        // What it calls in turn runs now; the next piece waits for its end
        // (a dialog it opens runs an event loop of its own).
        m_runningWaiting = true;
        // The work may destroy this view. m_turns dies with it, so a null pointer afterwards means
        // that no member may be read or written.
        const QPointer<QObject> turns = m_turns.get();
        work();
        if (!turns)
            return;
        m_runningWaiting = false;
        if (!m_waiting.empty())
            runWaitingLater();
    });
}

void TreeView::SetRootLabel(const QString &text)
{
    OnInitialUpdate();
    m_root->SetLabel(text);
}

TreeItem *TreeView::GetSelectedItem() const { return m_root->GetSelection(); }

// Steps in tree order: to the first child, else to the next sibling of the item or of its nearest
// ancestor that has one. With A holding a1 and a2, followed by B, the item after a2 is found by
// climbing to A and taking its sibling B. Null after the last item.
TreeItem *TreeView::GetNextItem(TreeItem *item) const
{
    if (!item)
        return nullptr;
    if (!item->leaf && !item->noChildren && !item->children.empty())
        return item->children.front();
    for (TreeItem *p = item; p; p = p->parent)
        if (TreeItem *next = p->GetNextSibling(p))
            return next;
    return nullptr;
}

// Looks only at the item directly after; it does not search on for a later selected one.
TreeItem *TreeView::GetNextSelectedItem(TreeItem *item) const
{
    TreeItem *next = GetNextItem(item);
    return next && next->selected ? next : nullptr;
}

// The step back in tree order: a first child gives its parent, any other item the deepest last
// descendant of the sibling before it. With A holding a1 and a2, followed by B, the item before B
// is a2. Null for the root.
TreeItem *TreeView::GetPrevItem(TreeItem *item) const
{
    if (!item || !item->parent)
        return nullptr;
    const int i = item->GetIndex();
    if (i <= 0)
        return item->parent;
    TreeItem *p = item->parent->children[size_t(i - 1)];
    while (!p->children.empty())
        p = p->children.back();
    return p;
}

TreeItem *TreeView::ItemFromHandle(TreeHandle h) const { return h && m_control ? m_control->GetItemData(h) : nullptr; }

void TreeView::SetHiddenImage(TreeHandle h)
{
    if (h && m_control)
        m_control->SetItemImage(h, TypeHiddenImage);
}

// An item's typeCode is also its image index, so the usual icon needs no saving when it is
// replaced.
void TreeView::RestoreImage(TreeHandle h)
{
    if (!h || !m_control)
        return;
    if (TreeItem *item = m_control->GetItemData(h))
        m_control->SetItemImage(h, item->typeCode);
}

// Covers what lies below h but not h itself, which MarkHidden handles separately. The walk follows
// the control's handles, so it reaches just the rows the control holds.
void TreeView::SetHiddenImages(TreeHandle h)
{
    if (!m_control)
        return;
    for (TreeHandle c = h ? m_control->GetChildItem(h) : 0; c; c = m_control->GetNextSiblingItem(c)) {
        SetHiddenImage(c);
        SetHiddenImages(c);
    }
}

void TreeView::RestoreImages(TreeHandle h)
{
    if (!m_control)
        return;
    for (TreeHandle c = h ? m_control->GetChildItem(h) : 0; c; c = m_control->GetNextSiblingItem(c)) {
        RestoreImage(c);
        RestoreImages(c);
    }
}

// --- user actions ------------------------------------------------------------------------------

bool TreeView::OnDoubleClick(TreeItem *item)
{
    // While the build runs the answer is false, so the control neither opens nor closes the row.
    // The click is repeated on the held item later, and the answer of that repeat is dropped.
    if (PutOffUntilBuilt(item, [this](TreeItem *held) { OnDoubleClick(held); }))
        return false;
    // Has work to do only when waiting work is being run and has itself begun a build; the edit
    // then needs the rest of the items at once. The other editing calls do the same.
    FinishAttach();
    if (!item)
        return true;
    if (m_host)
        m_host->RequestIdleProcessing();
    short answer;
    if (m_host && m_host->IsKeyFrameMode()) {
        if (!m_host->CanKeyTreeItem(item))
            return false;
        keyFrameClick = true;
        answer = item->KeyFrame(true);
    } else {
        answer = item->Edit();
    }
    keyFrameClick = false;
    return answer != 0;
}

void TreeView::OnEnterKey()
{
    if (PutOffUntilBuilt([this] { OnEnterKey(); }))
        return;
    FinishAttach();
    // Looked up when the work runs, so an Enter that was put off acts on the item that has the
    // caret then.
    TreeItem *item = m_control ? ItemFromHandle(m_control->GetCaretItem()) : nullptr;
    if (!item)
        return;
    if (m_host && m_host->IsKeyFrameMode())
        item->KeyFrame(true);
    else
        item->Edit();
}

void TreeView::OnDeleteKey()
{
    if (PutOffUntilBuilt([this] { OnDeleteKey(); }))
        return;
    FinishAttach();
    if (m_host && m_host->IsKeyFrameMode())
        m_host->KeyFrameDeleteKey();
    else
        DeleteSelection();
}

bool TreeView::IsValidName(const QString &text) { return IsValidDefName(text); }

static QString protoNameOf(SoNode *node)
{
    if (node && node->isOfType(MwProtoInstance::getClassTypeId()))
        return QString::fromUtf8(static_cast<MwProtoInstance *>(node)->protoName.getString());
    return QString();
}

bool TreeView::BeginLabelEdit(TreeItem *item, QString &startText)
{
    if (keyFrameClick || !item || item == m_root || item->sharesNode)
        return false;
    for (int code : {TypeProto, TypeProtoBody, TypeRoute, TypeUse})
        if (item->IsType(code))
            return false;
    startText = item->label;
    if (item->IsType(TypeProtoInstance)) {
        // An instance's label carries its PROTO's name as EndLabelEdit writes it: "Lamp1 <Lamp> "
        // is cut at " <" and offers "Lamp1" for editing.
        const int cut = item->label.indexOf(QLatin1String(" <"));
        if (cut >= 0)
            startText = item->label.left(cut);
    }
    return true;
}

// On false the caller keeps the old label, and neither node nor item has changed.
bool TreeView::EndLabelEdit(TreeItem *item, const QString &text)
{
    if (!item || text.isEmpty())
        return false;
    SoNode *node = item->GetNode();
    if (!node || item->sharesNode)
        return false;
    // Leaving the label as it was gives no name: an unnamed node's label is
    // its type, and that is no name the user gave.
    if (node->getName().getLength() == 0) {
        QString start;
        if (BeginLabelEdit(item, start) && text == start)
            return false;
    }
    QString name = text;
    // Done before the check, so for a typed "Big Door" it is Big_Door that is tested, set on the
    // node and shown.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // A name the reader could not read back would spoil the saved world.
    if (!IsValidName(name)) {
        if (m_host)
            m_host->ShowMessage(QStringLiteral("\"%1\" is not a valid node name. A name may not begin with a digit, "
                                               "'+' or '-', nor contain quotes, '#', '.', ',', braces, brackets, "
                                               "backslashes or control characters.")
                                    .arg(text));
        return false;
    }
    // Called on both sides of setName to record the old name and then the new one, since ROUTEs of
    // either may be affected. A node that had no name adds only the new one.
    noteChangedName(node);
    node->setName(SbName(name.toUtf8().constData()));
    noteChangedName(node);
    // The " <" written here is what BeginLabelEdit searches for; change both together.
    if (item->IsType(TypeProtoInstance))
        item->SetLabel(name + QStringLiteral(" <") + protoNameOf(node) + QStringLiteral("> "));
    else
        item->SetLabel(name);
    if (m_host)
        m_host->SetModifiedFlag();
    return true;
}

std::vector<TreeMenuEntry> TreeView::ContextMenu() const
{
    std::vector<TreeMenuEntry> menu;
    if (m_root->children.empty())
        return menu;
    // Without a host each command is shown disabled.
    auto entry = [this](const QString &text, int id) {
        TreeMenuEntry e;
        e.text = text;
        e.command = id;
        e.enabled = m_host && m_host->IsCommandEnabled(id);
        return e;
    };
    const TreeMenuEntry separator;
    menu.push_back(entry(QStringLiteral("&Delete"), CmdEditDelete));
    menu.push_back(entry(QStringLiteral("&Edit"), CmdEditItem));
    menu.push_back(entry(QStringLiteral("&Hide"), CmdHideItem));
    menu.push_back(entry(QStringLiteral("&Show"), CmdShowItem));
    TreeMenuEntry library;
    library.text = QStringLiteral("Add To &Library");
    library.submenu = {entry(QStringLiteral("&Material"), CmdAddToMaterialLibrary),
                       entry(QStringLiteral("&Object"), CmdAddToObjectLibrary),
                       entry(QStringLiteral("&Texture"), CmdAddToTextureLibrary)};
    // The submenu can be opened as soon as one of its three entries is enabled.
    library.enabled = std::any_of(library.submenu.begin(), library.submenu.end(),
                                  [](const TreeMenuEntry &e) { return e.enabled; });
    menu.push_back(library);
    menu.push_back(separator);
    menu.push_back(entry(QStringLiteral("&Collapse All Children"), CmdCollapseAllChildren));
    menu.push_back(entry(QStringLiteral("E&xpand All Children"), CmdExpandAllChildren));
    menu.push_back(separator);
    menu.push_back(entry(m_host && m_host->AreProtoChildrenShown() ? QStringLiteral("Hide &PROTO Children")
                                                                   : QStringLiteral("Show &PROTO Children"),
                         CmdShowProtoChildren));
    menu.push_back(separator);
    menu.push_back(entry(QStringLiteral("&IS ") + (m_host ? m_host->GetISFieldName() : QString()), CmdInsertIS));
    return menu;
}

// --- library drop ----------------------------------------------------------------------------------

bool TreeView::CanDropOn(TreeItem *item) const
{
    if (!item)
        return false;
    // The answer depends on the global drag as well as on the item, so it holds only for the drag
    // of the moment.
    switch (theLibraryDrag.kind) {
    case LibDragTexture:
        return item->fieldName == QLatin1String("texture") && item->parent && item->parent->IsType(TypeAppearance);
    case LibDragMaterial:
        return item->fieldName == QLatin1String("material") && item->parent && item->parent->IsType(TypeAppearance);
    case LibDragObject:
        return (item->GetNode() && !item->sharesNode) || item->IsType(TypeSFNode) || item->IsType(TypeMFNode);
    default:
        return false;
    }
}

void TreeView::DropOnItem(TreeItem *item)
{
    if (!CanDropOn(item))
        return;
    // During a build the drop waits, with the drag as it is now.
    if (PutOffUntilBuilt(item, [this, drag = HeldLibraryDrag()](TreeItem *target) {
            drag.Run([&] { DropOn(target); });
        }))
        return;
    DropOn(item);
}

void TreeView::DropOn(TreeItem *target)
{
    if (!target)
        return;
    if (theLibraryDrag.kind == LibDragObject) {
        DropObjectFile(target, theLibraryDrag.path);
        return;
    }
    // Textures and materials go into an Appearance's fields; elsewhere the
    // target is only selected.
    if (CanDropOn(target) && m_host)
        if (DropLibraryNode(this, target, m_host->MakeLibraryNode(theLibraryDrag.kind)))
            return;
    target->Select();
}

bool TreeView::DropObjectFile(TreeItem *target, const QString &path)
{
    FinishAttach();
    auto *t = dynamic_cast<NodeItem *>(target);
    if (!t)
        return false;
    SoNode *scene = MwRuntime::readFile(path.toLocal8Bit().constData(), TRUE);
    if (!scene)
        return false;
    // The scene just read has no owner. This reference keeps it alive during the insertion; the
    // unref then lets the group go, while nodes that gained a parent in the world live on.
    scene->ref();
    const std::vector<TreeItem *> made = InsertNodesAt(t, scene, true);
    scene->unref();
    if (m_host) {
        m_host->SetModifiedFlag();
        m_host->OnSceneEdited();
        m_host->RequestIdleProcessing();
    }
    target->Select();
    return !made.empty();
}

std::vector<TreeItem *> TreeView::InsertNodesAt(NodeItem *target, SoNode *scene, bool rootInOrder)
{
    std::vector<TreeItem *> made;
    if (!target || !scene || !scene->isOfType(SoGroup::getClassTypeId()))
        return made;
    auto *group = static_cast<SoGroup *>(scene);
    // Owned here until PushUndo takes it. Both ways out without a push, nothing made and no host,
    // delete it.
    auto *record = new UndoRecord(UndoKindPaste);
    record->BeginInsert(this, target);
    TreeBuilder builder(m_root);
    // The caret moves once at the end, not with every item built.
    const bool suppressed = suppressSelection;
    // The former value is put back afterwards rather than false, as it may have been set already.
    suppressSelection = true;
    // A node item in a field of one node is replaced by what is pasted on
    // it: each node taken stands in the field in place of the one before.
    const bool single = target->InSingleNodeField();
    for (int i = 0; i < group->getNumChildren(); i++) {
        NodeItem *item = builder.CreateItem(group->getChild(i));
        if (!item)
            continue;
        // Only the root has no parent. There, with rootInOrder, the growing size of made gives
        // places 0, 1, 2 and keeps A, B, C in order; without it each goes to place 0 and they end
        // as C, B, A.
        if (target->parent)
            target->AddChildItem(item);
        else
            target->InsertChildItem(item, rootInOrder ? int(made.size()) : 0);
        if (!item->parent) {   // refused by the target
            delete item;
            continue;
        }
        // Pasting A, B and C on such an item X leaves C alone: each becomes the target that the
        // next one replaces, and made ends as just C.
        if (single) {
            // The item it replaced is gone, a pasted one among them.
            made.erase(std::remove(made.begin(), made.end(), static_cast<TreeItem *>(target)), made.end());
            target = item;
        }
        // Built only for an item that was accepted, so a refused one costs no subtree.
        builder.AddChildItems(item);
        made.push_back(item);
    }
    suppressSelection = suppressed;
    record->FinishInsert(this);
    if (TreeItem *selected = GetSelectedItem())
        selected->Select();
    if (made.empty()) {
        delete record;
        return made;
    }
    // The undo starts at the item that comes first in the tree: after a node
    // item the items stand in reverse order.
    TreeItem *first = made.front();
    // If A, B and C were pasted after the item at place 4, C stands at 5, B at 6 and A at 7. made
    // starts with A, and the loop moves first on to C.
    for (TreeItem *item : made)
        if (item->parent == first->parent && item->GetIndex() < first->GetIndex())
            first = item;
    record->SetCount(first, int(made.size()));
    if (m_host)
        m_host->PushUndo(record);
    else
        delete record;
    return made;
}

// --- delete ------------------------------------------------------------------------------------

bool TreeView::CanDeleteSelection() const
{
    TreeItem *item = GetSelectedItem();
    // The root is kept by its missing parent. Field items are kept as well, because they stand for
    // a field and not for a node.
    return item && item->parent && !IsFieldTypeCode(item->typeCode) && !(m_host && m_host->IsLoading());
}

// The order matters: the node is saved and the item to select next is chosen while everything
// still stands, then the node is removed, and only then is it checked whether that choice
// survived.
void TreeView::DeleteSelection(int undoKind)
{
    if (PutOffUntilBuilt([this, undoKind] { DeleteSelection(undoKind); }))
        return;
    FinishAttach();
    if (!CanDeleteSelection())
        return;
    TreeItem *item = GetSelectedItem();
    // A PROTO's body goes with its PROTO, as the PROTO's removal.
    if (item->IsType(TypeProtoBody) && item->parent->parent && item->parent->GetNode() == item->GetNode())
        item = item->parent;
    TreeItem *parent = item->parent;
    auto *record = new UndoRecord(undoKind);
    // Paired with ReplaceHiddenNodes at the end; the saving and the removal happen between the
    // two.
    if (m_host)
        m_host->RestoreHiddenNodes();
    // Must precede the removal, after which the item can no longer be read.
    record->SaveNode(item);
    TreeItem *next = GetPrevItem(item);
    // A field item lives as long as its node's item, which the index lists.
    TreeItem *nextOwner = next;
    while (nextOwner && IsFieldTypeCode(nextOwner->typeCode))
        nextOwner = nextOwner->parent;
    // Fetched now because nextOwner may be deleted by the removal and could not be asked
    // afterwards.
    SoNode *nextNode = nextOwner ? nextOwner->GetNode() : nullptr;
    removalRecord = record;
    if (auto *use = dynamic_cast<UseItem *>(item)) {
        // The USE's own occurrence leaves the field, not the DEF node's.
        use->DetachFromScene();
        parent->DeleteChild(item);
    } else if (auto *p = dynamic_cast<NodeItem *>(parent)) {
        // Removal goes by node, so other items of the same node may disappear with this one.
        p->RemoveChildNode(item->GetNode(), true);
    }
    removalRecord = nullptr;
    record->TakeSavedOutOfWorld(this);
    // The previous item may have been a USE item of a removed node.
    const NodeItemList *still = nextNode ? ItemsOfNode(nextNode) : nullptr;
    // nextOwner is only compared as an address here, never read, since it may be gone. next is
    // used when its owner is still listed; otherwise the parent is selected.
    const bool nextAlive = still && std::find(still->begin(), still->end(), nextOwner) != still->end();
    TreeItem *select = nextAlive ? next : parent;
    if (m_control && select->treeHandle)
        m_control->EnsureVisible(select->treeHandle);
    select->Select();
    if (m_host) {
        m_host->PushUndo(record);
        m_host->OnSceneEdited();
        m_host->SetModifiedFlag();
        m_host->ReplaceHiddenNodes();
        m_host->RequestIdleProcessing();
    } else {
        delete record;
    }
}

// --- node index ----------------------------------------------------------------------------------

// A field item stands below its owner's item, which comes first in tree order
// and is listed itself: the index holds node items only.
static bool indexed(const NodeItem *item) { return !IsFieldTypeCode(item->typeCode); }

// The counter is how RoutesNaming learns that its table is out of date; nothing is rebuilt here,
// so adding many ROUTEs stays cheap.
void TreeView::IndexItem(NodeItem *item, SoNode *node)
{
    if (node && indexed(item)) {
        m_nodes.addItem(node, item);
        if (MwRuntime::isRoute(node))
            m_routeItemChanges++;
        noteChangedName(node);
    }
}

void TreeView::UnindexItem(NodeItem *item, SoNode *node)
{
    // A view being destroyed drops its table whole.
    if (node && alive && indexed(item)) {
        m_nodes.removeItem(node, item);
        // Counts up on removal too: it records that something changed, not how many ROUTEs there
        // are, so one out and one in still outdates the table.
        if (MwRuntime::isRoute(node))
            m_routeItemChanges++;
        noteChangedName(node);
    }
}

void TreeView::noteChangedName(SoNode *node)
{
    // The build of a world connects its ROUTEs itself.
    if (m_pending)
        return;
    const SbName name = node->getName();
    if (name.getLength() == 0)
        return;
    // The bare pointer may be kept because the library holds one lasting string for each name.
    // Equal names thus have equal pointers, and the sorting below can work on pointers alone.
    m_changedNames.push_back(name.getString());
    // Many edits between two asks name the same nodes again and again.
    if (m_changedNames.size() > 1024 && m_changedNames.size() > 2 * m_changedUnique) {
        // The limit follows the number of distinct names. If 900 remain of 1025, the next sorting
        // comes at 1801 entries; if 40 remain, at 1025 again. So the list stays bounded without a
        // sort at each edit.
        std::sort(m_changedNames.begin(), m_changedNames.end());
        m_changedNames.erase(std::unique(m_changedNames.begin(), m_changedNames.end()), m_changedNames.end());
        m_changedUnique = m_changedNames.size();
    }
}

// The result can hold a name more than once, as duplicates are removed only when the list grows
// long.
std::vector<const char *> TreeView::TakeChangedNames()
{
    std::vector<const char *> names;
    names.swap(m_changedNames);
    m_changedUnique = 0;
    return names;
}

// The two numbers are copies of the live counters from the time of gathering; the table is current
// while both still match.
struct TreeView::RouteNames {
    unsigned itemChanges = 0, namesChanged = 0;
    // By the names' own strings (the library keeps one of each name).
    std::unordered_map<const char *, std::vector<NodeItem *>> byName;
};

const std::vector<NodeItem *> *TreeView::RoutesNaming(const SbName &name)
{
    if (!m_root)
        return nullptr;
    if (!m_routeNames || m_routeNames->itemChanges != m_routeItemChanges ||
        m_routeNames->namesChanged != MwRoute::namesChanged()) {
        m_routeNames = std::make_unique<RouteNames>();
        m_routeNames->itemChanges = m_routeItemChanges;
        m_routeNames->namesChanged = MwRoute::namesChanged();
        // The items the pass over the whole tree would connect again.
        std::vector<TreeItem *> todo{m_root};
        while (!todo.empty()) {
            TreeItem *i = todo.back();
            todo.pop_back();
            todo.insert(todo.end(), i->children.begin(), i->children.end());
            auto *n = dynamic_cast<NodeItem *>(i);
            if (!n || !n->node || n->sharesNode || !MwRuntime::isRoute(n->node))
                continue;
            auto *route = static_cast<MwRoute *>(n->node);
            const char *from = route->getFromNodeName().getString();
            const char *to = route->getToNodeName().getString();
            m_routeNames->byName[from].push_back(n);
            // A ROUTE from T to P is listed under both names; one whose two ends have the same
            // name is listed once. Comparing pointers is enough for that.
            if (to != from)
                m_routeNames->byName[to].push_back(n);
        }
    }
    // The search goes by the name's pointer, not its text. The result points into the table, so it
    // must not be kept past a later call, which may build the table anew.
    const auto found = m_routeNames->byName.find(name.getString());
    return found == m_routeNames->byName.end() ? nullptr : &found->second;
}
