// The VRML PlaneSensor on the library's two-axis translate dragger, whose
// handle is the geometry of the group that holds the sensor. In test mode the
// dragger's translation turns into translation_changed and offset.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTestRunOffset.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/draggers/SoTranslate2Dragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>

class SoFieldSensor;
class SoSensor;

// autoOffset   TRUE
// enabled      TRUE
// maxPosition  -1 -1
// minPosition  0 0
// offset       0 0 0
class MwPlaneSensor : public MwNode<MwPlaneSensor, SoTranslate2Dragger> {
public:
    MwPlaneSensor();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool autoOffset;
    SoSFBool enabled;
    SoSFVec2f maxPosition;
    SoSFVec2f minPosition;
    SoSFVec3f offset;
    SoSFVec3f translation_changed;
    SoSFVec3f trackPoint_changed;

    // Makes `node` the handle the user drags (a new empty group lets go of it).
    void setSensedGeometry(SoNode *node);

    void write(SoWriteAction *action) override;

    static void isActiveChangedCB(void *data, SoSensor *sensor);
    static void translationChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwPlaneSensor() override;
    // The dragger's motion, unless the pointer's ray runs along the plane:
    // it would meet the plane far away or nowhere and throw the value off.
    static void motionGuardCB(void *data, SoDragger *dragger);
    // In test mode a drag moves from `offset`, not from where the dragger
    // was left (leaving test mode puts `offset` back, not the dragger).
    static void dragStartCB(void *data, SoDragger *dragger);

private:
    SoFieldSensor *isActiveSensor = nullptr;
    SoFieldSensor *translationSensor = nullptr;
    SbMatrix m_lastGoodMotion;
    MwTestRunOffset testRunOffset{offset};
};
