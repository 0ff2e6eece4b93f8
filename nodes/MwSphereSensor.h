// The VRML SphereSensor on the library's spherical rotate dragger, whose
// handle is the geometry of the group that holds the sensor. In test mode the
// dragger's rotation becomes rotation_changed; offset follows every drag.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTestRunOffset.h"

#include <Inventor/draggers/SoRotateSphericalDragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>

class SoFieldSensor;
class SoSensor;

// autoOffset  TRUE
// enabled     TRUE
// offset      0 0 1 0
class MwSphereSensor : public MwNode<MwSphereSensor, SoRotateSphericalDragger> {
public:
    MwSphereSensor();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool autoOffset;
    SoSFBool enabled;
    SoSFRotation offset;
    SoSFRotation rotation_changed;
    SoSFVec3f trackPoint_changed;

    // Makes `node` the handle the user drags (a new empty group lets go of it).
    void setSensedGeometry(SoNode *node);

    static void isActiveChangedCB(void *data, SoSensor *sensor);
    static void rotationChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwSphereSensor() override;
    // In test mode a drag turns from `offset`, not from where the dragger
    // was left (leaving test mode puts `offset` back, not the dragger).
    static void startFromOffsetCB(void *data, SoDragger *dragger);
    // After the dragger's own motion: the turn keeps the grabbed point
    // under the pointer.
    static void motionFollowCB(void *data, SoDragger *dragger);

private:
    SoFieldSensor *isActiveSensor = nullptr;
    SoFieldSensor *rotationSensor = nullptr;
    MwTestRunOffset testRunOffset{offset};
};
