#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>

#include <vector>

class MwImageTexture;
class SoFieldSensor;
class SoSensor;

// VRML Background: sky and ground spheres coloured in angle bands, and six
// panorama images on the faces of a cube, drawn around the viewer's eye.
// It draws nothing in the ordinary traversal; a viewer's KvsBackGroundSep
// draws the bound Background at the start of each frame.
//
// groundAngle  [ ]
// groundColor  [ ]
// backUrl      ""
// bottomUrl    ""
// frontUrl     ""
// leftUrl      ""
// rightUrl     ""
// topUrl       ""
// skyAngle     [ ]
// skyColor     0 0 0
//
// A new Background (not one read) has four sky and three ground bands,
// and writes them.
class MwBackground : public MwNode<MwBackground, SoNode> {
public:
    MwBackground();

    MwMFFloat groundAngle;
    MwMFColor groundColor;
    SoMFString backUrl;
    SoMFString bottomUrl;
    SoMFString frontUrl;
    SoMFString leftUrl;
    SoMFString rightUrl;
    SoMFString topUrl;
    MwMFFloat skyAngle;
    MwMFColor skyColor;
    SoSFBool set_bind;

    // TRUE only while a background separator draws this node.
    SbBool drawEnabled = FALSE;
    // The rings are built again before the next draw.
    SbBool needsRebuild = TRUE;
    // Orientation of sky, ground and panorama, and the spheres' centre and radius.
    SbRotation modelRotation;
    SbVec3f viewerPosition{0, 0, 0};
    float radius = 1000.0f;

    // The viewer's eye and far distance; a far distance beyond the radius
    // grows the spheres.
    void setViewer(const SbVec3f &position, float farDistance);
    // Draws sky, ground and panorama (only while drawEnabled).
    void drawBackground(SoGLRenderAction *action);

    // Builds the sky and ground rings from the four angle and colour fields;
    // FALSE, with the previous rings kept, when they do not fit.
    SbBool buildSkyAndGround();
    void drawSky() const;
    void drawGround() const;

    // The built rings: 33 records of ten floats per ring (red, green, blue,
    // 1, normal, position).
    enum { RING_RECORDS = 33, RECORD_FLOATS = 10 };
    int getSkyRingCount() const { return skyRingCount; }
    const float *getSkyRings() const { return skyRings.data(); }
    int getGroundRingCount() const { return groundRingCount; }
    const float *getGroundRings() const { return groundRings.data(); }

    // The panorama textures in the order left, right, front, back, top, bottom.
    MwImageTexture *getFaceTexture(int i) const { return faceTextures[i]; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwBackground() override;

private:
    static void setBindCB(void *data, SoSensor *);
    static void skyGroundChangedCB(void *data, SoSensor *);
    SbBool rebuild();
    void updateRotationMatrix();

    double rotationMatrix[16];
    int skyRingCount = 0;
    std::vector<float> skyRings;
    int groundRingCount = 0;
    std::vector<float> groundRings;
    MwImageTexture *faceTextures[6] = {};
    SoFieldSensor *sensors[5] = {};
};
