// The Extrusion editor's windows without a display: their scenes built for a
// window size, fed clicks and drags in window pixels as the widget feeds them.
#include <gtest/gtest.h>

#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoTransform.h>

#include <memory>
#include <string>

#include "editors/ExtrusionCurves.h"
#include "editors/ExtrusionScene.h"
#include "nodes/MwExtrusion.h"
#include "tests/support/QbTest.h"
#include "tests/editors/WindowPoint.h"

namespace {

struct ExtrusionSceneTest : ::testing::Test {
    MwExtrusion *node = nullptr;
    std::unique_ptr<ExtrusionScene> scene;
    const SbViewportRegion viewport{300, 250};

    // A square of side 2 around the origin as the cross section (ccw FALSE:
    // (-1, 1), (-1, -1), (1, -1), (1, 1)).
    ExtrusionScene &open(ExtrusionScene::Kind kind,
                         const std::string &body = "ccw FALSE crossSection [-1 1, -1 -1, 1 -1, 1 1]")
    {
        scene.reset();
        if (node)
            node->unref();
        node = static_cast<MwExtrusion *>(qbtest::parseOne("Extrusion { " + body + " }"));
        scene = std::make_unique<ExtrusionScene>(kind, node);
        scene->Build(viewport);
        return *scene;
    }
    void TearDown() override
    {
        scene.reset();
        if (node)
            node->unref();
    }
    SoPerspectiveCamera *camera() const { return scene->camera(); }
    SbVec3f cameraPosition() const { return camera()->position.getValue(); }
    void click(const SbVec2s &at)
    {
        scene->LeftDown(at[0], at[1]);
        scene->LeftUp(at[0], at[1]);
    }
};

TEST_F(ExtrusionSceneTest, ResetViewerShowsTheWholeSquareAndLimitsTheZoom)
{
    open(ExtrusionScene::CrossSection);
    EXPECT_GE(cameraPosition()[2], 8.0f);
    const SbViewVolume view = camera()->getViewVolume(viewport.getViewportAspectRatio());
    for (const SbVec3f corner : {SbVec3f(-1, 1, 0), SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0), SbVec3f(1, 1, 0)}) {
        SbVec3f screen;
        view.projectToScreen(corner, screen);
        EXPECT_TRUE(screen[0] > 0 && screen[0] < 1 && screen[1] > 0 && screen[1] < 1) << corner[0] << corner[1];
    }
    EXPECT_FLOAT_EQ(scene->maxDistance(), 5 * cameraPosition().length());

    // In: it stops once the camera is within 1 of the drawing.
    int steps = 0;
    while (scene->Zoom(true, 150, 125))
        ASSERT_LT(++steps, 50);
    EXPECT_GT(steps, 0);
    EXPECT_LE(cameraPosition()[2], 1.0f);
    EXPECT_FLOAT_EQ(camera()->focalDistance.getValue(), cameraPosition()[2]);
    // Out: never farther than 5 times the distance after Reset Viewer.
    steps = 0;
    while (scene->Zoom(false, 150, 125))
        ASSERT_LT(++steps, 50);
    EXPECT_LE(cameraPosition().length(), scene->maxDistance());
    EXPECT_GT(cameraPosition().length() * 1.5f, scene->maxDistance());
    EXPECT_FLOAT_EQ(camera()->nearDistance.getValue(), 0.25f);

    // Reset Viewer brings the first view back.
    scene->ViewAll();
    EXPECT_GE(cameraPosition()[2], 8.0f);
}

TEST_F(ExtrusionSceneTest, ClickOnASegmentInsertsThereAndDragsAtOnce)
{
    open(ExtrusionScene::CrossSection);
    // Near the grid's y axis, half a unit from the outline: nothing is picked.
    SbVec3f picked;
    int index = 0;
    const SbVec2s nearAxis = qbtest::windowPoint(*scene, SbVec3f(0, 0.5f, 0));
    EXPECT_FALSE(scene->PickPoint(picked, nearAxis[0], nearAxis[1], index));
    click(nearAxis);
    EXPECT_EQ(node->crossSection.getNum(), 4);

    // The middle of the segment from (-1, 1) to (-1, -1).
    const SbVec2s middle = qbtest::windowPoint(*scene, SbVec3f(-1, 0, 0));
    scene->LeftDown(middle[0], middle[1]);
    ASSERT_EQ(node->crossSection.getNum(), 5);
    EXPECT_TRUE(node->crossSection[1].equals(SbVec2f(-1, 0), 0.05f));
    EXPECT_EQ(scene->curve()->currentIndex, 1);
    const SbVec2s to = qbtest::windowPoint(*scene, SbVec3f(-2, 0.5f, 0));
    scene->MouseMove(to[0], to[1]);
    scene->LeftUp(to[0], to[1]);
    EXPECT_TRUE(node->crossSection[1].equals(SbVec2f(-2, 0.5f), 0.01f));
    EXPECT_EQ(scene->displayPoints()->point.getNum(), 5);

    // A click on a point selects it without adding one.
    click(qbtest::windowPoint(*scene, SbVec3f(1, -1, 0)));
    EXPECT_EQ(node->crossSection.getNum(), 5);
    EXPECT_EQ(scene->curve()->currentIndex, 3);
    EXPECT_EQ(scene->currentPoint()->startIndex.getValue(), 3);
}

TEST_F(ExtrusionSceneTest, ClippingFollowsTheTurnedSpine)
{
    open(ExtrusionScene::Spine, "spine [0 0 0, 40 0 0]");
    const float farBefore = camera()->farDistance.getValue();
    // Model mode: a drag across a quarter of the width turns the drawing 90
    // degrees about y; the far end of the spine now lies deep in the view.
    scene->SetMode(ExtrusionScene::ModeModel);
    EXPECT_EQ(scene->CursorId(), 231);
    scene->LeftDown(100, 100);
    EXPECT_EQ(scene->CursorId(), 234);
    scene->MouseMove(175, 100);
    scene->LeftUp(175, 100);
    EXPECT_EQ(node->spine.getNum(), 2) << "Model mode does not edit";
    SbVec3f turned;
    scene->viewTransform()->rotation.getValue().multVec(SbVec3f(40, 0, 0), turned);
    EXPECT_NEAR(std::fabs(turned[2]), 40, 0.01);
    EXPECT_GT(camera()->farDistance.getValue(), farBefore + 20);
    EXPECT_GT(camera()->farDistance.getValue(), cameraPosition()[2] + 40);
    EXPECT_FLOAT_EQ(camera()->nearDistance.getValue(), 0.25f);

    // A new shape turns the drawing back.
    scene->Apply([](ExtrusionCurve &c) { c.MakeDefaultCircle(); }, true);
    EXPECT_TRUE(scene->viewTransform()->rotation.getValue().equals(SbRotation::identity(), 1e-6f));
    EXPECT_EQ(node->spine.getNum(), 18);
}

TEST_F(ExtrusionSceneTest, SpineClickOnEmptySpaceAppendsAtTheNearerEnd)
{
    open(ExtrusionScene::Spine, "spine [0 0 0, 0 1 0] scale [1 1, 3 3]");
    click(qbtest::windowPoint(*scene, SbVec3f(0.8f, 1.8f, 0)));
    ASSERT_EQ(node->spine.getNum(), 3);
    EXPECT_TRUE(node->spine[2].equals(SbVec3f(0.8f, 1.8f, 0), 0.01f));
    EXPECT_EQ(node->scale[2], SbVec2f(3, 3));
    // The marker shows the end a click would extend.
    const SbVec2s near0 = qbtest::windowPoint(*scene, SbVec3f(0.1f, -0.5f, 0));
    scene->MouseMove(near0[0], near0[1]);
    EXPECT_EQ(scene->endMarker()->startIndex.getValue(), 0);
    const SbVec2s nearLast = qbtest::windowPoint(*scene, SbVec3f(1, 2, 0));
    scene->MouseMove(nearLast[0], nearLast[1]);
    EXPECT_EQ(scene->endMarker()->startIndex.getValue(), 2);

    // Dragging an end of a closed spine moves both ends.
    open(ExtrusionScene::Spine, "spine [0 0 0, 2 0 0, 2 2 0, 0 0 0]");
    const SbVec2s origin = qbtest::windowPoint(*scene, SbVec3f(0, 0, 0));
    scene->LeftDown(origin[0], origin[1]);
    const SbVec2s to = qbtest::windowPoint(*scene, SbVec3f(-1, -1, 0));
    scene->MouseMove(to[0], to[1]);
    scene->LeftUp(to[0], to[1]);
    EXPECT_TRUE(node->spine[0].equals(SbVec3f(-1, -1, 0), 0.01f));
    EXPECT_EQ(node->spine[3], node->spine[0]);
    // The closed spine takes no point from a click on empty space.
    click(qbtest::windowPoint(*scene, SbVec3f(5, 5, 0)));
    EXPECT_EQ(node->spine.getNum(), 4);
}

TEST_F(ExtrusionSceneTest, SelectWindowOnlySelects)
{
    open(ExtrusionScene::SpineSelect, "spine [0 0 0, 0 1 0, 0 2 0] scale [1 1, 2 2, 3 3]");
    std::vector<int> picked;
    scene->spinePointSelected = [&picked](int i) { picked.push_back(i); };
    click(qbtest::windowPoint(*scene, SbVec3f(0, 1, 0)));
    click(qbtest::windowPoint(*scene, SbVec3f(0, 0.5f, 0)));   // on a segment: nothing is inserted
    click(qbtest::windowPoint(*scene, SbVec3f(3, 3, 0)));   // empty space: nothing is appended
    EXPECT_EQ(picked, std::vector<int>{1});
    EXPECT_EQ(node->spine.getNum(), 3);
    EXPECT_EQ(scene->currentPoint()->startIndex.getValue(), 1);
}

TEST_F(ExtrusionSceneTest, PreviewIgnoresTheMouse)
{
    open(ExtrusionScene::CrossSectionPreview);
    const std::string before = qbtest::write(node);
    EXPECT_EQ(scene->CursorId(), -1);
    const SbVec2s middle = qbtest::windowPoint(*scene, SbVec3f(-1, 0, 0));
    scene->LeftDown(middle[0], middle[1]);
    scene->MouseMove(0, 0);
    scene->LeftUp(0, 0);
    EXPECT_EQ(qbtest::write(node), before);
    EXPECT_EQ(scene->dragState(), 0);
    ASSERT_TRUE(scene->previewTransform());
}

}  // namespace
