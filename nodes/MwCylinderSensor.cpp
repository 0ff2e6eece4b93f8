#include "nodes/MwCylinderSensor.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/sensors/SoFieldSensor.h>

void MwCylinderSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwCylinderSensor, SoRotateCylindricalDragger>::initClass(privateName, vrmlName);
    MwSensorSupport::registerDragSensor<MwCylinderSensor>(getClassTypeId());
}

MwCylinderSensor::MwCylinderSensor()
{
    autoOffset.setValue(TRUE);
    diskAngle.setValue(0.262f);
    enabled.setValue(TRUE);
    maxAngle.setValue(-1.0f);
    minAngle.setValue(0.0f);
    offset.setValue(0.0f);
    rotation_changed.setValue(SbVec3f(0, 1, 0), 0.0f);
    trackPoint_changed.setValue(0, 0, 0);
    addMemberField(autoOffset, "autoOffset", MW_EXPOSED_FIELD);
    addMemberField(diskAngle, "diskAngle", MW_EXPOSED_FIELD);
    addMemberField(enabled, "enabled", MW_EXPOSED_FIELD);
    addMemberField(maxAngle, "maxAngle", MW_EXPOSED_FIELD);
    addMemberField(minAngle, "minAngle", MW_EXPOSED_FIELD);
    addMemberField(offset, "offset", MW_EXPOSED_FIELD);
    addMemberField(rotation_changed, "rotation_changed", MW_EVENT_OUT);
    addMemberField(trackPoint_changed, "trackPoint_changed", MW_EVENT_OUT);
    // The dragger's own field: found by name, neither written nor deleted.
    MwDataLink::addField(&isActive, "isActive", MW_EVENT_OUT, 2);
    owner = this;
    finishConstruction();

    isActiveSensor = MwSensorSupport::watchField(isActive, &MwCylinderSensor::isActiveChangedCB, this);
    rotationSensor = MwSensorSupport::watchField(rotation, &MwCylinderSensor::rotationChangedCB, this);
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
