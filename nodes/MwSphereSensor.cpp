#include "nodes/MwSphereSensor.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/SbLine.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>

void MwSphereSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwSphereSensor, SoRotateSphericalDragger>::initClass(privateName, vrmlName);
    MwSensorSupport::registerDragSensor<MwSphereSensor>(getClassTypeId());
}

MwSphereSensor::MwSphereSensor()
{
    MW_ADD_FIELD(autoOffset, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(offset, (SbVec3f(0, 1, 0), 0.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(rotation_changed, (SbVec3f(0, 1, 0), 0.0f), MW_EVENT_OUT);
    MW_ADD_FIELD(trackPoint_changed, (0, 0, 0), MW_EVENT_OUT);
    // The dragger's own field: found by name, neither written nor deleted.
    MwDataLink::addField(&isActive, "isActive", MW_EVENT_OUT, 2);
    owner = this;
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwSphereSensor::isActiveChangedCB, this);
    rotationSensor = MwSensorSupport::watchField(rotation, &MwSphereSensor::rotationChangedCB, this);
    // After the library's own start callback.
    addStartCallback(&MwSphereSensor::startFromOffsetCB, this);
    // After the library's own motion callback, whose turn it replaces.
    addMotionCallback(&MwSphereSensor::motionFollowCB, this);
}

void MwSphereSensor::motionFollowCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwSphereSensor *>(dragger);
    SbLine world, ray;
    self->getViewVolume().projectPointToLine(self->getNormalizedLocaterPosition(), world);
    SbVec3f start;
    MwSensorSupport::dragSpace(self, world, ray, start);
    const float r = start.length();
    if (r < 1e-6f)
        return;
    // The point the drag grabbed goes where the pointer's ray meets the
    // sphere through it (on the side it was grabbed on); a ray that misses
    // the sphere takes it to the sphere's point nearest to the ray.
    const SbVec3f dir = ray.getDirection();
    const SbVec3f nearest = ray.getClosestPoint(SbVec3f(0, 0, 0));
    const float d2 = nearest.sqrLength();
    SbVec3f to;
    if (d2 < r * r) {
        const float half = std::sqrt(r * r - d2);
        to = nearest + dir * (start.dot(dir) <= 0.0f ? -half : half);
    } else {
        to = nearest * (r / std::sqrt(d2));
    }
    SbMatrix turn;
    turn.setRotate(SbRotation(start, to));
    SbMatrix motion = self->getStartMotionMatrix();
    motion.multRight(turn);
    self->setMotionMatrix(motion);
}

void MwSphereSensor::startFromOffsetCB(void *, SoDragger *dragger)
{
    auto *self = static_cast<MwSphereSensor *>(dragger);
    if (!MwSensorSupport::testModeOn())
        return;
    SbMatrix turn;
    turn.setRotate(self->offset.getValue());
    self->setMotionMatrix(turn);
    self->saveStartParameters();
    // The library turns on from the matrix it took at its own start.
    self->prevMotionMatrix = turn;
}

MwSphereSensor::~MwSphereSensor()
{
    delete isActiveSensor;
    delete rotationSensor;
}

void MwSphereSensor::setSensedGeometry(SoNode *node)
{
    MwSensorSupport::setDragHandle(this, node, {"rotator", "rotatorActive", "feedback", "feedbackActive"});
}

void MwSphereSensor::isActiveChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwSphereSensor *>(data);
    self->offset.setValue(self->rotation.getValue());
}

void MwSphereSensor::rotationChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwSphereSensor *>(data);
    if (self->enabled.getValue() && MwSensorSupport::testModeOn())
        self->rotation_changed.setValue(self->rotation.getValue());
}
