/*
 * Checks elevation grids from insertion or parsing through to the generated faces, the colours
 * laid out over them, and the text written back. Tests get a grid from readGrid or newGrid, change
 * its fields, then drain the sensors, traverse or rebuild before looking at the four generated
 * children. Much of the arithmetic rests on one layout: vertex v stands at column v % xDimension
 * and row v / xDimension, and each quad takes five face-set positions, four corners and a -1. Both
 * makers hand over a reference, which the test must give back with unref.
 */
#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwNormal.h"
#include "nodes/MwShape.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Parses one grid from its field text. A parse failure or a node of another type is recorded as a
// failure and gives null, so callers must check before use; a node of the wrong type is released
// here. Otherwise the caller owns the reference.
MwElevationGrid *readGrid(const std::string &body)
{
    SoNode *n = qbtest::parseOne("ElevationGrid { " + body + " }");
    EXPECT_NE(n, nullptr) << body;
    if (n && n->getTypeId() != MwElevationGrid::getClassTypeId()) {
        ADD_FAILURE() << "not a grid: " << body;
        n->unref();
        return nullptr;
    }
    return static_cast<MwElevationGrid *>(n);
}

// A grid as the user inserts it: flat, 10 x 10.
MwElevationGrid *newGrid()
{
    // A new node starts with a reference count of zero; it is referenced before anything else can
    // take and drop a reference and so delete it.
    MwElevationGrid *g = new MwElevationGrid;
    g->ref();
    g->setStartValues();
    return g;
}

// The generated children: shape hints, coordinates, binding, face set.
SoShapeHints *hintsOf(MwElevationGrid *g) { return static_cast<SoShapeHints *>(g->getChild(0)); }
// These accessors cast by position without a check, so they depend on the child order and must not
// be used once the children have been released.
SoCoordinate3 *coordsOf(MwElevationGrid *g) { return static_cast<SoCoordinate3 *>(g->getChild(1)); }
SoMaterialBinding *bindingOf(MwElevationGrid *g) { return static_cast<SoMaterialBinding *>(g->getChild(2)); }
SoIndexedFaceSet *facesOf(MwElevationGrid *g) { return static_cast<SoIndexedFaceSet *>(g->getChild(3)); }
// Null when the grid has no colour node.
MwColor *colourOf(MwElevationGrid *g) { return static_cast<MwColor *>(g->color.getValue()); }

// A bounding-box traversal, which builds a grid on request.
void traverse(SoNode *n)
{
    SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
    bb.apply(n);
}

// Counts the triangles the shapes below n produce. The callback action hands each primitive to a
// plain function pointer, so the lambda captures nothing and reaches the counter through the user
// data. The action is a traversal as well, so tests can call this without calling traverse first.
int triangleCount(SoNode *n)
{
    int count = 0;
    SoCallbackAction cb;
    cb.addTriangleCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
           const SoPrimitiveVertex *) { ++*static_cast<int *>(data); },
        &count);
    cb.apply(n);
    return count;
}

// Every face-set position that names a vertex carries that vertex's colour
// in rgb, and materialIndex is the identity over the face set.
void expectVertexColoursLaidOut(MwElevationGrid *g)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    MwColor *c = colourOf(g);
    ASSERT_NE(c, nullptr);
    const SoMFInt32 &ci = facesOf(g)->coordIndex;
    const SoMFInt32 &mi = facesOf(g)->materialIndex;
    ASSERT_EQ(bindingOf(g)->value.getValue(), SoMaterialBinding::PER_VERTEX_INDEXED);
    ASSERT_GE(mi.getNum(), ci.getNum());
    // One less is enough, because the last face-set position holds the closing -1, which needs no
    // colour.
    ASSERT_GE(c->rgb.getNum(), ci.getNum() - 1);
    for (int p = 0; p < ci.getNum(); p++) {
        // A negative entry ends a quad and names no vertex.
        if (ci[p] < 0)
            continue;
        EXPECT_EQ(mi[p], p);
        // Checked before the next line uses the entry as an index into the colour list.
        ASSERT_LT(ci[p], c->color.getNum());
        EXPECT_EQ(c->rgb[p], c->color[ci[p]]) << "position " << p;
    }
}

// The padding colour for missing entries. The tests compare it exactly, so it has to match the
// grid's own value to the last digit.
const SbColor kGrey(0.801f, 0.801f, 0.801f);

}  // namespace

// The defaults are checked before a traversal, the generated geometry after it, and the written
// text last.
TEST(ElevationGrid, InsertedGridIsAFlatTenByTenGrid)
{
    MwElevationGrid *g = newGrid();
    EXPECT_EQ(g->xDimension.getValue(), 10);
    EXPECT_EQ(g->zDimension.getValue(), 10);
    EXPECT_EQ(g->xSpacing.getValue(), 1.0f);
    EXPECT_EQ(g->zSpacing.getValue(), 1.0f);
    ASSERT_EQ(g->height.getNum(), 100);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(g->height[i], 0.0f);
    ASSERT_NE(g->normal.getValue(), nullptr);
    EXPECT_EQ(g->normal.getValue()->getTypeId(), MwNormal::getClassTypeId());
    // Setting the start values alone generates no faces; the traversal below does.
    EXPECT_FALSE(g->isBuilt());

    traverse(g);
    EXPECT_TRUE(g->isBuilt());
    EXPECT_EQ(coordsOf(g)->point.getNum(), 100);
    // Vertex 23 in rows of 10 is column 3, row 2, hence x = 3 and z = 2 at spacing 1.
    EXPECT_EQ(coordsOf(g)->point[23], SbVec3f(3, 0, 2));
    // 9 x 9 quads at five positions each make 405, and two triangles per quad make 162.
    EXPECT_EQ(facesOf(g)->coordIndex.getNum(), 405);
    EXPECT_EQ(triangleCount(g), 162);
    EXPECT_EQ(bindingOf(g)->value.getValue(), SoMaterialBinding::OVERALL);
    EXPECT_EQ(hintsOf(g)->vertexOrdering.getValue(), SoShapeHints::COUNTERCLOCKWISE);
    EXPECT_EQ(hintsOf(g)->shapeType.getValue(), SoShapeHints::SOLID);
    EXPECT_EQ(hintsOf(g)->faceType.getValue(), SoShapeHints::CONVEX);

    const std::string text = qbtest::write(g);
    EXPECT_NE(text.find("xDimension 10"), std::string::npos) << text;
    EXPECT_NE(text.find("height"), std::string::npos) << text;
    // The grid holds a normal node, but an empty one must not show up in the file.
    EXPECT_EQ(text.find("normal"), std::string::npos) << text;
    // The empty normal is back after writing, and so are the children.
    EXPECT_NE(g->normal.getValue(), nullptr);
    EXPECT_EQ(g->getNumChildren(), 4);
    g->unref();
}

// Both windings start a quad at the same corner and differ in which neighbour comes next: one row
// down (10) counter-clockwise, one column along (1) clockwise.
TEST(ElevationGrid, CcwFalseReversesEveryQuad)
{
    const int ccwQuad[5] = {0, 10, 11, 1, -1};
    const int cwQuad[5] = {0, 1, 11, 10, -1};
    MwElevationGrid *g = newGrid();
    traverse(g);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(facesOf(g)->coordIndex[i], ccwQuad[i]);
    g->ccw = FALSE;
    // The change of ccw reaches the faces through a sensor, so the queue has to run before the
    // indices are read.
    qbtest::drainSensors();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(facesOf(g)->coordIndex[i], cwQuad[i]);
    // Position 400 opens quad 80, the one at column 8, row 8, whose first corner is vertex 8 * 10
    // + 8 = 88.
    EXPECT_EQ(facesOf(g)->coordIndex[405 - 5], 88);   // the last quad starts at its own corner
    EXPECT_EQ(hintsOf(g)->vertexOrdering.getValue(), SoShapeHints::UNKNOWN_ORDERING);
    g->unref();

    // Read from a file, the hints follow the fields as well.
    g = readGrid("xDimension 2 zDimension 2 ccw FALSE solid FALSE");
    ASSERT_NE(g, nullptr);
    traverse(g);
    EXPECT_EQ(hintsOf(g)->vertexOrdering.getValue(), SoShapeHints::UNKNOWN_ORDERING);
    EXPECT_EQ(hintsOf(g)->shapeType.getValue(), SoShapeHints::UNKNOWN_SHAPE_TYPE);
    // In a 2 x 2 grid the second corner is vertex 1 when clockwise and would be vertex 2 when
    // counter-clockwise.
    EXPECT_EQ(facesOf(g)->coordIndex[1], 1);
    g->unref();
}

// Covers a list that is too long and one that is too short. In both cases the points follow the
// dimensions, while the height field keeps its own length.
TEST(ElevationGrid, MissingHeightsAreDrawnAtZeroAndTheListKeptAsGiven)
{
    MwElevationGrid *g = readGrid("xDimension 2 zDimension 2 height [ 1 2 3 4 5 6 ]");
    ASSERT_NE(g, nullptr);
    traverse(g);
    EXPECT_EQ(g->height.getNum(), 6);
    ASSERT_EQ(coordsOf(g)->point.getNum(), 4);
    // Vertex 3 is column 1, row 1 and takes the fourth height; the values 5 and 6 have no vertex.
    EXPECT_EQ(coordsOf(g)->point[3], SbVec3f(1, 4, 1));
    g->unref();

    g = readGrid("xDimension 3 zDimension 2 xSpacing 0.5 zSpacing 2 height [ 7 0 0 0 0 ]");
    ASSERT_NE(g, nullptr);
    traverse(g);
    EXPECT_EQ(g->height.getNum(), 5);
    ASSERT_EQ(coordsOf(g)->point.getNum(), 6);
    EXPECT_EQ(coordsOf(g)->point[0], SbVec3f(0, 7, 0));
    // Vertex 5 is column 2, row 1: x = 2 * 0.5, z = 1 * 2, and its absent height counts as 0.
    EXPECT_EQ(coordsOf(g)->point[5], SbVec3f(1, 0, 2));
    // Writing must not fill up the list either: five heights go out and five come back.
    SoNode *again = qbtest::parseOne(qbtest::write(g));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<MwElevationGrid *>(again)->height.getNum(), 5);
    again->unref();

    // A later height change moves the points without a rebuild.
    g->height.set1Value(4, 2.5f);
    qbtest::drainSensors();
    EXPECT_EQ(coordsOf(g)->point[4], SbVec3f(0.5f, 2.5f, 2));
    g->unref();
}

// The four results belong to the quads up-right, up-left, down-left and down-right of the vertex,
// in that order; a negative value means there is no such quad. In a 3 x 3 grid, counter-clockwise,
// quad 0 holds vertices 0, 3, 4, 1 at positions 0 to 3, so vertex 4 is found at position 2. Quads
// 1, 2 and 3 hold it at 6, 13 and 15.
TEST(ElevationGrid, VertexCornerPositions)
{
    // A marker in the table, not an expected result: where it stands, the test accepts any value
    // below zero, elsewhere the exact number.
    const int neg = INT_MIN;   // any negative position
    struct Case {
        int x, z;
        bool ccw;
        int vertex;
        int expected[4];
    } cases[] = {
        {3, 3, true, 4, {6, 2, 13, 15}},
        {3, 3, false, 4, {8, 2, 11, 15}},
        {3, 3, true, 0, {neg, -1, -1, 0}},
        {3, 3, true, 2, {-1, neg, 8, -1}},
        {3, 3, false, 2, {-1, neg, 6, -1}},
        {3, 3, true, 6, {11, -1, -1, -1}},
        {3, 3, true, 8, {-1, 17, -1, -1}},
        {3, 2, true, 1, {neg, neg, 3, 5}},
        {3, 2, false, 1, {neg, neg, 1, 5}},
        {1, 3, true, 1, {-1, -1, -1, -1}},
        {0, 3, true, 0, {-1, -1, -1, -1}},
        {3, 3, true, 9, {-1, -1, -1, -1}},
        {3, 3, true, -1, {-1, -1, -1, -1}},
        {-3, -3, true, 4, {-1, -1, -1, -1}},
    };
    MwElevationGrid *g = newGrid();
    // The last case has two negative dimensions, whose product 9 is positive. Vertex 4 would pass
    // a check against the product alone, so each dimension has to be tested by itself.
    for (const Case &c : cases) {
        g->xDimension = c.x;
        g->zDimension = c.z;
        g->ccw = c.ccw;
        int got[4];
        g->getVertexCornerIndices(c.vertex, &got[0], &got[1], &got[2], &got[3]);
        for (int k = 0; k < 4; k++) {
            if (c.expected[k] == neg)
                EXPECT_LT(got[k], 0) << c.x << "x" << c.z << " vertex " << c.vertex << " corner " << k;
            else
                EXPECT_EQ(got[k], c.expected[k]) << c.x << "x" << c.z << " vertex " << c.vertex << " corner " << k;
        }
    }
    g->unref();
}

// Checks both directions. A position reported for a vertex must hold that vertex, and the tally
// then shows that no corner was left out or reported twice and that no separator was reported.
TEST(ElevationGrid, CornerPositionsMatchTheBuiltFaces)
{
    // For several grids in both windings, the positions of each vertex are
    // exactly the face-set positions that name it.
    const int sizes[][2] = {{2, 2}, {3, 2}, {2, 5}, {4, 3}, {6, 5}};
    MwElevationGrid *g = newGrid();
    for (const auto &s : sizes)
        for (SbBool cc : {TRUE, FALSE}) {
            g->xDimension = s[0];
            g->zDimension = s[1];
            g->ccw = cc;
            qbtest::drainSensors();
            // Rebuilt explicitly, since the faces must belong to the present size before they are
            // compared.
            g->rebuildGeometry();
            const SoMFInt32 &ci = facesOf(g)->coordIndex;
            std::vector<int> seen(ci.getNum(), 0);
            for (int v = 0; v < s[0] * s[1]; v++) {
                int pos[4];
                g->getVertexCornerIndices(v, &pos[0], &pos[1], &pos[2], &pos[3]);
                for (int p : pos) {
                    if (p < 0)
                        continue;
                    ASSERT_LT(p, ci.getNum());
                    EXPECT_EQ(ci[p], v) << s[0] << "x" << s[1] << " ccw " << cc;
                    seen[p]++;
                }
            }
            // In a 3 x 2 grid, for instance, eight of the ten positions are seen once and the two
            // separators not at all.
            for (int p = 0; p < ci.getNum(); p++)
                EXPECT_EQ(seen[p], ci[p] >= 0 ? 1 : 0) << "position " << p;
        }
    g->unref();
}

// Colours are given one per vertex but drawn one per corner, so a vertex shared by two quads needs
// its colour twice in rgb. The test follows that layout through reading, a change of winding,
// setColor and drawing.
TEST(ElevationGrid, PerVertexColoursStandAtTheirCorners)
{
    MwElevationGrid *g = readGrid("xDimension 3 zDimension 2 color Color { color [ 1 0 0, 0 1 0, 0 0 1, "
                                  "1 1 0, 0 1 1, 1 0 1 ] }");
    ASSERT_NE(g, nullptr);
    MwColor *c = colourOf(g);
    ASSERT_NE(c, nullptr);
    // The rgb field is ordered by face-set position and color by vertex, so a direct field
    // connection between them would overwrite the layout.
    EXPECT_FALSE(c->rgb.isConnected());
    const SbColor green(0, 1, 0);
    // Green belongs to vertex 1, which is the last corner of quad 0 (position 3) and the first of
    // quad 1 (position 5).
    EXPECT_EQ(c->rgb[5], green);
    EXPECT_EQ(c->rgb[3], green);
    int greens = 0;
    for (int p = 0; p < c->rgb.getNum(); p++)
        greens += c->rgb[p] == green;
    EXPECT_EQ(greens, 2);
    expectVertexColoursLaidOut(g);

    // The winding moves the corners; the colours follow.
    g->ccw = FALSE;
    qbtest::drainSensors();
    // Clockwise, quad 0 runs 0, 1, 4, 3, so vertex 1 moves from position 3 to 1; as the first
    // corner of quad 1 it stays at 5.
    EXPECT_EQ(c->rgb[1], green);
    EXPECT_EQ(c->rgb[5], green);
    expectVertexColoursLaidOut(g);

    // setColor puts the colour at every corner of the vertex.
    const SbColor white(1, 1, 1);
    // Vertex 4 is shared by both quads, so one call has to change two entries of rgb, at positions
    // 2 and 8.
    g->setColor(4, white);
    EXPECT_EQ(c->color[4], white);
    expectVertexColoursLaidOut(g);

    // Drawn, every vertex of quad 0 takes its colour.
    SoCallbackAction cb;
    struct Seen {
        int wrong = 0, count = 0;
        MwColor *c;
    } seen;
    seen.c = c;
    cb.addTriangleCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
           const SoPrimitiveVertex *d) {
            Seen *s = static_cast<Seen *>(data);
            for (const SoPrimitiveVertex *v : {a, b, d}) {
                s->count++;
                // Recovers the vertex number from the drawn point; adding 0.5 before the cast
                // rounds to the nearest whole number. The point (1, y, 1) gives 1 + 3 * 1 = 4.
                const int vertex = static_cast<int>(v->getPoint()[0] + 0.5f) + 3 * static_cast<int>(v->getPoint()[2] + 0.5f);
                if (s->c->rgb[v->getMaterialIndex()] != s->c->color[vertex])
                    s->wrong++;
            }
        },
        &seen);
    g->xSpacing = 1;   // points at whole numbers: vertex = x + 3z
    g->zSpacing = 1;
    g->rebuildGeometry();
    cb.apply(g);
    // Two quads give four triangles with three vertices each. The count also shows that the
    // callback ran, without which zero wrong vertices would prove nothing.
    EXPECT_EQ(seen.count, 12);
    EXPECT_EQ(seen.wrong, 0);
    g->unref();
}

// The colour list is filled up to one entry per vertex, or per quad when colorPerVertex is FALSE.
// No traversal comes first, so the padding has to be there as soon as the grid is read.
TEST(ElevationGrid, MissingColoursArePaddedGrey)
{
    MwElevationGrid *g = readGrid("xDimension 3 zDimension 3 color Color { color [ 1 0 0, 0 0 1 ] }");
    ASSERT_NE(g, nullptr);
    MwColor *c = colourOf(g);
    ASSERT_EQ(c->color.getNum(), 9);
    EXPECT_EQ(c->color[0], SbColor(1, 0, 0));
    EXPECT_EQ(c->color[1], SbColor(0, 0, 1));
    for (int i = 2; i < 9; i++)
        EXPECT_EQ(c->color[i], kGrey);
    expectVertexColoursLaidOut(g);
    g->unref();

    // Per face: the quads take their colours in order; missing ones are grey.
    g = readGrid("xDimension 3 zDimension 3 colorPerVertex FALSE color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }");
    ASSERT_NE(g, nullptr);
    c = colourOf(g);
    EXPECT_EQ(bindingOf(g)->value.getValue(), SoMaterialBinding::PER_FACE_INDEXED);
    // A 3 x 3 grid has 2 x 2 quads, so the three given colours gain a single grey one.
    ASSERT_EQ(c->color.getNum(), 4);
    EXPECT_EQ(c->color[3], kGrey);
    ASSERT_GE(c->rgb.getNum(), 4);
    // With this binding there is one material index per quad, not one per face-set position.
    ASSERT_EQ(facesOf(g)->materialIndex.getNum(), 4);
    for (int q = 0; q < 4; q++) {
        EXPECT_EQ(c->rgb[q], c->color[q]);
        EXPECT_EQ(facesOf(g)->materialIndex[q], q);
    }
    // Here the number passed to setColor is that of a quad, not of a vertex.
    g->setColor(3, SbColor(1, 1, 1));
    EXPECT_EQ(c->rgb[3], SbColor(1, 1, 1));
    g->unref();
}

// A colour stays with its vertex number, not its place. Vertex 4 is column 0, row 1 at width 4,
// but column 1, row 1 at width 3, and keeps colour 4. The list is cut from 12 entries to 9.
TEST(ElevationGrid, NarrowingAColouredGridKeepsColoursByNumber)
{
    std::string colours;
    // Twelve different reds, so that a colour that ends up at the wrong vertex shows.
    for (int i = 0; i < 12; i++)
        colours += std::to_string(i / 12.0) + " 0 1 ";
    const std::string body = "xDimension 4 zDimension 3 color Color { color [ " + colours + "] }";

    // As the grid editor does it: set, rebuild, indices, colours.
    MwElevationGrid *g = readGrid(body);
    ASSERT_NE(g, nullptr);
    // Copied out first, because narrowing the grid changes the list it points into.
    std::vector<SbColor> before(colourOf(g)->color.getValues(0), colourOf(g)->color.getValues(0) + 12);
    g->xDimension = 3;
    g->rebuildGeometry();
    g->updateColorIndices();
    // Called by hand in place of the sensor, so the colours are trimmed without draining the
    // queue.
    MwElevationGrid::xDimensionChangedCB(g, nullptr);
    ASSERT_EQ(colourOf(g)->color.getNum(), 9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(colourOf(g)->color[i], before[i]);
    expectVertexColoursLaidOut(g);
    g->unref();

    // A change from elsewhere reaches the faces at the next traversal.
    g = readGrid(body);
    ASSERT_NE(g, nullptr);
    g->xDimension = 3;
    qbtest::drainSensors();
    traverse(g);
    qbtest::drainSensors();
    // Two by two quads at five positions; at the old width it would be 30.
    EXPECT_EQ(facesOf(g)->coordIndex.getNum(), 20);
    ASSERT_EQ(colourOf(g)->color.getNum(), 9);
    expectVertexColoursLaidOut(g);

    // Adding a row: the new vertices are grey, the former last row is coloured
    // at its new corners.
    g->zDimension = 4;
    qbtest::drainSensors();
    // Three columns by four rows; vertices 9 to 11 are new.
    ASSERT_EQ(colourOf(g)->color.getNum(), 12);
    EXPECT_EQ(colourOf(g)->color[11], kGrey);
    expectVertexColoursLaidOut(g);
    g->unref();
}

// Calls that have nothing to colour must neither create a colour node nor lengthen a list.
TEST(ElevationGrid, SetColorWithoutColourNodeDoesNothing)
{
    MwElevationGrid *g = newGrid();
    g->setColor(0, SbColor(1, 0, 0));
    g->updateColorIndices();
    EXPECT_EQ(g->color.getValue(), nullptr);
    g->unref();

    // Far beyond the grid and the colour list: ignored.
    g = readGrid("xDimension 2 zDimension 2 color Color { color [ 1 0 0 ] }");
    ASSERT_NE(g, nullptr);
    g->setColor(1000000, SbColor(1, 0, 0));
    // One colour was given and padding made it four, one for each vertex; the far index adds none.
    EXPECT_EQ(colourOf(g)->color.getNum(), 4);
    g->unref();
}

// Dimensions that give no quads, or far too many, must leave the face set empty and the lists
// short. A single row or column still has its points: 1 x 3 gives three points and no face. For
// 100000 x 100000 the product is 10000000000, beyond a 32-bit int, and the user must be told.
TEST(ElevationGrid, HostileDimensionsBuildNoFaces)
{
    struct Case {
        const char *body;
        int points;
        bool message;
    } cases[] = {
        {"xDimension 0 zDimension 3 color Color { color [ 1 0 0 ] }", 0, false},
        {"xDimension 1 zDimension 3 color Color { color [ 1 0 0 ] }", 3, false},
        {"xDimension 3 zDimension 1 colorPerVertex FALSE color Color { color [ 1 0 0 ] }", 3, false},
        {"xDimension 0 zDimension 0 colorPerVertex FALSE color Color { color [ 1 0 0 ] }", 0, false},
        {"xDimension -3 zDimension -4 color Color { color [ 1 0 0 ] }", 0, false},
        {"xDimension -3 zDimension 4", 0, false},
        {"xDimension 100000 zDimension 100000", 0, true},
        {"xDimension 100000 zDimension 100000 color Color { color [ 1 0 0 ] }", 0, true},
    };
    for (const Case &c : cases) {
        // Messages add up, so each case starts with an empty list; otherwise one case could be
        // credited with the message of another.
        qbtest::clearMessages();
        MwElevationGrid *g = readGrid(c.body);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(triangleCount(g), 0) << c.body;
        EXPECT_EQ(coordsOf(g)->point.getNum(), c.points) << c.body;
        EXPECT_EQ(facesOf(g)->coordIndex.getNum(), 0) << c.body;
        EXPECT_LE(g->height.getNum(), 100) << c.body;
        if (MwColor *col = colourOf(g)) {
            // Padding must not run away either: the largest grid here that gets points has three.
            EXPECT_LE(col->color.getNum(), 3) << c.body;
        }
        int f, s, t, o;
        g->getVertexCornerIndices(0, &f, &s, &t, &o);
        // This includes the huge grids: no faces were built, so even vertex 0 has no position to
        // report.
        EXPECT_TRUE(f < 0 && s < 0 && t < 0 && o < 0) << c.body;
        const auto msgs = qbtest::messages();
        bool said = false;
        for (const MwMessage &m : msgs)
            said = said || m.text == "Out of memory: Creating elevation grid";
        EXPECT_EQ(said, c.message) << c.body;
        g->unref();
    }
    qbtest::clearMessages();
}

// One normal and one texture coordinate stand against nine vertices. Drawing has to cope with
// that, and both nodes must still be written, unlike the empty normal of an inserted grid.
TEST(ElevationGrid, TooFewNormalsOrTextureCoordinatesAreNotReadPast)
{
    MwElevationGrid *g = readGrid("xDimension 3 zDimension 3 normal Normal { vector [ 0 1 0 ] } "
                                  "texCoord TextureCoordinate { point [ 0 0 ] }");
    ASSERT_NE(g, nullptr);
    EXPECT_GE(triangleCount(g), 0);   // must not read outside the short lists
    const std::string text = qbtest::write(g);
    EXPECT_NE(text.find("normal Normal"), std::string::npos) << text;
    EXPECT_NE(text.find("texCoord TextureCoordinate"), std::string::npos) << text;
    g->unref();
}

// The texture coordinates and normal are shared with the source, while the colour node is a
// separate one with equal contents, so that recolouring the copy leaves the source alone.
TEST(ElevationGrid, CopyFromMakesAnEqualGrid)
{
    MwElevationGrid *src = readGrid("xDimension 3 zDimension 2 ccw FALSE creaseAngle 0.5 height [ 1 2 3 4 5 6 ] "
                                    "color Color { color [ 1 0 0, 0 1 0 ] } texCoord TextureCoordinate { point [ 0 0 ] }");
    ASSERT_NE(src, nullptr);
    MwElevationGrid *copy = newGrid();
    copy->copyFrom(src);
    // The copy has its faces at once, with no traversal in between.
    EXPECT_TRUE(copy->isBuilt());
    EXPECT_EQ(copy->texCoord.getValue(), src->texCoord.getValue());   // shared
    EXPECT_EQ(copy->normal.getValue(), src->normal.getValue());
    ASSERT_NE(colourOf(copy), nullptr);
    EXPECT_NE(colourOf(copy), colourOf(src));
    EXPECT_TRUE(colourOf(copy)->color == colourOf(src)->color);
    EXPECT_TRUE(colourOf(copy)->rgb == colourOf(src)->rgb);
    EXPECT_FALSE(colourOf(copy)->rgb.isConnected());
    EXPECT_TRUE(coordsOf(copy)->point == coordsOf(src)->point);
    EXPECT_TRUE(facesOf(copy)->coordIndex == facesOf(src)->coordIndex);
    EXPECT_EQ(hintsOf(copy)->vertexOrdering.getValue(), SoShapeHints::UNKNOWN_ORDERING);
    // Runs whatever the copying queued, to show that late reactions do not disturb the colour
    // layout.
    qbtest::drainSensors();
    expectVertexColoursLaidOut(copy);
    copy->creaseAngle = 1.0f;
    // No sensors are drained here, so the hint has to follow the field immediately.
    EXPECT_FLOAT_EQ(hintsOf(copy)->creaseAngle.getValue(), 1.0f);   // still follows the field

    // A colourless source takes the colours away.
    MwElevationGrid *plain = newGrid();
    copy->copyFrom(plain);
    EXPECT_EQ(copy->color.getValue(), nullptr);
    // The copy takes over the 10 x 10 size as well: 81 quads at five positions. The plain grid
    // itself was never traversed by this test.
    EXPECT_EQ(facesOf(copy)->coordIndex.getNum(), 405);
    plain->unref();
    copy->unref();
    src->unref();
}

// After its references are cleared, a grid must no longer act on its former children, even if its
// fields still change.
TEST(ElevationGrid, ReleaseDetachesSensorsAndChildren)
{
    MwElevationGrid *g = newGrid();
    traverse(g);
    SoIndexedFaceSet *faces = facesOf(g);
    // Held separately, because releasing the grid's children could otherwise delete the face set
    // that is examined at the end.
    faces->ref();
    MwRuntime::clearNodeReferences(g);
    EXPECT_EQ(g->getNumChildren(), 0);
    EXPECT_EQ(g->normal.getValue(), nullptr);
    g->ccw = FALSE;
    qbtest::drainSensors();
    // A sensor still attached would have turned the quad round and put vertex 1 here.
    EXPECT_EQ(faces->coordIndex[1], 10);   // still the counter-clockwise quad
    faces->unref();
    g->unref();
}

// Inside a Shape the grid has to count as geometry, draw its two quads as four triangles, and come
// back from its own text with equal heights and colours.
TEST(ElevationGrid, StandsInAShapeAndRoundTrips)
{
    SoNode *n = qbtest::parseOne("Shape { geometry ElevationGrid { xDimension 2 zDimension 3 height [ 0 1 2 3 4 5 ] "
                                 "color Color { color [ 1 0 0 ] } } }");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->getTypeId(), MwShape::getClassTypeId());
    SoNode *geo = static_cast<MwShape *>(n)->geometry.getValue();
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->getTypeId(), MwElevationGrid::getClassTypeId());
    EXPECT_TRUE(MwShape::isGeometry(geo));
    EXPECT_EQ(triangleCount(n), 4);

    const std::string text = qbtest::write(n);
    EXPECT_NE(text.find("ElevationGrid {"), std::string::npos) << text;
    // The generated children serve drawing only and must not get into the file.
    EXPECT_EQ(text.find("ShapeHints"), std::string::npos) << text;
    SoNode *again = qbtest::parseOne(text);
    ASSERT_NE(again, nullptr);
    auto *g2 = static_cast<MwElevationGrid *>(static_cast<MwShape *>(again)->geometry.getValue());
    ASSERT_NE(g2, nullptr);
    auto *g1 = static_cast<MwElevationGrid *>(geo);
    EXPECT_TRUE(g2->height == g1->height);
    EXPECT_TRUE(colourOf(g2)->color == colourOf(g1)->color);
    // One colour was given for 2 x 3 vertices, so the list has been padded to six.
    EXPECT_EQ(colourOf(g2)->color.getNum(), 6);
    again->unref();
    n->unref();
}
