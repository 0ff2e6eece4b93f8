// A key-frame half of the scene view that records what it is asked, for the
// tests of the main frame's and the document's forwarding.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVector>

#include "app/KeyFrameHostView.h"
#include "keyframe/ui/TimeBar.h"

// A key-frame view for tests: records each call ("SetAnimationRoot", ...) and each posted
// key-framer message it receives.
class KeyFrameViewRecorder : public QObject, public KeyFrameHostView {
public:
    explicit KeyFrameViewRecorder(TimeBar *timeBar = nullptr) : m_timeBar(timeBar) {}

    void ShowAnimationGroup(AnimationGroup *group) override;
    void SetAnimationRoot(SoNode *root) override;
    void SelectAnimationTimer(SoNode *timeSensor) override;
    void OnInsertAnimationTrigger() override { calls << QStringLiteral("OnInsertAnimationTrigger"); }
    void ToggleInterpolatorEditor() override;
    void ToggleTimeBar() override;
    void OnKeyFrameOptions() override { calls << QStringLiteral("OnKeyFrameOptions"); }
    bool hasCurrentInterpolator() const override { return interpolatorCurrent; }
    bool editWindowVisible() const override { return editVisible; }
    QObject *messageTarget() override { return this; }

    bool event(QEvent *e) override;

    QStringList calls;
    QVector<int> messages;           // messages received (wParam in messageParams)
    QVector<qintptr> messageParams;
    AnimationGroup *shownGroup = nullptr;
    SoNode *animationRoot = nullptr;
    SoNode *selectedTimer = nullptr;
    bool interpolatorCurrent = false;
    bool editVisible = false;

private:
    TimeBar *m_timeBar;
};
