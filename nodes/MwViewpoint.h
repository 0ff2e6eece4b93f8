#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwCamera.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>

class SbViewportRegion;
class SoCamera;
class SoFieldSensor;
class SoSensor;
class SoTransform;

// VRML Viewpoint: a bindable place and orientation. It has no effect on any
// traversal; a viewer asks it for its world placement and lets it place the
// viewer's camera when it is bound.
//
// fieldOfView  0.785398
// jump         TRUE
// orientation  0 0 1 0
// position     0 0 10
// description  ""
class MwViewpoint : public MwNode<MwViewpoint, MwCamera> {
public:
    MwViewpoint();

    SoSFBool set_bind;
    SoSFFloat fieldOfView;
    SoSFBool jump;
    SoSFTime bindTime;
    SoSFBool isBound;

    // The placement in world space below `root` (first occurrence). Leaves
    // the outputs alone when root is null or does not hold the viewpoint.
    void getWorldPosition(SbRotation &orientation, SbVec3f &position, SoNode *root,
                          const SbViewportRegion &region);
    // Puts `camera` at the world placement; a perspective camera also takes
    // fieldOfView as its height angle.
    void applyToCamera(SoNode *root, SoCamera *camera, const SbViewportRegion &region);
    // The placement computed last.
    void getPlacement(SbRotation &orientation, SbVec3f &position) const;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void doAction(SoAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;

protected:
    ~MwViewpoint() override;

private:
    static void setBindCB(void *data, SoSensor *);
    bool computePlacement(SoNode *root, const SbViewportRegion &region);

    SoFieldSensor *bindSensor = nullptr;
    SoTransform *placement = nullptr;
};
