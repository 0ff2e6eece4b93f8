// The VRML VisibilitySensor: in test mode every render or callback traversal
// checks whether the sensed box meets the view volume and reports it coming
// into view and leaving it.
#pragma once

#include "nodes/MwBoxSensor.h"

// center   0 0 0
// size     0 0 0
// enabled  TRUE
class MwVisibilitySensor : public MwBoxSensor<MwVisibilitySensor> {
public:
    MwVisibilitySensor();

    void doAction(SoAction *action) override;

protected:
    ~MwVisibilitySensor() override;
};
