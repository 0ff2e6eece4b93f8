#include "nodes/MwSphereSensor.h"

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

void setGeometry(SoNode *sensor, SoNode *group) { static_cast<MwSphereSensor *>(sensor)->setSensedGeometry(group); }

void letGo(SoNode *sensor) { static_cast<MwSphereSensor *>(sensor)->setSensedGeometry(new SoGroup); }
}  // namespace

void MwSphereSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwSphereSensor, SoRotateSphericalDragger>::initClass(privateName, vrmlName);
    MwRuntime::registerDragSensor(getClassTypeId(), &setGeometry);
    MwRuntime::registerClearReferences(getClassTypeId(), &letGo);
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

    isActiveSensor = new SoFieldSensor(&MwSphereSensor::isActiveChangedCB, this);
    isActiveSensor->attach(&isActive);
    rotationSensor = new SoFieldSensor(&MwSphereSensor::rotationChangedCB, this);
    rotationSensor->attach(&rotation);
}

MwSphereSensor::~MwSphereSensor()
{
    delete isActiveSensor;
    delete rotationSensor;
}

void MwSphereSensor::setSensedGeometry(SoNode *node)
{
    if (!node)
        return;
    SoPath *path = new SoPath(node);
    path->ref();
    for (const char *part : {"rotator", "rotatorActive", "feedback", "feedbackActive"})
        setPartAsPath(part, path);
    path->unref();
}

void MwSphereSensor::isActiveChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwSphereSensor *>(data);
    self->offset.setValue(self->rotation.getValue());
}

void MwSphereSensor::rotationChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwSphereSensor *>(data);
    if (self->enabled.getValue() && testModeOn())
        self->rotation_changed.setValue(self->rotation.getValue());
}
