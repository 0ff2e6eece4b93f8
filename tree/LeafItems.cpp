/*
 * Supplies the field tables of the leaf nodes' tree items and the behaviour some of them need
 * beyond a table. Each NodeItemSpec constant ties a node type to its names and fields, and the
 * constructors hand it to SpecNodeItem, directly or through BindableItem. Many items stop there.
 * AudioClip, TimeSensor and the bindable nodes also tie their node to the document, the animation
 * groups or the views, and their destructors undo that tie. Background, Sound and Script shape the
 * items below them from what the node holds. The code allows for an item without a node, so node
 * is tested before use.
 */
#include "tree/LeafItems.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFNode.h>

#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "core/MwScript.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwTimeSensor.h"
#include "tree/FieldItems.h"
#include "tree/GeometryItems.h"
#include "tree/GroupingItems.h"
#include "platform/Ui.h"
#include "tree/NodeDialogs.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"

namespace {

// An entry pairs a field name with the type of its single value. A 0 stands at the fields that
// VRML97 defines as lists, such as url here or key and keyValue of the interpolators.
const NodeItemSpec kAudioClip{TypeAudioClip, "AudioClip", "Audio", nullptr, true,
                              {{"description", TypeSFString}, {"loop", TypeSFBool}, {"pitch", TypeSFFloat},
                               {"startTime", TypeSFTime}, {"stopTime", TypeSFTime}, {"url", 0}}};
// BackgroundItem::AddFieldItems looks up the items of the two colour and two angle fields by these
// names. A name changed here alone would make it skip that field without an error.
const NodeItemSpec kBackground{TypeBackground, "Background", "Background", nullptr, true,
                               {{"groundAngle", 0}, {"groundColor", 0}, {"backUrl", 0}, {"bottomUrl", 0},
                                {"frontUrl", 0}, {"leftUrl", 0}, {"rightUrl", 0}, {"topUrl", 0},
                                {"skyAngle", 0}, {"skyColor", 0}, {"set_bind", TypeSFBool}}};
const NodeItemSpec kColorInterpolator{TypeColorInterpolator, "ColorInterpolator", "Color Interpolator",
                                      "ColorInterpolator", true, {{"key", 0}, {"keyValue", 0}}};
const NodeItemSpec kCoordinateInterpolator{TypeCoordinateInterpolator, "CoordinateInterpolator",
                                           "Coordinate Interpolator", "CoordinateInterpolator", true,
                                           {{"key", 0}, {"keyValue", 0}}};
const NodeItemSpec kCylinderSensor{TypeCylinderSensor, "CylinderSensor", "CylinderSensor", nullptr, true,
                                   {{"autoOffset", TypeSFBool}, {"diskAngle", TypeSFFloat}, {"enabled", TypeSFBool},
                                    {"maxAngle", TypeSFFloat}, {"minAngle", TypeSFFloat}, {"offset", TypeSFFloat}}};
const NodeItemSpec kDirectionalLight{TypeDirectionalLight, "DirectionalLight", "DirectionalLight", nullptr, true,
                                     {{"ambientIntensity", TypeSFFloat}, {"color", TypeSFColor},
                                      {"direction", TypeSFVec3f}, {"intensity", TypeSFFloat}, {"on", TypeSFBool}}};
const NodeItemSpec kFog{TypeFog, "Fog", "Fog", nullptr, true,
                        {{"color", TypeSFColor}, {"fogType", TypeSFString}, {"visibilityRange", TypeSFFloat},
                         {"set_bind", TypeSFBool}}};
const NodeItemSpec kInline{TypeInline, "Inline", "Inline", nullptr, true,
                           {{"url", 0}, {"bboxCenter", TypeSFVec3f}, {"bboxSize", TypeSFVec3f}}};
const NodeItemSpec kNavigationInfo{TypeNavigationInfo, "NavigationInfo", "NavigationInfo", nullptr, true,
                                   {{"avatarSize", 0}, {"headlight", TypeSFBool}, {"speed", TypeSFFloat},
                                    {"type", 0}, {"visibilityLimit", TypeSFFloat}}};
const NodeItemSpec kNormalInterpolator{TypeNormalInterpolator, "NormalInterpolator", "NormalInterpolator", nullptr,
                                       true, {{"key", 0}, {"keyValue", 0}}};
const NodeItemSpec kOrientationInterpolator{TypeOrientationInterpolator, "OrientationInterpolator",
                                            "OrientationInterpolator", nullptr, true, {{"key", 0}, {"keyValue", 0}}};
const NodeItemSpec kPlaneSensor{TypePlaneSensor, "PlaneSensor", "PlaneSensor", nullptr, true,
                                {{"autoOffset", TypeSFBool}, {"enabled", TypeSFBool}, {"maxPosition", TypeSFVec2f},
                                 {"minPosition", TypeSFVec2f}, {"offset", TypeSFVec3f}}};
const NodeItemSpec kPointLight{TypePointLight, "PointLight", "Point Light", nullptr, true,
                               {{"ambientIntensity", TypeSFFloat}, {"attenuation", TypeSFVec3f},
                                {"color", TypeSFColor}, {"intensity", TypeSFFloat}, {"location", TypeSFVec3f},
                                {"on", TypeSFBool}, {"radius", TypeSFFloat}}};
const NodeItemSpec kPositionInterpolator{TypePositionInterpolator, "PositionInterpolator", "PositionInterpolator",
                                         nullptr, true, {{"key", 0}, {"keyValue", 0}}};
const NodeItemSpec kProximitySensor{TypeProximitySensor, "ProximitySensor", "ProximitySensor", nullptr, true,
                                    {{"center", TypeSFVec3f}, {"size", TypeSFVec3f}, {"enabled", TypeSFBool}}};
const NodeItemSpec kScalarInterpolator{TypeScalarInterpolator, "ScalarInterpolator", "ScalarInterpolator", nullptr,
                                       true, {{"key", 0}, {"keyValue", 0}}};
// The list is empty because a Script's fields differ from node to node: ScriptItem::AddFieldItems
// takes them from the node's own interface.
const NodeItemSpec kScript{TypeScript, "Script", "Script", nullptr, true, {}};
// SoundItem::fieldAppended compares the field name with "source", so the two spellings must agree.
const NodeItemSpec kSound{TypeSound, "Sound", "Sound", nullptr, true,
                          {{"direction", TypeSFVec3f}, {"intensity", TypeSFFloat}, {"location", TypeSFVec3f},
                           {"maxBack", TypeSFFloat}, {"maxFront", TypeSFFloat}, {"minBack", TypeSFFloat},
                           {"minFront", TypeSFFloat}, {"priority", TypeSFFloat}, {"source", TypeSFNode},
                           {"spatialize", TypeSFBool}}};
const NodeItemSpec kSphereSensor{TypeSphereSensor, "SphereSensor", "SphereSensor", nullptr, true,
                                 {{"autoOffset", TypeSFBool}, {"enabled", TypeSFBool}, {"offset", TypeSFRotation}}};
const NodeItemSpec kSpotLight{TypeSpotLight, "SpotLight", "Spot Light", nullptr, true,
                              {{"ambientIntensity", TypeSFFloat}, {"attenuation", TypeSFVec3f},
                               {"beamWidth", TypeSFFloat}, {"color", TypeSFColor}, {"cutOffAngle", TypeSFFloat},
                               {"direction", TypeSFVec3f}, {"intensity", TypeSFFloat}, {"location", TypeSFVec3f},
                               {"on", TypeSFBool}, {"radius", TypeSFFloat}}};
const NodeItemSpec kTimeSensor{TypeTimeSensor, "TimeSensor", "TimeSensor", nullptr, true,
                               {{"cycleInterval", TypeSFTime}, {"enabled", TypeSFBool}, {"loop", TypeSFBool},
                                {"startTime", TypeSFTime}, {"stopTime", TypeSFTime}}};
const NodeItemSpec kTouchSensor{TypeTouchSensor, "TouchSensor", "TouchSensor", nullptr, true,
                                {{"enabled", TypeSFBool}}};
const NodeItemSpec kViewpoint{TypeViewpoint, "Viewpoint", "Viewpoint", nullptr, true,
                              {{"fieldOfView", TypeSFFloat}, {"jump", TypeSFBool}, {"orientation", TypeSFRotation},
                               {"position", TypeSFVec3f}, {"description", TypeSFString}, {"set_bind", TypeSFBool}}};
const NodeItemSpec kVisibilitySensor{TypeVisibilitySensor, "VisibilitySensor", "VisibilitySensor", nullptr, true,
                                     {{"center", TypeSFVec3f}, {"size", TypeSFVec3f}, {"enabled", TypeSFBool}}};
const NodeItemSpec kWorldInfo{TypeWorldInfo, "WorldInfo", "WorldInfo", nullptr, true,
                              {{"info", 0}, {"title", TypeSFString}}};

}  // namespace

// TimeSensorItem is not in this list because its constructors also register a use of the animation
// group. Background, Fog and Viewpoint have their own constructors because they must initialise
// their direct base, BindableItem.
QB_SPEC_ITEM_CTORS(AudioClipItem, kAudioClip)
QB_SPEC_ITEM_CTORS(ColorInterpolatorItem, kColorInterpolator)
QB_SPEC_ITEM_CTORS(CoordinateInterpolatorItem, kCoordinateInterpolator)
QB_SPEC_ITEM_CTORS(CylinderSensorItem, kCylinderSensor)
QB_SPEC_ITEM_CTORS(DirectionalLightItem, kDirectionalLight)
QB_SPEC_ITEM_CTORS(InlineItem, kInline)
QB_SPEC_ITEM_CTORS(NavigationInfoItem, kNavigationInfo)
QB_SPEC_ITEM_CTORS(OrientationInterpolatorItem, kOrientationInterpolator)
QB_SPEC_ITEM_CTORS(PlaneSensorItem, kPlaneSensor)
QB_SPEC_ITEM_CTORS(PointLightItem, kPointLight)
QB_SPEC_ITEM_CTORS(PositionInterpolatorItem, kPositionInterpolator)
QB_SPEC_ITEM_CTORS(ProximitySensorItem, kProximitySensor)
QB_SPEC_ITEM_CTORS(ScalarInterpolatorItem, kScalarInterpolator)
QB_SPEC_ITEM_CTORS(ScriptItem, kScript)
QB_SPEC_ITEM_CTORS(SoundItem, kSound)
QB_SPEC_ITEM_CTORS(SphereSensorItem, kSphereSensor)
QB_SPEC_ITEM_CTORS(SpotLightItem, kSpotLight)
QB_SPEC_ITEM_CTORS(TouchSensorItem, kTouchSensor)
QB_SPEC_ITEM_CTORS(VisibilitySensorItem, kVisibilitySensor)
QB_SPEC_ITEM_CTORS(WorldInfoItem, kWorldInfo)
NormalInterpolatorItem::NormalInterpolatorItem(SoNode *existing) : SpecNodeItem(kNormalInterpolator, existing, false) {}
BackgroundItem::BackgroundItem(bool create) : BindableItem(kBackground, nullptr, create) {}
BackgroundItem::BackgroundItem(SoNode *existing) : BindableItem(kBackground, existing, true) {}
FogItem::FogItem(bool create) : BindableItem(kFog, nullptr, create) {}
FogItem::FogItem(SoNode *existing) : BindableItem(kFog, existing, true) {}
ViewpointItem::ViewpointItem(bool create) : BindableItem(kViewpoint, nullptr, create) {}
ViewpointItem::ViewpointItem(SoNode *existing) : BindableItem(kViewpoint, existing, true) {}

// --- AudioClip --------------------------------------------------------------------------------

void AudioClipItem::AddFieldItems()
{
    SpecNodeItem::AddFieldItems();
    // The clip gets a pointer to the word, not a copy of its value, so it sees later mode changes
    // without being told. The destructor has to take the pointer back.
    if (node)
        static_cast<MwAudioClip *>(node)->documentMode = TestStateWord();
}

AudioClipItem::~AudioClipItem()
{
    // The node can outlive this item, for example while something else holds a reference, and must
    // not keep the pointer then. An item with sharesNode set leaves the pointer alone, as the node
    // is not its own.
    if (node && !sharesNode)
        static_cast<MwAudioClip *>(node)->documentMode = nullptr;
}

// --- bindable nodes ---------------------------------------------------------------------------

BindableItem::~BindableItem()
{
    // An item that merely shares the node must not unbind it: the node goes on being used
    // elsewhere.
    if (!node || sharesNode)
        return;
    // The link is cleared only if it names this item. Another item may have taken it over, and its
    // entry has to stay.
    if (MwDataLink *link = MwRuntime::getDataLink(node))
        if (link->treeItem == this)
            link->treeItem = nullptr;
    // FieldOf can give null, and the cast below is valid only for an SoSFBool, so both are tested
    // first.
    SoField *bind = FieldOf(node, QStringLiteral("set_bind"));
    if (bind && bind->isOfType(SoSFBool::getClassTypeId()))
        static_cast<SoSFBool *>(bind)->setValue(FALSE);
    // This comes after set_bind is FALSE, so the host is called with a node that already asks to
    // be unbound. The view is tested as well, because an item can be destroyed when its view has
    // no host or is no longer alive.
    if (treeView && treeView->alive && treeView->host())
        treeView->host()->BindNode(node);
}

void BackgroundItem::AddFieldItems()
{
    // The base call must come first: it makes the field items that FieldItemNamed looks for below.
    SpecNodeItem::AddFieldItems();
    if (!node)
        return;
    // Each list field with two or more values gets one child item per value. A skyColor of three
    // colours gives [0], [1] and [2] below its field item, while a list of one or none keeps the
    // plain field item.
    for (const char *name : {"skyColor", "groundColor", "skyAngle", "groundAngle"}) {
        FieldItem *fieldItem = FieldItemNamed(name);
        SoField *f = FieldOf(node, QLatin1String(name));
        if (!fieldItem || !f || !f->isOfType(SoMField::getClassTypeId()))
            continue;
        auto *mf = static_cast<SoMField *>(f);
        if (mf->getNum() <= 1)
            continue;
        // Children already there are dropped first, so that elements are not listed twice.
        fieldItem->DeleteAllChildren();
        const bool colour = f->isOfType(SoMFColor::getClassTypeId());
        for (int i = 0; i < mf->getNum(); i++) {
            // The two item classes differ, so one branch is cast to ElementFieldItem to give the
            // conditional expression a common type.
            ElementFieldItem *e = colour ? static_cast<ElementFieldItem *>(new SFColorItem(node, QLatin1String(name)))
                                         : new SFFloatItem(node, QLatin1String(name));
            e->label = QString::asprintf("[%d]", i);
            // The item is made with the node and field name, which are the same for all elements
            // of a list. The field and index set here are what tell one element from the next.
            e->elementField = mf;
            e->elementIndex = i;
            e->parent = fieldItem;
            fieldItem->AppendChild(e);
        }
        // Cleared only once children exist; fields skipped above keep the flag they had.
        fieldItem->noChildren = false;
    }
}

// --- Sound ------------------------------------------------------------------------------------

void SoundItem::fieldAppended(FieldItem *item, SoField *)
{
    // Called for a field item of the Sound; only "source" can hold a node that needs an item of
    // its own below it.
    if (item->fieldName != QLatin1String("source"))
        return;
    SoField *f = item->GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()))
        return;
    // The held node's type selects the maker from this table, so a further kind of source needs an
    // entry here.
    appendUnder(item, MakeHeldNodeItem(treeView, static_cast<SoSFNode *>(f)->getValue(),
                                       {{"AudioClip", MakeItemOn<AudioClipItem>},
                                        {"MovieTexture", MakeItemOn<MovieTextureItem>}}));
}

// --- TimeSensor -------------------------------------------------------------------------------

TimeSensorItem::TimeSensorItem(bool create) : SpecNodeItem(kTimeSensor, nullptr, create)
{
    // Both constructors count a use and the destructor gives one back. The same test of node
    // stands in all three places, so the counts stay balanced when there is no node.
    if (node)
        AnimationGroup::addUser(static_cast<MwTimeSensor *>(node));
}

TimeSensorItem::TimeSensorItem(SoNode *existing) : SpecNodeItem(kTimeSensor, existing, true)
{
    if (node)
        AnimationGroup::addUser(static_cast<MwTimeSensor *>(node));
}

TimeSensorItem::~TimeSensorItem()
{
    if (!node)
        return;
    // The host lets go of its current group before the use is released, because releasing the last
    // use destroys the group and the host would be left pointing at it.
    if (treeView && treeView->alive && treeView->host())
        treeView->host()->ClearCurrentAnimationGroup();
    AnimationGroup::releaseUser(static_cast<MwTimeSensor *>(node));
}

// --- Script -----------------------------------------------------------------------------------

void ScriptItem::AddFieldItems()
{
    // Existing children make this call do nothing, so a repeated call adds no duplicates. Whoever
    // wants the items rebuilt must delete them first, as Edit does.
    if (node && children.empty())
        AddInterfaceFieldItems(this);
}

// Works on a copy: the node's values go into a request, the dialog changes the request, and only
// after OK is the node rewritten. Returns 1 without a node, and 0 after both OK and Cancel.
short ScriptItem::Edit()
{
    if (!node)
        return 1;
    auto *script = static_cast<MwScript *>(node);
    ScriptEditRequest dialog;
    dialog.entries = InterfaceEntryDlg::EntriesOf(
        script, {QStringLiteral("url"), QStringLiteral("directOutput"), QStringLiteral("mustEvaluate")});
    // An empty value (a new Script's) gives no line.
    for (int i = 0; i < script->url.getNum(); i++)
        if (*script->url[i].getString())
            dialog.urlText += QString::fromUtf8(script->url[i].getString()) + QLatin1Char('\n');
    dialog.directOutput = script->directOutput.getValue() ? 1 : 0;
    dialog.mustEvaluate = script->mustEvaluate.getValue() ? 1 : 0;
    if (!NodeDialogs::get().EditScript(dialog))
        return 0;
    // Routes are saved before the declarations go, since they refer to fields that are about to be
    // replaced. They can connect again only after declareEntries has made the new fields.
    script->saveRoutes();
    script->clearDeclarations();
    declareEntries(script, dialog.entries);
    script->url.deleteValues(0);
    QString text = dialog.urlText;
    // Carriage returns go before the blanks are counted. From "\r\n  a.js" this leaves "\n  a.js",
    // start stops at 3, and "a.js" is stored.
    text.remove(QLatin1Char('\r'));
    // Nothing may stand before the script's protocol or file name: other
    // browsers would not recognise it. A text of blanks alone is no url.
    int start = 0;
    while (start < text.size() && text[start].isSpace())
        start++;
    text.remove(0, start);
    script->url.set1Value(0, text.toUtf8().constData());
    // Must follow set1Value, which marks the field as no longer default. With the flag set again,
    // Inventor leaves the empty url out when it writes the node.
    if (text.isEmpty())
        script->url.setDefault(TRUE);
    // Above 0 means on, so the request's initial -1 counts as off, like 0.
    script->directOutput.setValue(dialog.directOutput > 0);
    script->mustEvaluate.setValue(dialog.mustEvaluate > 0);
    // The old items show the former interface, and AddFieldItems would return at once if they were
    // still there.
    DeleteAllChildren();
    AddFieldItems();
    script->reconnectRoutes();
    if (treeView && treeView->host())
        treeView->host()->SetModifiedFlag();
    script->clearSavedRoutes();
    return 0;
}
