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
    autoOffset.setValue(TRUE);
    enabled.setValue(TRUE);
    offset.setValue(SbVec3f(0, 1, 0), 0.0f);
    rotation_changed.setValue(SbVec3f(0, 1, 0), 0.0f);
    trackPoint_changed.setValue(0, 0, 0);
    addMemberField(autoOffset, "autoOffset", MW_EXPOSED_FIELD);
    addMemberField(enabled, "enabled", MW_EXPOSED_FIELD);
    addMemberField(offset, "offset", MW_EXPOSED_FIELD);
    addMemberField(rotation_changed, "rotation_changed", MW_EVENT_OUT);
    addMemberField(trackPoint_changed, "trackPoint_changed", MW_EVENT_OUT);
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwSphereSensor::isActiveChangedCB, this);
    rotationSensor = MwSensorSupport::watchField(rotation, &MwSphereSensor::rotationChangedCB, this);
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
