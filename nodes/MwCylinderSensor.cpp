#include "nodes/MwCylinderSensor.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoFieldSensor.h>

namespace {
bool testModeOn()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    return f && f->getValue();
}

void setGeometry(SoNode *sensor, SoNode *group)
{
    static_cast<MwCylinderSensor *>(sensor)->setSensedGeometry(group);
}

void letGo(SoNode *sensor) { static_cast<MwCylinderSensor *>(sensor)->setSensedGeometry(new SoGroup); }
}  // namespace

void MwCylinderSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwCylinderSensor, SoRotateCylindricalDragger>::initClass(privateName, vrmlName);
    MwRuntime::registerDragSensor(getClassTypeId(), &setGeometry);
    MwRuntime::registerClearReferences(getClassTypeId(), &letGo);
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

    isActiveSensor = new SoFieldSensor(&MwCylinderSensor::isActiveChangedCB, this);
    isActiveSensor->attach(&isActive);
    rotationSensor = new SoFieldSensor(&MwCylinderSensor::rotationChangedCB, this);
    rotationSensor->attach(&rotation);
}

MwCylinderSensor::~MwCylinderSensor()
{
    delete isActiveSensor;
    delete rotationSensor;
}

void MwCylinderSensor::setSensedGeometry(SoNode *node)
{
    if (!node)
        return;
    SoPath *path = new SoPath(node);
    path->ref();
    for (const char *part : {"rotator", "rotatorActive", "feedback", "feedbackActive"})
        setPartAsPath(part, path);
    path->unref();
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
    if (testModeOn())
        self->offset.setValue(self->angle());
}

void MwCylinderSensor::rotationChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwCylinderSensor *>(data);
    if (!testModeOn() || !self->enabled.getValue())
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
