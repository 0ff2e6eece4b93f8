// The VRML TouchSensor: in test mode it follows the pointer over the geometry
// of the group that holds it and reports hits, presses and releases.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbVec2s.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>

// enabled  TRUE
class MwTouchSensor : public MwNode<MwTouchSensor, SoNode> {
public:
    MwTouchSensor();

    SoSFBool enabled;
    SoSFVec3f hitNormal_changed;
    SoSFVec3f hitPoint_changed;
    SoSFVec2f hitTexCoord_changed;
    SoSFBool isActive;
    SoSFBool isOver;
    SoSFTime touchTime;

    // Window position of the last event handled, and the value it had when a
    // pick traversal last reached the node. Both start unset.
    SbVec2s lastEventPosition;
    SbVec2s lastPickPosition;
    bool eventPositionSet = false;
    bool pickPositionSet = false;

    void handleEvent(SoHandleEventAction *action) override;
    void pick(SoPickAction *action) override;
    void write(SoWriteAction *action) override;

protected:
    ~MwTouchSensor() override;
};
