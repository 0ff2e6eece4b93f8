// Common ground of the sensors that watch a box, center +- size / 2 in their
// own coordinates (ProximitySensor, VisibilitySensor): the box and activity
// fields, and doAction on every render, callback and bounding-box traversal.
// The derived class adds its own fields after these and finishes construction.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>

template <class Derived>
class MwBoxSensor : public MwNode<Derived, SoNode> {
public:
    SoSFVec3f center;
    SoSFVec3f size;
    SoSFBool enabled;
    SoSFBool isActive;
    SoSFTime enterTime;
    SoSFTime exitTime;

    void GLRender(SoGLRenderAction *action) override
    {
        MwSensorSupport::renderEveryFrame(action);
        this->doAction(action);
    }
    void callback(SoCallbackAction *action) override { this->doAction(action); }
    void getBoundingBox(SoGetBoundingBoxAction *action) override { this->doAction(action); }

protected:
    MwBoxSensor()
    {
        MW_ADD_FIELD(center, (0, 0, 0), MW_EXPOSED_FIELD);
        MW_ADD_FIELD(size, (0, 0, 0), MW_EXPOSED_FIELD);
        MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
        MW_ADD_FIELD(isActive, (FALSE), MW_EVENT_OUT);
        MW_ADD_FIELD(enterTime, (SbTime(0.0)), MW_EVENT_OUT);
        MW_ADD_FIELD(exitTime, (SbTime(0.0)), MW_EVENT_OUT);
    }
    ~MwBoxSensor() override {}

    // Turns isActive on or off as `active` says, stamping the time.
    void reportActive(bool active) { MwSensorSupport::reportActive(active, isActive, enterTime, exitTime); }
};
