/*
 * Turns a drag in the local XY plane into VRML events. At the start of a drag in test mode the
 * dragger is moved to offset; each motion is then checked against the pointer's ray and taken back
 * if the ray runs almost along the plane. Field sensors pass the resulting translation on, limited
 * to the position range, as translation_changed, and copy it to offset when isActive changes.
 */
#include "nodes/MwPlaneSensor.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <Inventor/SbLine.h>
#include <Inventor/SbViewVolume.h>

#include <cmath>

namespace {
// One axis: limited to [lo, hi] only when hi > lo.
float clampAxis(float v, float lo, float hi)
{
    // With lo 0 and hi 2 a value of 3 becomes 2; with the default limits, 0 and -1, it stays 3.
    if (hi > lo) {
        if (v < lo)
            return lo;
        if (v > hi)
            return hi;
    }
    return v;
}
}  // namespace

void MwPlaneSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwPlaneSensor, SoTranslate2Dragger>::initClass(privateName, vrmlName);
    MwSensorSupport::registerDragSensor<MwPlaneSensor>(getClassTypeId());
}

MwPlaneSensor::MwPlaneSensor()
{
    MW_ADD_FIELD(autoOffset, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(maxPosition, (-1.0f, -1.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(minPosition, (0.0f, 0.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(offset, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(translation_changed, (0, 0, 0), MW_EVENT_OUT);
    MW_ADD_FIELD(trackPoint_changed, (0, 0, 0), MW_EVENT_OUT);
    // The dragger's own field: found by name, neither written nor deleted.
    MwDataLink::addField(&isActive, "isActive", MW_EVENT_OUT, 2);
    owner = this;
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwPlaneSensor::isActiveChangedCB, this);
    translationSensor = MwSensorSupport::watchField(translation, &MwPlaneSensor::translationChangedCB, this);
    // After the library's own start and motion callbacks (taking those out
    // of the dragger's lists corrupts them).
    addStartCallback(&MwPlaneSensor::dragStartCB, this);
    addMotionCallback(&MwPlaneSensor::motionGuardCB, this);
}

void MwPlaneSensor::motionGuardCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwPlaneSensor *>(dragger);
    SbLine ray;
    self->getViewVolume().projectPointToLine(self->getNormalizedLocaterPosition(), ray);
    SbVec3f normal;
    // The dragger moves in its local XY plane, so local Z taken to world space is the plane's
    // normal. The matrix may scale it, hence the normalizing before the dot product.
    self->getLocalToWorldMatrix().multDirMatrix(SbVec3f(0, 0, 1), normal);
    SbVec3f direction = ray.getDirection();
    // Within about half a degree of the plane the library's step is taken
    // back: the object stays where it is.
    const bool along = normal.normalize() == 0.0f || direction.normalize() == 0.0f ||
                       std::fabs(direction.dot(normal)) < 0.01f;
    // The dot product is the sine of the angle between ray and plane: at 1 degree it is about
    // 0.017 and the step stands, at 0.5 degrees about 0.009 and the last accepted matrix returns.
    if (along)
        self->setMotionMatrix(self->m_lastGoodMotion);
    else
        self->m_lastGoodMotion = self->getMotionMatrix();
}

void MwPlaneSensor::dragStartCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwPlaneSensor *>(dragger);
    if (MwSensorSupport::testModeOn()) {
        SbMatrix move;
        move.setTranslate(self->offset.getValue());
        self->setMotionMatrix(move);
        // The library works out every motion of a drag from the saved start matrix, so it must be
        // saved again after the move to offset; otherwise the first motion would jump back to the
        // old place.
        self->saveStartParameters();
    }
    // Gives motionGuardCB a matrix to return to even if the first motion of the drag is already
    // refused.
    self->m_lastGoodMotion = self->getStartMotionMatrix();
}

MwPlaneSensor::~MwPlaneSensor()
{
    delete isActiveSensor;
    delete translationSensor;
}

void MwPlaneSensor::setSensedGeometry(SoNode *node)
{
    MwSensorSupport::setDragHandle(
        this, node, {"translator", "translatorActive", "feedback", "feedbackActive", "xAxisFeedback", "yAxisFeedback"});
}

void MwPlaneSensor::write(SoWriteAction *action)
{
    // Notification is off during the write and on afterwards, whatever it was before.
    MwRuntime::enableNotify(this, FALSE);
    MwNode<MwPlaneSensor, SoTranslate2Dragger>::write(action);
    MwRuntime::enableNotify(this, TRUE);
}

void MwPlaneSensor::isActiveChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwPlaneSensor *>(data);
    // Runs when a drag starts and when it ends; the value stored at the end is where dragStartCB
    // begins the next drag.
    if (MwSensorSupport::testModeOn())
        self->offset.setValue(self->translation.getValue());
}

void MwPlaneSensor::translationChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwPlaneSensor *>(data);
    if (!MwSensorSupport::testModeOn() || !self->enabled.getValue())
        return;
    const SbVec3f t = self->translation.getValue();
    const SbVec2f lo = self->minPosition.getValue();
    const SbVec2f hi = self->maxPosition.getValue();
    // Only the event is limited; the dragger's own translation stays as dragged. With limits 0 0
    // and 2 2, a translation of 3 1 0 is sent as 2 1 0.
    self->translation_changed.setValue(clampAxis(t[0], lo[0], hi[0]), clampAxis(t[1], lo[1], hi[1]), t[2]);
}
