/*
 * Builds and refreshes the tree of items that mirrors a VRML scene graph. CreateItem picks an item
 * class from a table by node type, or makes a UseItem for a node the view has already listed;
 * AddFieldNodes then walks down the child lists recursively and hangs the items of the nodes below
 * the field item of their list. That walk depends on one layout rule: the field item of the child
 * list is the last child of its node's item. The Sync methods go over an existing tree and add
 * items for nodes that have none yet. Type lookups and field places are cached in function
 * statics.
 */
#include "tree/TreeBuilder.h"

#include <Inventor/fields/SoFieldData.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFImage.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/MwDataLink.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "tree/FieldItems.h"
#include "tree/TreeView.h"
#include "tree/UseItem.h"

// Shared by all builders. It is raised just around the AddChild call in AddNode and SyncTopLevel,
// and is down again before the items below are made.
bool TreeBuilder::appendMode = false;

namespace {

// An item for a node type whose own item class is not registered: the
// type's name as label, its fields as field items (the child list last), the
// nodes of its other node-valued fields below their field items.
class NodeTypeItem : public NodeItem {
public:
    // Makes the field items at once but keeps them in m_fields, without a parent, until
    // AddFieldItems runs. The default label is set before ApplyDefLabel, so that a DEF name can
    // replace it.
    NodeTypeItem(SoNode *n, int code, const char *defaultLabel)
    {
        typeCode = code;
        SetNode(n);
        label = QString::fromUtf8(defaultLabel);
        ApplyDefLabel();
        ClaimBackPointer();
        const char *childName = TreeBuilder::ChildFieldName(n);
        MwDataLink *link = MwRuntime::getDataLink(n);
        bool nodeFields = false;
        FieldItem *childItem = nullptr;
        if (link)
            for (MwFieldLink *e : link->entries) {
                NodeItem *fi = TreeBuilder::CreateEntryItem(n, e);
                if (!fi)
                    continue;
                nodeFields = nodeFields || fi->IsType(TypeSFNode) || fi->IsType(TypeMFNode);
                // The child list's item is held back and pushed after the loop, whatever its
                // position in the interface. AddChildItems and the Sync methods take the last
                // child as the target for child nodes, so another field in last place would
                // receive them.
                if (childName && fi->fieldName == QLatin1String(childName))
                    childItem = static_cast<FieldItem *>(fi);
                else
                    m_fields.push_back(fi);
            }
        if (childItem)
            m_fields.push_back(childItem);
        // The child list counts here too: a node is a leaf only if none of its field items is
        // node-valued.
        leaf = !nodeFields;
    }
    // Frees the field items that never reached the tree. After AddFieldItems the list is empty,
    // and an item that has a parent is left alone, as it belongs to that parent.
    ~NodeTypeItem() override
    {
        for (TreeItem *f : m_fields)
            if (!f->parent)
                delete f;
    }

    void AddFieldItems() override
    {
        // Swapping empties m_fields first, so a second call appends nothing and the destructor no
        // longer sees items that have gone into the tree.
        std::vector<TreeItem *> fields;
        fields.swap(m_fields);
        const char *childName = TreeBuilder::ChildFieldName(node);
        // During a build this builder is a nested one: it shares the names generation and the
        // route lookup of the outer builder.
        TreeBuilder builder(GetRoot());
        for (TreeItem *f : fields) {
            AppendChild(f);
            // The nodes of the child list are not made here. AddChildItems does that later; doing
            // both would list each child twice, the second time as a UseItem.
            if (childName && f->fieldName == QLatin1String(childName))
                continue;
            SoField *field = FieldOf(node, f->fieldName);
            if (f->IsType(TypeSFNode) && field) {
                if (SoNode *value = static_cast<SoSFNode *>(field)->getValue())
                    if (NodeItem *item = builder.CreateItem(value)) {
                        f->AppendChild(item);
                        f->noChildren = false;
                        builder.AddChildItems(item);
                    }
            } else if (f->IsType(TypeMFNode) && field) {
                builder.AddFieldNodes(static_cast<SoMFNode *>(field), f);
            }
        }
    }

private:
    // Field items waiting for AddFieldItems, owned by this item until they have been appended.
    std::vector<TreeItem *> m_fields;
};

// One row of the class table. The factory stays null until RegisterItemClass sets it, and
// CreateItem uses NodeTypeItem meanwhile; the type is filled in by typeOfEntry when first needed.
struct ItemClassEntry {
    const char *vrmlName;
    int typeCode;
    TreeBuilder::ItemFactory factory;
    SoType type;
};

// The factory's class order.
std::vector<ItemClassEntry> &classTable()
{
    // The order decides which entry wins in entryForType. That function also keeps pointers to the
    // rows, so the vector must not grow or be reordered once a type has been looked up.
    static std::vector<ItemClassEntry> table = {
        {"Appearance", TypeAppearance, nullptr, {}},
        {"Anchor", TypeAnchor, nullptr, {}},
        {"AudioClip", TypeAudioClip, nullptr, {}},
        {"Background", TypeBackground, nullptr, {}},
        {"Billboard", TypeBillboard, nullptr, {}},
        {"Box", TypeBox, nullptr, {}},
        {"Collision", TypeCollision, nullptr, {}},
        {"Color", TypeColor, nullptr, {}},
        {"ColorInterpolator", TypeColorInterpolator, nullptr, {}},
        {"Cone", TypeCone, nullptr, {}},
        {"Coordinate", TypeCoordinate, nullptr, {}},
        {"CoordinateInterpolator", TypeCoordinateInterpolator, nullptr, {}},
        {"Cylinder", TypeCylinder, nullptr, {}},
        {"CylinderSensor", TypeCylinderSensor, nullptr, {}},
        {"DirectionalLight", TypeDirectionalLight, nullptr, {}},
        {"ElevationGrid", TypeElevationGrid, nullptr, {}},
        {"Extrusion", TypeExtrusion, nullptr, {}},
        {"Fog", TypeFog, nullptr, {}},
        {"FontStyle", TypeFontStyle, nullptr, {}},
        {"Group", TypeGroup, nullptr, {}},
        {"ImageTexture", TypeImageTexture, nullptr, {}},
        {"IndexedFaceSet", TypeIndexedFaceSet, nullptr, {}},
        {"IndexedLineSet", TypeIndexedLineSet, nullptr, {}},
        {"Inline", TypeInline, nullptr, {}},
        {"LOD", TypeLOD, nullptr, {}},
        {"Material", TypeMaterial, nullptr, {}},
        {"MovieTexture", TypeMovieTexture, nullptr, {}},
        {"NavigationInfo", TypeNavigationInfo, nullptr, {}},
        {"Normal", TypeNormal, nullptr, {}},
        {"NormalInterpolator", TypeNormalInterpolator, nullptr, {}},
        {"OrientationInterpolator", TypeOrientationInterpolator, nullptr, {}},
        {"PixelTexture", TypePixelTexture, nullptr, {}},
        {"PlaneSensor", TypePlaneSensor, nullptr, {}},
        {"PointLight", TypePointLight, nullptr, {}},
        {"PointSet", TypePointSet, nullptr, {}},
        {"PositionInterpolator", TypePositionInterpolator, nullptr, {}},
        {"PROTO", TypeProto, nullptr, {}},
        {"PROTO instance", TypeProtoInstance, nullptr, {}},
        {"ProximitySensor", TypeProximitySensor, nullptr, {}},
        {"ScalarInterpolator", TypeScalarInterpolator, nullptr, {}},
        {"Script", TypeScript, nullptr, {}},
        {"Shape", TypeShape, nullptr, {}},
        {"Sound", TypeSound, nullptr, {}},
        {"Sphere", TypeSphere, nullptr, {}},
        {"SphereSensor", TypeSphereSensor, nullptr, {}},
        {"SpotLight", TypeSpotLight, nullptr, {}},
        {"Switch", TypeSwitch, nullptr, {}},
        {"Text", TypeText, nullptr, {}},
        {"TextureCoordinate", TypeTextureCoordinate, nullptr, {}},
        {"TextureTransform", TypeTextureTransform, nullptr, {}},
        {"TimeSensor", TypeTimeSensor, nullptr, {}},
        {"TouchSensor", TypeTouchSensor, nullptr, {}},
        {"Transform", TypeTransform, nullptr, {}},
        {"Viewpoint", TypeViewpoint, nullptr, {}},
        {"VisibilitySensor", TypeVisibilitySensor, nullptr, {}},
        {"WorldInfo", TypeWorldInfo, nullptr, {}},
        {"ROUTE", TypeRoute, nullptr, {}},
    };
    return table;
}

SoType typeOfEntry(ItemClassEntry &e)
{
    // A type that is still bad is asked for again on the next call, so a class whose name becomes
    // known later can still be found. PROTO, PROTO instance and ROUTE are not node names of VRML,
    // hence the direct questions to their classes.
    if (e.type.isBad()) {
        const QLatin1String name(e.vrmlName);
        if (name == QLatin1String("PROTO"))
            e.type = MwProto::getClassTypeId();
        else if (name == QLatin1String("PROTO instance"))
            e.type = MwProtoInstance::getClassTypeId();
        else if (name == QLatin1String("ROUTE"))
            e.type = MwRoute::getClassTypeId();
        else
            e.type = MwRuntime::typeFromVrmlName(e.vrmlName);
    }
    return e.type;
}

// The first entry in class order whose class the type is or derives from;
// remembered per type (a world has few types and many nodes).
ItemClassEntry *entryForType(SoType type)
{
    // Keyed by the type's number. The pointer leads to the table row itself, so a factory
    // registered after the lookup is still picked up by CreateItem. A search without a match is
    // remembered as well, as nullptr.
    static std::unordered_map<int, ItemClassEntry *> known;
    const auto it = known.find(type.getKey());
    if (it != known.end())
        return it->second;
    ItemClassEntry *found = nullptr;
    for (ItemClassEntry &e : classTable()) {
        const SoType t = typeOfEntry(e);
        // Derived types match too, so position matters: a type derived from both Group and
        // Transform would get the Group row, which stands earlier.
        if (!t.isBad() && type.isDerivedFrom(t)) {
            found = &e;
            break;
        }
    }
    known.emplace(type.getKey(), found);
    return found;
}

ItemClassEntry *entryOf(const char *vrmlName)
{
    for (ItemClassEntry &e : classTable())
        if (std::strcmp(e.vrmlName, vrmlName) == 0)
            return &e;
    return nullptr;
}

}  // namespace

// Count of TreeBuilder objects alive, and the names generation read when that count last rose from
// 0 to 1.
int TreeBuilder::s_building = 0;
unsigned TreeBuilder::s_generation = 0;

unsigned TreeBuilder::NamesGeneration()
{
    // During a build the answer stays fixed, which spares the runtime a call per item. Caches that
    // compare generations, such as those of SpecNodeItem, therefore notice newly registered names
    // only after the last builder has gone.
    return s_building > 0 ? s_generation : MwRuntime::vrmlNamesGeneration();
}

TreeBuilder::TreeBuilder(TreeItem *root) : m_root(root)
{
    // Builders nest, for instance when an item fills its own fields. With an outer builder alive
    // the count goes from 1 to 2 and back to 1, and the generation is not read again.
    if (s_building++ == 0)
        s_generation = MwRuntime::vrmlNamesGeneration();
    // The first builder with a root owns the route lookup and publishes it; builders made while it
    // is set use that one. RouteItem finds it through the same static.
    if (!RouteLookup::building && root) {
        m_routes = std::make_unique<RouteLookup>(root, true);
        RouteLookup::building = m_routes.get();
    }
}

TreeBuilder::~TreeBuilder()
{
    s_building--;
    // Only the owner withdraws the lookup. The pointer is cleared here because m_routes is
    // destroyed after this body, and would otherwise leave it dangling.
    if (m_routes && RouteLookup::building == m_routes.get())
        RouteLookup::building = nullptr;
}

void TreeBuilder::RegisterItemClass(const char *vrmlName, ItemFactory factory)
{
    // A name without a row in the table is ignored.
    if (ItemClassEntry *e = entryOf(vrmlName))
        e->factory = factory;
}

TreeView *TreeBuilder::view() const { return m_root ? m_root->treeView : nullptr; }

bool TreeBuilder::IsRepeatedNode(SoNode *node)
{
    TreeView *v = view();
    if (!v)
        return false;
    // The question also has an effect: append records the node. Asking twice for one node would
    // make its first item a UseItem, so CreateItem asks exactly once. Without a view no node
    // counts as repeated.
    return !v->nodeList().append(node);
}

NodeItem *TreeBuilder::CreateItem(SoNode *node)
{
    if (!node)
        return nullptr;
    // The callers do not descend into a UseItem. With a view, this also ends the walk when a node
    // turns up again somewhere below itself.
    if (IsRepeatedNode(node))
        return new UseItem(node);
    ItemClassEntry *e = entryForType(node->getTypeId());
    if (!e)
        return nullptr;
    if (e->factory)
        return e->factory(node);
    // Two labels differ from the names in the table: "PROTO instance" is shown as "PROTO Instance"
    // and "ROUTE" as "Route". The other rows use their VRML name.
    const char *label = e->typeCode == TypeProtoInstance ? "PROTO Instance"
                        : e->typeCode == TypeRoute       ? "Route"
                                                         : e->vrmlName;
    return new NodeTypeItem(node, e->typeCode, label);
}

NodeItem *TreeBuilder::AddNode(SoNode *node, TreeItem *parent)
{
    if (!node || !parent)
        return nullptr;
    NodeItem *item = CreateItem(node);
    if (!item)
        return nullptr;
    // The old value is put back rather than false, so a call made while the flag is already up
    // leaves it up for the outer caller.
    const bool was = appendMode;
    appendMode = true;
    parent->AddChild(item);
    appendMode = was;
    // Comes after AddChild because the target is looked up as the item's last child, and the field
    // items have to be in place by then.
    AddChildItems(item);
    return item;
}

namespace {

// What is known of a node type's child list: the field's name, and where it
// lies in the node when it is a member of the class (kNoPlace: looked up by
// name on each node).
struct ChildListOfType {
    const char *name = nullptr;
    std::ptrdiff_t place = -1;
};
constexpr std::ptrdiff_t kNoPlace = -1;

// Remembered per node type; the place is found on the first node of the type.
ChildListOfType &childListOf(SoNode *node)
{
    // The function hands out references into this map. They stay valid when it grows, since an
    // unordered_map does not move its elements on a rehash.
    static std::unordered_map<int, ChildListOfType> known;
    const SoType type = node->getTypeId();
    const auto it = known.find(type.getKey());
    if (it != known.end())
        return it->second;
    // Grouping classes and the field that holds their children. The first class the type is or
    // derives from gives the name; for other types it stays null, and the walk stops at such
    // nodes.
    static const std::pair<const char *, const char *> kGrouping[] = {
        {"Anchor", "children"}, {"Billboard", "children"}, {"Collision", "children"}, {"Group", "children"},
        {"Transform", "children"}, {"LOD", "level"}, {"Switch", "choice"}};
    ChildListOfType list;
    for (const auto &g : kGrouping) {
        const SoType t = MwRuntime::typeFromVrmlName(g.first);
        if (!t.isBad() && type.isDerivedFrom(t)) {
            list.name = g.second;
            break;
        }
    }
    // The class's own member that the interface table names first.
    if (list.name) {
        MwDataLink *link = MwRuntime::getDataLink(node);
        MwFieldLink *entry = link ? link->findLinkByName(list.name) : nullptr;
        SoField *field = entry ? entry->field : nullptr;
        const SoFieldData *data = node->getFieldData();
        // An offset is kept only for a field that is the class's own, is listed in its field data
        // and is an SoMFNode. Example: a node at address 4096 with the field at 4232 gives 136, so
        // for a node of the same type at 8192 the field is read at 8328.
        if (field && entry->own == 1 && data && data->getIndex(node, field) >= 0 &&
            field->isOfType(SoMFNode::getClassTypeId()))
            list.place = reinterpret_cast<char *>(field) - reinterpret_cast<char *>(node);
    }
    return known.emplace(type.getKey(), list).first->second;
}

}  // namespace

// The name is a string literal, so callers may keep the pointer. Null means a null node or a type
// without a child list.
const char *TreeBuilder::ChildFieldName(SoNode *node)
{
    return node ? childListOf(node).name : nullptr;
}

SoMFNode *TreeBuilder::ChildField(SoNode *node)
{
    if (!node)
        return nullptr;
    const ChildListOfType &list = childListOf(node);
    if (!list.name)
        return nullptr;
    // No type check is needed on this path, because childListOf tested the field for SoMFNode
    // before it stored the offset. The lookup by name below has to test for itself.
    if (list.place != kNoPlace)
        return reinterpret_cast<SoMFNode *>(reinterpret_cast<char *>(node) + list.place);
    SoField *f = NodeItem::FieldOf(node, list.name);
    return f && f->isOfType(SoMFNode::getClassTypeId()) ? static_cast<SoMFNode *>(f) : nullptr;
}

static TreeItem *lastChild(TreeItem *item)
{
    return item && !item->children.empty() ? item->children.back() : nullptr;
}

// Fills the last field item of a node's item with the items of its child nodes. An item without
// children yields a null target, which AddFieldNodes ignores.
void TreeBuilder::AddChildItems(TreeItem *item)
{
    if (!item || item->IsType(TypeUse))
        return;
    if (SoMFNode *field = ChildField(item->GetNode()))
        AddFieldNodes(field, lastChild(item));
}

void TreeBuilder::AddFieldNodes(SoMFNode *field, TreeItem *target)
{
    if (!field || !target)
        return;
    TreeView *v = view();
    // With six nodes in the list, step 0 prefetches index 4, step 1 index 5, and later steps
    // nothing.
    for (int i = 0; i < field->getNum(); i++) {
        // A few nodes ahead (the first ones were asked for by the owner's item).
        if (v && i + 4 < field->getNum())
            v->nodeList().prefetch((*field)[i + 4]);
        NodeItem *item = CreateItem((*field)[i]);
        if (!item)
            continue;
        target->AddChild(item);
        // Depth first: a child's whole subtree is made before its next sibling, so the first
        // occurrence of a node in that order gets the full item and later ones become UseItems.
        if (!item->IsType(TypeUse))
            AddFieldNodes(ChildField(item->GetNode()), lastChild(item));
    }
}

// Brings the tree up to date in two steps: missing top-level items first, then the levels below
// each top-level item. Labels are refreshed last, when the new items are in place. Nothing is
// removed here.
void TreeBuilder::SyncRoot(TreeItem *root)
{
    if (!root)
        return;
    SyncTopLevel(root);
    for (size_t i = 0; i < root->children.size(); i++)
        SyncItem(root->children[i]);
    appendMode = false;
    if (auto *n = dynamic_cast<NodeItem *>(root))
        n->RefreshLabels();
}

void TreeBuilder::SyncTopLevel(TreeItem *root)
{
    SoNode *rootNode = root ? root->GetNode() : nullptr;
    // An exact type comparison: a root node of a class derived from SoSeparator is passed over.
    if (rootNode && rootNode->getTypeId() == SoSeparator::getClassTypeId()) {
        auto *group = static_cast<SoSeparator *>(rootNode);
        // The group is searched only when it has more children than the root has items. With 5
        // children and 3 items the loop runs; with equal counts it does not.
        if (group->getNumChildren() > root->ChildCount()) {
            // Which nodes already have a top-level item: one pass, not one
            // search per child.
            std::unordered_set<SoNode *> held;
            for (TreeItem *c : root->children)
                held.insert(c->GetNode());
            for (int i = 0; i < group->getNumChildren(); i++) {
                SoNode *child = group->getChild(i);
                if (held.count(child))
                    continue;
                if (NodeItem *item = CreateItem(child)) {
                    appendMode = true;
                    root->AddChild(item);
                    appendMode = false;
                    AddChildItems(item);
                }
            }
        }
    }
}

void TreeBuilder::SyncItem(TreeItem *item)
{
    if (!item || item->IsType(TypeUse))
        return;
    SoNode *node = item->GetNode();
    if (SoMFNode *field = ChildField(node)) {
        SyncFieldNodes(field, lastChild(item));
    } else if (node && node->isOfType(MwProto::getClassTypeId())) {
        // The body of a PROTO is a plain node list, not a field, but its items also hang below the
        // last child of the PROTO's item.
        SyncNodeList(static_cast<MwProto *>(node)->body, lastChild(item));
    }
}

// Handles one node of a list: if the target already has an item for it, the sync goes on below
// that item, otherwise a new item is made with its whole subtree. A UseItem ends the descent,
// since the node's children are listed at its full item.
void TreeBuilder::syncEntry(SoNode *node, TreeItem *target, bool protoLists)
{
    auto *t = dynamic_cast<NodeItem *>(target);
    TreeItem *found = t ? t->FindItemByNode(node) : nullptr;
    if (found) {
        if (found->IsType(TypeUse))
            return;
        SoNode *n = found->GetNode();
        // protoLists decides whether a PROTO found here has its body synced. SyncNodeList passes
        // true and SyncFieldNodes false, so this happens for PROTOs standing directly in a node
        // list.
        if (SoMFNode *field = ChildField(n))
            SyncFieldNodes(field, lastChild(found));
        else if (protoLists && n && n->isOfType(MwProto::getClassTypeId()))
            SyncNodeList(static_cast<MwProto *>(n)->body, lastChild(found));
        return;
    }
    NodeItem *item = CreateItem(node);
    if (!item)
        return;
    target->AddChild(item);
    if (!item->IsType(TypeUse))
        AddFieldNodes(ChildField(item->GetNode()), lastChild(item));
}

int TreeBuilder::SyncFieldNodes(SoMFNode *field, TreeItem *target)
{
    if (!field || !target)
        return 0;
    for (int i = 0; i < field->getNum(); i++)
        if (SoNode *n = (*field)[i])
            syncEntry(n, target, false);
    // The length of the list, not the number of items added: a list of 5 nodes with one new node
    // returns 5, and null entries count as well.
    return field->getNum();
}

void TreeBuilder::SyncNodeList(const SoNodeList &list, TreeItem *target)
{
    if (!target)
        return;
    for (int i = 0; i < list.getLength(); i++)
        if (SoNode *n = list[i])
            syncEntry(n, target, true);
}

namespace {

// Wraps a constructor in a plain function, as the address of a constructor cannot be taken for the
// table below.
template <class Item>
NodeItem *makeField(SoNode *owner, const QString &name)
{
    return new Item(owner, name);
}

using FieldFactory = NodeItem *(*)(SoNode *, const QString &);

// The field classes in the factory's order, each with its item class.
const std::vector<std::pair<SoType, FieldFactory>> &fieldClasses()
{
    // Built on the first call instead of at program start, because the class type ids are valid
    // only after Inventor has initialised its field classes.
    static const std::vector<std::pair<SoType, FieldFactory>> table = {
        {SoMFColor::getClassTypeId(), makeField<MFColorItem>},
        {SoMFFloat::getClassTypeId(), makeField<MFFloatItem>},
        {SoMFInt32::getClassTypeId(), makeField<MFInt32Item>},
        {SoMFNode::getClassTypeId(), makeField<MFNodeItem>},
        {SoMFRotation::getClassTypeId(), makeField<MFRotationItem>},
        {SoMFString::getClassTypeId(), makeField<MFStringItem>},
        {SoMFVec2f::getClassTypeId(), makeField<MFVec2fItem>},
        {SoMFVec3f::getClassTypeId(), makeField<MFVec3fItem>},
        {SoSFBool::getClassTypeId(), makeField<SFBoolItem>},
        {SoSFColor::getClassTypeId(), makeField<SFColorItem>},
        {SoSFFloat::getClassTypeId(), makeField<SFFloatItem>},
        {SoSFImage::getClassTypeId(), makeField<SFImageItem>},
        {SoSFInt32::getClassTypeId(), makeField<SFInt32Item>},
        {SoSFNode::getClassTypeId(), makeField<SFNodeItem>},
        {SoSFRotation::getClassTypeId(), makeField<SFRotationItem>},
        {SoSFString::getClassTypeId(), makeField<SFStringItem>},
        {SoSFTime::getClassTypeId(), makeField<SFTimeItem>},
        {SoSFVec2f::getClassTypeId(), makeField<SFVec2fItem>},
        {SoSFVec3f::getClassTypeId(), makeField<SFVec3fItem>},
    };
    return table;
}

}  // namespace

NodeItem *TreeBuilder::CreateFieldItem(SoNode *owner, SoField *field, const QString &name)
{
    if (!field)
        return nullptr;
    // The first class the field's type is or derives from, per field type.
    static std::unordered_map<int, FieldFactory> known;
    const SoType type = field->getTypeId();
    auto it = known.find(type.getKey());
    if (it == known.end()) {
        // Stays null when no class in the table fits. That result is cached too, and such a field
        // gets no item.
        FieldFactory factory = nullptr;
        for (const auto &c : fieldClasses())
            if (type.isDerivedFrom(c.first)) {
                factory = c.second;
                break;
            }
        it = known.emplace(type.getKey(), factory).first;
    }
    return it->second ? it->second(owner, name) : nullptr;
}

NodeItem *TreeBuilder::CreateEntryItem(SoNode *owner, const MwFieldLink *entry)
{
    // eventIns and eventOuts hold no value to show, so they get no item; neither does an entry
    // without a field. The entry itself must not be null.
    if (!entry->field || (entry->kind != MW_FIELD && entry->kind != MW_EXPOSED_FIELD))
        return nullptr;
    // One text for each name (the library keeps a name's characters in one
    // place for good): the items of a name share it, not a copy each.
    static std::unordered_map<const char *, QString> texts;
    // The map compares addresses, not characters. This works because SbName stores each spelling
    // once, so equal names have the same pointer.
    const char *name = entry->name.getString();
    auto it = texts.find(name);
    if (it == texts.end())
        it = texts.emplace(name, QString::fromUtf8(name)).first;
    return CreateFieldItem(owner, entry->field, it->second);
}
