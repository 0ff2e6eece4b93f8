#include "nodes/MwCylinderSensor.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/SbLine.h>
#include <Inventor/SbPlane.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cmath>

void MwCylinderSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwCylinderSensor, SoRotateCylindricalDragger>::initClass(privateName, vrmlName);
    MwSensorSupport::registerDragSensor<MwCylinderSensor>(getClassTypeId());
}

MwCylinderSensor::MwCylinderSensor()
{
    MW_ADD_FIELD(autoOffset, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(diskAngle, (0.262f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(maxAngle, (-1.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(minAngle, (0.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(offset, (0.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(rotation_changed, (SbVec3f(0, 1, 0), 0.0f), MW_EVENT_OUT);
    MW_ADD_FIELD(trackPoint_changed, (0, 0, 0), MW_EVENT_OUT);
    // The dragger's own field: found by name, neither written nor deleted.
    MwDataLink::addField(&isActive, "isActive", MW_EVENT_OUT, 2);
    owner = this;
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwCylinderSensor::isActiveChangedCB, this);
    rotationSensor = MwSensorSupport::watchField(rotation, &MwCylinderSensor::rotationChangedCB, this);
    // After the library's own motion callback (taking that out of the
    // dragger's list corrupts it).
    addMotionCallback(&MwCylinderSensor::motionDiskCB, this);
    addStartCallback(&MwCylinderSensor::startFromOffsetCB, this);
}

// A drag turns from `offset`, not from where the dragger was left: leaving
// test mode puts the world (and `offset`) back, but not the dragger's own
// rotation, and a drag begun from that would jump by the difference.
void MwCylinderSensor::startFromOffsetCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwCylinderSensor *>(dragger);
    if (!MwSensorSupport::testModeOn())
        return;
    SbMatrix turn;
    turn.setRotate(SbRotation(SbVec3f(0, 1, 0), self->offset.getValue()));
    self->setMotionMatrix(turn);
    self->saveStartParameters();
}

void MwCylinderSensor::motionDiskCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwCylinderSensor *>(dragger);
    SbLine ray;
    self->getViewVolume().projectPointToLine(self->getNormalizedLocaterPosition(), ray);
    SbVec3f axis;
    self->getLocalToWorldMatrix().multDirMatrix(SbVec3f(0, 1, 0), axis);
    SbVec3f direction = ray.getDirection();
    if (axis.normalize() == 0.0f || direction.normalize() == 0.0f)
        return;
    const float disk = std::clamp(self->diskAngle.getValue(), 0.0f, 1.5708f);
    if (std::fabs(direction.dot(axis)) < std::cos(disk))
        return;   // the library's turn stands
    // The pointer's ray meets the plane across the axis through the point
    // the drag started on; the turn is the angle between the two points
    // about the axis.
    SbLine local;
    SbVec3f start;
    MwSensorSupport::dragSpace(self, ray, local, start);
    SbVec3f hit;
    if (!SbPlane(SbVec3f(0, 1, 0), start[1]).intersect(local, hit))
        return;
    const SbVec3f from(start[0], 0, start[2]), to(hit[0], 0, hit[2]);
    if (from.length() < 1e-6f || to.length() < 1e-6f)
        return;
    self->setMotionMatrix(SoDragger::appendRotation(self->getStartMotionMatrix(), SbRotation(from, to), SbVec3f(0, 0, 0)));
}

MwCylinderSensor::~MwCylinderSensor()
{
    delete isActiveSensor;
    delete rotationSensor;
}

void MwCylinderSensor::setSensedGeometry(SoNode *node)
{
    MwSensorSupport::setDragHandle(this, node, {"rotator", "rotatorActive", "feedback", "feedbackActive"});
}

float MwCylinderSensor::angle() const
{
    SbVec3f axis;
    float radians = 0.0f;
    rotation.getValue().getValue(axis, radians);
    return axis[1] < 0.0f ? -radians : radians;
}

void MwCylinderSensor::isActiveChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwCylinderSensor *>(data);
    if (MwSensorSupport::testModeOn())
        self->offset.setValue(self->angle());
}

void MwCylinderSensor::rotationChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwCylinderSensor *>(data);
    if (!MwSensorSupport::testModeOn() || !self->enabled.getValue())
        return;
    float a = self->angle();
    const float lo = self->minAngle.getValue();
    const float hi = self->maxAngle.getValue();
    if (hi > lo) {
        if (a < lo)
            a = lo;
        else if (a > hi)
            a = hi;
    }
    self->rotation_changed.setValue(SbVec3f(0, 1, 0), a);
}
