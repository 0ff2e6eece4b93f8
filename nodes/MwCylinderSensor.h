// The VRML CylinderSensor on the library's cylindrical rotate dragger, whose
// handle is the geometry of the group that holds the sensor. In test mode the
// dragger's rotation turns into rotation_changed and offset.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTestRunOffset.h"

#include <Inventor/draggers/SoRotateCylindricalDragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>

class SoFieldSensor;
class SoSensor;

// autoOffset  TRUE
// diskAngle   0.262
// enabled     TRUE
// maxAngle    -1
// minAngle    0
// offset      0
class MwCylinderSensor : public MwNode<MwCylinderSensor, SoRotateCylindricalDragger> {
public:
    MwCylinderSensor();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool autoOffset;
    SoSFFloat diskAngle;
    SoSFBool enabled;
    SoSFFloat maxAngle;
    SoSFFloat minAngle;
    SoSFFloat offset;
    SoSFRotation rotation_changed;
    SoSFVec3f trackPoint_changed;

    // Makes `node` the handle the user drags (a new empty group lets go of it).
    void setSensedGeometry(SoNode *node);

    static void isActiveChangedCB(void *data, SoSensor *sensor);
    static void rotationChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwCylinderSensor() override;
    // After the dragger's own motion: seen along its axis (within diskAngle)
    // the sensor turns like a disk, by the angle the pointer sweeps about
    // the axis, where the library's cylinder would not turn at all.
    static void motionDiskCB(void *data, SoDragger *dragger);
    static void startFromOffsetCB(void *data, SoDragger *dragger);

private:
    float angle() const;

    SoFieldSensor *isActiveSensor = nullptr;
    SoFieldSensor *rotationSensor = nullptr;
    MwTestRunOffset testRunOffset{offset};
};
