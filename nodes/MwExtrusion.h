#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoGroup.h>

#include <cstdint>
#include <vector>

class SoCoordinate3;
class SoFieldSensor;
class SoIndexedFaceSet;
class SoSensor;
class SoShapeHints;
class SoTextureCoordinate2;

// VRML Extrusion: a cross-section in the x-z plane swept along a spine,
// scaled and rotated at every spine point, with triangulated caps. Its
// children are generated from the fields: shape hints, one ring of points per
// spine point, texture coordinates (one per point) and a face set of the
// begin-cap triangles, the side quads strip by strip and the end-cap
// triangles. The ring always closes: a cross-section whose last point repeats
// its first is held without the repeat and written with it. An open
// cross-section the world gave (or an event sent) is written as given while
// it stands unedited; an edited one is written closed, as it is drawn.
// scale and orientation keep the values they were given: the sweep repeats
// their last value along a longer spine.
//
// beginCap      TRUE
// endCap        TRUE
// ccw           TRUE
// convex        TRUE
// creaseAngle   0
// solid         TRUE
// crossSection  [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]
// orientation   0 0 1 0
// scale         1 1
// spine         [ 0 0 0, 0 1 0 ]
//
// These are VRML's defaults, what a node read without these fields holds.
class MwExtrusion : public MwNode<MwExtrusion, SoGroup> {
public:
    MwExtrusion();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool beginCap;
    SoSFBool endCap;
    SoSFBool ccw;
    SoSFBool convex;
    SoSFFloat creaseAngle;
    SoSFBool solid;
    MwMFVec2f crossSection;
    MwMFRotation orientation;
    MwMFVec2f scale;
    MwMFVec3f spine;
    MwMFVec2f set_crossSection;
    MwMFRotation set_orientation;
    MwMFVec2f set_scale;
    MwMFVec3f set_spine;

    // Attaches (TRUE) or detaches (FALSE) the thirteen field sensors.
    void attachSensors(SbBool on);
    // The sweep: points and texture coordinates from the fields.
    void buildPoints();
    // The faces over the points: caps and side quads.
    void buildFaces();
    SbBool isSpineClosed() const;
    // A node the user inserts: the unit box with every field set (so written),
    // one scale and one orientation per spine point.
    void setStartValues();
    // Texture coordinates over the points' bounding box: s along z, t along y.
    static void computeDefaultTexCoords(SoCoordinate3 *coordinates, SoTextureCoordinate2 *target);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void pick(SoPickAction *action) override;
    // A copy writes its open cross-section as the original does.
    void copyContents(const SoFieldContainer *from, SbBool copyConnections) override;

protected:
    ~MwExtrusion() override;

private:
    static void ccwChangedCB(void *data, SoSensor *);
    static void solidChangedCB(void *data, SoSensor *);
    static void convexChangedCB(void *data, SoSensor *);
    static void shapeChangedCB(void *data, SoSensor *);
    static void setCrossSectionCB(void *data, SoSensor *);
    static void setOrientationCB(void *data, SoSensor *);
    static void setScaleCB(void *data, SoSensor *);
    static void setSpineCB(void *data, SoSensor *);

    void buildCap(SbBool end);
    void buildSideStrip(int ring, int nextRing, int ringSize);
    void addSideQuad(int a, int b, int c, int d);
    void buildIfNeeded();
    void rebuild();
    // The four eventIns hold the values of their fields between events, so
    // that a value set back on one (leaving test mode, copying the node)
    // is no event that changes the shape.
    void syncEventFields();
    // Remembers `given` when it is an open cross-section, else forgets.
    void keepIfOpen(const SoMFVec2f &given);
    bool holdsOpenCrossSection() const;

    SoShapeHints *hints = nullptr;
    SoCoordinate3 *coords = nullptr;
    SoTextureCoordinate2 *texCoords = nullptr;
    SoIndexedFaceSet *faceSet = nullptr;
    SoFieldSensor *sensors[13] = {};
    std::vector<int32_t> faces;   // the faces being built
    SbBool pointsBuilt = FALSE;
    SbBool facesBuilt = FALSE;
    unsigned pendingSensors = 0;   // sensors that were due when detached
    std::vector<SbVec2f> openCrossSection;   // the open one as given, or empty
};
