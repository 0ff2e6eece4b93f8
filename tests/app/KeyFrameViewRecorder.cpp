/*
 * Keeps the name of each forwarded call and, where a node or group comes with it, the last pointer
 * passed, so that tests can compare them. The two toggles also act on state, and posted messages
 * fill two parallel lists.
 */
#include "tests/app/KeyFrameViewRecorder.h"

#include "platform/PostedEvents.h"

void KeyFrameViewRecorder::ShowAnimationGroup(AnimationGroup *group)
{
    calls << QStringLiteral("ShowAnimationGroup");
    shownGroup = group;
}

void KeyFrameViewRecorder::SetAnimationRoot(SoNode *root)
{
    calls << QStringLiteral("SetAnimationRoot");
    animationRoot = root;
}

void KeyFrameViewRecorder::SelectAnimationTimer(SoNode *timeSensor)
{
    calls << QStringLiteral("SelectAnimationTimer");
    selectedTimer = timeSensor;
}

void KeyFrameViewRecorder::ToggleInterpolatorEditor()
{
    calls << QStringLiteral("ToggleInterpolatorEditor");
    // The call is logged either way, but without a current interpolator editVisible keeps its
    // value.
    if (interpolatorCurrent)
        editVisible = !editVisible;
}

void KeyFrameViewRecorder::ToggleTimeBar()
{
    calls << QStringLiteral("ToggleTimeBar");
    if (m_timeBar)
        m_timeBar->setVisible(!m_timeBar->isVisible());
}

bool KeyFrameViewRecorder::event(QEvent *e)
{
    if (e->type() == PostedMessageEvent::eventType()) {
        auto *m = static_cast<PostedMessageEvent *>(e);
        messages << m->message;
        messageParams << m->wParam;
        return true;
    }
    return QObject::event(e);
}
