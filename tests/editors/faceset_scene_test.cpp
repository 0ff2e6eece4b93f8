// The IndexedFaceSet editing window's scene and mouse handling, without a
// window: clicks go in as window points, as the window hands them on.
#include <gtest/gtest.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/nodes/SoIndexedPointSet.h>
#include <Inventor/nodes/SoSeparator.h>

#include <string>
#include <vector>

#include "editors/FaceSetScene.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "tests/support/QbTest.h"
#include "tests/editors/WindowPoint.h"

namespace {

int pointCount(MwIndexedFaceSet *n) { return static_cast<MwCoordinate *>(n->coord.getValue())->point.getNum(); }

SbVec3f pointAt(MwIndexedFaceSet *n, int i) { return static_cast<MwCoordinate *>(n->coord.getValue())->point[i]; }

// The Box shape tool's face set in the select tool, seen turned a little so
// that its corners and edges are apart on the screen.
struct BoxScene {
    BoxScene()
    {
        world = new SoSeparator;
        world->ref();
        node = static_cast<MwIndexedFaceSet *>(qbtest::parseOne("IndexedFaceSet { }"));
        world->addChild(node);
        EXPECT_TRUE(scene.Open(node, world));
        scene.Build(SbViewportRegion(400, 300));
        EXPECT_TRUE(scene.ApplyPrimitive(4));
        scene.SetMode(FaceSetScene::ModeModel);
        scene.LeftDown(200, 150, false);
        scene.MouseMove(230, 170, true);
        scene.LeftUp(230, 170);
        scene.FitView();
        scene.SetMode(FaceSetScene::ModeSelect);
    }
    ~BoxScene()
    {
        node->unref();
        world->unref();
    }
    void click(const SbVec3f &p, bool control = false)
    {
        const SbVec2s at = qbtest::windowPoint(scene, p);
        scene.LeftDown(at[0], at[1], control);
        scene.LeftUp(at[0], at[1]);
    }
    SoSeparator *world;
    MwIndexedFaceSet *node;
    FaceSetScene scene;
};

}  // namespace

// A click on a corner takes that corner, where its marker and the edges that
// meet there are drawn over each other: nothing is added, and moving the
// selection moves the corner in every face that uses it.
TEST(FaceSetScene, ClickingACornerSelectsItAndTheDragMovesIt)
{
    BoxScene b;
    ASSERT_EQ(pointCount(b.node), 8);
    const int corners = b.node->coordIndex.getNum();
    for (int v = 0; v < 8; v++) {
        b.click(pointAt(b.node, v));
        const FaceSetEditModel &m = b.scene.model();
        if (m.selectedVertex[0] != v)
            continue;   // a corner the turned box hides
        EXPECT_TRUE(m.vertexIsPoint[0]);
        EXPECT_EQ(pointCount(b.node), 8) << "corner " << v;
        EXPECT_EQ(b.node->coordIndex.getNum(), corners) << "corner " << v;
    }
    // Corner 0, (1, 1, 1), faces the viewer.
    b.click(pointAt(b.node, 0));
    ASSERT_EQ(b.scene.model().selectedVertex[0], 0);
    b.click(pointAt(b.node, 0));
    EXPECT_EQ(pointCount(b.node), 8) << "a second click on the corner added a point";
    b.scene.model().MoveSelection(SbVec3f(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(pointAt(b.node, 0), SbVec3f(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(pointCount(b.node), 8);
    EXPECT_EQ(b.node->coordIndex.getNum(), corners);
}

// A click on an edge away from its ends splits it once; a second click on
// the new point takes that point instead of splitting again.
TEST(FaceSetScene, ClickingAnEdgeSplitsItOnceThenTakesTheNewPoint)
{
    BoxScene b;
    const SbVec3f middle = (pointAt(b.node, 0) + pointAt(b.node, 1)) * 0.5f;
    b.click(middle);
    ASSERT_EQ(pointCount(b.node), 9);
    EXPECT_EQ(b.scene.model().selectedVertex[0], 8);
    const int corners = b.node->coordIndex.getNum();
    b.click(pointAt(b.node, 8));
    EXPECT_EQ(pointCount(b.node), 9);
    EXPECT_EQ(b.node->coordIndex.getNum(), corners);
    EXPECT_EQ(b.scene.model().selectedVertex[0], 8);
}

// New faces clicked on existing corners use those corners: no new point.
TEST(FaceSetScene, NewFaceOnExistingCornersUsesThem)
{
    BoxScene b;
    b.scene.SetCreateNewFaces(true);
    const int faces = b.node->coordIndex.getNum();
    // Corner 0, then corner 2 across the front face, then corner 1, which
    // shares an edge with corner 0 and so closes the face.
    for (int v : {0, 2, 1})
        b.click(pointAt(b.node, v));
    EXPECT_EQ(pointCount(b.node), 8);
    std::vector<int> added;
    for (int i = faces; i < b.node->coordIndex.getNum(); i++)
        added.push_back(b.node->coordIndex[i]);
    EXPECT_EQ(added, std::vector<int>({0, 2, 1, -1}));
}

// Painting one face and then another: the second face is still found under
// the cursor once the face set has a colour of its own per face, and both
// keep their colour when the user turns to other tools and back.
TEST(FaceSetScene, TwoFacesPaintedOneAfterTheOtherKeepTheirColour)
{
    BoxScene b;
    b.scene.SetSubMode(1);
    b.scene.SetMode(FaceSetScene::ModePaintFace);
    b.scene.model().paintColor = SbColor(1, 0, 0);
    // The middle of the front face, (1, 1, 1) to (-1, -1, 1).
    b.click(SbVec3f(0.2f, 0.1f, 1));
    const auto redFaces = [&] {
        auto *c = static_cast<MwColor *>(b.node->color.getValue());
        int n = 0;
        for (int i = 0; c && i < b.node->colorIndex.getNum(); i++)
            n += b.node->colorIndex[i] >= 0 && b.node->colorIndex[i] < c->color.getNum() &&
                 c->color[b.node->colorIndex[i]] == SbColor(1, 0, 0);
        return n;
    };
    ASSERT_EQ(redFaces(), 1);
    // The side face that the turned box shows, x = -1.
    b.click(SbVec3f(-1, 0.1f, 0.2f));
    EXPECT_EQ(b.scene.model().selectedFace[1], 3);
    ASSERT_EQ(redFaces(), 2);
    for (int mode : {FaceSetScene::ModeModel, FaceSetScene::ModeZoom, FaceSetScene::ModeEyedropper,
                     FaceSetScene::ModePaintFace}) {
        b.scene.SetMode(mode);
        EXPECT_EQ(redFaces(), 2) << "after mode " << mode;
    }
}

// A face set whose points lie closer on the screen than markers are wide
// has its markers and edges thinned to the marked and selected markers; its
// points are picked all the same. The Box's eight markers are all drawn.
TEST(FaceSetScene, DensePointsThinTheMarkersAndStayPickable)
{
    BoxScene box;
    EXPECT_FALSE(box.scene.markersThinned());
    EXPECT_EQ(box.scene.shownMarkers()->coordIndex.getNum(), 0);

    // 30 x 30 squares.
    const int n = 30;
    std::string points, faces;
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            points += std::to_string(x / double(n)) + " " + std::to_string(y / double(n)) + " 0, ";
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const int a = y * (n + 1) + x;
            faces += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) + " " +
                     std::to_string(a + n + 1) + " -1 ";
        }
    auto *world = new SoSeparator;
    world->ref();
    auto *node = static_cast<MwIndexedFaceSet *>(
        qbtest::parseOne("IndexedFaceSet { coord Coordinate { point [ " + points + "] } coordIndex [ " + faces + "] }"));
    world->addChild(node);
    {
        FaceSetScene scene;
        ASSERT_TRUE(scene.Open(node, world));
        scene.Build(SbViewportRegion(400, 300));
        scene.SetMode(FaceSetScene::ModeSelect);
        EXPECT_TRUE(scene.markersThinned());
        // A point in the middle, clicked where its (undrawn) marker is.
        const int v = (n / 2) * (n + 1) + n / 2;
        const SbVec2s at = qbtest::windowPoint(scene, pointAt(node, v));
        scene.LeftDown(at[0], at[1], false);
        scene.LeftUp(at[0], at[1]);
        EXPECT_EQ(scene.model().selectedVertex[0], v);
        EXPECT_TRUE(scene.model().vertexIsPoint[0]);
        scene.ShowColouredMarkers();
        const SoMFInt32 &shown = scene.shownMarkers()->coordIndex;
        EXPECT_EQ(std::vector<int32_t>(shown.getValues(0), shown.getValues(0) + shown.getNum()), std::vector<int32_t>{v});
        // Zoomed in far enough, the markers are apart again.
        for (int i = 0; i < 12 && scene.markersThinned(); i++) {
            scene.SetMode(FaceSetScene::ModeZoom);
            scene.LeftDown(at[0], at[1], false);
            scene.LeftUp(at[0], at[1]);
        }
        EXPECT_FALSE(scene.markersThinned());
    }
    node->unref();
    world->unref();
}
