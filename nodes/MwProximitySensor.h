// The VRML ProximitySensor: in test mode every render or callback traversal
// checks whether the eye is inside the sensed box and reports entering,
// leaving and the viewing direction.
#pragma once

#include "nodes/MwBoxSensor.h"

#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>

// center   0 0 0
// size     0 0 0
// enabled  TRUE
class MwProximitySensor : public MwBoxSensor<MwProximitySensor> {
public:
    MwProximitySensor();

    SoSFVec3f position_changed;
    SoSFRotation orientation_changed;

    void doAction(SoAction *action) override;

protected:
    ~MwProximitySensor() override;
};
