// What the main frame, the document and the tree use of the key framer: the
// key-frame half of the scene view (app/KeyFrameView is the real one).
#pragma once

#include <QObject>
#include <QStringList>
#include "keyframe/ui/TimeBar.h"

class QMainWindow;
class SoField;
class SoNode;

class AnimationGroup;   // the animation model's (keyframe/AnimationGroup.h)

// The key-frame half of the scene view.
class KeyFrameHostView {
public:
    virtual ~KeyFrameHostView() = default;
    virtual void ShowAnimationGroup(AnimationGroup *group) = 0;
    virtual void SetAnimationRoot(SoNode *root) = 0;
    virtual void SelectAnimationTimer(SoNode *timeSensor) = 0;
    // The KeyFrame operation of the tree's field items and the document's
    // manipulator callbacks.
    virtual void AnimateField(SoField *field, bool showEditor) {}
    // In key-frame mode commands and the Delete key go to the Time Bar
    // first; false when it does not take them.
    virtual bool OnKeyFrameCommand(int id) { return false; }
    virtual bool OnKeyFrameKey(int key) { return false; }
    // The state of a command the Time Bar takes; false for others.
    virtual bool OnKeyFrameUpdate(int id, bool &enabled) { return false; }
    virtual void OnInsertAnimationTrigger() = 0;
    virtual void ToggleInterpolatorEditor() = 0;
    virtual void ToggleTimeBar() = 0;
    virtual void OnKeyFrameOptions() = 0;
    // Whether a field is being animated (the edit window command has an
    // editor to show), and whether its editor shows.
    virtual bool hasCurrentInterpolator() const = 0;
    virtual bool editWindowVisible() const = 0;
    // The object that receives the key framer's posted messages.
    virtual QObject *messageTarget() = 0;
};

// What the main frame needs of an object-tree item while key framing.
class KeyTreeItem {
public:
    virtual ~KeyTreeItem() = default;
    virtual SoNode *GetNode() const = 0;
    virtual KeyTreeItem *GetParentItem() const = 0;
};
