#pragma once

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSubNode.h>

// A PerspectiveCamera met in a world: a plain group that keeps the camera
// fields and never acts as a camera. Also the base of the Viewpoint, which
// takes its position and orientation from here.
class MwCamera : public SoGroup {
    SO_NODE_HEADER(MwCamera);

public:
    static void initClass();
    MwCamera();

    SoSFFloat heightAngle;
    SoSFRotation orientation;
    SoSFVec3f position;
    SoSFFloat aspectRatio;
    SoSFFloat nearDistance;
    SoSFFloat farDistance;
    SoSFFloat focalDistance;

    // Not one of the camera's fields; the Viewpoint registers it as its
    // description.
    SoSFString cameraName;

    // Reads the fields only; an empty name takes the node's DEF name.
    SbBool readInstance(SoInput *in, unsigned short flags) override;
    const char *getFileFormatName() const override;

protected:
    ~MwCamera() override;
};
