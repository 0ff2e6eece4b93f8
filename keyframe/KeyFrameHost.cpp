/*
 * Links the scene, the time line and the key value editors around one current animation group. A
 * root or a time sensor selects that group, and animating a field then finds or creates its
 * channel and makes its interpolator current. The time line calls back when a key is selected or a
 * channel removed. Windows, the object tree and the document are reached through virtual hooks.
 * Animating fields and inserting triggers do nothing until a group has been selected.
 */
#include "keyframe/KeyFrameHost.h"

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwInterpolator.h"
#include "nodes/MwProximitySensor.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTouchSensor.h"
#include "nodes/MwTransform.h"
#include "nodes/MwVisibilitySensor.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/nodes/SoGroup.h>

#include <algorithm>
#include <string>

// A node without a data link counts as having no item, and so does null.
bool KeyFrameHost::HasTreeItem(SoNode *node) const
{
    MwDataLink *link = node ? MwRuntime::getDataLink(node) : nullptr;
    return link && link->treeItem;
}

// True means an existing group was taken over. False means a new one was made, or that the root
// was null and the current group stays.
bool KeyFrameHost::SetAnimationRoot(SoNode *root)
{
    if (!root)
        return false;
    // The first TimeSensor under the root, when it leads an animation group.
    // With no group alive none does: a big world is not searched for nothing.
    MwTimeSensor *found = nullptr;
    if (AnimationGroup::alive > 0) {
        SoSearchAction search;
        search.setType(MwTimeSensor::getClassTypeId(), TRUE);
        search.setInterest(SoSearchAction::FIRST);
        search.apply(root);
        if (search.getPath())
            found = static_cast<MwTimeSensor *>(search.getPath()->getTail());
    }
    // The tree item is required because such items are what the group's use count counts.
    if (found && found->animationGroup && HasTreeItem(found)) {
        takeTimer(found, root);
        return true;
    }
    // The former group is not deleted here, since its lifetime follows the users of its own
    // sensor.
    animationGroup = new AnimationGroup(root);
    SyncObjectTreeUnder(root);
    SetDocumentGroup(animationGroup);
    // Replaces the 5 seconds set by the constructor, and does so before the time line shows the
    // group.
    animationGroup->setDuration(static_cast<float>(DefaultDuration()));
    ShowAnimationGroup(animationGroup);
    return false;
}

// The result is true even when the sensor has no group, so it does not tell whether the current
// group changed.
bool KeyFrameHost::SelectAnimationTimer(MwTimeSensor *timer)
{
    if (!timer || !timer->animationGroup)
        return true;
    // The root of the former group carries over, or null if there was none.
    takeTimer(timer, animationGroup ? animationGroup->root : nullptr);
    return true;
}

void KeyFrameHost::takeTimer(MwTimeSensor *timer, SoNode *root)
{
    animationGroup = timer->animationGroup;
    // A group made from an existing sensor starts without a root, and findOrCreateChannel needs
    // one to place its nodes.
    animationGroup->setRoot(root);
    if (timeLine)
        timeLine->options->continuousPlay = timer->loop.getValue() ? 1 : 0;
    SyncObjectTreeUnder(root);
    SetDocumentGroup(animationGroup);
    ShowAnimationGroup(animationGroup);
}

void KeyFrameHost::ShowAnimationGroup(AnimationGroup *group)
{
    if (!timeLine)
        return;
    // The host is set first, so that callbacks raised while the group is being shown can reach
    // this object.
    timeLine->SetHost(this);
    timeLine->SetAnimationGroup(group, 0);
}

void KeyFrameHost::ShowGroupAtFraction(float fraction)
{
    if (!timeLine || !animationGroup)
        return;
    timeLine->SetHost(this);
    timeLine->SetAnimationGroupAt(animationGroup, fraction);
}

void KeyFrameHost::AnimateField(SoField *field, bool showEditor)
{
    // Recorded before the checks, so the field becomes current even when there is no group to
    // animate it.
    currentField = field;
    if (!field || !animationGroup)
        return;
    int kind = 0;
    // A field animated earlier keeps its channel, and no second interpolator is made for it.
    MwInterpolator *interpolator = animationGroup->findInterpolator(field, &kind);
    if (!interpolator) {
        AnimationChannel *channel = animationGroup->findOrCreateChannel(field);
        // A field of a class that no interpolator animates: nothing to show.
        if (!channel)
            return;
        interpolator = channel->interpolator;
        kind = channel->kind;
        // Its interpolator and ROUTEs went under the group's root; the
        // animated node may have been given a name for the ROUTE.
        SyncObjectTreeUnder(animationGroup->root, channel->targetNode);
    }
    if (showEditor)
        ShowInterpolatorEditor(interpolator, static_cast<short>(kind));
    else
        RecordInterpolator(interpolator, static_cast<short>(kind));
    if (timeLine) {
        timeLine->SetHost(this);
        // The group is set again so that a newly created channel appears, while the time line's
        // current frame is kept.
        timeLine->SetAnimationGroup(animationGroup, timeLine->currentFrame);
    }
    // An editor of the right type stays open when the interpolator changes, so it has to be told
    // to read the new values.
    if (openEditor != NoEditor)
        RefreshEditor();
    SoFieldContainer *node = field->getContainer();
    if (node && node->isOfType(MwTransform::getClassTypeId()))
        SetManipulatorTarget(static_cast<MwTransform *>(node), field, interpolator);
    RequestIdleProcessing();
}

// Kinds and editors are numbered differently: kind 2 opens ColorEditor, which is 3, while kind 3
// opens OrientationEditor, which is 1.
int KeyFrameHost::EditorForKind(int kind)
{
    switch (kind) {
    case 1: return PositionEditor;
    case 2: return ColorEditor;
    case 3: return OrientationEditor;
    case 4: return ScalarEditor;
    default: return NoEditor;
    }
}

void KeyFrameHost::ShowInterpolatorEditor(MwInterpolator *interpolator, short kind)
{
    // Set before the early return, so that a suitable editor already open finds the new
    // interpolator on its next refresh.
    currentInterpolator = interpolator;
    currentKind = kind;
    const int wanted = EditorForKind(kind);
    if (wanted == NoEditor || wanted == openEditor)
        return;
    // The wait cursor and the drawing flag end with the editor's creation,
    // so that the view goes on drawing.
    BeginBusy();
    CreateInterpolatorEditor(static_cast<short>(wanted), static_cast<short>(openEditor));
    EndBusy();
}

// The new window is created before the old one is destroyed. If creation fails, the old editor
// stays open and openEditor still names it.
void KeyFrameHost::CreateInterpolatorEditor(short editor, short previous)
{
    if (!CreateEditorWindow(editor))
        return;
    if (previous != NoEditor && previous != editor)
        DestroyEditorWindow(previous);
    openEditor = editor;
}

void KeyFrameHost::RecordInterpolator(MwInterpolator *interpolator, short kind)
{
    currentInterpolator = interpolator;
    currentKind = kind;
}

// The current interpolator and kind are kept, which lets ToggleInterpolatorEditor open the same
// editor again.
void KeyFrameHost::CloseInterpolatorEditor()
{
    if (openEditor == NoEditor)
        return;
    DestroyEditorWindow(openEditor);
    openEditor = NoEditor;
}

void KeyFrameHost::ToggleInterpolatorEditor()
{
    if (!currentInterpolator)
        return;
    // The command is checked while the editor is shown: choosing it then
    // closes the editor.
    if (openEditor != NoEditor)
        CloseInterpolatorEditor();
    else
        ShowInterpolatorEditor(currentInterpolator, currentKind);
}

// Follows the time line's selection without opening a closed editor. With PositionEditor open,
// choosing a channel of kind 2 replaces it with ColorEditor. A null channel changes only the
// frame, and an open editor refreshes for it.
void KeyFrameHost::SelectChannelKey(AnimationChannel *channel, short frame)
{
    currentFrame = frame;
    if (channel) {
        currentField = channel->targetField;
        if (openEditor != NoEditor) {
            ShowInterpolatorEditor(channel->interpolator, static_cast<short>(channel->kind));
            RefreshEditor();
        } else {
            RecordInterpolator(channel->interpolator, static_cast<short>(channel->kind));
        }
    } else if (openEditor != NoEditor) {
        RefreshEditor();
    }
}

void KeyFrameHost::RemoveChannel(AnimationChannel *channel)
{
    if (!channel)
        return;
    // Cleared before the node goes, so that ToggleInterpolatorEditor cannot reopen an editor on a
    // removed interpolator.
    if (channel->interpolator == currentInterpolator)
        currentInterpolator = nullptr;
    // Removing the interpolator may delete the channel: take its nodes first.
    SoNode *fraction = static_cast<SoNode *>(channel->fractionRoute);
    SoNode *value = static_cast<SoNode *>(channel->valueRoute);
    SoNode *interpolator = static_cast<SoNode *>(channel->interpolator);
    // The ROUTEs go while the interpolator they connect still exists.
    if (fraction)
        RemoveNodeItem(fraction);
    if (value)
        RemoveNodeItem(value);
    // The scene counts as edited only when the interpolator itself was removed.
    if (interpolator && RemoveNodeItem(interpolator)) {
        OnSceneEdited();
        SetModifiedFlag();
    }
}

void KeyFrameHost::CollectTriggerNames(SoNode *root)
{
    triggerNames.clear();
    if (!root)
        return;
    SbPList nodes;
    MwDataLink::collectNodesUnder(root, nodes);
    for (int i = 0; i < nodes.getLength(); i++) {
        SoNode *n = static_cast<SoNode *>(nodes[i]);
        // Only named grouping nodes are offered, because InsertTriggerNamed finds its node by
        // name. A name used twice is listed once, as that search takes the first node anyway.
        if (!n->isOfType(SoGroup::getClassTypeId()) || n->getName().getLength() == 0)
            continue;
        const std::string name = n->getName().getString();
        if (std::find(triggerNames.begin(), triggerNames.end(), name) == triggerNames.end())
            triggerNames.push_back(name);
    }
}

bool KeyFrameHost::InsertTrigger(SoNode *node, int type, SoNode *worldRoot)
{
    // The checks come before anything is created, so a false result leaves the scene unchanged.
    if (!node || !animationGroup || !animationGroup->timer)
        return false;
    // For a node "Door" and TouchTrigger the sensor is "Door_TouchSensor", and its touchTime is
    // routed to the timer's set_startTime.
    const std::string base = node->getName().getString();
    SoNode *sensor = nullptr;
    std::string name, event;
    switch (type) {
    case ProximityTrigger: sensor = new MwProximitySensor; name = base + "_ProxSensor"; event = "enterTime"; break;
    case TouchTrigger: sensor = new MwTouchSensor; name = base + "_TouchSensor"; event = "touchTime"; break;
    case VisibilityTrigger: sensor = new MwVisibilitySensor; name = base + "_VisSensor"; event = "enterTime"; break;
    default: return false;
    }
    sensor->setName(SbName(name.c_str()));
    MwRuntime::addChild(node, sensor);
    MwRoute *route = new MwRoute;
    // The sensor sits under the chosen node but the ROUTE under the group's root, which is why
    // both places are synchronized below.
    AnimationGroup::addUnder(animationGroup->root, route);
    const std::string timer = animationGroup->timer->getName().getString();
    // Both ends are given as text, so the sensor and the timer must have their names by now.
    route->setRoute((name + "." + event).c_str(), (timer + ".set_startTime").c_str());
    route->resolveUnder(worldRoot ? worldRoot : node);
    SyncObjectTreeUnder(node);
    SyncObjectTreeUnder(animationGroup->root);
    return true;
}

bool KeyFrameHost::InsertTriggerNamed(SoNode *worldRoot, const char *name, int type)
{
    if (!worldRoot || !name || !*name)
        return false;
    SoSearchAction search;
    search.setName(SbName(name));
    search.setInterest(SoSearchAction::FIRST);
    search.apply(worldRoot);
    if (!search.getPath())
        return false;
    // The path belongs to the search action, so its tail is used while the action still exists.
    return InsertTrigger(search.getPath()->getTail(), type, worldRoot);
}
