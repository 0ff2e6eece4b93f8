#include "nodes/MwSphereSensor.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/sensors/SoFieldSensor.h>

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
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwSphereSensor::isActiveChangedCB, this);
    rotationSensor = MwSensorSupport::watchField(rotation, &MwSphereSensor::rotationChangedCB, this);
    // After the library's own start callback.
    addStartCallback(&MwSphereSensor::startFromOffsetCB, this);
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
