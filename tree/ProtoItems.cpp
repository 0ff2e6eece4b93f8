/*
 * Shows a PROTO, its body and its instances as tree items and carries edits of them into the scene
 * data. PrototypeItem holds the interface field items followed by a ProtoBodyItem, and both point
 * at the same MwProto. Body edits change proto->body, and the PROTO's own children while bodyShown
 * is set, and then rebuild the instance bodies. PrototypeItem::Edit replaces the declarations
 * first, then rebuilds the instances with their values carried over, and finally its own subtree.
 * The child methods rely on the body item's child i standing for body node i.
 */
#include "tree/ProtoItems.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "dialogs/PrototypeEditorDlg.h"
#include "platform/Ui.h"
#include "tree/SpecNodeItem.h"
#include "tree/TreeHost.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeView.h"
#include "tree/UseItem.h"

// --- PROTO ----------------------------------------------------------------------------------------

PrototypeItem::PrototypeItem(bool create)
{
    typeCode = TypeProto;
    label = QStringLiteral("Prototype");
    // Without create the item stays bare, with neither node nor body item; the methods below test
    // for that.
    if (!create)
        return;
    SetNode(new MwProto);
    ClaimBackPointer();
    bodyItem = new ProtoBodyItem(GetProto());
}

PrototypeItem::PrototypeItem(SoNode *proto)
{
    typeCode = TypeProto;
    label = QStringLiteral("Prototype");
    // GetProto casts without a check, so a node of another type is not taken on and the item stays
    // empty.
    if (!proto || !proto->isOfType(MwProto::getClassTypeId()))
        return;
    SetNode(proto);
    ClaimBackPointer();
    if (GetProto()->protoName.getLength() > 0)
        label = QString::fromUtf8(GetProto()->protoName.getString());
    bodyItem = new ProtoBodyItem(GetProto());
}

MwProto *PrototypeItem::GetProto() const { return static_cast<MwProto *>(node); }

void PrototypeItem::AddFieldItems()
{
    // Does nothing once there are children, so a rebuild must delete them first. The body item
    // comes after the interface fields.
    if (!node || !children.empty())
        return;
    AddInterfaceFieldItems(this);
    if (bodyItem) {
        bodyItem->parent = this;
        AppendChild(bodyItem);
    }
}

// Returns 0 for a cancelled dialog, a refused change and a completed one alike, and 1 when there
// is no PROTO or the name was left empty.
short PrototypeItem::Edit()
{
    MwProto *proto = GetProto();
    if (!proto)
        return 1;
    PrototypeEditorDlg dialog(nullptr);
    dialog.entries = InterfaceEntryDlg::EntriesOf(proto);
    dialog.protoName = QString::fromUtf8(proto->protoName.getString());
    if (dialog.DoModal() != IdOk)
        return 0;
    if (dialog.protoName.isEmpty())
        return 1;
    // A body field linked by IS to a field the new interface no longer
    // declares (removed or renamed) would leave the world
    // unreadable and the instances' values lost: the change is refused.
    const QStringList broken = BrokenIsLinks(proto, dialog.entries);
    if (!broken.isEmpty()) {
        showMessage(QStringLiteral("The body of %1 still uses these fields:\n%2\nRemove those uses first.")
                        .arg(QString::fromUtf8(proto->protoName.getString()), broken.join(QLatin1Char('\n'))),
                    MsgIcon::Exclamation);
        return 0;
    }
    // Nothing has been altered up to here, so a refusal above leaves the PROTO as it was.
    proto->clearDeclarations();
    declareEntries(proto, dialog.entries);
    const SbName name(dialog.protoName.toUtf8().constData());
    if (name != proto->protoName) {
        SetLabel(dialog.protoName);
        proto->protoName = name;
        const bool taken =
            std::any_of(MwProto::protoTable.begin(), MwProto::protoTable.end(),
                        [proto, &name](const MwProto *p) { return p && p != proto && p->protoName == name; });
        // A PROTO that already has a slot keeps it under the new name. One without a slot is
        // registered now, unless another PROTO in the table bears that name.
        if (proto->slot < 0 && !taken)
            proto->registerProto();
        // The instances are written under their PROTO's name: they take the
        // new one, or the saved world could not be read back.
        for (MwProtoInstance *instance : proto->instances)
            instance->protoName = name;
    }
    // Comes after the new declarations and name, since the instances' interfaces and labels are
    // built from them.
    RebuildInstanceItems();
    RebuildSubtree();
    if (treeView && treeView->host())
        treeView->host()->SetModifiedFlag();
    return 0;
}

// Returns one line for each body field whose IS name is missing from the entries; an empty list
// means the change may go ahead. If node M has diffuseColor IS color and the entries list only
// tint, the line reads "M diffuseColor IS color". Only names are compared, not types.
QStringList PrototypeItem::BrokenIsLinks(MwProto *proto, const std::vector<ScriptFieldEntry> &entries)
{
    SbPList nodes;
    for (int i = 0; i < proto->body.getLength(); i++)
        MwDataLink::collectNodesUnder(proto->body[i], nodes);
    QStringList uses;
    for (int n = 0; n < nodes.getLength(); n++) {
        SoNode *node = static_cast<SoNode *>(nodes[n]);
        MwDataLink *link = MwRuntime::getDataLink(node);
        if (!link)
            continue;
        for (MwFieldLink *e : link->entries) {
            if (!e->field || e->isName().getLength() == 0)
                continue;
            const QString isName = QString::fromUtf8(e->isName().getString());
            const bool declared = std::any_of(entries.begin(), entries.end(),
                                              [&](const ScriptFieldEntry &d) { return d.name == isName; });
            if (declared)
                continue;
            // A node without a name of its own is reported by its type name.
            const char *def = node->getName().getString();
            const QString owner = def && *def ? QString::fromUtf8(def)
                                              : QString::fromUtf8(MwRuntime::vrmlNameOf(node->getTypeId()));
            uses << QStringLiteral("%1 %2 IS %3").arg(owner, QString::fromUtf8(e->name.getString()), isName);
        }
    }
    return uses;
}

void PrototypeItem::RebuildInstanceItems()
{
    // A copy, so that the loop does not depend on the PROTO's own list staying unchanged while
    // instances are rebuilt.
    const std::vector<MwProtoInstance *> instances = GetProto()->instances;
    for (MwProtoInstance *instance : instances) {
        MwDataLink *link = MwRuntime::getDataLink(instance);
        auto *item = link ? static_cast<TreeItem *>(link->treeItem) : nullptr;
        // The values set on the instance outlive the new interface: each
        // field that keeps its name and type keeps its value.
        std::vector<std::pair<SbName, std::unique_ptr<SoField>>> kept;
        for (MwFieldLink *e : instance->entries) {
            // Fields at their default are left out on purpose: they take the default of the new
            // interface.
            if (!e->field || e->field->isDefault() || (e->kind != MW_FIELD && e->kind != MW_EXPOSED_FIELD))
                continue;
            // The value needs a field of its own, because buildInterface below replaces the fields
            // it came from.
            std::unique_ptr<SoField> copy(static_cast<SoField *>(e->field->getTypeId().createInstance()));
            if (!copy)
                continue;
            copy->copyFrom(*e->field);
            kept.emplace_back(e->name, std::move(copy));
        }
        instance->buildInterface();
        // Name, type and kind must all fit: a float field size set to 3 keeps its 3, but if size
        // is now declared as an integer nothing matches and the new default stands.
        for (auto &k : kept)
            for (MwFieldLink *e : instance->entries)
                if (e->name == k.first && e->field && e->field->getTypeId() == k.second->getTypeId() &&
                    (e->kind == MW_FIELD || e->kind == MW_EXPOSED_FIELD)) {
                    e->field->copyFrom(*k.second);
                    // Marks the value as set; otherwise the next rebuild would take it for a
                    // default and drop it.
                    e->field->setDefault(FALSE);
                }
        instance->buildBody();
        auto *instanceItem = dynamic_cast<ProtoInstanceItem *>(item);
        // An instance without an item in the tree still gets its interface, values and body
        // rebuilt above.
        if (!instanceItem)
            continue;
        // The children must go first, as AddFieldItems leaves an item that has any alone.
        instanceItem->DeleteAllChildren();
        instanceItem->AddFieldItems();
        instanceItem->SetLabel(ProtoInstanceItem::LabelFor(instance));
    }
}

void PrototypeItem::RebuildSubtree()
{
    // The body's nodes are listed again by the new body item; the PROTO
    // itself stays listed.
    if (bodyItem) {
        // Nodes still listed would come back as USE items when the new body item meets them, so
        // they are forgotten before the old items are deleted.
        const TreeItemList bodyChildren = bodyItem->children;
        for (TreeItem *c : bodyChildren)
            ForgetSubtreeNodes(c);
    }
    DeleteAllChildren();
    // The old body item goes with the children, so a new one is made before AddFieldItems appends
    // it.
    bodyItem = new ProtoBodyItem(GetProto());
    AddFieldItems();
}

// --- PROTO body -----------------------------------------------------------------------------------

ProtoBodyItem::ProtoBodyItem(MwProto *proto)
{
    typeCode = TypeProtoBody;
    label = QStringLiteral("PROTO Body");
    // The body item shares the PROTO's node but does not claim its back pointer, which stays with
    // the PrototypeItem.
    SetNode(proto);
}

MwProto *ProtoBodyItem::GetProto() const { return static_cast<MwProto *>(node); }

void ProtoBodyItem::AddFieldItems()
{
    MwProto *proto = GetProto();
    if (!proto || !children.empty())
        return;
    TreeBuilder builder(GetRoot());
    // The nodes are added in body order, which lets RemoveChildNode find a node's item by its body
    // index.
    for (int i = 0; i < proto->body.getLength(); i++)
        builder.AddNode(proto->body[i], this);
}

void ProtoBodyItem::listNode(SoNode *n)
{
    if (treeView && n)
        treeView->nodeList().append(n);
}

void ProtoBodyItem::insertInBody(SoNode *n, int index)
{
    MwProto *proto = GetProto();
    // Clamped to the body: with three nodes, -1 becomes 0 and 99 becomes 3. The shown children are
    // clamped separately, as their number may differ. Callers rebuild the instance bodies
    // themselves.
    index = std::min(std::max(index, 0), proto->body.getLength());
    if (proto->bodyShown)
        proto->insertChild(n, std::min(index, proto->getNumChildren()));
    proto->body.insert(n, index);
}

// Changes the scene data and the node list but makes no tree item; AddChildItem is the variant
// that brings one.
void ProtoBodyItem::AddChildNode(SoNode *child)
{
    MwProto *proto = GetProto();
    if (!proto || !child)
        return;
    if (proto->bodyShown)
        proto->addChild(child);
    listNode(child);
    proto->body.append(child);
    proto->rebuildInstanceBodies();
}

void ProtoBodyItem::InsertChildNode(SoNode *child, int index)
{
    if (!GetProto() || !child)
        return;
    listNode(child);
    insertInBody(child, index);
    GetProto()->rebuildInstanceBodies();
}

void ProtoBodyItem::AddChildItem(TreeItem *item)
{
    MwProto *proto = GetProto();
    SoNode *n = item ? item->GetNode() : nullptr;
    if (!proto || !n)
        return;
    // Lights go to the front, because in a scene graph a light affects only what is traversed
    // after it. InsertChildItem then does the whole job, hence the return.
    if (MwRuntime::isLight(n)) {
        InsertChildItem(item, 0);
        return;
    }
    listNode(n);
    AddChild(item);
    if (proto->bodyShown)
        proto->addChild(n);
    proto->body.append(n);
    proto->rebuildInstanceBodies();
}

void ProtoBodyItem::InsertChildItem(TreeItem *item, int index)
{
    MwProto *proto = GetProto();
    SoNode *n = item ? item->GetNode() : nullptr;
    if (!proto || !n)
        return;
    if (MwRuntime::isLight(n))
        index = 0;
    listNode(n);
    // Item and node go in at the same index, which keeps the children in step with the body.
    InsertChild(item, index);
    insertInBody(n, index);
    proto->rebuildInstanceBodies();
}

void ProtoBodyItem::RemoveChildNode(SoNode *child, bool deleteItem)
{
    MwProto *proto = GetProto();
    if (!proto || !child)
        return;
    // Held until the end, because taking the node out of the body may drop its last reference
    // while it is still needed here.
    child->ref();
    const int i = proto->body.find(child);
    TreeItem *item = i >= 0 ? GetChild(i) : nullptr;
    // The nodes below it leave the node list too (a PROTO's own body): put
    // back, they get full items again.
    if (item && !item->IsType(TypeUse) && item->GetNode() == child)
        ForgetSubtreeNodes(item);
    if (proto->bodyShown) {
        const int at = proto->findChild(child);
        if (at >= 0)
            proto->removeChild(at);
    }
    if (i >= 0) {
        proto->body.remove(i);
        // Without deleteItem the item stays with the caller, though its node has left the body.
        if (deleteItem && item)
            DeleteChild(item);
        proto->rebuildInstanceBodies();
    }
    child->unref();
}

int ProtoBodyItem::RemoveChildItem(TreeItem *item)
{
    // A USE item takes its own occurrence out of the body; the instances follow.
    if (auto *use = dynamic_cast<UseItem *>(item)) {
        if (use->parent != this)
            return -1;
        // Read before the item is detached and deleted, after which it could no longer tell its
        // place.
        const int index = use->GetIndex();
        use->DetachFromScene();
        DeleteChild(use);
        return index;
    }
    return NodeItem::RemoveChildItem(item);
}

// Puts the new node at the old one's place in the body and, while shown, among the children. Tree
// items and the node list are not touched.
void ProtoBodyItem::ReplaceChildNode(SoNode *oldNode, SoNode *newNode)
{
    MwProto *proto = GetProto();
    if (!proto || !oldNode || !newNode)
        return;
    if (proto->bodyShown) {
        const int at = proto->findChild(oldNode);
        if (at >= 0)
            proto->replaceChild(at, newNode);
    }
    const int i = proto->body.find(oldNode);
    if (i >= 0)
        proto->body.set(i, newNode);
    proto->rebuildInstanceBodies();
}

// --- PROTO instance ---------------------------------------------------------------------------

ProtoInstanceItem::ProtoInstanceItem(SoNode *instance)
{
    typeCode = TypeProtoInstance;
    leaf = true;
    label = QStringLiteral("PROTO Instance");
    if (!instance || !instance->isOfType(MwProtoInstance::getClassTypeId()))
        return;
    SetNode(instance);
    ClaimBackPointer();
    // Follows SetNode, since GetInstance reads the node.
    label = LabelFor(GetInstance());
}

MwProtoInstance *ProtoInstanceItem::GetInstance() const { return static_cast<MwProtoInstance *>(node); }

// An instance named Left of a PROTO named Wheel is labelled "Left <Wheel> ", an unnamed one "
// <Wheel> ". A PROTO name of at most one character gives the general label.
QString ProtoInstanceItem::LabelFor(const MwProtoInstance *instance)
{
    if (instance->protoName.getLength() <= 1)
        return QStringLiteral("PROTO Instance");
    // The " <PROTO> " part is made once per PROTO name (the library keeps a
    // name's characters in one place for good): a world of thousands of
    // instances of a few PROTOs builds it a few times, and its unnamed
    // instances share the text.
    static std::unordered_map<const char *, QString> protoParts;
    const char *protoName = instance->protoName.getString();
    // Looked up by address and not by text, which works because equal SbNames share one string.
    auto part = protoParts.find(protoName);
    if (part == protoParts.end())
        part = protoParts.emplace(protoName, QStringLiteral(" <") + QString::fromUtf8(protoName) + QStringLiteral("> "))
                   .first;
    const SbName name = instance->getName();
    if (name.getLength() == 0)
        return part->second;
    return QString::fromUtf8(name.getString(), name.getLength()) + part->second;
}

void ProtoInstanceItem::AddFieldItems()
{
    // The item lists the instance's interface fields only, with no body item beneath it.
    if (node && children.empty())
        AddInterfaceFieldItems(this);
}
