// The VRML ProximitySensor: in test mode every render or callback traversal
// checks whether the eye is inside the sensed box and reports entering,
// leaving and the viewing direction.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>

class MwProximitySensor : public MwNode<MwProximitySensor, SoNode> {
public:
    MwProximitySensor();

    SoSFVec3f center;
    SoSFVec3f size;
    SoSFBool enabled;
    SoSFBool isActive;
    SoSFTime enterTime;
    SoSFTime exitTime;
    SoSFVec3f position_changed;
    SoSFRotation orientation_changed;

    void doAction(SoAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;

protected:
    ~MwProximitySensor() override;
};
