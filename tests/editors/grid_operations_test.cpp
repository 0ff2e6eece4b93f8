// The ElevationGrid editor's operations on real grid nodes, without widgets.
#include <gtest/gtest.h>

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editors/ElevationGridScene.h"
#include "editors/GridOperations.h"
#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"
#include "tests/support/QbTest.h"
#include "tests/editors/WindowPoint.h"

namespace {

// A flat grid of x by z vertices, spacing 1, referenced.
MwElevationGrid *flatGrid(int x, int z)
{
    auto *g = new MwElevationGrid;
    g->ref();
    g->xDimension = x;
    g->zDimension = z;
    g->height.setNum(x * z);
    for (int i = 0; i < x * z; i++)
        g->height.set1Value(i, 0.0f);
    g->rebuildGeometry();
    return g;
}

MwElevationGrid *readGrid(const std::string &body)
{
    SoNode *n = qbtest::parseOne("ElevationGrid { " + body + " }");
    EXPECT_TRUE(n && n->isOfType(MwElevationGrid::getClassTypeId()));
    return static_cast<MwElevationGrid *>(n);
}

std::vector<float> heights(const MwElevationGrid *g)
{
    return std::vector<float>(g->height.getValues(0), g->height.getValues(0) + g->height.getNum());
}

const SbColor kRed(1, 0, 0);

}  // namespace

TEST(GridStretch, RadiusZeroMovesOnlyTheDraggedVertex)
{
    MwElevationGrid *g = flatGrid(5, 5);
    GridStretchTool tool(g);
    tool.ChangeHeight(12, 3.0f);
    std::vector<float> want(25, 0.0f);
    want[12] = 3.0f;
    EXPECT_EQ(heights(g), want);
    g->unref();
}

TEST(GridStretch, FirstRingMovesByOneOverLogOfRingsLeft)
{
    // Five rings: the first ring takes 1 / ln 9 = 0.455 of the way back to
    // the flat heights, all eight neighbours alike.
    MwElevationGrid *g = flatGrid(11, 11);
    GridStretchTool tool(g);
    tool.radius = 5;
    tool.tolerance = 0.001f;
    tool.ChangeHeight(60, 10.0f);
    const float ring1 = 10.0f * (1.0f - 1.0f / std::log(9.0f));
    EXPECT_NEAR(1.0f / std::log(9.0f), 0.455f, 0.001f);
    for (int n : {48, 49, 50, 59, 61, 70, 71, 72})
        EXPECT_NEAR(g->height[n], ring1, 1e-4) << "neighbour " << n;
    EXPECT_FLOAT_EQ(g->height[60], 10.0f);
    // Further rings keep falling off towards the border.
    EXPECT_LT(g->height[82], ring1);
    EXPECT_GT(g->height[82], 0.0f);
    g->unref();
}

TEST(GridStretch, LastRowCopiesTheRowAboveOnItsBottomSide)
{
    MwElevationGrid *g = flatGrid(5, 5);
    GridStretchTool tool(g);
    tool.radius = 2;
    tool.ChangeHeight(22, 10.0f);   // row 4 of 5, column 2
    EXPECT_NE(g->height[18], 0.0f);
    EXPECT_FLOAT_EQ(g->height[23], g->height[18]);
    g->unref();
}

TEST(GridStretch, SelectedVerticesAllGoToTheHeightEachWithItsFallOff)
{
    MwElevationGrid *g = flatGrid(7, 7);
    GridStretchTool tool(g);
    tool.radius = 1;
    tool.AddVertex(8);
    tool.AddVertex(40);
    tool.SetHeight(24, 2.0f);   // the vertex under the dragger is not selected
    EXPECT_FLOAT_EQ(g->height[8], 2.0f);
    EXPECT_FLOAT_EQ(g->height[40], 2.0f);
    EXPECT_FLOAT_EQ(g->height[24], 0.0f);
    EXPECT_GT(g->height[9], 0.0f);
    EXPECT_GT(g->height[41], 0.0f);
    EXPECT_FLOAT_EQ(g->height[9], g->height[41]);
    g->unref();
}

TEST(GridStretch, StaysInsideTheHeightsOnEveryShape)
{
    // Every vertex of narrow, tiny and short-listed grids, with rings far
    // wider than the grid (the sanitizer run checks the accesses).
    struct Shape {
        int x, z, heights;
    } shapes[] = {{1, 1, 1}, {1, 6, 6}, {6, 1, 6}, {2, 2, 4}, {3, 4, 12}, {4, 4, 7}};
    for (const Shape &s : shapes) {
        MwElevationGrid *g = flatGrid(s.x, s.z);
        g->height.setNum(s.heights);
        GridStretchTool tool(g);
        tool.radius = 6;
        for (int v = -1; v <= s.x * s.z; v++)
            tool.ChangeHeight(v, 1.0f + v);
        EXPECT_EQ(g->height.getNum(), s.heights) << s.x << " x " << s.z;
        g->unref();
    }
}

TEST(GridColours, CornerIndicesOfCornerEdgeAndInnerVertices)
{
    // A 4 x 3 grid: quads of five positions, row by row.
    struct Case {
        bool ccw;
        int vertex;
        int a, b, c, d;
    } cases[] = {
        {true, 0, -14, -1, -1, 0},  {false, 0, -12, -1, -1, 0},   // corner
        {true, 1, -9, -13, 3, 5},   {false, 1, -7, -13, 1, 5},    // edge, first row
        {true, 5, 6, 2, 18, 20},    {false, 5, 8, 2, 16, 20},     // inner
        {true, 9, 21, 17, -1, -1},  {true, 11, -1, 27, -1, -1},   // last row, last corner
        {true, 7, -1, 12, 28, -1},                                // last column
    };
    MwElevationGrid *g = flatGrid(4, 3);
    for (const Case &c : cases) {
        g->ccw = c.ccw;
        int a, b, cc, d;
        g->getVertexCornerIndices(c.vertex, &a, &b, &cc, &d);
        EXPECT_EQ(std::vector<int>({a, b, cc, d}), std::vector<int>({c.a, c.b, c.c, c.d}))
            << "vertex " << c.vertex << " ccw " << c.ccw;
    }
    // Without quads every position is -1 (read worlds may have such grids).
    for (auto dims : {std::pair<int, int>(1, 4), std::pair<int, int>(4, 1), std::pair<int, int>(0, 3)}) {
        MwElevationGrid *n = flatGrid(dims.first, dims.second);
        for (int v = 0; v < 4; v++) {
            int a, b, cc, d;
            n->getVertexCornerIndices(v, &a, &b, &cc, &d);
            EXPECT_EQ(std::vector<int>({a, b, cc, d}), std::vector<int>({-1, -1, -1, -1}));
        }
        n->unref();
    }
    g->unref();
}

TEST(GridColours, PaintFaceThenPaintVertexMovesEachFaceToItsFirstCorner)
{
    MwElevationGrid *g = flatGrid(4, 3);
    gridops::EnsureColorNode(g);   // no colours yet: per face
    MwColor *col = gridops::colorNode(g);
    ASSERT_TRUE(col);
    EXPECT_FALSE(g->colorPerVertex.getValue());
    EXPECT_EQ(col->color.getNum(), 6);
    gridops::PaintColor(g, 4, kRed);   // face (1, 1): first corner is vertex 5
    ASSERT_TRUE(gridops::PrepareColoring(g, 1));
    EXPECT_TRUE(g->colorPerVertex.getValue());
    EXPECT_EQ(g->getBinding()->value.getValue(), SoMaterialBinding::PER_VERTEX_INDEXED);
    ASSERT_EQ(col->color.getNum(), 12);
    for (int v = 0; v < 12; v++)
        EXPECT_EQ(col->color[v], v == 5 ? kRed : kGridGrey) << "vertex " << v;
    int pos[4];
    g->getVertexCornerIndices(5, &pos[0], &pos[1], &pos[2], &pos[3]);
    for (int p : pos)
        EXPECT_EQ(col->rgb[p], kRed);
    EXPECT_EQ(col->rgb[0], kGridGrey);
    // Back to faces: vertex 5 goes to face 5 - 5 / 4 = 4.
    ASSERT_TRUE(gridops::PrepareColoring(g, 2));
    for (int f = 0; f < 6; f++)
        EXPECT_EQ(col->color[f], f == 4 ? kRed : kGridGrey) << "face " << f;
    EXPECT_EQ(col->rgb[4], kRed);
    EXPECT_FALSE(gridops::PrepareColoring(g, 2));
    g->unref();
}

TEST(GridColours, TrimDropsAnAllGreyColorNodeOnly)
{
    struct Case {
        const char *colours;
        bool kept;
        int count;
    } cases[] = {
        {"0.801 0.801 0.801, 0.801 0.801 0.801, 0.801 0.801 0.801, 0.801 0.801 0.801, 0.801 0.801 0.801", false, 0},
        {"0.801 0.801 0.801, 0.801 0.801 0.801, 1 0 0, 0.801 0.801 0.801, 0.801 0.801 0.801", true, 4},
        {"0.801 0.801 0.801, 0.801 0.801 0.801, 0.801 0.801 0.801, 0.801 0.801 0.801, 1 0 0", false, 0},
    };
    for (const Case &c : cases) {
        MwElevationGrid *g = readGrid(std::string("xDimension 3 zDimension 3 colorPerVertex FALSE "
                                                  "height [ 0 0 0 0 0 0 0 0 0 1 2 ] color Color { color [ ") +
                                      c.colours + " ] }");
        gridops::TrimGridFields(g);
        EXPECT_EQ(g->height.getNum(), 9);
        EXPECT_EQ(gridops::colorNode(g) != nullptr, c.kept) << c.colours;
        if (MwColor *col = gridops::colorNode(g)) {
            EXPECT_EQ(col->color.getNum(), c.count);
        }
        g->unref();
    }
}

TEST(GridFields, PolygonLimits)
{
    using gridops::PolygonCheck;
    struct Case {
        int64_t proposed, other;
        PolygonCheck result;
        int64_t polygons;
    } cases[] = {
        {101, 101, PolygonCheck::Ask, 10000},     {101, 102, PolygonCheck::Refuse, 10100},
        {71, 71, PolygonCheck::Accept, 4900},     {72, 72, PolygonCheck::Ask, 5041},
        {1, 4, PolygonCheck::Accept, 0},          {2, 10002, PolygonCheck::Refuse, 10001},
    };
    for (const Case &c : cases) {
        int64_t p = -1;
        EXPECT_EQ(gridops::CheckPolygonCount(c.proposed, c.other, &p), c.result) << c.proposed << " " << c.other;
        EXPECT_EQ(p, c.polygons);
    }
    // A number far beyond int: refused with a positive count, no overflow.
    int64_t p = 0;
    EXPECT_EQ(gridops::CheckPolygonCount(gridops::textToInt("99999999999"), 4, &p), PolygonCheck::Refuse);
    EXPECT_GT(p, gridops::kMaxPolygons);
}

TEST(GridFields, ReadoutsUnitAndZoomTolerance)
{
    MwElevationGrid *g = readGrid("xDimension 3 zDimension 4 xSpacing 2 zSpacing 4 creaseAngle 0.5 solid FALSE");
    const GridChangeRequest r = gridops::Readouts(g);
    EXPECT_EQ(r.xDimension, "3");
    EXPECT_EQ(r.zDimension, "4");
    EXPECT_EQ(r.xSpacing, "2.0");
    EXPECT_EQ(r.zSpacing, "4.0");
    EXPECT_EQ(r.creaseAngle, "0.50");
    EXPECT_FALSE(r.solid);
    ElevationGridScene scene(g);
    scene.Build(SbViewportRegion(300, 260));
    EXPECT_FLOAT_EQ(scene.unit(), 3.0f);
    scene.SetMode(ElevationGridScene::ModeZoom);
    EXPECT_FLOAT_EQ(scene.pickTolerance(), 1.0f);
    scene.SetMode(ElevationGridScene::ModeSelect);
    EXPECT_FLOAT_EQ(scene.pickTolerance(), 0.02f);
    g->unref();
}

TEST(GridHistory, OneLevelOfUndoAndRedo)
{
    MwElevationGrid *g = flatGrid(3, 3);
    ElevationGridScene scene(g);
    scene.SaveUndoState();
    g->height.set1Value(4, 2.0f);
    int u, r;
    scene.GetUndoRedoCounts(&u, &r);
    EXPECT_EQ(std::make_pair(u, r), std::make_pair(1, 0));
    scene.Undo();
    EXPECT_FLOAT_EQ(g->height[4], 0.0f);
    scene.GetUndoRedoCounts(&u, &r);
    EXPECT_EQ(std::make_pair(u, r), std::make_pair(0, 1));
    g->height.set1Value(0, 5.0f);   // a second undo in a row does nothing
    scene.Undo();
    EXPECT_FLOAT_EQ(g->height[0], 5.0f);
    scene.Redo();
    EXPECT_FLOAT_EQ(g->height[4], 2.0f);
    EXPECT_FLOAT_EQ(g->height[0], 0.0f);
    scene.GetUndoRedoCounts(&u, &r);
    EXPECT_EQ(std::make_pair(u, r), std::make_pair(1, 0));
    g->unref();
}

TEST(GridHistory, RestoringACopyGivesTheSameWrittenNode)
{
    // What Cancel does: a copy taken before editing is copied back; the
    // written node is the same, also after dimension changes padded colours.
    const char *bodies[] = {
        "xDimension 3 zDimension 2 height [ 0 1 2 3 4 5 ]",
        "xDimension 3 zDimension 3 xSpacing 0.5 zSpacing 2 creaseAngle 1 solid FALSE ccw FALSE "
        "height [ 0 1 2 3 4 5 6 7 8 ] color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }",
        "xDimension 2 zDimension 2 colorPerVertex FALSE height [ 1 1 1 1 ] color Color { color [ 1 1 0 ] }",
    };
    for (const char *body : bodies) {
        MwElevationGrid *g = readGrid(body);
        const std::string before = qbtest::write(g);
        auto *saved = new MwElevationGrid;
        saved->ref();
        saved->copyFrom(g);
        {
            ElevationGridScene scene(g);
            scene.Build(SbViewportRegion(300, 260));
            scene.SetSubMode(1);
            GridChangeRequest more;
            more.xDimension = "5";
            more.zDimension = "4";
            more.creaseAngle = "2";
            more.solid = true;
            scene.ApplyChanges(more);
            scene.SetMode(ElevationGridScene::ModePaintFace);
            gridops::PaintColor(g, 7, kRed);
            scene.SetMode(ElevationGridScene::ModePaintVertex);
            scene.stretchTool()->radius = 2;
            scene.stretchTool()->ChangeHeight(6, 4.0f);
            qbtest::drainSensors();
            ASSERT_NE(qbtest::write(g), before);
        }
        g->copyFrom(saved);
        qbtest::drainSensors();
        EXPECT_EQ(qbtest::write(g), before) << body;
        saved->unref();
        g->unref();
    }
}

TEST(GridScene, MouseToolsPickPaintSelectAndZoom)
{
    // A tilted view, as after turning the model with the trackball, so that
    // every vertex can be picked.
    MwElevationGrid *g = flatGrid(5, 5);
    ElevationGridScene scene(g);
    scene.Build(SbViewportRegion(400, 300));
    scene.modelTransform()->rotation.disconnect();
    scene.modelTransform()->rotation = SbRotation(SbVec3f(1, 0, 0), 0.8f);
    scene.ViewAll();
    auto click = [&](int v, bool control = false) {
        const SbVec2s p = qbtest::windowPoint(scene, v);
        scene.LeftDown(p[0], p[1], control);
        scene.LeftUp();
    };

    // Paint Vertex on the Color page paints the vertex under the mouse.
    scene.SetSubMode(1);
    scene.SetMode(ElevationGridScene::ModePaintVertex);
    scene.paintColor = kRed;
    click(7);
    EXPECT_EQ(scene.currentElement(), 7);
    MwColor *col = gridops::colorNode(g);
    ASSERT_TRUE(col);
    EXPECT_EQ(col->color[7], kRed);
    EXPECT_EQ(col->color[8], kGridGrey);
    int u, r;
    scene.GetUndoRedoCounts(&u, &r);
    EXPECT_EQ(u, 1);

    // The eyedropper takes it back.
    scene.paintColor = SbColor(0, 0, 0);
    scene.SetMode(ElevationGridScene::ModeEyedropper);
    bool picked = false;
    scene.notify = [&](ElevationGridScene::Event e) { picked |= e == ElevationGridScene::ColorPicked; };
    click(7);
    EXPECT_TRUE(picked);
    EXPECT_EQ(scene.paintColor, kRed);

    // Select with Control adds vertices and marks them; a plain click clears.
    scene.SetSubMode(0);
    scene.SetMode(ElevationGridScene::ModeSelect);
    click(6, true);
    click(18, true);
    EXPECT_EQ(scene.stretchTool()->selection(), std::vector<int>({6, 18}));
    EXPECT_EQ(scene.markerColours()->rgb[18], SbColor(0, 1, 1));
    click(12);
    EXPECT_TRUE(scene.stretchTool()->selection().empty());
    EXPECT_EQ(scene.markerColours()->rgb[18], SbColor(0.8f, 0.8f, 0.1f));
    EXPECT_EQ(scene.currentVertex(), 12);
    // A click on another vertex takes it, and the height dragger moves
    // onto it; a click on the dragger's handle leaves the vertex as it is
    // (the press is the dragger's).
    for (int v : {8, 16, 4}) {
        click(v);
        EXPECT_EQ(scene.currentVertex(), v);
        const SbVec3f t = scene.heightDragger()->translation.getValue();
        EXPECT_EQ(SbVec2f(-t[1], t[2]), SbVec2f(float(v % 5), float(v / 5))) << v;
        const SbVec2s handle = qbtest::windowPoint(scene, g->getCoordinates()->point[v] + SbVec3f(0, 0.9f, 0));
        scene.LeftDown(handle[0], handle[1], false);
        scene.LeftUp();
        EXPECT_EQ(scene.currentVertex(), v);
    }
    // Dragged upwards, the vertex under the pointer rises with it; the
    // others stay (radius 0).
    {
        const SbVec2s from = qbtest::windowPoint(scene, 13);
        scene.LeftDown(from[0], from[1], false);
        for (int dy = 5; dy <= 40; dy += 5)
            scene.MouseMove(from[0], from[1] - dy);
        scene.LeftUp();
        EXPECT_GT(g->height[13], 0.3f);
        for (int i = 0; i < 25; i++)
            if (i != 13)
                EXPECT_EQ(g->height[i], 0.0f) << i;
        // The dragger stands where the pointer left it.
        const SbVec2s to = qbtest::windowPoint(scene, SbVec3f(3, g->height[13], 2));
        EXPECT_LE(std::abs(to[1] - (from[1] - 40)), 2);
    }

    // Zoom moves the camera towards the picked vertex, and back out.
    scene.SetMode(ElevationGridScene::ModeZoom);
    const SbVec3f before = scene.camera()->position.getValue();
    const SbVec2s p = qbtest::windowPoint(scene, 12);
    scene.LeftDown(p[0], p[1], false);
    scene.LeftUp();
    const SbVec3f closer = scene.camera()->position.getValue();
    EXPECT_LT(closer[2], before[2]);
    scene.RightDown(p[0], p[1]);
    scene.RightUp();
    EXPECT_GT(scene.camera()->position.getValue()[2], closer[2]);
    g->unref();
}

TEST(GridFields, DimensionChangesKeepPaintedColoursAndGreyTheNewOnes)
{
    struct Case {
        bool perVertex;
        bool x;       // change xDimension (else zDimension)
        int painted;  // a colour painted before the change
        int count;    // colours afterwards
    } cases[] = {
        {true, true, 8, 12},    // per-vertex colours keep their vertex numbers
        {true, false, 8, 12},
        {false, true, 3, 6},
        {false, false, 3, 6},
    };
    for (const Case &c : cases) {
        MwElevationGrid *g = flatGrid(3, 3);
        g->getBinding()->value = c.perVertex ? SoMaterialBinding::PER_VERTEX_INDEXED : SoMaterialBinding::PER_FACE_INDEXED;
        gridops::EnsureColorNode(g);
        gridops::PaintColor(g, c.painted, kRed);
        GridDimensionChanger changer(g);
        if (c.x)
            changer.SetXDimension(4);
        else
            changer.SetZDimension(4);
        MwColor *col = gridops::colorNode(g);
        ASSERT_EQ(col->color.getNum(), c.count);
        for (int i = 0; i < c.count; i++)
            EXPECT_EQ(col->color[i], i == c.painted ? kRed : kGridGrey)
                << (c.perVertex ? "vertex " : "face ") << i << (c.x ? " after x" : " after z");
        g->unref();
    }
}

// Growing or shrinking a dimension leaves every height at its row and column:
// new columns and rows are flat, cut-off columns are gone, and the node as
// written holds exactly one height per vertex.
TEST(GridFields, DimensionChangesKeepEachHeightAtItsRowAndColumn)
{
    const auto heightAt = [](int row, int col) { return float(row * 100 + col + 1); };
    MwElevationGrid *g = flatGrid(10, 3);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 10; c++)
            g->height.set1Value(r * 10 + c, heightAt(r, c));
    struct Step {
        bool x;
        int n;
        int columns, rows;
    } steps[] = {{true, 12, 12, 3}, {false, 4, 12, 4}, {true, 9, 9, 4}, {true, 10, 10, 4}};
    for (const Step &s : steps) {
        GridChangeRequest request = gridops::Readouts(g);
        request.xDimension = request.zDimension = request.xSpacing = request.zSpacing = request.creaseAngle = "-1";
        (s.x ? request.xDimension : request.zDimension) = std::to_string(s.n);
        ASSERT_TRUE(gridops::ApplyRequest(g, request, nullptr));
        ASSERT_EQ(g->xDimension.getValue(), s.columns);
        ASSERT_EQ(g->height.getNum(), s.columns * s.rows);
        for (int r = 0; r < s.rows; r++)
            for (int c = 0; c < s.columns; c++) {
                // The ninth column came back flat after the cut to nine.
                const bool kept = r < 3 && c < 10 && !(s.columns == 10 && c == 9);
                EXPECT_EQ(g->height[r * s.columns + c], kept ? heightAt(r, c) : 0.0f)
                    << "row " << r << " column " << c << " after " << (s.x ? "x " : "z ") << s.n;
            }
    }
    auto *again = static_cast<MwElevationGrid *>(qbtest::parseOne(qbtest::write(g)));
    ASSERT_TRUE(again && again->isOfType(MwElevationGrid::getClassTypeId()));
    EXPECT_EQ(again->height.getNum(), 40);
    EXPECT_EQ(again->height[12], heightAt(1, 2));
    again->unref();
    g->unref();
}

// The editor opens on the whole grid seen from above at a slant, filling the
// window about its middle, whatever its size; a big grid shows no vertex
// markers.
TEST(GridScene, OpensOnTheWholeGridSeenFromAboveInTheMiddle)
{
    for (int n : {5, 256}) {
        SCOPED_TRACE(n);
        MwElevationGrid *g = flatGrid(n, n);
        {
            ElevationGridScene scene(g);
            const SbViewportRegion viewport(400, 300);
            scene.Build(viewport);
            int left = 400, right = 0, top = 300, bottom = 0;
            for (int v : {0, n - 1, n * (n - 1), n * n - 1}) {
                const SbVec2s p = qbtest::windowPoint(scene, v);
                left = std::min(left, int(p[0]));
                right = std::max(right, int(p[0]));
                top = std::min(top, int(p[1]));
                bottom = std::max(bottom, int(p[1]));
            }
            EXPECT_GE(left, 0);
            EXPECT_LE(right, 400);
            EXPECT_GE(top, 0);
            EXPECT_LE(bottom, 300);
            EXPECT_GT(right - left, 250) << "drawn small: " << left << ".." << right << " x " << top << ".." << bottom;
            EXPECT_GT(bottom - top, 100) << "seen edge-on";
            // The far row is drawn above the near one: seen from above.
            EXPECT_LT(qbtest::windowPoint(scene, 0)[1], qbtest::windowPoint(scene, n * (n - 1))[1]);
            EXPECT_LT(std::abs((left + right) / 2 - 200), 40) << "off-centre across";
            EXPECT_LT(std::abs((top + bottom) / 2 - 150), 40) << "off-centre up and down";
            // 65,536 markers would hide the surface: a big grid gets none.
            EXPECT_EQ(scene.markers()->numPoints.getValue(), n > 64 ? 0 : -1);
            // Its vertices are picked on the surface all the same.
            const int corner = n * (n - 1) + 1;
            const SbVec2s at = qbtest::windowPoint(scene, corner);
            scene.setCurrentVertex(-1);
            scene.SetMode(ElevationGridScene::ModeSelect);
            scene.LeftDown(at[0], at[1], false);
            scene.LeftUp();
            EXPECT_EQ(scene.currentVertex(), corner);
        }
        g->unref();
    }
}
