// The VRML VisibilitySensor: in test mode every render or callback traversal
// checks whether the sensed box meets the view volume and reports it coming
// into view and leaving it.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>

class MwVisibilitySensor : public MwNode<MwVisibilitySensor, SoNode> {
public:
    MwVisibilitySensor();

    SoSFVec3f center;
    SoSFVec3f size;
    SoSFBool enabled;
    SoSFBool isActive;
    SoSFTime enterTime;
    SoSFTime exitTime;

    void doAction(SoAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;

protected:
    ~MwVisibilitySensor() override;
};
