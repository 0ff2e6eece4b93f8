// The item class of every node type, PROTO, PROTO instance and ROUTE.
#include "tree/GeometryItems.h"
#include "tree/GroupingItems.h"
#include "tree/LeafItems.h"
#include "tree/ProtoItems.h"
#include "tree/RouteItem.h"
#include "tree/SpecNodeItem.h"
#include "tree/TreeBuilder.h"

// Fills TreeBuilder's table of item factories by name. Each factory is MakeItemOn of one class, so
// it puts an item on a node that already exists and needs a constructor taking SoNode *. It has to
// run before the builder looks up an item class.
void RegisterNodeItemClasses()
{
    // Kept across calls, so calling this again does nothing and each name is registered by it just
    // once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // A new node type needs its row here. If a Shape or Appearance can hold it, it also needs one
    // in the class lists of tree/GroupingItems.cpp, as MakeHeldNodeItem goes by those and not by
    // this table. "PROTO", "PROTO instance" and "ROUTE" are no node type names; they are extra
    // keys that must be spelled the same wherever they are looked up.
    const struct {
        const char *vrmlName;
        TreeBuilder::ItemFactory make;
    } classes[] = {
        {"Appearance", MakeItemOn<AppearanceItem>},
        {"Anchor", MakeItemOn<AnchorItem>},
        {"AudioClip", MakeItemOn<AudioClipItem>},
        {"Background", MakeItemOn<BackgroundItem>},
        {"Billboard", MakeItemOn<BillboardItem>},
        {"Box", MakeItemOn<BoxItem>},
        {"Collision", MakeItemOn<CollisionItem>},
        {"Color", MakeItemOn<ColorItem>},
        {"ColorInterpolator", MakeItemOn<ColorInterpolatorItem>},
        {"Cone", MakeItemOn<ConeItem>},
        {"Coordinate", MakeItemOn<CoordinateItem>},
        {"CoordinateInterpolator", MakeItemOn<CoordinateInterpolatorItem>},
        {"Cylinder", MakeItemOn<CylinderItem>},
        {"CylinderSensor", MakeItemOn<CylinderSensorItem>},
        {"DirectionalLight", MakeItemOn<DirectionalLightItem>},
        {"ElevationGrid", MakeItemOn<ElevationGridItem>},
        {"Extrusion", MakeItemOn<ExtrusionItem>},
        {"Fog", MakeItemOn<FogItem>},
        {"FontStyle", MakeItemOn<FontStyleItem>},
        {"Group", MakeItemOn<GroupItem>},
        {"ImageTexture", MakeItemOn<ImageTextureItem>},
        {"IndexedFaceSet", MakeItemOn<IndexedFaceSetItem>},
        {"IndexedLineSet", MakeItemOn<IndexedLineSetItem>},
        {"Inline", MakeItemOn<InlineItem>},
        {"LOD", MakeItemOn<LODItem>},
        {"Material", MakeItemOn<MaterialItem>},
        {"MovieTexture", MakeItemOn<MovieTextureItem>},
        {"NavigationInfo", MakeItemOn<NavigationInfoItem>},
        {"Normal", MakeItemOn<NormalItem>},
        {"NormalInterpolator", MakeItemOn<NormalInterpolatorItem>},
        {"OrientationInterpolator", MakeItemOn<OrientationInterpolatorItem>},
        {"PixelTexture", MakeItemOn<PixelTextureItem>},
        {"PlaneSensor", MakeItemOn<PlaneSensorItem>},
        {"PointLight", MakeItemOn<PointLightItem>},
        {"PointSet", MakeItemOn<PointSetItem>},
        {"PositionInterpolator", MakeItemOn<PositionInterpolatorItem>},
        {"PROTO", MakeItemOn<PrototypeItem>},
        {"PROTO instance", MakeItemOn<ProtoInstanceItem>},
        {"ProximitySensor", MakeItemOn<ProximitySensorItem>},
        {"ScalarInterpolator", MakeItemOn<ScalarInterpolatorItem>},
        {"Script", MakeItemOn<ScriptItem>},
        {"Shape", MakeItemOn<ShapeItem>},
        {"Sound", MakeItemOn<SoundItem>},
        {"Sphere", MakeItemOn<SphereItem>},
        {"SphereSensor", MakeItemOn<SphereSensorItem>},
        {"SpotLight", MakeItemOn<SpotLightItem>},
        {"Switch", MakeItemOn<SwitchItem>},
        {"Text", MakeItemOn<TextItem>},
        {"TextureCoordinate", MakeItemOn<TextureCoordinateItem>},
        {"TextureTransform", MakeItemOn<TextureTransformItem>},
        {"TimeSensor", MakeItemOn<TimeSensorItem>},
        {"TouchSensor", MakeItemOn<TouchSensorItem>},
        {"Transform", MakeItemOn<TransformItem>},
        {"Viewpoint", MakeItemOn<ViewpointItem>},
        {"VisibilitySensor", MakeItemOn<VisibilitySensorItem>},
        {"WorldInfo", MakeItemOn<WorldInfoItem>},
        {"ROUTE", MakeItemOn<RouteItem>},
    };
    // The array goes when the function returns, but the names are string literals and the
    // factories plain functions, so both stay valid for the whole run even if only the pointers
    // are kept.
    for (const auto &c : classes)
        TreeBuilder::RegisterItemClass(c.vrmlName, c.make);
}
