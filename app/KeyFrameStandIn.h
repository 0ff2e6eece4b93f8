// What the main frame, the document and the tree use of the key framer: the
// key-frame half of the scene view (app/KeyFrameView is the real one; the
// recording stand-in serves tests of the frame's message forwarding).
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
    // The interpolator edit window: whether it has been created, and shown.
    virtual bool editWindowCreated() const = 0;
    virtual bool editWindowVisible() const = 0;
    // The object that receives the key framer's posted messages.
    virtual QObject *messageTarget() = 0;
};

// Stand-in view: records each call ("SetAnimationRoot", ...) and each posted
// key-framer message it receives.
class KeyFrameViewStandIn : public QObject, public KeyFrameHostView {
    Q_OBJECT
public:
    explicit KeyFrameViewStandIn(TimeBar *timeBar = nullptr) : m_timeBar(timeBar) {}

    void ShowAnimationGroup(AnimationGroup *group) override;
    void SetAnimationRoot(SoNode *root) override;
    void SelectAnimationTimer(SoNode *timeSensor) override;
    void OnInsertAnimationTrigger() override { calls << QStringLiteral("OnInsertAnimationTrigger"); }
    void ToggleInterpolatorEditor() override;
    void ToggleTimeBar() override;
    void OnKeyFrameOptions() override { calls << QStringLiteral("OnKeyFrameOptions"); }
    bool editWindowCreated() const override { return editCreated; }
    bool editWindowVisible() const override { return editVisible; }
    QObject *messageTarget() override { return this; }

    bool event(QEvent *e) override;

    QStringList calls;
    QVector<int> messages;           // messages received (wParam in messageParams)
    QVector<qintptr> messageParams;
    AnimationGroup *shownGroup = nullptr;
    SoNode *animationRoot = nullptr;
    SoNode *selectedTimer = nullptr;
    bool editCreated = false;
    bool editVisible = false;

private:
    TimeBar *m_timeBar;
};

// What the main frame needs of an object-tree item while key framing.
class KeyTreeItem {
public:
    virtual ~KeyTreeItem() = default;
    virtual SoNode *GetNode() const = 0;
    virtual KeyTreeItem *GetParentItem() const = 0;
};
