// Items of the nodes that hold no children: bindable nodes, lights, sensors,
// interpolators, AudioClip, Sound, Inline, WorldInfo and Script. All are
// leaves.
#pragma once

#include "tree/SpecNodeItem.h"

QB_SPEC_ITEM_CLASS(ColorInterpolatorItem);
QB_SPEC_ITEM_CLASS(CoordinateInterpolatorItem);
QB_SPEC_ITEM_CLASS(CylinderSensorItem);
QB_SPEC_ITEM_CLASS(DirectionalLightItem);
QB_SPEC_ITEM_CLASS(InlineItem);
QB_SPEC_ITEM_CLASS(NavigationInfoItem);
QB_SPEC_ITEM_CLASS(OrientationInterpolatorItem);
QB_SPEC_ITEM_CLASS(PlaneSensorItem);
QB_SPEC_ITEM_CLASS(PointLightItem);
QB_SPEC_ITEM_CLASS(PositionInterpolatorItem);
QB_SPEC_ITEM_CLASS(ProximitySensorItem);
QB_SPEC_ITEM_CLASS(ScalarInterpolatorItem);
QB_SPEC_ITEM_CLASS(SphereSensorItem);
QB_SPEC_ITEM_CLASS(SpotLightItem);
QB_SPEC_ITEM_CLASS(TouchSensorItem);
QB_SPEC_ITEM_CLASS(VisibilitySensorItem);
QB_SPEC_ITEM_CLASS(WorldInfoItem);

class NormalInterpolatorItem : public SpecNodeItem {
public:
    explicit NormalInterpolatorItem(SoNode *existing);
};

// Links its clip to the document's run-mode word while it lives.
class AudioClipItem : public SpecNodeItem {
public:
    explicit AudioClipItem(bool create);
    explicit AudioClipItem(SoNode *existing);
    ~AudioClipItem() override;
    void AddFieldItems() override;
};

// A Background, Fog or Viewpoint stops being bound in the views when its
// item goes.
class BindableItem : public SpecNodeItem {
public:
    using SpecNodeItem::SpecNodeItem;
    ~BindableItem() override;
};

// Element items below the sky and ground fields that hold several values.
class BackgroundItem : public BindableItem {
public:
    explicit BackgroundItem(bool create);
    explicit BackgroundItem(SoNode *existing);
    void AddFieldItems() override;
};

class FogItem : public BindableItem {
public:
    explicit FogItem(bool create);
    explicit FogItem(SoNode *existing);
};

class ViewpointItem : public BindableItem {
public:
    explicit ViewpointItem(bool create);
    explicit ViewpointItem(SoNode *existing);
};

// An AudioClip or MovieTexture item below "source".
class SoundItem : public SpecNodeItem {
public:
    explicit SoundItem(bool create);
    explicit SoundItem(SoNode *existing);

protected:
    void fieldAppended(FieldItem *item, SoField *field) override;
};

// Each item holds one use of its time sensor's animation group; the last
// one to go destroys the group.
class TimeSensorItem : public SpecNodeItem {
public:
    explicit TimeSensorItem(bool create);
    explicit TimeSensorItem(SoNode *existing);
    ~TimeSensorItem() override;
};

// Field items from the Script's interface: "url", "directOutput",
// "mustEvaluate", then the declared fields. Edit opens the Script Editor.
class ScriptItem : public SpecNodeItem {
public:
    explicit ScriptItem(bool create);
    explicit ScriptItem(SoNode *existing);
    void AddFieldItems() override;
    // After OK the node's interface, url and flags are the editor's; the
    // routes of the node are kept and connect again; the field items are
    // rebuilt. Cancel changes nothing.
    short Edit() override;
};
