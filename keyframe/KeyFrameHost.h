// The key-frame half of the scene view: the current animation group, which
// interpolator and which key value editor are current, trigger sensors, and
// the link between the time line and the scene. The editor's view derives
// from it and supplies what needs windows or the object tree (the virtual
// hooks, which do nothing here).
#pragma once

#include "keyframe/KeyFrameTimeLine.h"

#include <string>
#include <vector>

class AnimationGroup;
class MwInterpolator;
class MwTimeSensor;
class MwTransform;
class SoField;
class SoNode;

class KeyFrameHost : public KeyFrameTimeLineHost {
public:
    // The key value editors, numbered as the view creates them.
    enum Editor { NoEditor = -1, PositionEditor = 0, OrientationEditor = 1, ScalarEditor = 2,
                  ColorEditor = 3 };
    // The kinds of trigger sensor.
    enum Trigger { ProximityTrigger = 0, TouchTrigger = 1, VisibilityTrigger = 2 };

    ~KeyFrameHost() override = default;

    // The time line that shows the group, and its options block.
    void SetTimeLine(KeyFrameTimeLine *line) { timeLine = line; }
    KeyFrameTimeLine *GetTimeLine() const { return timeLine; }

    bool SetAnimationRoot(SoNode *root);
    bool SelectAnimationTimer(MwTimeSensor *timer);
    void ShowAnimationGroup(AnimationGroup *group);
    // Shows the current group with the frame at `fraction` selected (frame
    // 0 when no frame has that time); nothing without a group.
    void ShowGroupAtFraction(float fraction);
    void AnimateField(SoField *field, bool showEditor);
    void ShowInterpolatorEditor(MwInterpolator *interpolator, short kind);
    void CreateInterpolatorEditor(short editor, short previous);
    void RecordInterpolator(MwInterpolator *interpolator, short kind);
    void CloseInterpolatorEditor();
    void ToggleInterpolatorEditor();
    void SelectChannelKey(AnimationChannel *channel, short frame) override;
    void RemoveChannel(AnimationChannel *channel) override;
    void CollectTriggerNames(SoNode *root);
    // Adds a trigger sensor of `type` under `node`, routed to the group's
    // timer; `worldRoot` resolves the new ROUTE at once. False when nothing
    // was added.
    bool InsertTrigger(SoNode *node, int type, SoNode *worldRoot = nullptr);
    // The same for the first node under `worldRoot` named `name`.
    bool InsertTriggerNamed(SoNode *worldRoot, const char *name, int type);

    // The editor wanted for an interpolator kind, or NoEditor.
    static int EditorForKind(int kind);

    AnimationGroup *animationGroup = nullptr;
    short currentKind = 0;
    MwInterpolator *currentInterpolator = nullptr;
    SoField *currentField = nullptr;
    short currentFrame = 0;
    int openEditor = NoEditor;
    std::vector<std::string> triggerNames;

protected:
    // Hooks of the editor.
    virtual void SyncObjectTree() {}
    // The object tree catches up with nodes added under `parent` and, where
    // given, the new name of `renamed` (by default: the whole tree).
    virtual void SyncObjectTreeUnder(SoNode *parent, SoNode *renamed = nullptr) { SyncObjectTree(); }
    // Whether the node has an object-tree item.
    virtual bool HasTreeItem(SoNode *node) const;
    // Removes the node and its tree item through the item's parent; false
    // when the node has no item (or a hidden one, or no parent item).
    virtual bool RemoveNodeItem(SoNode *node) { return false; }
    virtual void SetDocumentGroup(AnimationGroup *group) {}
    virtual void OnSceneEdited() {}
    virtual int DefaultDuration() const { return 1; }
    virtual void SetManipulatorTarget(MwTransform *transform, SoField *field, MwInterpolator *interpolator) {}
    // Creates (and shows) a key value editor on the current field and
    // interpolator; false when there is none to create.
    virtual bool CreateEditorWindow(int editor) { return false; }
    virtual void DestroyEditorWindow(int editor) {}
    virtual bool EditorVisible() const { return openEditor != NoEditor; }
    virtual void RefreshEditor() {}
    virtual void RequestIdleProcessing() {}
    // The wait cursor and the view's drawing-in-progress flag around the
    // creation of an editor window.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}

    KeyFrameTimeLine *timeLine = nullptr;

private:
    // The timer's group becomes the current one, under `root`.
    void takeTimer(MwTimeSensor *timer, SoNode *root);
};
