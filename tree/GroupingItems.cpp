/*
 * Builds the items of nodes that hold other nodes and decides which item a held node gets. When a
 * field item is added to a Shape or Appearance, heldClasses finds the classes that field takes and
 * MakeHeldNodeItem makes the matching item, or a USE item if the view has already listed the node.
 * HeldNodeFits asks the same lists whether a node would be taken, so both answers agree. The LOD
 * item also keeps its "range" elements in step with its levels, lengthening the node's field where
 * needed.
 */
#include "tree/GroupingItems.h"

#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>

#include "core/MwProtoInstance.h"
#include "tree/FieldItems.h"
#include "tree/GeometryItems.h"
#include "tree/ProtoItems.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"
#include "tree/UseItem.h"

namespace {

const NodeItemSpec kAnchor{TypeAnchor, "Anchor", "Anchor", nullptr, false,
                           {{"description", TypeSFString}, {"parameter", 0}, {"url", 0}, {"bboxCenter", TypeSFVec3f},
                            {"bboxSize", TypeSFVec3f}, {"children", TypeMFNode}}};
const NodeItemSpec kBillboard{TypeBillboard, "Billboard", "Billboard", nullptr, false,
                              {{"axisOfRotation", TypeSFVec3f}, {"bboxCenter", TypeSFVec3f},
                               {"bboxSize", TypeSFVec3f}, {"children", TypeMFNode}}};
const NodeItemSpec kCollision{TypeCollision, "Collision", "Collision", nullptr, false,
                              {{"collide", TypeSFBool}, {"bboxCenter", TypeSFVec3f}, {"bboxSize", TypeSFVec3f},
                               {"proxy", TypeSFNode}, {"children", TypeMFNode}}};
const NodeItemSpec kGroup{TypeGroup, "Group", "Group", nullptr, false,
                          {{"bboxCenter", TypeSFVec3f}, {"bboxSize", TypeSFVec3f}, {"children", TypeMFNode}}};
const NodeItemSpec kLOD{TypeLOD, "LOD", "Level Of Detail", nullptr, false,
                        {{"center", TypeSFVec3f}, {"range", 0}, {"level", TypeMFNode}}};
const NodeItemSpec kSwitch{TypeSwitch, "Switch", "Switch", nullptr, false,
                           {{"whichChoice", TypeSFInt32}, {"choice", TypeMFNode}}};
const NodeItemSpec kTransform{TypeTransform, "Transform", "Transform", nullptr, false,
                              {{"center", TypeSFVec3f}, {"rotation", TypeSFRotation}, {"scale", TypeSFVec3f},
                               {"scaleOrientation", TypeSFRotation}, {"translation", TypeSFVec3f},
                               {"bboxCenter", TypeSFVec3f}, {"bboxSize", TypeSFVec3f}, {"children", TypeMFNode}}};
const NodeItemSpec kShape{TypeShape, "Shape", "Shape", nullptr, false,
                          {{"appearance", TypeSFNode}, {"geometry", TypeSFNode}}};
const NodeItemSpec kAppearance{TypeAppearance, "Appearance", "Appearance", nullptr, false,
                               {{"material", TypeSFNode}, {"texture", TypeSFNode}, {"textureTransform", TypeSFNode}}};

// Gives nullptr alike for a missing field, a field of another type and an SFNode field that holds
// nothing.
SoNode *heldNode(SoField *f)
{
    return f && f->isOfType(SoSFNode::getClassTypeId()) ? static_cast<SoSFNode *>(f)->getValue() : nullptr;
}

}  // namespace

QB_SPEC_ITEM_CTORS(AnchorItem, kAnchor)
QB_SPEC_ITEM_CTORS(BillboardItem, kBillboard)
QB_SPEC_ITEM_CTORS(CollisionItem, kCollision)
QB_SPEC_ITEM_CTORS(GroupItem, kGroup)
QB_SPEC_ITEM_CTORS(SwitchItem, kSwitch)
QB_SPEC_ITEM_CTORS(LODItem, kLOD)
QB_SPEC_ITEM_CTORS(TransformItem, kTransform)
QB_SPEC_ITEM_CTORS(ShapeItem, kShape)
QB_SPEC_ITEM_CTORS(AppearanceItem, kAppearance)

static bool heldNodeMatches(SoNode *node, const HeldNodeClass &c)
{
    // "PROTO instance" is a label of the tree and not a VRML node name, so it is tested by C++
    // class; the other names go through IsNodeOf.
    return QLatin1String(c.vrmlName) == QLatin1String("PROTO instance")
               ? node->isOfType(MwProtoInstance::getClassTypeId())
               : SpecNodeItem::IsNodeOf(node, c.vrmlName);
}

// The order of the tests matters: the view's list is asked before the classes, so a listed node
// gets a USE item whatever its class. Asking also lists the node, so a second call with the same
// view and node gives a different kind of item. Without a view nothing is listed and a full item
// is tried each time.
NodeItem *MakeHeldNodeItem(TreeView *view, SoNode *node, std::initializer_list<HeldNodeClass> classes)
{
    if (!node)
        return nullptr;
    // One full item shows the node and takes its edits; the other places
    // show USE items of it. The node is listed on its first visit, as the
    // tree builder lists every node it meets.
    if (view && !view->nodeList().append(node))
        return new UseItem(node);
    for (const HeldNodeClass &c : classes)
        if (heldNodeMatches(node, c))
            return c.make(node);
    return nullptr;
}

// --- LOD ------------------------------------------------------------------------------------------

void LODItem::AddFieldItems()
{
    // The base class has to come first, as it makes the "range" item that RebuildRangeItems looks
    // up by name.
    SpecNodeItem::AddFieldItems();
    RebuildRangeItems();
}

void LODItem::RebuildRangeItems()
{
    // Everything is looked up and checked before anything changes, so a missing or differently
    // typed field leaves the items as they were.
    SoField *levelField = FieldOf(node, QStringLiteral("level"));
    SoField *rangeField = FieldOf(node, QStringLiteral("range"));
    FieldItem *rangeItem = FieldItemNamed("range");
    if (!levelField || !rangeField || !rangeItem || !levelField->isOfType(SoMFNode::getClassTypeId()) ||
        !rangeField->isOfType(SoMFFloat::getClassTypeId()))
        return;
    // The old element items go even when no new ones follow, since an LOD that lost levels must
    // not keep items for them.
    rangeItem->DeleteAllChildren();
    auto *range = static_cast<SoMFFloat *>(rangeField);
    const int n = static_cast<SoMFNode *>(levelField)->getNum();
    const int m = range->getNum();
    // Distances separate neighbouring levels, so one level or none needs no element; the values in
    // the field are kept.
    if (n <= 1)
        return;
    // With 4 levels and range [10], `i` runs from 0 to 2: element 0 exists, then 10 is appended as
    // elements 1 and 2, giving [10, 10, 10] and three items. With 3 levels and five values, two
    // items are made and the surplus values stay.
    for (int i = 0; i <= n - 2; i++) {
        // `m` is the length before the loop and is not updated. Each missing index adds one value,
        // so the field has exactly `i` values here and the insertion is at its end. An empty range
        // starts with 0.
        if (i >= m) {
            const float value = i == 0 ? 0.0f : (*range)[i - 1];
            range->insertSpace(i, 1);
            range->set1Value(i, value);
        }
        auto *e = new SFFloatItem(node, QStringLiteral("range"));
        // The item stands for one element of the field, not the whole of it; field and index
        // together say which.
        e->elementField = range;
        e->elementIndex = i;
        e->label = QString::asprintf("[%d]", i);
        e->parent = rangeItem;
        rangeItem->AppendChild(e);
    }
    rangeItem->noChildren = false;
}

// --- Transform ------------------------------------------------------------------------------------

TransformItem::~TransformItem()
{
    // The host is reached through the view, so the view must exist and still be alive; items may
    // also be destroyed while it is being taken down.
    if (treeView && treeView->alive && treeView->host())
        treeView->host()->RemoveManipulator(this);
}

// --- Shape and Appearance -----------------------------------------------------------------------

namespace {

// The classes of the nodes each node field of a Shape and an Appearance
// takes, in the order they are tried.
const std::initializer_list<HeldNodeClass> kAppearanceClasses = {
    {"PROTO instance", MakeItemOn<ProtoInstanceItem>}, {"Appearance", MakeItemOn<AppearanceItem>}};
// The array behind a namespace-scope initializer_list lives as long as the list itself, so
// heldClasses may hand out pointers to these lists.
const std::initializer_list<HeldNodeClass> kGeometryClasses = {
    {"Box", MakeItemOn<BoxItem>},
    {"Cone", MakeItemOn<ConeItem>},
    {"Cylinder", MakeItemOn<CylinderItem>},
    {"ElevationGrid", MakeItemOn<ElevationGridItem>},
    {"Extrusion", MakeItemOn<ExtrusionItem>},
    {"IndexedFaceSet", MakeItemOn<IndexedFaceSetItem>},
    {"IndexedLineSet", MakeItemOn<IndexedLineSetItem>},
    {"PointSet", MakeItemOn<PointSetItem>},
    {"Sphere", MakeItemOn<SphereItem>},
    {"Text", MakeItemOn<TextItem>},
    {"PROTO instance", MakeItemOn<ProtoInstanceItem>}};
const std::initializer_list<HeldNodeClass> kMaterialClasses = {
    {"Material", MakeItemOn<MaterialItem>}, {"PROTO instance", MakeItemOn<ProtoInstanceItem>}};
const std::initializer_list<HeldNodeClass> kTextureClasses = {
    {"ImageTexture", MakeItemOn<ImageTextureItem>},
    {"PixelTexture", MakeItemOn<PixelTextureItem>},
    {"MovieTexture", MakeItemOn<MovieTextureItem>},
    {"PROTO instance", MakeItemOn<ProtoInstanceItem>}};
const std::initializer_list<HeldNodeClass> kTextureTransformClasses = {
    {"PROTO instance", MakeItemOn<ProtoInstanceItem>}, {"TextureTransform", MakeItemOn<TextureTransformItem>}};

// The classes a field of a Shape or Appearance item takes; nullptr for
// another field.
const std::initializer_list<HeldNodeClass> *heldClasses(int ownerType, const QString &field)
{
    // The owner's type counts as well as the field name: "material" is known for an Appearance,
    // but gives nullptr for a Shape.
    if (ownerType == TypeShape) {
        if (field == QLatin1String("appearance"))
            return &kAppearanceClasses;
        if (field == QLatin1String("geometry"))
            return &kGeometryClasses;
    } else if (ownerType == TypeAppearance) {
        if (field == QLatin1String("material"))
            return &kMaterialClasses;
        if (field == QLatin1String("texture"))
            return &kTextureClasses;
        if (field == QLatin1String("textureTransform"))
            return &kTextureTransformClasses;
    }
    return nullptr;
}

}  // namespace

bool HeldNodeFits(const TreeItem *fieldItem, SoNode *node)
{
    // Too little is known to refuse: an empty node, or a field item without a parent to tell the
    // owner's type, is let through.
    if (!fieldItem || !node || !fieldItem->parent)
        return true;
    const auto *classes = heldClasses(fieldItem->parent->typeCode, fieldItem->fieldName);
    if (!classes)
        return true;
    // A Material node offered to a Shape's "geometry" matches none of the classes and gives false;
    // a Box matches the first.
    for (const HeldNodeClass &c : *classes)
        if (heldNodeMatches(node, c))
            return true;
    return false;
}

void ShapeItem::fieldAppended(FieldItem *item, SoField *field)
{
    // An empty field gets no item below it, and neither does a field without a class list.
    if (SoNode *held = heldNode(field))
        if (const auto *classes = heldClasses(TypeShape, item->fieldName))
            appendUnder(item, MakeHeldNodeItem(treeView, held, *classes));
}

void AppearanceItem::fieldAppended(FieldItem *item, SoField *field)
{
    // The same steps as for a Shape, with the lists for "material", "texture" and
    // "textureTransform".
    if (SoNode *held = heldNode(field))
        if (const auto *classes = heldClasses(TypeAppearance, item->fieldName))
            appendUnder(item, MakeHeldNodeItem(treeView, held, *classes));
}
