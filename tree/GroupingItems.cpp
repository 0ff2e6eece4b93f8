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

NodeItem *MakeHeldNodeItem(SoNode *node, std::initializer_list<HeldNodeClass> classes)
{
    if (!node)
        return nullptr;
    for (const HeldNodeClass &c : classes) {
        const bool match = QLatin1String(c.vrmlName) == QLatin1String("PROTO instance")
                               ? node->isOfType(MwProtoInstance::getClassTypeId())
                               : SpecNodeItem::IsNodeOf(node, c.vrmlName);
        if (match)
            return c.make(node);
    }
    return nullptr;
}

// --- LOD ------------------------------------------------------------------------------------------

void LODItem::AddFieldItems()
{
    SpecNodeItem::AddFieldItems();
    RebuildRangeItems();
}

void LODItem::RebuildRangeItems()
{
    SoField *levelField = FieldOf(node, QStringLiteral("level"));
    SoField *rangeField = FieldOf(node, QStringLiteral("range"));
    FieldItem *rangeItem = FieldItemNamed("range");
    if (!levelField || !rangeField || !rangeItem || !levelField->isOfType(SoMFNode::getClassTypeId()) ||
        !rangeField->isOfType(SoMFFloat::getClassTypeId()))
        return;
    rangeItem->DeleteAllChildren();
    auto *range = static_cast<SoMFFloat *>(rangeField);
    const int n = static_cast<SoMFNode *>(levelField)->getNum();
    const int m = range->getNum();
    if (n <= 1)
        return;
    for (int i = 0; i <= n - 2; i++) {
        if (i >= m) {
            const float value = i == 0 ? 0.0f : (*range)[i - 1];
            range->insertSpace(i, 1);
            range->set1Value(i, value);
        }
        auto *e = new SFFloatItem(node, QStringLiteral("range"));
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
    if (treeView && treeView->alive && treeView->host())
        treeView->host()->RemoveManipulator(this);
}

// --- Shape and Appearance -----------------------------------------------------------------------

void ShapeItem::fieldAppended(FieldItem *item, SoField *field)
{
    SoNode *held = heldNode(field);
    if (!held)
        return;
    if (item->fieldName == QLatin1String("appearance")) {
        appendUnder(item, MakeHeldNodeItem(held, {{"PROTO instance", MakeItemOn<ProtoInstanceItem>},
                                                  {"Appearance", MakeItemOn<AppearanceItem>}}));
    } else if (item->fieldName == QLatin1String("geometry")) {
        appendUnder(item, MakeHeldNodeItem(held, {{"Box", MakeItemOn<BoxItem>},
                                                  {"Cone", MakeItemOn<ConeItem>},
                                                  {"Cylinder", MakeItemOn<CylinderItem>},
                                                  {"ElevationGrid", MakeItemOn<ElevationGridItem>},
                                                  {"Extrusion", MakeItemOn<ExtrusionItem>},
                                                  {"IndexedFaceSet", MakeItemOn<IndexedFaceSetItem>},
                                                  {"IndexedLineSet", MakeItemOn<IndexedLineSetItem>},
                                                  {"PointSet", MakeItemOn<PointSetItem>},
                                                  {"Sphere", MakeItemOn<SphereItem>},
                                                  {"Text", MakeItemOn<TextItem>},
                                                  {"PROTO instance", MakeItemOn<ProtoInstanceItem>}}));
    }
}

void AppearanceItem::fieldAppended(FieldItem *item, SoField *field)
{
    SoNode *held = heldNode(field);
    if (!held)
        return;
    if (item->fieldName == QLatin1String("material")) {
        appendUnder(item, MakeHeldNodeItem(held, {{"Material", MakeItemOn<MaterialItem>},
                                                  {"PROTO instance", MakeItemOn<ProtoInstanceItem>}}));
    } else if (item->fieldName == QLatin1String("texture")) {
        appendUnder(item, MakeHeldNodeItem(held, {{"ImageTexture", MakeItemOn<ImageTextureItem>},
                                                  {"PixelTexture", MakeItemOn<PixelTextureItem>},
                                                  {"MovieTexture", MakeItemOn<MovieTextureItem>},
                                                  {"PROTO instance", MakeItemOn<ProtoInstanceItem>}}));
    } else if (item->fieldName == QLatin1String("textureTransform")) {
        appendUnder(item, MakeHeldNodeItem(held, {{"PROTO instance", MakeItemOn<ProtoInstanceItem>},
                                                  {"TextureTransform", MakeItemOn<TextureTransformItem>}}));
    }
}
