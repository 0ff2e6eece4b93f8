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
        center.setValue(0, 0, 0);
        size.setValue(0, 0, 0);
        enabled.setValue(TRUE);
        isActive.setValue(FALSE);
        enterTime.setValue(SbTime(0.0));
        exitTime.setValue(SbTime(0.0));
        this->addMemberField(center, "center", MW_EXPOSED_FIELD);
        this->addMemberField(size, "size", MW_EXPOSED_FIELD);
        this->addMemberField(enabled, "enabled", MW_EXPOSED_FIELD);
        this->addMemberField(isActive, "isActive", MW_EVENT_OUT);
        this->addMemberField(enterTime, "enterTime", MW_EVENT_OUT);
        this->addMemberField(exitTime, "exitTime", MW_EVENT_OUT);
    }
    ~MwBoxSensor() override {}

    // Turns isActive on or off as `active` says, stamping the time.
    void reportActive(bool active) { MwSensorSupport::reportActive(active, isActive, enterTime, exitTime); }
};
