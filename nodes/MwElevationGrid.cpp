/*
 * Turns a height list and two dimensions into a mesh held by four generated children: shape hints,
 * coordinates, a material binding and an indexed face set. Sensors and the `built` flag decide
 * when rebuildGeometry runs: at once from a callback, or at the next traversal through
 * buildIfNeeded. Colours take a second path, in which placeColours spreads the colour list over
 * rgb in the order the faces use. updateColorIndices reads the binding and the face indices, so
 * both must be up to date before it runs. The sensor callbacks work between beginEdit and endEdit,
 * so that their own writes do not set the sensors off.
 */
#include "nodes/MwElevationGrid.h"

#include "core/MwMessageSink.h"
#include "nodes/MwColor.h"
#include "nodes/MwFaceSetBuilder.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwNormal.h"
#include "nodes/MwShape.h"

#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSubNode.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Posted both when an allocation fails and when gridSize refuses the dimensions.
const char *const kOutOfMemory = "Out of memory: Creating elevation grid";
const SbColor kGrey(0.801f, 0.801f, 0.801f);

// The grid's vertex counts along x and z (negative dimensions count as 0);
// false when the grid is too large to build.
bool gridSize(int xDim, int zDim, int &x, int &z)
{
    // Both outputs are set even when the result is false. The product is taken in 64 bits, since
    // 70000 by 70000 is 4.9 billion and would overflow an int before the comparison.
    x = std::max(0, xDim);
    z = std::max(0, zDim);
    return static_cast<int64_t>(x) * z <= MwElevationGrid::kMaxVertices;
}

// Quads lie between vertices, so 10 by 10 vertices give 9 * 9 = 81 quads, and a single row or
// column gives none. Pass only sizes that gridSize has accepted, as the product here is a plain
// int.
int quadCount(int x, int z) { return x >= 2 && z >= 2 ? (x - 1) * (z - 1) : 0; }

// Grows `list` to `num` entries, the new ones grey.
void growFilled(SoMFColor &list, int num)
{
    // A list that is already long enough is left alone: this never shortens a list or changes an
    // existing entry.
    const int old = list.getNum();
    if (old >= num)
        return;
    list.setNum(num);
    SbColor *v = list.startEditing();
    std::fill(v + old, v + num, kGrey);
    list.finishEditing();
}

}  // namespace


void MwElevationGrid::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwCheckedFaceSet::initClass();
    const SoType t = getClassTypeId();
    MwShape::registerGeometryType(t, TRUE);
    MwRuntime::registerClearReferences(t, [](SoNode *n) {
        MwElevationGrid *grid = static_cast<MwElevationGrid *>(n);
        // The constructor's own references keep the four children alive after the group lets go of
        // them; the destructor releases them.
        grid->SoGroup::removeAllChildren();
        grid->attachSensors(FALSE);
    });
}

MwElevationGrid::MwElevationGrid()
{
    MW_ADD_FIELD(color, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(normal, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(texCoord, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(ccw, (TRUE), MW_FIELD);
    MW_ADD_FIELD(colorPerVertex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(creaseAngle, (0.0f), MW_FIELD);
    MW_ADD_FIELD(normalPerVertex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(solid, (TRUE), MW_FIELD);
    MW_ADD_FIELD(xDimension, (0), MW_FIELD);
    MW_ADD_FIELD(xSpacing, (1.0f), MW_FIELD);
    MW_ADD_FIELD(zDimension, (0), MW_FIELD);
    MW_ADD_FIELD(zSpacing, (1.0f), MW_FIELD);
    MW_ADD_EMPTY_FIELD(height, MW_FIELD);

    hints = new SoShapeHints;
    coords = new SoCoordinate3;
    binding = new SoMaterialBinding;
    faceSet = new MwCheckedFaceSet;
    // These references come on top of the group's, so the member pointers stay valid when the
    // children are removed.
    hints->ref();
    coords->ref();
    binding->ref();
    faceSet->ref();

    normal.setValue(new MwNormal);

    // The order matters: hints, coordinates and binding set the traversal state that the face set,
    // as the last child, draws with.
    SoGroup::addChild(hints);
    SoGroup::addChild(coords);
    SoGroup::addChild(binding);
    SoGroup::addChild(faceSet);
    // The crease angle follows through this connection, which is why it has no sensor of its own.
    hints->creaseAngle.connectFrom(&creaseAngle);
    hints->faceType = SoShapeHints::CONVEX;
    binding->value = SoMaterialBinding::OVERALL;

    ccwSensor = new SoFieldSensor(&MwElevationGrid::ccwChangedCB, this);
    solidSensor = new SoFieldSensor(&MwElevationGrid::solidChangedCB, this);
    heightSensor = new SoFieldSensor(&MwElevationGrid::heightChangedCB, this);
    xDimensionSensor = new SoFieldSensor(&MwElevationGrid::xDimensionChangedCB, this);
    zDimensionSensor = new SoFieldSensor(&MwElevationGrid::zDimensionChangedCB, this);
    bindingSensor = new SoNodeSensor(&MwElevationGrid::bindingChangedCB, this);
    attachSensors(TRUE);

    // Sensors report changes only, so the callbacks are called by hand to give the hints their
    // first values. Both rebuild the still empty grid and set `built`, hence the reset that
    // follows.
    ccwChangedCB(this, nullptr);
    solidChangedCB(this, nullptr);
    built = FALSE;
    finishConstruction();
}

MwElevationGrid::~MwElevationGrid()
{
    attachSensors(FALSE);
    delete ccwSensor;
    delete solidSensor;
    delete heightSensor;
    delete xDimensionSensor;
    delete zDimensionSensor;
    delete bindingSensor;
    // Cut before the release, so that a hints node held elsewhere does not stay connected to a
    // field that is about to be destroyed.
    hints->creaseAngle.disconnect();
    hints->unref();
    coords->unref();
    binding->unref();
    faceSet->unref();
}

// Detaches what is attached and, with `on`, attaches everything again. Index i stands for the same
// sensor in both arrays and in bit i of pendingSensors: a due height sensor (index 2) is kept as
// the value 4. Index 5 is the only node sensor and watches the binding node. A new sensor
// therefore needs its place in the arrays, the loop limit and the i < 5 tests.
void MwElevationGrid::attachSensors(SbBool on)
{
    // A sensor that was due when its sensors were detached runs after they are
    // attached again, so that detaching loses no change made meanwhile.
    SoDataSensor *sensors[6] = {ccwSensor, solidSensor, heightSensor, xDimensionSensor, zDimensionSensor, bindingSensor};
    SoField *fields[5] = {&ccw, &solid, &height, &xDimension, &zDimension};
    for (int i = 0; i < 6; i++) {
        SoDataSensor *s = sensors[i];
        if (!s)
            continue;
        const bool attached = i < 5 ? static_cast<SoFieldSensor *>(s)->getAttachedField() != nullptr
                                    : static_cast<SoNodeSensor *>(s)->getAttachedNode() != nullptr;
        if (attached) {
            // Has to be read before the detach below, after which the sensor is no longer due.
            if (s->isScheduled())
                pendingSensors |= 1u << i;
            if (i < 5)
                static_cast<SoFieldSensor *>(s)->detach();
            else
                static_cast<SoNodeSensor *>(s)->detach();
        }
        if (!on)
            continue;
        if (i < 5)
            static_cast<SoFieldSensor *>(s)->attach(fields[i]);
        else
            static_cast<SoNodeSensor *>(s)->attach(binding);
        if (pendingSensors & (1u << i))
            s->schedule();
    }
    // Only an attaching call clears the bits. A second detach in a row finds nothing attached and
    // so keeps what the first one noted.
    if (on)
        pendingSensors = 0;
}

// Changes made from here to endEdit reach none of the six sensors, so the caller must rebuild or
// clear `built` itself. Pairs do not nest: an inner endEdit attaches the sensors while the outer
// edit is still going on.
void MwElevationGrid::beginEdit()
{
    attachSensors(FALSE);
    MwRuntime::enableNotify(this, FALSE);
}

void MwElevationGrid::endEdit()
{
    MwRuntime::enableNotify(this, TRUE);
    attachSensors(TRUE);
}

// Null also when the field holds another kind of node, which the grid then treats as having no
// colours. The pointer is borrowed, without a reference.
MwColor *MwElevationGrid::colourNode() const
{
    SoNode *n = color.getValue();
    return n && n->isOfType(MwColor::getClassTypeId()) ? static_cast<MwColor *>(n) : nullptr;
}

void MwElevationGrid::setStartValues()
{
    beginEdit();
    xDimension.setValue(10);
    xSpacing.setValue(1.0f);
    zDimension.setValue(10);
    zSpacing.setValue(1.0f);
    // One height for each of the 10 * 10 vertices, giving a flat grid of 81 quads.
    height.setNum(100);
    float *h = height.startEditing();
    std::fill(h, h + 100, 0.0f);
    height.finishEditing();
    // The sensors saw none of these changes, so the flag is what makes the next traversal build
    // the new grid.
    built = FALSE;
    endEdit();
}

// Writes the missing zeros into the field itself, whereas rebuildGeometry only reads them as 0. A
// 10 by 10 grid with 90 heights gets 10 more; a longer list is not cut.
void MwElevationGrid::padHeights()
{
    int x, z;
    if (!gridSize(xDimension.getValue(), zDimension.getValue(), x, z))
        return;
    const int had = height.getNum();
    if (had >= x * z)
        return;
    height.setNum(x * z);
    float *h = height.startEditing();
    std::fill(h + had, h + x * z, 0.0f);
    height.finishEditing();
}

// ---------------------------------------------------------------------------
// Geometry

void MwElevationGrid::rebuildGeometry()
{
    int x, z;
    if (!gridSize(xDimension.getValue(), zDimension.getValue(), x, z)) {
        // Far beyond any grid that can be drawn: nothing is built.
        MwMessageSink::postMessage(kOutOfMemory);
        coords->point.setNum(0);
        faceSet->coordIndex.setNum(0);
        updateBinding();
        // Counts as built although it is empty; otherwise each traversal would try again and post
        // the message again.
        built = TRUE;
        return;
    }
    const int n = x * z;
    try {
        // Missing heights are 0; the field keeps what it was given.
        const int had = height.getNum();
        // This is the call that can run out of memory. It comes before the editing starts, so the
        // handler never meets a list that is still open for editing.
        coords->point.setNum(n);
        SbVec3f *p = coords->point.startEditing();
        const float *h = height.getValues(0);
        const float xs = xSpacing.getValue(), zs = zSpacing.getValue();
        for (int i = 0; i < z; i++)
            for (int j = 0; j < x; j++) {
                // Vertices are numbered row by row along x. With x = 3, vertex 4 is row 1, column
                // 1 and lies at (xs, h[4], zs).
                const int k = i * x + j;
                p[k].setValue(j * xs, k < had ? h[k] : 0.0f, i * zs);
            }
        coords->point.finishEditing();
    } catch (const std::bad_alloc &) {
        MwMessageSink::postMessage(kOutOfMemory);
        coords->point.setNum(0);
        // With both counts at 0 the face list comes out empty too, so no index points at a vertex
        // that is gone.
        x = z = 0;
    }
    buildFaceIndices(x, z);
    updateBinding();
    built = TRUE;
}

// Writes five entries for each quad, its four corners and a closing -1. For x = 3, z = 2 and ccw
// TRUE the ten entries are 0 3 4 1 -1 1 4 5 2 -1. getVertexCornerIndices computes positions in
// this layout without reading the list, so the two must change together.
void MwElevationGrid::buildFaceIndices(int x, int z)
{
    const int total = 5 * quadCount(x, z);
    try {
        faceSet->coordIndex.setNum(total);
    } catch (const std::bad_alloc &) {
        MwMessageSink::postMessage(kOutOfMemory);
        faceSet->coordIndex.setNum(0);
        return;
    }
    if (total == 0)
        return;
    int32_t *ci = faceSet->coordIndex.startEditing();
    int k = 0;
    for (int i = 0; i < z - 1; i++)
        for (int j = 0; j < x - 1; j++) {
            const int b = i * x + j;
            // b is the quad's corner with the lowest x and z index. Going along z first makes the
            // face point up the y axis when both spacings are positive; the other branch visits
            // the same corners in reverse from the same start.
            if (ccw.getValue()) {
                ci[k++] = b;
                ci[k++] = b + x;
                ci[k++] = b + x + 1;
                ci[k++] = b + 1;
            } else {
                ci[k++] = b;
                ci[k++] = b + 1;
                ci[k++] = b + x + 1;
                ci[k++] = b + x;
            }
            ci[k++] = -1;
        }
    faceSet->coordIndex.finishEditing();
}

// With the sensors attached, as in a traversal, writing the value schedules bindingChangedCB,
// which then extends the material indices and colours. Between beginEdit and endEdit that does not
// happen, and the caller has to do it.
void MwElevationGrid::updateBinding()
{
    if (!colourNode())
        binding->value = SoMaterialBinding::OVERALL;
    else
        binding->value = colorPerVertex.getValue() ? SoMaterialBinding::PER_VERTEX_INDEXED
                                                   : SoMaterialBinding::PER_FACE_INDEXED;
}

void MwElevationGrid::buildIfNeeded()
{
    if (!built)
        rebuildGeometry();
}

// ---------------------------------------------------------------------------
// Colours

void MwElevationGrid::getVertexCornerIndices(int vertex, int *first, int *second, int *third, int *fourth) const
{
    // The results are positions in coordIndex, one for each quad that touches the vertex: first is
    // the quad at row r - 1, column c, second r - 1, c - 1, third r, c - 1 and fourth r, c. A
    // negative result means there is no such quad.
    int f = -1, s = -1, t = -1, o = -1;
    int x, z;
    if (gridSize(xDimension.getValue(), zDimension.getValue(), x, z) && x >= 2 && z >= 2 && vertex >= 0 &&
        vertex < x * z) {
        // e is where quad (r, c) starts; the quad to its left starts 5 earlier and the one a row
        // up 5 * (x - 1) earlier. For a 3 by 3 grid and vertex 4, r = c = 1 and e = 15, so with
        // ccw TRUE the positions are 6, 2, 13 and 15.
        const int r = vertex / x, c = vertex % x;
        const int e = 5 * (r * (x - 1) + c);
        // The winding moves the vertex within two of the quads: it is entry 1 or 3 of the first
        // quad and entry 3 or 1 of the third. In the second and fourth it is entry 2 and entry 0
        // either way.
        const bool cc = ccw.getValue();
        // Above the first row these come out negative.
        f = e - 5 * x + (cc ? 6 : 8);
        s = e - 5 * x + 2;
        t = cc ? e - 2 : e - 4;
        o = e;
        // The last row has no quads after it, the first column none to its left and the last
        // column none to its right.
        if (r == z - 1)
            t = o = -1;
        if (c == 0)
            s = t = -1;
        if (c == x - 1)
            f = o = -1;
    }
    if (first)
        *first = f;
    if (second)
        *second = s;
    if (third)
        *third = t;
    if (fourth)
        *fourth = o;
}

// Lays colours from..to-1 of the colour list into rgb.
void MwElevationGrid::placeColours(int from, int to)
{
    MwColor *col = colourNode();
    int x, z;
    if (!col || !gridSize(xDimension.getValue(), zDimension.getValue(), x, z))
        return;
    // Values arriving through a connection would replace the colours laid out here.
    if (col->rgb.isConnected())
        col->rgb.disconnect();
    from = std::max(from, 0);
    to = std::min(to, col->color.getNum());
    // Per vertex, rgb runs parallel to coordIndex, so one colour is copied to as many as four
    // positions. Per face, colour k simply belongs to quad k.
    if (colorPerVertex.getValue()) {
        to = std::min(to, x * z);
        const int positions = 5 * quadCount(x, z);
        if (from >= to || positions == 0)
            return;
        // Grows to the full length at once, so that positions whose vertex has no colour yet are
        // grey. The entries beside each -1 stay unused.
        growFilled(col->rgb, positions);
        const SbColor *src = col->color.getValues(0);
        SbColor *dst = col->rgb.startEditing();
        const int num = col->rgb.getNum();
        for (int v = from; v < to; v++) {
            int pos[4];
            getVertexCornerIndices(v, &pos[0], &pos[1], &pos[2], &pos[3]);
            // Missing quads give negative positions, not always -1, so the test is for the sign.
            for (int p : pos)
                if (p >= 0 && p < num)
                    dst[p] = src[v];
        }
        col->rgb.finishEditing();
    } else {
        if (from >= to)
            return;
        growFilled(col->rgb, to);
        const SbColor *src = col->color.getValues(0);
        SbColor *dst = col->rgb.startEditing();
        std::copy(src + from, src + to, dst + from);
        col->rgb.finishEditing();
    }
}

void MwElevationGrid::setColor(int index, const SbColor &c)
{
    MwColor *col = colourNode();
    int x, z;
    if (!col || index < 0 || !gridSize(xDimension.getValue(), zDimension.getValue(), x, z))
        return;
    // A 10 by 10 grid uses 100 colours per vertex but 81 per face. With 50 colours present and
    // per-face colouring, index 60 is accepted and index 81 is not.
    const int needed = colorPerVertex.getValue() ? x * z : quadCount(x, z);
    const int have = col->color.getNum();
    if (index >= have && index >= needed)
        return;   // neither an existing colour nor one the grid uses
    const SbColor value = c;   // `c` may live in the list that grows
    // Fills the gap with grey up to the entry before `index`, which set1Value then appends.
    if (index > have)
        growFilled(col->color, index);
    col->color.set1Value(index, value);
    placeColours(index, index + 1);
}

// Extends the material indices and the colour list to what the grid needs and never shortens
// either. It goes by the binding's value, not by colorPerVertex, so updateBinding must have run
// before.
void MwElevationGrid::updateColorIndices()
{
    const int m = faceSet->materialIndex.getNum();
    MwColor *col = colourNode();
    int x, z;
    if (!col || !gridSize(xDimension.getValue(), zDimension.getValue(), x, z))
        return;
    if (col->rgb.isConnected())
        col->rgb.disconnect();
    int colours, indices;
    switch (binding->value.getValue()) {
    case SoMaterialBinding::PER_FACE_INDEXED:
        colours = indices = quadCount(x, z);
        break;
    case SoMaterialBinding::PER_VERTEX_INDEXED:
        colours = x * z;
        // One index for each entry of coordIndex, the -1 entries included, so the faces must have
        // been built already.
        indices = faceSet->coordIndex.getNum();
        break;
    default:
        return;
    }
    // A single entry can be the library's default of -1, and the loop below starts after it.
    if (m == 1)
        faceSet->materialIndex.set1Value(0, 0);
    if (indices > m) {
        faceSet->materialIndex.setNum(indices);
        int32_t *mi = faceSet->materialIndex.startEditing();
        // Each index is its own number because placeColours lays rgb out in the order of the
        // faces.
        for (int i = m; i < indices; i++)
            mi[i] = i;
        faceSet->materialIndex.finishEditing();
    }
    const int had = col->color.getNum();
    if (had < colours) {
        growFilled(col->color, colours);
        // Only the grey colours just added need laying out; the earlier ones are in rgb from
        // previous calls.
        placeColours(had, colours);
    }
}

// Colours are copied into a node of this grid's own, while the normal and texture-coordinate nodes
// are shared with the source. A null source and the grid itself are ignored.
void MwElevationGrid::copyFrom(const MwElevationGrid *source)
{
    if (!source || source == this)
        return;
    MwColor *from = source->colourNode();
    if (!from) {
        color.setValue(nullptr);
    } else {
        MwColor *mine = colourNode();
        if (!mine) {
            mine = new MwColor;
            mine->rgb.disconnect();
            color.setValue(mine);
        }
        // When both grids already hold the same colour node there is nothing to copy.
        if (mine != from) {
            if (mine->rgb.isConnected())
                mine->rgb.disconnect();
            mwfaceset::copyList<SoMFColor>(mine->color, from->color);
            mwfaceset::copyList<SoMFColor>(mine->rgb, from->rgb);
        }
    }
    normal.setValue(source->normal.getValue());
    texCoord.setValue(source->texCoord.getValue());

    mwfaceset::copyList<SoMFFloat>(height, source->height);
    ccw = source->ccw.getValue();
    colorPerVertex = source->colorPerVertex.getValue();
    creaseAngle = source->creaseAngle.getValue();
    normalPerVertex = source->normalPerVertex.getValue();
    solid = source->solid.getValue();
    xDimension = source->xDimension.getValue();
    xSpacing = source->xSpacing.getValue();
    zDimension = source->zDimension.getValue();
    zSpacing = source->zSpacing.getValue();

    // A field the source leaves at its default is not written for this node
    // either: a copy written out reads the same as the original.
    SoField *mine[] = {&color, &normal, &texCoord, &ccw, &colorPerVertex, &creaseAngle, &normalPerVertex,
                       &solid, &xDimension, &xSpacing, &zDimension, &zSpacing, &height};
    const SoField *theirs[] = {&source->color, &source->normal, &source->texCoord, &source->ccw,
                               &source->colorPerVertex, &source->creaseAngle, &source->normalPerVertex,
                               &source->solid, &source->xDimension, &source->xSpacing, &source->zDimension,
                               &source->zSpacing, &source->height};
    // Has to come after all the assignments, because setting a value clears a field's default
    // mark.
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; i++)
        mine[i]->setDefault(theirs[i]->isDefault());

    // FALSE copies values without connections, which would tie these hints to the source's
    // creaseAngle. The face set brings its material indices along, and the rebuild below does not
    // touch those.
    hints->copyFieldValues(source->hints, FALSE);
    faceSet->copyFieldValues(source->faceSet, FALSE);
    binding->value = source->binding->value.getValue();
    mwfaceset::copyList<SoMFVec3f>(coords->point, source->coords->point);

    built = FALSE;
    rebuildGeometry();
}

// ---------------------------------------------------------------------------
// Sensors

void MwElevationGrid::ccwChangedCB(void *data, SoSensor *)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(data);
    g->beginEdit();
    g->hints->vertexOrdering =
        g->ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::UNKNOWN_ORDERING;
    // A change of winding reorders the corners of every quad, so the whole index list is written
    // again.
    g->rebuildGeometry();
    // The corner positions of a vertex depend on the winding.
    if (g->colourNode() && g->colorPerVertex.getValue())
        g->placeColours(0, g->colourNode()->color.getNum());
    g->endEdit();
}

void MwElevationGrid::solidChangedCB(void *data, SoSensor *)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(data);
    g->beginEdit();
    g->hints->shapeType = g->solid.getValue() ? SoShapeHints::SOLID : SoShapeHints::UNKNOWN_SHAPE_TYPE;
    g->rebuildGeometry();
    g->endEdit();
}

void MwElevationGrid::heightChangedCB(void *data, SoSensor *)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(data);
    g->beginEdit();
    // Only the y values of existing points are patched, and the faces stay as they are. The counts
    // can differ, for example when a dimension has changed but the grid is not rebuilt yet;
    // heights beyond the last point are ignored.
    const int n = std::min(g->height.getNum(), g->coords->point.getNum());
    if (n > 0) {
        const float *h = g->height.getValues(0);
        SbVec3f *p = g->coords->point.startEditing();
        for (int i = 0; i < n; i++)
            if (p[i][1] != h[i])
                p[i][1] = h[i];
        g->coords->point.finishEditing();
    }
    g->endEdit();
}

void MwElevationGrid::xDimensionChangedCB(void *grid, SoSensor *sensor)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(grid);
    if (!g)
        return;
    g->beginEdit();
    MwColor *col = g->colourNode();
    int x, z;
    // Without colours there are no lists to rearrange, so the mesh is rebuilt at once, whoever
    // made the call.
    if (!col) {
        g->built = FALSE;
        g->rebuildGeometry();
    } else {
        // Per-face colours skip this block and keep their quad numbers.
        if (g->colorPerVertex.getValue() && gridSize(g->xDimension.getValue(), g->zDimension.getValue(), x, z)) {
            // Colour k stays with vertex number k.
            const int n = x * z;
            // Going from 3 by 2 to 4 by 2 keeps colours 0 to 5 and makes 6 and 7 grey. Vertex 4
            // moves from row 1, column 1 to row 1, column 0 and takes its colour with it. The copy
            // is needed because the list is emptied before it grows.
            const int keep = std::min(n, col->color.getNum());
            std::vector<SbColor> kept(col->color.getValues(0), col->color.getValues(0) + keep);
            col->color.setNum(0);
            if (col->rgb.isConnected())
                col->rgb.disconnect();
            // The positions in rgb depend on the row length, so none of the former entries can be
            // kept.
            col->rgb.setNum(0);
            growFilled(col->color, n);
            if (keep > 0)
                col->color.setValues(0, keep, kept.data());
            g->placeColours(0, n);
        }
        // A change that did not come from the grid editor (which rebuilds
        // itself) leaves the faces to the next traversal.
        if (sensor)
            g->built = FALSE;
    }
    g->endEdit();
}

void MwElevationGrid::zDimensionChangedCB(void *data, SoSensor *)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(data);
    g->beginEdit();
    // Rows are added or dropped at the end, so vertex numbers and their colours stay valid and the
    // colour list needs no rearranging.
    g->built = FALSE;
    g->rebuildGeometry();
    // New rows get grey colours, and the former last row's vertices become
    // corners of the quads below them.
    if (MwColor *col = g->colourNode()) {
        // Must follow the rebuild, whose new index count it reads, and come before placeColours,
        // which can lay out only colours that exist. Going from 3 by 2 to 3 by 3, vertex 3 has
        // position 1 and gains position 10.
        g->updateColorIndices();
        g->placeColours(0, col->color.getNum());
    }
    g->endEdit();
}

// Completes the colours after a traversal has built the mesh and set the binding with the sensors
// attached.
void MwElevationGrid::bindingChangedCB(void *data, SoSensor *)
{
    MwElevationGrid *g = static_cast<MwElevationGrid *>(data);
    g->beginEdit();
    g->updateColorIndices();
    g->endEdit();
}

// ---------------------------------------------------------------------------
// Reading, writing, traversals

SbBool MwElevationGrid::readInstance(SoInput *in, unsigned short)
{
    // Detached first, so that reading the fields does not schedule a rebuild for each of them.
    attachSensors(FALSE);
    const SbBool ok = MwDataLink::readInstance(in);
    MwRuntime::enableNotify(this, FALSE);
    // The sensors did not see the values that were read, so both hints are set here by hand.
    hints->vertexOrdering = ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::UNKNOWN_ORDERING;
    hints->shapeType = solid.getValue() ? SoShapeHints::SOLID : SoShapeHints::UNKNOWN_SHAPE_TYPE;
    // Colours need the faces and the binding, so a coloured grid is built now. A new grid without
    // colours is still unbuilt and waits for its first traversal.
    if (MwColor *col = colourNode()) {
        rebuildGeometry();
        updateColorIndices();
        if (col->rgb.isConnected())
            col->rgb.disconnect();
        // Emptied so that the layout starts from grey and not from entries that were there before.
        col->rgb.setNum(0);
        placeColours(0, col->color.getNum());
    }
    MwRuntime::enableNotify(this, TRUE);
    attachSensors(TRUE);
    return ok;
}

void MwElevationGrid::write(SoWriteAction *action)
{
    // The generated children are not part of the VRML node: only the fields
    // are written.
    MwRuntime::enableNotify(this, FALSE);
    if (!countingPass(action)) {
        SoOutput *out = action->getOutput();
        // Fields and footer are written only when this returns false.
        if (!MwDataLink::writeHeader(out, this)) {
            // An empty normal or texture-coordinate node is left out.
            SoSFNode *fields[2] = {&normal, &texCoord};
            SoNode *kept[2] = {nullptr, nullptr};
            SbBool wasDefault[2] = {FALSE, FALSE};
            for (int i = 0; i < 2; i++) {
                SoNode *n = fields[i]->getValue();
                const bool empty =
                    n && ((n->isOfType(SoNormal::getClassTypeId()) && static_cast<SoNormal *>(n)->vector.getNum() == 0) ||
                          (n->isOfType(SoTextureCoordinate2::getClassTypeId()) &&
                           static_cast<SoTextureCoordinate2 *>(n)->point.getNum() == 0));
                // A connected field is left alone, and so is one whose node holds data.
                if (!empty || fields[i]->isConnected())
                    continue;
                kept[i] = n;
                // Keeps the node alive while the field holds null; it is released once the field
                // has it back.
                n->ref();
                wasDefault[i] = fields[i]->isDefault();
                fields[i]->setValue(nullptr);
                fields[i]->setDefault(TRUE);
            }
            writeFields(out, TRUE);
            for (int i = 0; i < 2; i++) {
                if (!kept[i])
                    continue;
                // The value goes back before the default mark, since setting it would clear the
                // mark.
                fields[i]->setValue(kept[i]);
                fields[i]->setDefault(wasDefault[i]);
                kept[i]->unref();
            }
            MwDataLink::writeFooter(out);
        }
    }
    MwRuntime::enableNotify(this, TRUE);
}

// These nodes sit in fields and not among the children, so the group's own traversal does not
// reach them. They go first because the face set draws with the state they leave behind; a null or
// a node of another type is skipped.
void MwElevationGrid::traverseDataNodes(SoAction *action)
{
    if (MwColor *col = colourNode())
        action->traverse(col);
    SoNode *n = normal.getValue();
    if (n && n->isOfType(SoNormal::getClassTypeId()))
        action->traverse(n);
    SoNode *t = texCoord.getValue();
    if (t && t->isOfType(SoTextureCoordinate2::getClassTypeId()))
        action->traverse(t);
}

void MwElevationGrid::GLRender(SoGLRenderAction *action)
{
    // Building comes before anything is traversed, so that the children are not changed while the
    // group walks them.
    buildIfNeeded();
    traverseDataNodes(action);
    SoGroup::GLRender(action);
}

void MwElevationGrid::callback(SoCallbackAction *action)
{
    buildIfNeeded();
    traverseDataNodes(action);
    SoGroup::callback(action);
}

void MwElevationGrid::getBoundingBox(SoGetBoundingBoxAction *action)
{
    // The box is taken from the generated points, so a grid that is out of date would give its
    // former extent.
    buildIfNeeded();
    traverseDataNodes(action);
    SoGroup::getBoundingBox(action);
}

void MwElevationGrid::pick(SoPickAction *action)
{
    // Needed here as well: a pick can come before the next redraw and would otherwise test the
    // former faces.
    buildIfNeeded();
    SoGroup::pick(action);
}
