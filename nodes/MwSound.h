// The VRML Sound: places its AudioClip source in space. Every draw turns the
// listener's distance and direction (the camera of the view being drawn) into
// a gain and a pan for the clip; intensity, priority and spatialize are held
// and written only.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFVec3f.h>

// direction   0 0 1
// intensity   1
// location    0 0 0
// maxBack     10
// maxFront    10
// minBack     1
// minFront    1
// priority    0
// source      NULL
// spatialize  TRUE
class MwSound : public MwNode<MwSound, SoNode> {
public:
    MwSound();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFVec3f direction;
    SoSFFloat intensity;
    SoSFVec3f location;
    SoSFFloat maxBack;
    SoSFFloat maxFront;
    SoSFFloat minBack;
    SoSFFloat minFront;
    SoSFFloat priority;
    SoSFNode source;
    SoSFBool spatialize;

    // The last computed values.
    float gain = 1.0f;
    float pan = 0.5f;

    // Gain and pan for a listener at `eye`, handed to the source clip.
    void listenFrom(const SbVec3f &eye);
    // Distance from the location to the ellipse (back, front) in the
    // direction whose cosine to `direction` is c; 0 for a degenerate ellipse.
    static float ellipseDistance(float back, float front, float c);

    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwSound() override = default;
};
