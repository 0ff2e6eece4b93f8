/*
 * Records calls and posted messages in the order they arrive, without doing any key framing; the
 * toggles also flip a little state, so that a caller can inspect what reached the view.
 */
#include "app/KeyFrameStandIn.h"


#include "platform/PostedEvents.h"

void KeyFrameViewStandIn::ShowAnimationGroup(AnimationGroup *group)
{
    calls << QStringLiteral("ShowAnimationGroup");
    shownGroup = group;
}

void KeyFrameViewStandIn::SetAnimationRoot(SoNode *root)
{
    calls << QStringLiteral("SetAnimationRoot");
    animationRoot = root;
}

void KeyFrameViewStandIn::SelectAnimationTimer(SoNode *timeSensor)
{
    calls << QStringLiteral("SelectAnimationTimer");
    selectedTimer = timeSensor;
}

void KeyFrameViewStandIn::ToggleInterpolatorEditor()
{
    calls << QStringLiteral("ToggleInterpolatorEditor");
    // Before the editor counts as created, a toggle is recorded but changes nothing.
    if (editCreated)
        editVisible = !editVisible;
}

void KeyFrameViewStandIn::ToggleTimeBar()
{
    calls << QStringLiteral("ToggleTimeBar");
    if (m_timeBar)
        m_timeBar->setVisible(!m_timeBar->isVisible());
}

bool KeyFrameViewStandIn::event(QEvent *e)
{
    if (e->type() == PostedMessageEvent::eventType()) {
        auto *m = static_cast<PostedMessageEvent *>(e);
        messages << m->message;
        messageParams << m->wParam;
        // Posted messages are consumed here; other events go to QObject.
        return true;
    }
    return QObject::event(e);
}
