// The document's Insert commands: the insertion at the selection with its
// undo record, the wrapping of new geometry, the enable rules, USE, PROTO and
// PROTO instance, and the drop of library items on a shape in a pane.
#include "app/InsertCommands.h"

#include <functional>
#include <vector>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "kit/SoMfcRenderArea.h"
#include "core/KvsRoot.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "dialogs/SelectFieldDlg.h"
#include "library/LibraryItem.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "nodes/MwShape.h"
#include "nodes/MwTransform.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tree/FieldItems.h"
#include "tree/GeometryItems.h"
#include "tree/GroupingItems.h"
#include "tree/LeafItems.h"
#include "tree/ProtoItems.h"
#include "tree/RouteItem.h"
#include "tree/TreeView.h"
#include "tree/UseItem.h"

namespace {

// Gives each item class a plain function of the same signature, so that the table can hold a
// pointer to it. The caller gets a raw pointer and owns the item until InsertItem or
// InsertGeometry takes it over.
template <class T>
NodeItem *makeNew()
{
    return new T(true);
}

// A grid or an extrusion the user inserts starts from the editor's own
// values (a 10 x 10 grid, a unit box), not from VRML's defaults.
template <class T, class Node>
NodeItem *makeStarted()
{
    NodeItem *item = new T(true);
    // The type test makes the cast below valid; an item with no node, or a node of another class,
    // is returned without the start values.
    if (SoNode *n = item->GetNode(); n && n->isOfType(Node::getClassTypeId()))
        static_cast<Node *>(n)->setStartValues();
    return item;
}

// A USE item is built around a node passed to it, here a fresh SoLabel, so makeNew with its bool
// argument does not fit.
NodeItem *makeUse() { return new UseItem(new SoLabel); }

}  // namespace

// The table is built on the first call and stays unchanged until the program ends, so the row
// pointers that findInsertCommand hands out stay valid.
const QVector<InsertCommand> &insertCommands()
{
    using R = InsertRule;
    // Each row holds the command id, the enable rule, the maker and the wrapping flag. The flag is
    // true on just the rows with the Geometry rule; OnInsertCommand reads it to choose between
    // InsertItem and InsertGeometry.
    static const QVector<InsertCommand> table = {
        {CmdInsertAnchor, R::Node, makeNew<AnchorItem>, false},
        {CmdInsertBillboard, R::Node, makeNew<BillboardItem>, false},
        {CmdInsertCollision, R::Node, makeNew<CollisionItem>, false},
        {CmdInsertGroup, R::Node, makeNew<GroupItem>, false},
        {CmdInsertTransform, R::Node, makeNew<TransformItem>, false},
        {CmdInsertInline, R::Node, makeNew<InlineItem>, false},
        {CmdInsertLOD, R::Node, makeNew<LODItem>, false},
        {CmdInsertSwitch, R::Node, makeNew<SwitchItem>, false},
        {CmdInsertBackground, R::Node, makeNew<BackgroundItem>, false},
        {CmdInsertFog, R::Node, makeNew<FogItem>, false},
        {CmdInsertNavigationInfo, R::Node, makeNew<NavigationInfoItem>, false},
        {CmdInsertViewpoint, R::Node, makeNew<ViewpointItem>, false},
        {CmdInsertAudioClip, R::SoundSource, makeNew<AudioClipItem>, false},
        {CmdInsertDirectionalLight, R::Node, makeNew<DirectionalLightItem>, false},
        {CmdInsertPointLight, R::Node, makeNew<PointLightItem>, false},
        {CmdInsertScript, R::Node, makeNew<ScriptItem>, false},
        {CmdInsertShape, R::Node, makeNew<ShapeItem>, false},
        {CmdInsertSound, R::Node, makeNew<SoundItem>, false},
        {CmdInsertSpotLight, R::Node, makeNew<SpotLightItem>, false},
        {CmdInsertWorldInfo, R::Node, makeNew<WorldInfoItem>, false},
        {CmdInsertCylinderSensor, R::Sensor, makeNew<CylinderSensorItem>, false},
        {CmdInsertPlaneSensor, R::Sensor, makeNew<PlaneSensorItem>, false},
        {CmdInsertProximitySensor, R::Sensor, makeNew<ProximitySensorItem>, false},
        {CmdInsertSphereSensor, R::Sensor, makeNew<SphereSensorItem>, false},
        {CmdInsertTimeSensor, R::Node, makeNew<TimeSensorItem>, false},
        {CmdInsertTouchSensor, R::Sensor, makeNew<TouchSensorItem>, false},
        {CmdInsertVisibilitySensor, R::Sensor, makeNew<VisibilitySensorItem>, false},
        {CmdInsertColorInterpolator, R::Node, makeNew<ColorInterpolatorItem>, false},
        {CmdInsertCoordinateInterpolator, R::Node, makeNew<CoordinateInterpolatorItem>, false},
        // Enabled like its siblings, but it inserts nothing.
        {CmdInsertNormalInterpolator, R::Node, nullptr, false},
        {CmdInsertOrientationInterpolator, R::Node, makeNew<OrientationInterpolatorItem>, false},
        {CmdInsertPositionInterpolator, R::Node, makeNew<PositionInterpolatorItem>, false},
        {CmdInsertScalarInterpolator, R::Node, makeNew<ScalarInterpolatorItem>, false},
        {CmdInsertBox, R::Geometry, makeNew<BoxItem>, true},
        {CmdInsertCone, R::Geometry, makeNew<ConeItem>, true},
        {CmdInsertCylinder, R::Geometry, makeNew<CylinderItem>, true},
        {CmdInsertElevationGrid, R::Geometry, makeStarted<ElevationGridItem, MwElevationGrid>, true},
        {CmdInsertExtrusion, R::Geometry, makeStarted<ExtrusionItem, MwExtrusion>, true},
        {CmdInsertIndexedFaceSet, R::Geometry, makeNew<IndexedFaceSetItem>, true},
        {CmdInsertIndexedLineSet, R::Geometry, makeNew<IndexedLineSetItem>, true},
        {CmdInsertPointSet, R::Geometry, makeNew<PointSetItem>, true},
        {CmdInsertSphere, R::Geometry, makeNew<SphereItem>, true},
        {CmdInsertText, R::Geometry, makeNew<TextItem>, true},
        {CmdInsertRoute, R::Node, makeNew<RouteItem>, false},
        {CmdInsertAppearance, R::Appearance, makeNew<AppearanceItem>, false},
        {CmdInsertFontStyle, R::FontStyle, makeNew<FontStyleItem>, false},
        {CmdInsertImageTexture, R::Texture, makeNew<ImageTextureItem>, false},
        {CmdInsertMaterial, R::Material, makeNew<MaterialItem>, false},
        {CmdInsertMovieTexture, R::TextureOrSound, makeNew<MovieTextureItem>, false},
        {CmdInsertPixelTexture, R::Texture, makeNew<PixelTextureItem>, false},
        {CmdInsertTextureTransform, R::TextureTransform, makeNew<TextureTransformItem>, false},
        {CmdInsertUse, R::Use, makeUse, false},
        {CmdInsertProto, R::Proto, makeNew<PrototypeItem>, false},
        {CmdInsertProtoInstance, R::ProtoInstance, nullptr, false},
    };
    return table;
}

// A linear scan in which the first row with the id wins. The routing functions at the end take
// nullptr to mean that the id is not an insert command.
const InsertCommand *findInsertCommand(int id)
{
    for (const InsertCommand &c : insertCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

namespace {

bool isFieldItem(const TreeItem *item) { return item && IsFieldTypeCode(item->typeCode); }

// A node field of a PROTO's or PROTO instance's interface.
bool isProtoInterfaceNodeField(const TreeItem *item)
{
    return item && (item->IsType(TypeSFNode) || item->IsType(TypeMFNode)) && item->parent &&
           (item->parent->IsType(TypeProto) || item->parent->IsType(TypeProtoInstance));
}

// Anywhere inside a PROTO definition a node of any kind may go.
bool isProtoPlace(const TreeItem *item)
{
    return isProtoInterfaceNodeField(item) || (item && item->IsType(TypeProtoBody));
}

// A field item of that name whose parent item is of that type.
bool isFieldOf(const TreeItem *item, int parentType, const char *name)
{
    // isFieldItem refuses nullptr first, so callers may pass an empty selection.
    return isFieldItem(item) && item->parent && item->parent->IsType(parentType) &&
           item->fieldName == QLatin1String(name);
}

// The item types that hold no child nodes where a node could go after them.
bool isPropertyOrGeometryItem(const TreeItem *item)
{
    static const int kTypes[] = {TypeAppearance, TypeMaterial, TypeImageTexture, TypePixelTexture,
                                 TypeMovieTexture, TypeTextureTransform, TypeBox, TypeCone, TypeCylinder,
                                 TypeElevationGrid, TypeExtrusion, TypeIndexedFaceSet, TypeIndexedLineSet,
                                 TypePointSet, TypeSphere, TypeText};
    for (int t : kTypes)
        if (item->IsType(t))
            return true;
    return false;
}

// The node rule for a selected item, apart from the loading and key-frame
// tests.
bool nodeRuleFor(const TreeItem *sel)
{
    if (!sel)
        return false;
    // An item without a parent is the root, which takes new nodes in itself.
    if (isProtoPlace(sel) || !sel->parent)
        return true;
    if (isFieldItem(sel)) {
        // A selected field takes a general node only if it has one of these names. With "children"
        // of a Group selected the answer is true; with "material" of an Appearance it is false,
        // and the property rules decide instead.
        for (const char *name : {"children", "level", "choice", "proxy"})
            if (sel->fieldName == QLatin1String(name))
                return true;
        return false;
    }
    // A selected node item gets the new node placed after it, so what matters is whether its own
    // place can hold a further node. A Material or a Box sits in a field meant for that one kind,
    // hence the refusal.
    return !isPropertyOrGeometryItem(sel);
}

bool isVrmlClass(SoNode *node, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (SpecNodeItem::IsNodeOf(node, name))
            return true;
    return false;
}

// Gives nullptr for a null item, an item without a node and a node of another class, so the result
// needs just one test.
MwProto *protoOf(TreeItem *item)
{
    SoNode *n = item ? item->GetNode() : nullptr;
    return n && n->isOfType(MwProto::getClassTypeId()) ? static_cast<MwProto *>(n) : nullptr;
}

// The body field is asked first and the child list is the fallback; a PROTO with neither gives
// nullptr. CollectLegalPrototypes uses the result to decide where instances may go.
SoNode *firstBodyNode(MwProto *proto)
{
    if (!proto)
        return nullptr;
    if (proto->body.getLength() > 0)
        return proto->body[0];
    return proto->getNumChildren() > 0 ? proto->getChild(0) : nullptr;
}

}  // namespace

// --- the rules -----------------------------------------------------------------------------------

bool QbBuildDoc::CanInsertNode()
{
    if (loading || keyFrameMode)
        return false;
    return nodeRuleFor(objectTree()->GetSelectedItem());
}

bool QbBuildDoc::CanInsertGeometry()
{
    if (loading || keyFrameMode)
        return false;
    // The geometry field of a Shape needs its own test because "geometry" is not among the field
    // names nodeRuleFor accepts.
    TreeItem *sel = objectTree()->GetSelectedItem();
    if (isProtoPlace(sel) || isFieldOf(sel, TypeShape, "geometry"))
        return true;
    // Geometry may also go wherever a general node may, since OnInsertCommand then wraps it in a
    // Transform and a Shape.
    return nodeRuleFor(sel);
}

bool QbBuildDoc::CanInsertSensor()
{
    if (loading)
        return false;
    // Decided before the selection is read: while key framing, sensors are enabled whatever is
    // selected, even nothing, whereas CanInsertNode and CanInsertGeometry refuse in that mode.
    if (keyFrameMode)
        return true;
    TreeItem *sel = objectTree()->GetSelectedItem();
    if (!sel)
        return false;
    // Tested before the depth check, so a PROTO place passes at whatever level it lies. For other
    // items, one directly below the root has a parent but no grandparent and is refused; one level
    // further down the node rule decides.
    if (isProtoPlace(sel))
        return true;
    // Never at the world's top level.
    if (!sel->parent || !sel->parent->parent)
        return false;
    return nodeRuleFor(sel);
}

namespace {

// The rule of the appearance-like commands: the field of that name of a
// parent of that type.
bool propertyRule(QbBuildDoc &doc, int parentType, const char *fieldName)
{
    if (doc.keyFrameMode || doc.loading)
        return false;
    TreeItem *sel = doc.objectTree()->GetSelectedItem();
    if (!sel)
        return false;
    // Being next to a suitable item is not enough: the field itself must be selected. For a
    // Material that is the "material" field of an Appearance, or else a PROTO place.
    return isProtoPlace(sel) || isFieldOf(sel, parentType, fieldName);
}

// Differs from propertyRule in two ways: it looks for "source" within the item's label instead of
// comparing fieldName, and it does not test key-frame mode.
bool soundSourceRule(QbBuildDoc &doc)
{
    TreeItem *sel = doc.objectTree()->GetSelectedItem();
    return !doc.loading && isFieldItem(sel) && sel->parent && sel->parent->IsType(TypeSound) &&
           sel->label.contains(QLatin1String("source"));
}

}  // namespace

// The five rules below differ only in the slot they name, a parent item type with one of its
// fields; propertyRule does the work.
bool QbBuildDoc::CanInsertAppearance() { return propertyRule(*this, TypeShape, "appearance"); }
bool QbBuildDoc::CanInsertFontStyle() { return propertyRule(*this, TypeText, "fontStyle"); }
bool QbBuildDoc::CanInsertMaterial() { return propertyRule(*this, TypeAppearance, "material"); }
bool QbBuildDoc::CanInsertTextureTransform() { return propertyRule(*this, TypeAppearance, "textureTransform"); }
bool QbBuildDoc::CanInsertTexture() { return propertyRule(*this, TypeAppearance, "texture"); }

// Picks the rule by the class of a given node, where OnUpdateInsertCommand picks it by command id.
// CollectLegalPrototypes calls it with the first body node of a PROTO.
bool QbBuildDoc::CanInsertNodeOfType(SoNode *node)
{
    if (!node || isVrmlClass(node, {"Appearance"}))
        return CanInsertAppearance();
    if (isVrmlClass(node, {"FontStyle"}))
        return CanInsertFontStyle();
    if (isVrmlClass(node, {"Material"}))
        return CanInsertMaterial();
    // An instance is judged by its first child. The call repeats for an instance within an
    // instance until it meets a node of another class; an instance without children fits nowhere.
    if (node->isOfType(MwProtoInstance::getClassTypeId())) {
        auto *instance = static_cast<MwProtoInstance *>(node);
        if (instance->getNumChildren() == 0)
            return false;
        if (CanInsertNodeOfType(instance->getChild(0)))
            return true;
    }
    if (isVrmlClass(node, {"TextureTransform"}))
        return CanInsertTextureTransform();
    if (isVrmlClass(node, {"ImageTexture", "PixelTexture"}))
        return CanInsertTexture();
    if (isVrmlClass(node, {"Box", "Cone", "Cylinder", "ElevationGrid", "Extrusion", "IndexedFaceSet",
                           "IndexedLineSet", "PointSet", "Sphere", "Text"}))
        return CanInsertGeometry();
    if (isVrmlClass(node, {"ColorInterpolator", "CoordinateInterpolator", "NormalInterpolator",
                           "OrientationInterpolator", "PositionInterpolator", "ScalarInterpolator",
                           "CylinderSensor", "PlaneSensor", "ProximitySensor", "SphereSensor", "TimeSensor",
                           "TouchSensor"}))
        return CanInsertSensor();
    // Classes not named above, such as Group, Transform or Shape, follow the general node rule.
    return CanInsertNode();
}

// Both the menu state and insertCommand's check before running come from here, so a command runs
// under the same conditions in which it is shown enabled.
void QbBuildDoc::OnUpdateInsertCommand(int id, CmdUi &ui)
{
    const InsertCommand *c = findInsertCommand(id);
    if (!c) {
        ui.Enable(false);
        return;
    }
    TreeItem *sel = objectTree()->GetSelectedItem();
    bool on = false;
    switch (c->rule) {
    case InsertRule::Node: on = CanInsertNode(); break;
    case InsertRule::Geometry: on = CanInsertGeometry(); break;
    case InsertRule::Sensor: on = CanInsertSensor(); break;
    case InsertRule::Appearance: on = CanInsertAppearance(); break;
    case InsertRule::FontStyle: on = CanInsertFontStyle(); break;
    case InsertRule::Material: on = CanInsertMaterial(); break;
    case InsertRule::TextureTransform: on = CanInsertTextureTransform(); break;
    case InsertRule::Texture: on = CanInsertTexture(); break;
    case InsertRule::SoundSource: on = soundSourceRule(*this); break;
    case InsertRule::TextureOrSound:
        // A movie texture can serve as the texture of an Appearance or as the source of a Sound,
        // so either place enables it.
        on = !loading && sel && sel->parent && (CanInsertTexture() || soundSourceRule(*this));
        break;
    // USE needs just some selection; neither its kind nor key-frame mode is looked at here.
    case InsertRule::Use: on = !loading && sel; break;
    case InsertRule::Proto: on = !loading && CanInsertNode(); break;
    case InsertRule::ProtoInstance:
        // An instance can stand for a node of any kind, so one accepting rule is enough to enable
        // the command. Which PROTOs really fit is decided later, one by one, in
        // CollectLegalPrototypes.
        on = !loading && (CanInsertAppearance() || CanInsertFontStyle() || CanInsertMaterial() ||
                          CanInsertTextureTransform() || CanInsertTexture() || CanInsertGeometry() ||
                          CanInsertSensor() || CanInsertNode());
        break;
    }
    ui.Enable(on);
}

// --- insertion -----------------------------------------------------------------------------------

bool QbBuildDoc::InsertItem(TreeItem *item)
{
    // The item is handed over by the caller. After true it sits in the tree; after false it has
    // been deleted, so the caller must not touch it again.
    if (!item)
        return false;
    TreeView *tree = objectTree();
    tree->FinishAttach();
    auto *record = new UndoRecord(UndoKindInsert);
    // With nothing selected the root is the target, so a command that is enabled without a
    // selection still has a place to insert.
    TreeItem *target = tree->GetSelectedItem();
    if (!target)
        target = tree->root();
    // The record brackets the change: BeginInsert must run before the tree is altered and
    // FinishInsert after it.
    record->BeginInsert(tree, target);
    // A node item places the new item after itself; the root item and the
    // node field items take it in. A ROUTE taken in by the root goes last,
    // after the nodes it may connect.
    if (auto *t = dynamic_cast<NodeItem *>(target)) {
        if (!t->parent && item->IsType(TypeRoute))
            t->InsertChildItem(item, t->ChildCount());
        else
            t->AddChildItem(item);
    }
    record->FinishInsert(tree);
    // The parent link is the sign of success. It stays null when the target refuses the item, and
    // also when the target is no NodeItem and the block above was skipped; in both cases the
    // record and the item are freed here.
    if (!item->parent) {   // refused by the target
        delete record;
        delete item;
        return false;
    }
    // Only an insertion that took place gets this far, so a refused one neither pushes an undo
    // record nor sets the modified flag.
    record->SetCount(item, 1);
    PushUndo(record);
    SetModifiedFlag();
    OnSceneEdited();
    RequestIdleProcessing();
    return true;
}

namespace {

// The field item of that name below a new item, or nullptr.
NodeItem *fieldItemOf(TreeItem *item, const char *name)
{
    // The cast gives nullptr for a null item as well as for one of another class, so both end as
    // "no such field".
    auto *spec = dynamic_cast<SpecNodeItem *>(item);
    return spec ? spec->FieldItemNamed(name) : nullptr;
}

// Puts the child item into the field item: item and node together.
void addToField(TreeItem *owner, const char *field, NodeItem *child)
{
    // The child is handed over. If the field is missing or does not take it, its parent stays null
    // and it is deleted below. No undo record is pushed here, unlike in InsertItem.
    if (NodeItem *f = fieldItemOf(owner, field))
        f->AddChildItem(child);
    if (!child->parent)
        delete child;
}

// Whether `child` is among the children of `node`.
bool holdsChild(SoNode *node, SoNode *child)
{
    // getChildren() gives NULL for a node that cannot have children, hence the test before the
    // search.
    SoChildList *children = node->getChildren();
    return children && children->find(child) >= 0;
}

// The path from `world` down to the item's node along the nodes of the
// item and the items above it, each a child of the one before or of a
// group of the scene library's that it keeps its children in; nullptr where
// one is not (a node in a node field or a PROTO body). Searching the world
// instead takes as long as the world is big.
SoPath *childPathTo(SoNode *world, TreeItem *item)
{
    // Gathered from the item upwards and read backwards below. For a Transform T in a Group G the
    // list has T before G, and the loop appends G first, then T. Field items are left out because
    // they are no step of their own in the path.
    std::vector<SoNode *> nodes;
    for (TreeItem *i = item; i; i = i->parent)
        if (!IsFieldTypeCode(i->typeCode) && i->GetNode())
            nodes.push_back(i->GetNode());
    auto *path = new SoPath(world);
    // A new path has a reference count of zero; with this reference the unref() on failure frees
    // it.
    path->ref();
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
        SoNode *tail = path->getTail();
        if (!holdsChild(tail, *n)) {
            SoChildList *children = tail->getChildren();
            SoNode *inner = nullptr;
            for (int i = 0; children && i < children->getLength() && !inner; i++) {
                SoNode *c = (*children)[i];
                // Only a child without a data link may serve as the step between, and only one
                // such level is tried. A linked child is passed over even if it holds the node.
                if (!MwRuntime::getDataLink(c) && holdsChild(c, *n))
                    inner = c;
            }
            if (!inner) {
                path->unref();
                return nullptr;
            }
            // SoPath::append needs each node to be a child of the current tail, so the group
            // between goes in before the node itself. Where G keeps T in a group K, the path runs
            // G, K, T.
            path->append(inner);
        }
        path->append(*n);
    }
    // Drops the reference without deleting, so the caller receives a path with a count of zero and
    // must ref it before use.
    path->unrefNoDelete();
    return path;
}

}  // namespace

void QbBuildDoc::InsertGeometry(TreeItem *geometryItem)
{
    // Takes over the geometry item and builds Transform, Shape, Appearance and Material around it.
    // Only the Transform goes through InsertItem; the others are then added inside it by
    // addToField.
    auto *geometry = dynamic_cast<NodeItem *>(geometryItem);
    if (!geometry)
        return;
    // Old manipulators go first, and the kind is set before the select() call at the end, because
    // the callback it triggers attaches the new manipulator.
    RemoveAllManipulators();
    manipulatorKind = ManipTransformer;
    InvalidateSceneViews();

    auto *transformItem = new TransformItem(true);
    auto *transform = static_cast<MwTransform *>(transformItem->GetNode());
    // On refusal InsertItem has already deleted the Transform item, but the geometry has not been
    // handed on yet and must be freed here.
    if (!InsertItem(transformItem)) {
        delete geometry;
        return;
    }
    auto *shapeItem = new ShapeItem(true);
    addToField(transformItem, "children", shapeItem);
    if (SoNode *g = geometry->GetNode(); g && g->isOfType(MwElevationGrid::getClassTypeId())) {
        // The grid's centre on the transform's origin.
        auto *grid = static_cast<MwElevationGrid *>(g);
        // A grid starts at its local origin and n points span n - 1 gaps, so the shift is half of
        // that width. With 10 points at a spacing of 1 it is -(10 - 1) * 1 * 0.5 = -4.5, for x and
        // z alike; y stays 0.
        transform->translation.setValue(-(grid->xDimension.getValue() - 1) * grid->xSpacing.getValue() * 0.5f, 0,
                                        -(grid->zDimension.getValue() - 1) * grid->zSpacing.getValue() * 0.5f);
    }
    auto *appearanceItem = new AppearanceItem(true);
    addToField(shapeItem, "appearance", appearanceItem);
    addToField(appearanceItem, "material", new MaterialItem(true));
    addToField(shapeItem, "geometry", geometry);

    // The new transform is selected in the scene; the selection's callback
    // attaches the manipulator.
    if (KvsRoot *world = worldRoot()) {
        SoPath *path = childPathTo(world, transformItem);
        // Declared outside the block below because the action owns the path that getPath()
        // returns; if it were destroyed earlier, the path could go with it before it is selected.
        SoSearchAction search;
        if (!path) {
            search.setNode(transform);
            search.apply(world);
            path = search.getPath();
        }
        if (path) {
            // A path from childPathTo arrives with a count of zero, so without this reference a
            // ref and unref pair inside select() would delete it while in use.
            path->ref();
            world->select(path);
            path->unref();
        }
    }
    // InsertItem reported the edit when the Transform was still empty; this second call covers the
    // parts added since.
    OnSceneEdited();
}

// --- commands ------------------------------------------------------------------------------------

void QbBuildDoc::OnInsertCommand(int id)
{
    const InsertCommand *c = findInsertCommand(id);
    // A row without a maker ends here. The PROTO instance command has none either, but
    // insertCommand sends it to its own handler.
    if (!c || !c->make)
        return;
    objectTree()->FinishAttach();
    NodeItem *item = c->make();
    if (!item->GetNode()) {
        delete item;
        return;
    }
    if (c->geometry) {
        TreeItem *sel = objectTree()->GetSelectedItem();
        // Only the geometry field of a Shape receives the bare item. In every other place, a PROTO
        // body included, the geometry is wrapped.
        if (sel && sel->parent && sel->parent->IsType(TypeShape) && sel->fieldName == QLatin1String("geometry"))
            InsertItem(item);
        else
            InsertGeometry(item);
        return;
    }
    SoNode *node = item->GetNode();
    // InsertItem may delete the item, and its node with it; the extra reference keeps the node
    // valid until the unref() at the end.
    node->ref();
    if (InsertItem(item) && id == CmdInsertBackground) {
        // The new background shows at once.
        if (auto *bind = dynamic_cast<SoSFBool *>(NodeItem::FieldOf(node, QStringLiteral("set_bind"))))
            bind->setValue(TRUE);
        BindNode(node);
    }
    node->unref();
}

// The result can be ignored, since InsertItem deletes an item that is refused.
void QbBuildDoc::OnInsertUse() { InsertItem(makeUse()); }

void QbBuildDoc::OnInsertProto() { InsertItem(new PrototypeItem(true)); }

void QbBuildDoc::OnInsertViewpoint()
{
    auto *item = new ViewpointItem(true);
    SoNode *node = item->GetNode();
    // Held for the same reason as in OnInsertCommand: the node is used after the item has been
    // handed over.
    node->ref();
    if (InsertItem(item)) {
        // The viewpoint records the current view of the main pane.
        QbBuildView *main = GetMainView();
        SoCamera *camera = main && main->viewer() ? main->viewer()->GetCamera() : nullptr;
        auto *position = dynamic_cast<SoSFVec3f *>(NodeItem::FieldOf(node, QStringLiteral("position")));
        auto *orientation = dynamic_cast<SoSFRotation *>(NodeItem::FieldOf(node, QStringLiteral("orientation")));
        // Both values are copied or neither is; without a main pane or a camera the viewpoint
        // keeps the values it was created with.
        if (camera && position && orientation) {
            position->setValue(camera->position.getValue());
            orientation->setValue(camera->orientation.getValue());
        }
    }
    node->unref();
}

void QbBuildDoc::CollectLegalPrototypes(TreeItem *rootItem, TreeItem *selected, QList<TreeItem *> &list)
{
    // Tree order, depth first; the walk ends at the selection, so that only
    // PROTOs defined before it count.
    TreeItem *selectedProto = selected ? selected->FindAncestorOfType(TypeProto) : nullptr;
    // Returning true means the selection was reached, and each level passes it up at once, which
    // stops the whole walk. With PROTO A, PROTO B, the selection and PROTO C in a row, C is not
    // looked at. Without a selection the whole tree is walked.
    std::function<bool(TreeItem *)> walk = [&](TreeItem *item) -> bool {
        for (TreeItem *child : item->children) {
            if (child == selected)
                return true;
            if (child->IsType(TypeProto)) {
                // A PROTO that holds the selection is not offered, since its instance would become
                // part of its own definition.
                if (selected && selected->IsDescendantOf(child))
                    continue;
                // A PROTO nested in one that does not hold the selection is left out: in VRML its
                // name is known only within the enclosing definition.
                if (TreeItem *outer = child->FindAncestorOfType(TypeProto))
                    if (outer != selectedProto)
                        continue;
                // A PROTO without a name has no node type to make instances of.
                MwProto *proto = protoOf(child);
                // In VRML the first node of the body decides where an instance may stand, so that
                // node is put to the insert rules.
                if (proto && proto->protoName.getLength() > 0 && CanInsertNodeOfType(firstBodyNode(proto)))
                    list << child;
            }
            if (walk(child))
                return true;
        }
        return false;
    };
    if (rootItem)
        walk(rootItem);
}

void QbBuildDoc::OnInsertProtoInstance()
{
    TreeView *tree = objectTree();
    tree->FinishAttach();
    QList<TreeItem *> legal;
    CollectLegalPrototypes(tree->root(), tree->GetSelectedItem(), legal);
    SelectFieldDlg dlg;
    dlg.mode = 1;
    // One line per PROTO in the order of the list, so that chosenIndex can be used directly as an
    // index into legal. protoOf cannot be null here because the collector lists only items that
    // have a PROTO node.
    for (TreeItem *item : legal)
        dlg.lines += QString::fromUtf8(protoOf(item)->protoName.getString()) + QLatin1Char('\n');
    if (legal.isEmpty())
        dlg.lines = QStringLiteral("No legal prototypes available\n");
    if (dlg.DoModal() != IdOk)
        return;
    // Also covers the notice shown for an empty list: choosing that line gives index 0, which is
    // not below a size of 0, so nothing is inserted.
    if (dlg.chosenIndex < 0 || dlg.chosenIndex >= legal.size())
        return;
    MwProto *proto = protoOf(legal[dlg.chosenIndex]);
    // A PROTO whose node type is bad or whose slot is negative is registered now, before an
    // instance is made from it.
    if (proto->nodeType.isBad() || proto->slot < 0)
        proto->registerProto();
    auto *instance = new MwProtoInstance;
    // The reference outlasts InsertItem, which may delete the item, so the unref() at the end
    // always has a live node. The instance is given its PROTO before its interface and body are
    // built.
    instance->ref();
    instance->protoName = proto->protoName;
    instance->setProto(proto);
    instance->buildInterface();
    instance->buildBody();
    InsertItem(new ProtoInstanceItem(instance));
    instance->unref();
}

// --- routing -------------------------------------------------------------------------------------

bool QbBuildDoc::isInsertCommand(int id) { return findInsertCommand(id) != nullptr; }

// The result tells whether the id is an insert command, not whether something was inserted: a
// disabled command, a cancelled dialog and a refused item all give true.
bool QbBuildDoc::insertCommand(int id)
{
    if (!findInsertCommand(id))
        return false;
    // A command whose rule does not hold cannot run (an accelerator or a
    // tool bar may still call it).
    CmdUi ui(id);
    OnUpdateInsertCommand(id, ui);
    if (!ui.enabled())
        return true;
    SoMfcRenderArea::RequestIdleProcessing();
    // Four commands need more than the table offers or have a handler of their own; all others run
    // from their row.
    switch (id) {
    case CmdInsertUse: OnInsertUse(); break;
    case CmdInsertProto: OnInsertProto(); break;
    case CmdInsertProtoInstance: OnInsertProtoInstance(); break;
    case CmdInsertViewpoint: OnInsertViewpoint(); break;
    default: OnInsertCommand(id); break;
    }
    return true;
}

// For a foreign id the ui is left as it was. The test is needed because OnUpdateInsertCommand
// would disable a command it does not know.
bool QbBuildDoc::insertUpdate(int id, CmdUi &ui)
{
    if (!findInsertCommand(id))
        return false;
    OnUpdateInsertCommand(id, ui);
    return true;
}
