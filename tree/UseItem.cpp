/*
 * Edits a USE item in the tree and keeps the scene graph in step with it. An item holds two nodes:
 * the one it refers to and the one standing at its place in the scene, which may differ or be
 * absent. Edit picks a name, resolves it to a node and calls Repoint, which takes the old scene
 * node out through DetachFromScene and puts the new one in. Both steps first work out the kind of
 * place from the parent item, then count earlier siblings for the index. An undo record holds the
 * former pair of nodes and replays it through Repoint.
 */
#include "tree/UseItem.h"

#include <Inventor/SbName.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLabel.h>

#include "core/MwProto.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwShape.h"
#include "platform/Ui.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/GroupingItems.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"
#include "tree/NodeDialogs.h"

namespace {

// The undo of a USE edit puts the item's former reference back.
class UseEditRecord : public UndoRecord {
public:
    // Built before the edit, while the item still has its old nodes. The record owns a reference
    // on each, so they outlive their removal from the scene; either may be null.
    UseEditRecord(SoNode *ref, SoNode *scene) : UndoRecord(UndoKindUseEdit), m_ref(ref), m_scene(scene)
    {
        for (SoNode *n : {m_ref, m_scene, m_after})
            if (n)
                n->ref();
    }
    ~UseEditRecord() override
    {
        for (SoNode *n : {m_ref, m_scene, m_after})
            if (n)
                n->unref();
    }
    void SetAfter(SoNode *after)
    {
        // The new node is referenced before the old one is released, so passing the same node
        // twice cannot destroy it.
        if (after)
            after->ref();
        if (m_after)
            m_after->unref();
        m_after = after;
    }
    bool Undo(TreeView *view) override
    {
        // A path that leads elsewhere now changes nothing.
        auto *item = dynamic_cast<UseItem *>(FindItem(view, 0));
        // The item must still refer to what the edit left behind; otherwise the recorded path now
        // reaches some other item or state.
        if (item && item->GetNode() == m_after) {
            item->Repoint(m_ref, m_scene);
            if (view->host())
                view->host()->OnSceneEdited();
        }
        return true;
    }

private:
    SoNode *m_ref, *m_scene, *m_after = nullptr;
};

// Where an item's scene node stands: the root group, a node's MFNode or
// SFNode field, or a PROTO body.
struct SceneSlot {
    enum Kind { None, Group, MultiField, SingleField, Body } kind = None;
    SoGroup *group = nullptr;
    SoMFNode *multi = nullptr;
    SoSFNode *single = nullptr;
    SoNode *owner = nullptr;
    MwProto *proto = nullptr;
    NodeItem *ownerItem = nullptr;
};

// Reads the slot from the parent item alone. The kind stays None when there is no parent, no owner
// node or no matching field, and the insert and remove helpers then do nothing.
SceneSlot slotOf(TreeItem *item)
{
    SceneSlot s;
    TreeItem *p = item->parent;
    if (!p)
        return s;
    SoNode *owner = p->GetNode();
    if (!owner)
        return s;
    s.owner = owner;
    if (!p->parent) {
        if (owner->isOfType(SoGroup::getClassTypeId())) {
            s.kind = SceneSlot::Group;
            s.group = static_cast<SoGroup *>(owner);
        }
    } else if (p->IsType(TypeProtoBody)) {
        s.kind = SceneSlot::Body;
        s.proto = static_cast<MwProto *>(owner);
    } else if (p->IsType(TypeMFNode) || p->IsType(TypeSFNode)) {
        SoField *f = NodeItem::FieldOf(owner, p->fieldName);
        s.ownerItem = dynamic_cast<NodeItem *>(p->parent);
        if (f && f->isOfType(SoMFNode::getClassTypeId())) {
            s.kind = SceneSlot::MultiField;
            s.multi = static_cast<SoMFNode *>(f);
            // When the field is the one that holds a group's children, group is set as well, and
            // later edits go through the group's child calls instead of the raw field.
            const char *childName = TreeBuilder::ChildFieldName(owner);
            if (childName && p->fieldName == QLatin1String(childName) && owner->isOfType(SoGroup::getClassTypeId()))
                s.group = static_cast<SoGroup *>(owner);
        } else if (f && f->isOfType(SoSFNode::getClassTypeId())) {
            s.kind = SceneSlot::SingleField;
            s.single = static_cast<SoSFNode *>(f);
        }
    }
    return s;
}

// The index in the parent's field of the item's place: one per earlier
// sibling that has a node in the scene.
int placeIndex(TreeItem *item)
{
    int index = 0;
    for (TreeItem *c : item->parent->children) {
        if (c == item)
            break;
        // Tests node, not GetNode(): a USE can refer to a node while nothing stands in the scene
        // for it. With siblings holding A, nothing and B before the item, the index is 2.
        if (auto *n = dynamic_cast<NodeItem *>(c))
            if (n->node)
                ++index;
    }
    return index;
}

// Gives null past the end, which callers use to stop a scan. A single field also gives null, since
// it has no index.
SoNode *nodeAt(const SceneSlot &s, int i)
{
    switch (s.kind) {
    case SceneSlot::Group: return i < s.group->getNumChildren() ? s.group->getChild(i) : nullptr;
    case SceneSlot::MultiField: return i < s.multi->getNum() ? (*s.multi)[i] : nullptr;
    case SceneSlot::Body: return i < s.proto->body.getLength() ? s.proto->body[i] : nullptr;
    default: return nullptr;
    }
}

void removeAt(const SceneSlot &s, int i, SoNode *n)
{
    switch (s.kind) {
    case SceneSlot::Group:
        s.group->removeChild(i);
        break;
    case SceneSlot::MultiField:
        if (s.group)
            s.group->removeChild(i);
        else
            s.multi->deleteValues(i, 1);
        break;
    case SceneSlot::SingleField:
        // A single field has no index to check, so the value itself is compared; a field that now
        // holds another node is left alone.
        if (s.single->getValue() != n)
            return;
        if (s.owner->isOfType(MwShape::getClassTypeId()))
            static_cast<MwShape *>(s.owner)->removeNode(n);
        else if (s.owner->isOfType(MwAppearance::getClassTypeId()))
            static_cast<MwAppearance *>(s.owner)->removeChild(n);
        else
            s.single->setValue(nullptr);
        break;
    case SceneSlot::Body:
        if (s.proto->bodyShown) {
            // A shown body has its nodes among the PROTO's children too. The position there is
            // looked up because it need not equal the index in body.
            const int at = s.proto->findChild(n);
            if (at >= 0)
                s.proto->removeChild(at);
        }
        s.proto->body.remove(i);
        s.proto->rebuildInstanceBodies();
        break;
    default:
        break;
    }
}

// The index is clamped to the current length, so a place counted beyond the end appends.
void insertAt(const SceneSlot &s, int i, SoNode *n)
{
    switch (s.kind) {
    case SceneSlot::Group:
        s.group->insertChild(n, std::min(i, s.group->getNumChildren()));
        break;
    case SceneSlot::MultiField:
        i = std::min(i, s.multi->getNum());
        if (s.group) {
            if (i >= s.multi->getNum())
                s.group->addChild(n);
            else
                s.group->insertChild(n, i);
        } else {
            // Opening a gap first shifts later values along; set1Value alone would overwrite one.
            // Putting X at 1 in A, B gives A, X, B.
            s.multi->insertSpace(i, 1);
            s.multi->set1Value(i, n);
        }
        break;
    case SceneSlot::SingleField:
        if (s.owner->isOfType(MwShape::getClassTypeId()))
            static_cast<MwShape *>(s.owner)->addNode(n);
        else if (s.owner->isOfType(MwAppearance::getClassTypeId()))
            static_cast<MwAppearance *>(s.owner)->addChild(n);
        else
            s.single->setValue(n);
        break;
    case SceneSlot::Body:
        i = std::min(i, s.proto->body.getLength());
        s.proto->body.insert(n, i);
        if (s.proto->bodyShown)
            s.proto->insertChild(n, std::min(i, s.proto->getNumChildren()));
        s.proto->rebuildInstanceBodies();
        break;
    default:
        break;
    }
}

SoNode *nothingLabel()
{
    auto *label = new SoLabel;
    label->setName("Nothing");
    return label;
}

}  // namespace

UseItem::UseItem(SoNode *n)
{
    typeCode = TypeUse;
    leaf = true;
    SetNode(n);
    setRef(n);
    label = LabelFor(n);
}

// Gives up the reference on the referenced node that setRef took.
UseItem::~UseItem() { setRef(nullptr); }

// A null node and a node without a name both read "USE: Nothing".
QString UseItem::LabelFor(SoNode *ref)
{
    const char *name = ref ? ref->getName().getString() : "";
    return QStringLiteral("USE: ") + (name && *name ? QString::fromUtf8(name) : QStringLiteral("Nothing"));
}

void UseItem::setRef(SoNode *ref)
{
    if (ref == m_ref)
        return;
    if (ref)
        ref->ref();
    if (m_ref)
        m_ref->unref();
    m_ref = ref;
}

void UseItem::DetachFromScene()
{
    SoNode *scene = node;
    if (!scene || !parent)
        return;
    // Taking the node out of the field may drop its last other reference, so it is held until the
    // end of the function.
    scene->ref();
    const SceneSlot s = slotOf(this);
    int i = placeIndex(this);
    if (s.kind != SceneSlot::SingleField && nodeAt(s, i) != scene) {
        // The places of earlier items do not match the field: the last
        // occurrence up to here is ours.
        int found = -1;
        // If the node occurs only after the expected place, the first such occurrence is taken.
        // For B, C, A, A with i = 1, looking for A gives 2; for A, B, A it gives 0. Without any
        // occurrence found stays -1 and nothing is removed.
        for (int k = 0; nodeAt(s, k); k++)
            if (nodeAt(s, k) == scene && (found < 0 || k <= i))
                found = k;
        i = found;
    }
    if (i >= 0 || s.kind == SceneSlot::SingleField)
        removeAt(s, i, scene);
    if (s.ownerItem)
        s.ownerItem->ChildNodesChanged();
    SetNode(nullptr);
    scene->unref();
}

void UseItem::Repoint(SoNode *ref, SoNode *scene)
{
    // Both nodes are held across the swap, because detaching and setRef can release the last
    // reference to either. This also lets a caller pass a freshly made node with no references.
    if (ref)
        ref->ref();
    if (scene)
        scene->ref();
    // With an unchanged scene node the field is not touched, and only the reference and label
    // change.
    if (scene != node) {
        DetachFromScene();
        if (scene && parent) {
            const SceneSlot s = slotOf(this);
            insertAt(s, placeIndex(this), scene);
            if (s.ownerItem)
                s.ownerItem->ChildNodesChanged();
            SetNode(scene);
        }
    }
    setRef(ref);
    SetLabel(LabelFor(ref));
    if (scene)
        scene->unref();
    if (ref)
        ref->unref();
}

QStringList UseItem::UseNames(TreeView *tree, TreeItem *start)
{
    QStringList names;
    if (!tree || !start)
        return names;
    // Null outside a PROTO, in which case the walk runs back to the start of the tree.
    TreeItem *stop = start->FindAncestorOfType(TypeProto);
    for (TreeItem *p = tree->GetPrevItem(start); p && p != stop; p = tree->GetPrevItem(p)) {
        // An ancestor is skipped because a node placed beneath itself would make the scene graph
        // cyclic.
        if (p->IsType(TypeUse) || p->sharesNode || p->HasAncestorOfType(TypeProto) || start->IsDescendantOf(p))
            continue;
        SoNode *n = p->GetNode();
        const QString name = n ? QString::fromUtf8(n->getName().getString()) : QString();
        // A Shape's or an Appearance's field takes only nodes of its kinds.
        if (!name.isEmpty() && !names.contains(name) && HeldNodeFits(start->parent, n))
            names << name;
    }
    names.sort();
    return names;
}

// Returns 1 when there is no referenced node to edit, and 0 otherwise, including when the dialog
// is cancelled.
short UseItem::Edit()
{
    if (!m_ref)
        return 1;
    QString chosen = QString::fromUtf8(m_ref->getName().getString());
    if (!NodeDialogs::get().EditUse(UseNames(treeView, this), chosen))
        return 0;
    const QByteArray name = chosen.toUtf8();
    // Must come before Repoint, which replaces both nodes the record needs.
    auto *record = new UseEditRecord(m_ref, node);
    record->RecordPath(this);
    const bool placeholder = m_ref->isOfType(SoLabel::getClassTypeId());
    // A placeholder keeps its place in the scene for now; a DEF node leaves it.
    SoNode *scene = placeholder ? node : nullptr;
    SoNode *def = nullptr;
    if (!name.isEmpty()) {
        auto *root = treeView ? treeView->root() : nullptr;
        def = root ? root->FindDefNode(this, name.constData()) : nullptr;
        // A node that its parent cannot hold counts as not found, so it ends in the placeholder
        // and the message below.
        if (def && !HeldNodeFits(parent, def))
            def = nullptr;
    }
    if (def) {
        Repoint(def, def);
    } else {
        // An empty name leads here too, but without the message, since no lookup failed.
        Repoint(nothingLabel(), scene);
        if (!name.isEmpty())
            showMessage(QStringLiteral("No matching DEF name was found."), MsgIcon::Stop);
    }
    // Taken from the item after Repoint, so it is right for a found node and a new placeholder
    // alike; Undo compares against it.
    record->SetAfter(m_ref);
    if (treeView && treeView->host()) {
        treeView->host()->PushUndo(record);
        treeView->host()->SetModifiedFlag();
        treeView->host()->OnSceneEdited();
    } else {
        // Without a host there is no undo list to push to, so the record is destroyed here and its
        // references are released.
        delete record;
    }
    return 0;
}
