#include "nodes/MwTouchSensor.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>

namespace {
bool testModeOn()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    return f && f->getValue();
}

// TRUE when the picked geometry lies under the node that holds the sensor on
// the path the event traversal took to it.
bool pickedUnderParent(const SoPath *current, const SoPickedPoint *pp)
{
    if (!current || current->getLength() < 2)
        return true;   // no parent: the sensor stands alone
    SoPath *parentPath = current->copy(0, current->getLength() - 1);
    parentPath->ref();
    const bool under = pp->getPath()->containsPath(parentPath);
    parentPath->unref();
    return under;
}
}  // namespace

MwTouchSensor::MwTouchSensor()
{
    MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(hitNormal_changed, (0, 0, 0), MW_EVENT_OUT);
    MW_ADD_FIELD(hitPoint_changed, (0, 0, 0), MW_EVENT_OUT);
    MW_ADD_FIELD(hitTexCoord_changed, (0, 0), MW_EVENT_OUT);
    MW_ADD_FIELD(isActive, (FALSE), MW_EVENT_OUT);
    MW_ADD_FIELD(isOver, (FALSE), MW_EVENT_OUT);
    MW_ADD_FIELD(touchTime, (SbTime(0.0)), MW_EVENT_OUT);
    finishConstruction();
}

MwTouchSensor::~MwTouchSensor() {}

void MwTouchSensor::pick(SoPickAction *action)
{
    lastPickPosition = lastEventPosition;
    pickPositionSet = eventPositionSet;
    SoNode::pick(action);
}

void MwTouchSensor::handleEvent(SoHandleEventAction *action)
{
    if (!testModeOn())
        return;
    const SoEvent *event = action->getEvent();
    if (!event)
        return;
    const bool button = event->isOfType(SoMouseButtonEvent::getClassTypeId());
    if (!button && !event->isOfType(SoLocation2Event::getClassTypeId()))
        return;

    lastEventPosition = event->getPosition();
    eventPositionSet = true;

    // Over when the picked geometry is the geometry the sensor senses: the
    // geometry under the node that holds it. (The pick may have run for this
    // event before this node saw it, so the positions alone cannot tell.)
    const SoPickedPoint *pp = action->getPickedPoint();
    const bool over = pp && pickedUnderParent(action->getCurPath(), pp);
    const auto *mb = button ? static_cast<const SoMouseButtonEvent *>(event) : nullptr;
    const bool button1 = mb && mb->getButton() == SoMouseButtonEvent::BUTTON1;
    if (!over) {
        isOver.setValue(FALSE);
        // A press that started on the geometry ends wherever it is released.
        if (button1 && mb->getState() == SoButtonEvent::UP && isActive.getValue())
            isActive.setValue(FALSE);
        return;
    }
    isOver.setValue(TRUE);
    hitPoint_changed.setValue(pp->getObjectPoint());

    if (!button1)
        return;
    if (mb->getState() == SoButtonEvent::DOWN) {
        isActive.setValue(TRUE);
        touchTime.setValue(event->getTime());
    } else if (mb->getState() == SoButtonEvent::UP) {
        if (!isActive.getValue())
            touchTime.setValue(event->getTime());
        isActive.setValue(FALSE);
    }
}

void MwTouchSensor::write(SoWriteAction *action)
{
    const bool connected = enabled.isConnected() && enabled.isConnectionEnabled();
    if (connected)
        enabled.enableConnection(FALSE);
    MwNode<MwTouchSensor, SoNode>::write(action);
    if (connected)
        enabled.enableConnection(TRUE);
}
