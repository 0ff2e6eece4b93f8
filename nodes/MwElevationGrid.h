#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbColor.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>

class MwColor;
class SoCoordinate3;
class SoFieldSensor;
class SoIndexedFaceSet;
class SoMaterialBinding;
class SoNodeSensor;
class SoSensor;
class SoShapeHints;

// VRML ElevationGrid: a height field over a grid in the x-z plane. Its
// children are generated from the fields: shape hints, one point per grid
// vertex, a material binding and a face set of quads (five coordIndex entries
// per quad, quads row by row). Its colour, normal and texture-coordinate nodes
// are traversed by the node itself.
//
// Colours: the Color node's `color` holds the grid's colours as the file
// gives them; its `rgb` is disconnected from `color` and holds them in the
// face set's order (per quad, or per coordIndex position for per-vertex
// colours), so that materialIndex is the identity. Missing colours are grey
// 0.801.
//
// color            NULL
// normal           Normal { }
// texCoord         NULL
// ccw              TRUE
// colorPerVertex   TRUE
// creaseAngle      0
// normalPerVertex  TRUE
// solid            TRUE
// xDimension       0
// xSpacing         1
// zDimension       0
// zSpacing         1
// height           [ ]
//
// These are VRML's defaults, what a grid read without these fields holds
// (an empty Normal node is never written). Heights missing from a short list
// are drawn at 0; the field keeps what it was given.
class MwElevationGrid : public MwNode<MwElevationGrid, SoGroup> {
public:
    MwElevationGrid();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode color;
    SoSFNode normal;
    SoSFNode texCoord;
    SoSFBool ccw;
    SoSFBool colorPerVertex;
    SoSFFloat creaseAngle;
    SoSFBool normalPerVertex;
    SoSFBool solid;
    SoSFInt32 xDimension;
    SoSFFloat xSpacing;
    SoSFInt32 zDimension;
    SoSFFloat zSpacing;
    MwMFFloat height;

    // Grids of more vertices than this are refused (a message is posted and
    // nothing is built).
    static constexpr int kMaxVertices = 1 << 22;

    // Attaches (TRUE) or detaches (FALSE) the node's six sensors.
    void attachSensors(SbBool on);
    // A grid the user inserts: flat, 10 x 10 of unit spacing, every value
    // set (so written).
    void setStartValues();
    // Gives every vertex a height: a shorter list grows with zeros (for the
    // editor's changes of a dimension; drawing alone never changes it).
    void padHeights();
    // Builds points, faces and the binding from the fields.
    void rebuildGeometry();
    // Brings materialIndex and the colour lists up to the current grid:
    // identity indices, colours padded with grey.
    void updateColorIndices();
    // Makes this node a copy of `source` (normal and texCoord nodes shared).
    void copyFrom(const MwElevationGrid *source);
    // Sets colour `index` (a vertex or a quad) in `color` and in the layout
    // of `rgb`. Nothing happens without a Color node.
    void setColor(int index, const SbColor &c);
    // The coordIndex positions at which grid vertex `vertex` stands as a
    // corner of the quads around it: first (row above, same column), second
    // (row above, column before), third (same row, column before), fourth
    // (same row and column). A quad that does not exist gives a negative
    // position; callers skip those. A grid narrower than 2 in either
    // direction has no quads: all four are -1.
    void getVertexCornerIndices(int vertex, int *first, int *second, int *third, int *fourth) const;
    // The xDimension sensor's callback (`grid` is the node); the grid editor
    // also calls it directly after changing xDimension. Per-vertex colours
    // keep their numbers and are laid out for the new quads.
    static void xDimensionChangedCB(void *grid, SoSensor *sensor);

    SbBool isBuilt() const { return built; }
    // The generated inner nodes (the grid editor draws and colours through them).
    SoCoordinate3 *getCoordinates() const { return coords; }
    SoMaterialBinding *getBinding() const { return binding; }
    SoIndexedFaceSet *getFaceSet() const { return faceSet; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void pick(SoPickAction *action) override;

protected:
    ~MwElevationGrid() override;

private:
    static void ccwChangedCB(void *data, SoSensor *);
    static void solidChangedCB(void *data, SoSensor *);
    static void heightChangedCB(void *data, SoSensor *);
    static void zDimensionChangedCB(void *data, SoSensor *);
    static void bindingChangedCB(void *data, SoSensor *);

    MwColor *colourNode() const;
    void buildFaceIndices(int x, int z);
    void updateBinding();
    void placeColours(int from, int to);
    void traverseDataNodes(SoAction *action);
    void buildIfNeeded();
    void beginEdit();
    void endEdit();

    SoShapeHints *hints = nullptr;
    SoCoordinate3 *coords = nullptr;
    SoMaterialBinding *binding = nullptr;
    SoIndexedFaceSet *faceSet = nullptr;

    SoFieldSensor *ccwSensor = nullptr;
    SoFieldSensor *solidSensor = nullptr;
    SoFieldSensor *heightSensor = nullptr;
    SoFieldSensor *xDimensionSensor = nullptr;
    SoFieldSensor *zDimensionSensor = nullptr;
    SoNodeSensor *bindingSensor = nullptr;

    SbBool built = FALSE;
    unsigned pendingSensors = 0;   // sensors that were due when detached
};
