// The 3-D viewer without a display: pane cameras, binding, clipping, draw
// styles, headlight and flying.
#include "app/QbBuildViewer.h"
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwFog.h"
#include "nodes/MwViewpoint.h"
#include "platform/AppGlobals.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoEnvironment.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Goes in front of every world text given to qbtest::parse, as a VRML 2.0 file is recognised by
// this first line.
const std::string kHeader = "#VRML V2.0 utf8\n";

// An unturned camera looks along -z, so turning (0, 0, -1) by the camera's orientation gives its
// line of sight.
SbVec3f viewDirection(const SoCamera *camera)
{
    SbVec3f d;
    camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), d);
    return d;
}

// The tolerance holds for each coordinate separately, not for the distance. With a tolerance of 0
// the values must be equal.
void expectNear(const SbVec3f &a, const SbVec3f &b, float tol = 1e-3f)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// A small cube at the origin.
SoSeparator *cubeScene()
{
    // Returned without a reference: the caller has to take one, as install() does. The default
    // cube reaches from -1 to 1 on each axis.
    SoSeparator *scene = new SoSeparator;
    scene->addChild(new SoCube);
    return scene;
}

// Owns one viewer and at most one scene per test. The viewer is deleted before the scene is
// released, so it never outlives the nodes it shows.
struct KitViewer : ::testing::Test {
    void SetUp() override
    {
        // This counter is global and the flying test changes it. Left above 0 it would stop the
        // timer steps of later tests.
        ViewSuspendCount = 0;
        viewer = new QbBuildViewer;
        viewer->Resize(200, 200);
    }
    void TearDown() override
    {
        delete viewer;
        if (scene)
            scene->unref();
    }
    // Takes the reference that TearDown gives back. Call it once in a test: a second call would
    // overwrite `scene` and lose the first one's reference.
    void install(SoSeparator *s, short pane)
    {
        scene = s;
        scene->ref();
        viewer->SetSceneGraph(scene, pane);
    }
    QbBuildViewer *viewer = nullptr;
    SoSeparator *scene = nullptr;
};

TEST_F(KitViewer, PaneCamerasWithoutViewpoint)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    SoCamera *camera = viewer->GetCamera();
    ASSERT_TRUE(camera && camera->isOfType(SoPerspectiveCamera::getClassTypeId()));
    // The root: style switch, camera, background, environment, scene.
    SoSeparator *root = viewer->GetViewerRoot();
    // Other tests rely on this order too: the camera is child 1 and the scene is child 4, as long
    // as the headlight is off.
    ASSERT_EQ(root->getNumChildren(), 5);
    EXPECT_EQ(root->getChild(1), camera);
    EXPECT_EQ(root->getChild(4), scene);
    EXPECT_EQ(viewer->GetSceneGraph(), scene);
    // With no Viewpoint bound, the main pane returns to its fixed home place, whatever the camera
    // position was before.
    viewer->PlacePaneCamera();
    // View-all leaves the camera closer than z = 10.
    expectNear(camera->position.getValue(), SbVec3f(0, 1.6f, 10));

    struct Pane {
        short kind;
        SbVec3f position, direction;
    };
    // Each plan pane stands 10 units out on its own axis and looks back at the origin, so its
    // direction is the position negated and divided by 10.
    const Pane panes[] = {
        {QbBuildViewer::PaneTop, SbVec3f(0, 10, 0), SbVec3f(0, -1, 0)},
        {QbBuildViewer::PaneRight, SbVec3f(10, 0, 0), SbVec3f(-1, 0, 0)},
        {QbBuildViewer::PaneFront, SbVec3f(0, 0, 10), SbVec3f(0, 0, -1)},
    };
    for (const Pane &p : panes) {
        SCOPED_TRACE(p.kind);
        // A separate viewer for each pane kind, all showing the fixture's scene next to the main
        // viewer.
        QbBuildViewer pane;
        pane.Resize(200, 200);
        pane.SetSceneGraph(scene, p.kind);
        ASSERT_TRUE(pane.GetCamera()->isOfType(SoOrthographicCamera::getClassTypeId()));
        pane.PlacePaneCamera();
        expectNear(pane.GetCamera()->position.getValue(), p.position);
        expectNear(viewDirection(pane.GetCamera()), p.direction);
        // Takes the shared scene out before the local viewer goes at the end of this turn.
        pane.SetSceneGraph(nullptr, p.kind);
    }
}

TEST_F(KitViewer, FirstViewpointIsBoundAndPlacesTheCamera)
{
    // ONE is written with set_bind FALSE to show that the first Viewpoint is bound regardless, and
    // that binding turns its field to TRUE.
    SoSeparator *s = qbtest::parse(kHeader + "DEF ONE Viewpoint { position 1 2 30 set_bind FALSE }\n"
                                             "DEF TWO Viewpoint { position 5 5 5 }\n");
    ASSERT_TRUE(s);
    scene = s;
    viewer->SetSceneGraph(scene, QbBuildViewer::PaneMain);
    auto *one = static_cast<MwViewpoint *>(SoNode::getByName("ONE"));
    auto *two = static_cast<MwViewpoint *>(SoNode::getByName("TWO"));
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->set_bind.getValue());
    EXPECT_EQ(viewer->GetBoundViewpoint(), one);
    expectNear(viewer->GetCamera()->position.getValue(), SbVec3f(1, 2, 30));
    // The main pane keeps the Viewpoint's place; the home position is its.
    viewer->GetCamera()->position.setValue(0, 0, 0);
    // The camera was just moved to the origin. With a Viewpoint bound, the home place is that
    // Viewpoint's (1, 2, 30) and not the pane's fixed (0, 1.6, 10).
    viewer->PlacePaneCamera();
    expectNear(viewer->GetCamera()->position.getValue(), SbVec3f(1, 2, 30));
    // Unbinding forgets it.
    one->set_bind = FALSE;
    // The call follows the field: set_bind was cleared just before, so here it drops the Viewpoint
    // and does not bind it.
    viewer->BindViewpoint(one);
    EXPECT_EQ(viewer->GetBoundViewpoint(), nullptr);
}

// The render area's own entry shows a world as the main pane does.
TEST_F(KitViewer, TheRenderAreaEntryShowsTheWorldAsTheMainPane)
{
    scene = qbtest::parse(kHeader + "DEF ONE Viewpoint { position 1 2 30 }\n");
    ASSERT_TRUE(scene);
    // Called through the base class, as code that knows only the render area would do. No pane
    // kind is given, yet the viewer must come out as the main pane with its Viewpoint bound.
    static_cast<SoMfcRenderArea *>(viewer)->SetSceneGraph(scene);
    EXPECT_EQ(viewer->GetPaneKind(), QbBuildViewer::PaneMain);
    ASSERT_TRUE(viewer->GetCamera()->isOfType(SoPerspectiveCamera::getClassTypeId()));
    EXPECT_EQ(viewer->GetBoundViewpoint(), SoNode::getByName("ONE"));
    expectNear(viewer->GetCamera()->position.getValue(), SbVec3f(1, 2, 30));
}

TEST_F(KitViewer, BackgroundAndFogAreBoundAndShown)
{
    SoSeparator *s = qbtest::parse(kHeader + "DEF BG Background { skyColor 0 0 1 }\n"
                                             "DEF FOG Fog { visibilityRange 20 }\n");
    ASSERT_TRUE(s);
    scene = s;
    auto *bg = static_cast<MwBackground *>(SoNode::getByName("BG"));
    auto *fog = static_cast<MwFog *>(SoNode::getByName("FOG"));
    ASSERT_TRUE(bg && fog);
    // Only the Background is bound beforehand. The Fog is left as parsed, and the viewer is
    // expected to bind it by itself.
    bg->set_bind = TRUE;
    viewer->SetSceneGraph(scene, QbBuildViewer::PaneMain);
    EXPECT_EQ(viewer->GetBackgroundSeparator()->getBackground(), bg);
    EXPECT_TRUE(fog->set_bind.getValue());
    EXPECT_EQ(viewer->GetBoundFog(), fog);
    // The environment group holds exactly one child at both checks: the bound fog's own
    // environment or, with no fog bound, another one. Its child count therefore does not tell
    // whether fog is shown.
    ASSERT_EQ(viewer->GetEnvironmentGroup()->getNumChildren(), 1);
    EXPECT_EQ(viewer->GetEnvironmentGroup()->getChild(0), fog->getEnvironment());

    viewer->ShowBindable(fog, false);
    EXPECT_EQ(viewer->GetBoundFog(), nullptr);
    ASSERT_EQ(viewer->GetEnvironmentGroup()->getNumChildren(), 1);
    EXPECT_NE(viewer->GetEnvironmentGroup()->getChild(0), fog->getEnvironment());
    viewer->ShowBindable(bg, false);
    EXPECT_EQ(viewer->GetBackgroundSeparator()->getBackground(), nullptr);
    // Showing it again brings back the same node, so hiding a Background must not destroy it.
    viewer->ShowBindable(bg, true);
    EXPECT_EQ(viewer->GetBackgroundSeparator()->getBackground(), bg);
}

// The first Viewpoint, Background and Fog in traversal order: a Switch is
// searched only in its chosen child. A search spread over many short runs
// finds what one run does, and a pane given it binds what it found.
TEST_F(KitViewer, BindablesAreSearchedInTraversalOrderAndInSlices)
{
    // Each line is a Group inside a Group, so 1200 nodes stand before the ones looked for. That is
    // enough work for a search in short runs to be interrupted at least once.
    std::string filler;
    for (int i = 0; i < 600; i++)
        filler += "Group { children Group {} }\n";
    // The last three members are the DEF names of the nodes the search must find in `world`.
    struct Case {
        const char *world;
        const char *viewpoint, *background, *fog;
    } cases[] = {
        {"Switch { whichChoice 1 choice [ DEF A Viewpoint {} DEF B Viewpoint {} ] } DEF C Viewpoint {}", "B", "", ""},
        {"Switch { whichChoice -1 choice DEF A Viewpoint {} } DEF C Viewpoint {}", "C", "", ""},
        {"Switch { whichChoice 5 choice DEF A Viewpoint {} } DEF C Viewpoint {}", "C", "", ""},
        {"Group { children [ Transform { children [ DEF F1 Fog {} DEF B1 Background {} ] } ] }\n"
         "DEF B2 Background {} DEF F2 Fog {} DEF V Viewpoint {} DEF V2 Viewpoint {}",
         "V", "B1", "F1"},
    };
    // The Switch rows show the rule: whichChoice 1 picks the second child, so B is found before C,
    // while -1 and the out-of-range 5 pick no child, so A is skipped and C is found. In the last
    // row the nested B1 and F1 come before B2 and F2, because a group's children are visited
    // before its next sibling.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world);
        SoSeparator *world = qbtest::parse(kHeader + filler + c.world + "\n");
        ASSERT_TRUE(world);
        world->ref();
        // A name with no characters stands for "none found", so it is turned into a null pointer
        // and not looked up.
        auto named = [](const char *name) { return *name ? SoNode::getByName(name) : nullptr; };
        BindableSearch whole(world);
        // -1 sets no limit: the search ends in this one call and returns true.
        EXPECT_TRUE(whole.Run(-1));
        EXPECT_EQ(whole.Viewpoint(), named(c.viewpoint));
        EXPECT_EQ(whole.Background(), named(c.background));
        EXPECT_EQ(whole.Fog(), named(c.fog));
        // Run(0) does a short piece and returns false while nodes are left; the search remembers
        // its place between calls. `runs` starts at 1 to count the final call too, so a search
        // that ended at once would leave it at 1 and fail the check for more than one.
        BindableSearch sliced(world);
        int runs = 1;
        while (!sliced.Run(0))
            runs++;
        EXPECT_GT(runs, 1);
        EXPECT_EQ(sliced.Viewpoint(), whole.Viewpoint());
        EXPECT_EQ(sliced.Background(), whole.Background());
        EXPECT_EQ(sliced.Fog(), whole.Fog());
        world->unref();
    }
    // A pane given a finished search binds what it found; one over another
    // scene is not taken.
    SoSeparator *other = qbtest::parse(kHeader + "DEF OTHER Viewpoint {}\n");
    ASSERT_TRUE(other);
    other->ref();
    // A finished search over a scene that the viewer never shows; it is offered to the viewer at
    // the end.
    BindableSearch stale(other);
    stale.Run(-1);
    install(qbtest::parse(kHeader + "DEF MINE Viewpoint {}\n"), QbBuildViewer::PaneMain);
    // Made after install(), because that is what sets `scene`.
    BindableSearch found(scene);
    found.Run(-1);
    // The scene is taken out first, so that what is bound next comes from a fresh call with the
    // finished search.
    viewer->SetSceneGraph(nullptr, QbBuildViewer::PaneMain);
    viewer->SetSceneGraph(scene, QbBuildViewer::PaneMain, &found);
    EXPECT_EQ(viewer->GetBoundViewpoint(), SoNode::getByName("MINE"));
    // The search belongs to another root. Taking its result would bind OTHER, a node that is not
    // in the shown scene.
    viewer->SetSceneGraph(scene, QbBuildViewer::PaneMain, &stale);
    EXPECT_EQ(viewer->GetBoundViewpoint(), SoNode::getByName("MINE"));
    other->unref();
}

TEST_F(KitViewer, ClippingPlanesOnlyForASceneInFront)
{
    SoSeparator *s = new SoSeparator;
    SoTranslation *t = new SoTranslation;
    // The translation stands before the cube, so changing it moves the cube without rebuilding the
    // scene.
    s->addChild(t);
    s->addChild(new SoCube);
    install(s, QbBuildViewer::PaneMain);
    SoCamera *camera = viewer->GetCamera();
    // The camera at (0, 1.6, 5) looks along -z: a cube at z = 20 lies behind.
    t->translation.setValue(0, 0, 20);
    // Values set by hand as markers. The cube now spans z = 19 to 21, behind a camera at z = 5
    // looking along -z, so the call must leave both untouched.
    camera->nearDistance = 2.0f;
    camera->farDistance = 7.0f;
    viewer->AdjustCameraClippingPlanes();
    EXPECT_FLOAT_EQ(camera->nearDistance.getValue(), 2.0f);
    EXPECT_FLOAT_EQ(camera->farDistance.getValue(), 7.0f);
    // Now the cube spans z = -21 to -19, about 24 to 26 units ahead. The planes still become 0.35
    // and 50000: they are not fitted tightly around the scene.
    t->translation.setValue(0, 0, -20);
    viewer->AdjustCameraClippingPlanes();
    EXPECT_FLOAT_EQ(camera->nearDistance.getValue(), 0.35f);
    EXPECT_FLOAT_EQ(camera->farDistance.getValue(), 50000.0f);
}

// The first argument of SetDrawStyle selects which style is set: 0 for the still view, 1 for the
// view during interaction. The applied style follows from both and from the interaction count.
TEST_F(KitViewer, DrawStylesDuringInteraction)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    // Interactive style 9 (same as still) never changes the look.
    viewer->SetDrawStyle(0, QbBuildViewer::StyleLines);
    EXPECT_EQ(viewer->GetAppliedStyle(), QbBuildViewer::StyleLines);
    viewer->InteractiveCountInc();
    EXPECT_TRUE(viewer->IsInteracting());
    EXPECT_EQ(viewer->GetAppliedStyle(), QbBuildViewer::StyleLines);
    viewer->InteractiveCountDec();
    viewer->InteractiveCountDec();   // never below 0
    // The second decrement had no increment to match. Were the count to reach -1, the next
    // increment would bring it only to 0 and the viewer would not count as interacting.
    EXPECT_EQ(viewer->GetInteractiveCount(), 0);
    EXPECT_FALSE(viewer->IsInteracting());

    // Interactive 2 with still 3 keeps 3.
    viewer->SetDrawStyle(0, QbBuildViewer::StyleLowComplexity);
    viewer->SetDrawStyle(1, QbBuildViewer::StyleNoTexture);
    viewer->InteractiveCountInc();
    EXPECT_EQ(viewer->GetAppliedStyle(), QbBuildViewer::StyleLowComplexity);
    viewer->InteractiveCountDec();

    // A different interactive style is applied while interacting only.
    viewer->SetDrawStyle(1, QbBuildViewer::StyleBoundingBox);
    viewer->InteractiveCountInc();
    EXPECT_EQ(viewer->GetAppliedStyle(), QbBuildViewer::StyleBoundingBox);
    // The depth-test setting goes with the applied style, not the stored ones: it changes when
    // interaction starts and has to change back when it ends.
    EXPECT_TRUE(viewer->GetNoDepthTest());
    viewer->InteractiveCountDec();
    EXPECT_EQ(viewer->GetAppliedStyle(), QbBuildViewer::StyleLowComplexity);
    EXPECT_FALSE(viewer->GetNoDepthTest());

    // The depth test is off for the bounding-box and low-resolution styles.
    for (int style = 0; style <= 8; style++) {
        // Nobody is interacting here, so the still style is the one applied. Styles 6, 7 and 8
        // must report no depth test, and 0 to 5 must not.
        viewer->SetDrawStyle(0, style);
        EXPECT_EQ(viewer->GetNoDepthTest(), style >= 6 && style <= 8) << style;
    }
}

// Counts the paths that lead to this very node, so a node added twice gives 2.
int countInRoot(SoNode *root, SoNode *node)
{
    SoSearchAction sa;
    sa.setNode(node);
    // By default the search stops at the first match, which would hide a duplicate.
    sa.setInterest(SoSearchAction::ALL);
    sa.apply(root);
    return sa.getPaths().getLength();
}

TEST_F(KitViewer, HeadlightInsertedOnceAndFollowsNewCamera)
{
    // Without a camera only the flag is kept.
    viewer->SetHeadlight(true);
    EXPECT_TRUE(viewer->IsHeadlight());
    // Switched off again, so that the scene is installed without a headlight and the two calls
    // below are the ones that add it.
    viewer->SetHeadlight(false);
    install(cubeScene(), QbBuildViewer::PaneMain);
    SoSeparator *root = viewer->GetViewerRoot();
    // One action is used for all the counts: each apply searches again and replaces the earlier
    // paths.
    SoSearchAction sa;
    sa.setType(SoDirectionalLight::getClassTypeId());
    sa.setInterest(SoSearchAction::ALL);
    viewer->SetHeadlight(true);
    // Asking a second time must not add a second light.
    viewer->SetHeadlight(true);
    sa.apply(root);
    // The light is not itself a child of the root but sits in a group. Below, getNodeFromTail(1)
    // gives the light's parent, and that group must be the root's next child after the camera.
    EXPECT_EQ(sa.getPaths().getLength(), 1);
    // Right after the camera.
    EXPECT_EQ(root->findChild(viewer->GetCamera()) + 1, root->findChild(sa.getPaths()[0]->getNodeFromTail(1)));
    // A new scene keeps the headlight with its new camera.
    SoSeparator *other = cubeScene();
    // The fixture's `scene` still holds the first scene, so this one needs its own reference.
    other->ref();
    viewer->SetSceneGraph(other, QbBuildViewer::PaneMain);
    sa.apply(root);
    EXPECT_EQ(sa.getPaths().getLength(), 1);
    EXPECT_EQ(countInRoot(root, viewer->GetCamera()), 1);
    viewer->SetHeadlight(false);
    sa.apply(root);
    EXPECT_EQ(sa.getPaths().getLength(), 0);
    // Puts the fixture's scene back before the second one is released.
    viewer->SetSceneGraph(scene, QbBuildViewer::PaneMain);
    other->unref();
}

TEST_F(KitViewer, FlyingStepByModeAndPane)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    SoCamera *camera = viewer->GetCamera();
    viewer->SetViewerMode(1);
    // The pointer 10 pixels above the anchor: 0.02 forward per step.
    viewer->SetAnchor(SbVec2s(100, 100));
    // The steering is the pointer's offset from the anchor: here 0 sideways and 10 up, with y
    // counted upwards.
    viewer->SetCurrentPosition(SbVec2s(100, 110));
    const SbVec3f start = camera->position.getValue();
    const SbVec3f dir = viewDirection(camera);
    // Calling the handler directly makes exactly one step, with no event loop or real timer. True
    // means that the step was carried out.
    EXPECT_TRUE(viewer->OnTimer(QbBuildViewer::FlyTimerId));
    // The step grows with the square of the offset: 0.002 * 0.1 * 10 * 10 = 0.02. The orthographic
    // test below uses the same form with a speed in front.
    expectNear(camera->position.getValue(), start + 0.02f * dir, 1e-5f);
    // Sideways: turns about the vertical without moving.
    viewer->SetCurrentPosition(SbVec2s(120, 100));
    const SbVec3f here = camera->position.getValue();
    viewer->OnTimer(QbBuildViewer::FlyTimerId);
    expectNear(camera->position.getValue(), here, 1e-5f);
    // The camera looked along -z with x = 0, so a positive x in its direction is a turn to the
    // right.
    EXPECT_GT(viewDirection(camera)[0], 0.0f);   // turned right

    // Pan mode: the held button's steps do not move the camera; the pointer
    // does, so that what lies at the focal distance follows it.
    viewer->SetViewerMode(2);
    const SbRotation orientation = camera->orientation.getValue();
    const SbVec3f before = camera->position.getValue();
    // The same offset that moved the camera in mode 1, so an unchanged position shows that the
    // mode makes the difference.
    viewer->SetCurrentPosition(SbVec2s(100, 110));
    viewer->OnTimer(QbBuildViewer::FlyTimerId);
    expectNear(camera->position.getValue(), before, 0);
    // The new height is the 100 that divides the view height in `perPixel`.
    viewer->Resize(200, 100);
    viewer->PanBy(10, 0);
    EXPECT_TRUE(camera->orientation.getValue().equals(orientation, 1e-6f));
    const SbVec3f moved = camera->position.getValue() - before;
    auto *perspective = static_cast<SoPerspectiveCamera *>(camera);
    // At the focal distance f the view is 2 * f * tan(angle / 2) high. Divided by the pane's 100
    // pixels, this is how far the camera must go for one pixel of pointer travel.
    const float perPixel = 2 * camera->focalDistance.getValue() * std::tan(perspective->heightAngle.getValue() / 2) / 100;
    EXPECT_NEAR(moved.length(), 10 * perPixel, 1e-4f);
    // No part of the move lies along the line of sight: panning slides the camera across the view
    // and never towards the scene.
    EXPECT_NEAR(moved.dot(viewDirection(camera)), 0.0f, 1e-5f);

    // While a document closes the step does nothing and counts up.
    ViewSuspendCount = 99;
    // The pointer is still off the anchor and the mode is still pan; the position is kept to show
    // that suspended steps leave it alone.
    const SbVec3f still = camera->position.getValue();
    EXPECT_FALSE(viewer->OnTimer(QbBuildViewer::FlyTimerId));
    EXPECT_EQ(ViewSuspendCount, 100);
    // The suspension has a limit: the step that would make the count 200 sets it to 0 instead, the
    // value at which steps run. That step itself is still refused.
    ViewSuspendCount = 199;
    EXPECT_FALSE(viewer->OnTimer(QbBuildViewer::FlyTimerId));
    EXPECT_EQ(ViewSuspendCount, 0);
    expectNear(camera->position.getValue(), still, 0);
}

TEST_F(KitViewer, OrthographicPaneZoomsByPowerOfTwo)
{
    install(cubeScene(), QbBuildViewer::PaneTop);
    viewer->PlacePaneCamera();
    auto *camera = static_cast<SoOrthographicCamera *>(viewer->GetCamera());
    const SbVec3f position = camera->position.getValue();
    const float height = camera->height.getValue();
    // Modes 0 and 1 must zoom alike in an orthographic pane.
    for (int mode : {0, 1}) {
        viewer->SetViewerMode(mode);
        viewer->SetSpeed(3);
        viewer->SetAnchor(SbVec2s(50, 50));
        viewer->SetCurrentPosition(SbVec2s(50, 30));   // 20 below: v = 20
        // The previous mode's step changed the height, so it is put back before each measurement.
        camera->height = height;
        viewer->OnTimer(QbBuildViewer::FlyTimerId);
        // With speed 3 and an offset of 20 this is 3 * 0.002 * 0.1 * 400 = 0.24, so the height
        // grows by 2^0.24, about 1.18. A pointer below the anchor shows more of the scene.
        const float F = 3 * 0.002f * 0.1f * 20 * 20;
        EXPECT_NEAR(camera->height.getValue(), height * std::pow(2.0f, F), 1e-4f) << mode;
        // The zoom works through the height alone. Moving an orthographic camera along its line of
        // sight would not change the size of anything.
        expectNear(camera->position.getValue(), position, 0);
    }
}

TEST_F(KitViewer, SpinningTurnsAboutTheFocalPoint)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    SoCamera *camera = viewer->GetCamera();
    // The point the camera looks at: from its position, the focal distance along the line of
    // sight. A spin has to change position and orientation together so that this point stays put.
    const SbVec3f focal = camera->position.getValue() + camera->focalDistance.getValue() * viewDirection(camera);
    viewer->SetAnchor(SbVec2s(100, 100));
    viewer->SetNavigationState(QbBuildViewer::NavSpinning);
    viewer->SpinCamera(SbVec2f(0.7f, 0.5f));
    // Makes sure that the camera did turn; otherwise an unmoved camera would pass the check on the
    // focal point.
    EXPECT_FALSE(camera->orientation.getValue().equals(SbRotation::identity(), 1e-4f));
    const SbVec3f after = camera->position.getValue() + camera->focalDistance.getValue() * viewDirection(camera);
    expectNear(after, focal, 1e-3f);
}

TEST_F(KitViewer, ToggleCameraTypeKeepsTheViewSize)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    auto *persp = static_cast<SoPerspectiveCamera *>(viewer->GetCamera());
    // Chosen by hand to give a known view height at the focal distance: 2 * 4 * tan(0.8 / 2) = 8 *
    // 0.4228, about 3.38.
    persp->focalDistance = 4.0f;
    persp->heightAngle = 0.8f;
    persp->position.setValue(1, 2, 3);
    viewer->ToggleCameraType();
    // The camera has to be fetched again after each toggle, since a node of another type has taken
    // its place; `persp` is not used from here on.
    SoCamera *camera = viewer->GetCamera();
    ASSERT_TRUE(camera->isOfType(SoOrthographicCamera::getClassTypeId()));
    // The new camera takes the old one's place as child 1, ahead of the scene, because a camera
    // affects only what is traversed after it.
    EXPECT_EQ(viewer->GetViewerRoot()->getChild(1), camera);
    EXPECT_NEAR(static_cast<SoOrthographicCamera *>(camera)->height.getValue(), 2 * 4 * std::tan(0.4f), 1e-5f);
    expectNear(camera->position.getValue(), SbVec3f(1, 2, 3), 0);
    viewer->ToggleCameraType();
    ASSERT_TRUE(viewer->GetCamera()->isOfType(SoPerspectiveCamera::getClassTypeId()));
    // The way back inverts the sum: 2 * atan(3.38 / (2 * 4)) gives 0.8 again. This works only if
    // the focal distance was carried over to the orthographic camera and back.
    EXPECT_NEAR(static_cast<SoPerspectiveCamera *>(viewer->GetCamera())->heightAngle.getValue(), 0.8f, 1e-5f);
}

// Follows the viewing flag and the cursor through the modes: mode 3 leaves viewing on and shows
// the plain arrow, while mode 1 turns viewing off and has a picture cursor of its own. No event is
// sent here.
TEST_F(KitViewer, EventsReachTheSceneOnlyWithoutViewing)
{
    install(cubeScene(), QbBuildViewer::PaneMain);
    viewer->SetViewerMode(3);
    EXPECT_TRUE(viewer->IsViewing());   // the document switches it off
    viewer->SetViewerMode(1);
    EXPECT_FALSE(viewer->IsViewing());
    EXPECT_EQ(viewer->SetModeCursor().shape(), Qt::BitmapCursor);
    viewer->SetViewerMode(3);
    EXPECT_EQ(viewer->SetModeCursor().shape(), Qt::ArrowCursor);
}

}  // namespace
