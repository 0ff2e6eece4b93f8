// Viewpoint and the PerspectiveCamera group: world placement, applying it to
// a camera, reading and writing position and orientation, binding.
#include "core/MwEditorHooks.h"
#include "core/MwRuntime.h"
#include "nodes/MwCamera.h"
#include "nodes/MwViewpoint.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char *kHeader = "#VRML V2.0 utf8\n";

// The lookup goes through Inventor's global name table, so it finds VP at whatever depth the scene
// holds it. The result carries no reference of its own; the scene that was parsed keeps it alive.
// EXPECT does not stop the test, so a missing node comes back as null and the caller has to
// assert.
MwViewpoint *findViewpoint(SoNode *root)
{
    SoNode *n = SoNode::getByName("VP");
    EXPECT_TRUE(n && n->getTypeId() == MwViewpoint::getClassTypeId());
    return static_cast<MwViewpoint *>(n);
}

// The viewpoint sits at 0 0 10 below a translation of 10 0 0, so its world position is (10, 0,
// 10). A pure translation leaves directions alone, which is why expected is simply the orientation
// given in the file, a quarter turn about y.
struct EnvPlacedViewpoint : ::testing::Test {
    void SetUp() override
    {
        root = qbtest::parse(std::string(kHeader) +
                             "Transform { translation 10 0 0 children [\n"
                             "  DEF VP Viewpoint { position 0 0 10 orientation 0 1 0 1.5708 fieldOfView 0.5 }\n"
                             "] }\n");
        ASSERT_TRUE(root);
        vp = findViewpoint(root);
        ASSERT_TRUE(vp);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp has failed, so root can still be null
        // here.
        if (root)
            root->unref();
    }
    SoSeparator *root = nullptr;
    MwViewpoint *vp = nullptr;
    SbViewportRegion region{100, 100};
    const SbRotation expected{SbVec3f(0, 1, 0), 1.5708f};
};

TEST_F(EnvPlacedViewpoint, WorldPlacementIncludesTheTransformsAbove)
{
    SbRotation r;
    SbVec3f p;
    vp->getWorldPosition(r, p, root, region);
    EXPECT_TRUE(p.equals(SbVec3f(10, 0, 10), 1e-4f)) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_TRUE(r.equals(expected, 1e-4f));
    SbRotation r2;
    SbVec3f p2;
    // getPlacement is given neither root nor region, yet it must report the position that
    // getWorldPosition has just worked out.
    vp->getPlacement(r2, p2);
    EXPECT_TRUE(p2.equals(p, 1e-6f));

    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    // Holding a reference keeps the camera alive whatever references applyToCamera takes and drops
    // on it.
    camera->ref();
    vp->applyToCamera(root, camera, region);
    EXPECT_TRUE(camera->position.getValue().equals(SbVec3f(10, 0, 10), 1e-4f));
    EXPECT_TRUE(camera->orientation.getValue().equals(expected, 1e-4f));
    // The fieldOfView of 0.5 from the file arrives as the camera's height angle.
    EXPECT_FLOAT_EQ(camera->heightAngle.getValue(), 0.5f);
    camera->unref();

    // An orthographic camera is placed but has no height angle to take.
    SoOrthographicCamera *ortho = new SoOrthographicCamera;
    ortho->ref();
    const float height = ortho->height.getValue();
    vp->applyToCamera(root, ortho, region);
    EXPECT_TRUE(ortho->position.getValue().equals(SbVec3f(10, 0, 10), 1e-4f));
    EXPECT_TRUE(ortho->orientation.getValue().equals(expected, 1e-4f));
    EXPECT_EQ(ortho->height.getValue(), height);
    ortho->unref();
}

TEST_F(EnvPlacedViewpoint, ARootWithoutTheViewpointChangesNothing)
{
    // An empty separator does not contain the viewpoint, so there is no path to it and no
    // placement to compute. Rotation and position start with values unlike any default, so that a
    // stray write would show.
    SoSeparator *other = new SoSeparator;
    other->ref();
    SbRotation r(SbVec3f(1, 0, 0), 0.3f);
    SbVec3f p(7, 8, 9);
    vp->getWorldPosition(r, p, other, region);
    vp->getWorldPosition(r, p, nullptr, region);
    EXPECT_EQ(p, SbVec3f(7, 8, 9));
    EXPECT_TRUE(r.equals(SbRotation(SbVec3f(1, 0, 0), 0.3f), 1e-6f));

    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    camera->ref();
    camera->position.setValue(1, 2, 3);
    vp->applyToCamera(other, camera, region);
    vp->applyToCamera(root, nullptr, region);
    EXPECT_EQ(camera->position.getValue(), SbVec3f(1, 2, 3));
    // This is Inventor's default height angle, a quarter of pi. Had the viewpoint been applied, it
    // would read 0.5.
    EXPECT_FLOAT_EQ(camera->heightAngle.getValue(), 0.785398f);
    camera->unref();
    other->unref();
}

TEST(EnvViewpoint, PositionDefaultsAndWriting)
{
    // The VRML default position 0 0 10, for a new node and for one read
    // without a position; it is left out when written, as is an identity
    // orientation about any axis. Every other position is written, the
    // origin included.
    MwViewpoint *fresh = new MwViewpoint;
    fresh->ref();
    EXPECT_EQ(fresh->position.getValue(), SbVec3f(0, 0, 10));
    std::string text = qbtest::write(fresh);
    EXPECT_EQ(text.find("position"), std::string::npos) << text;
    EXPECT_EQ(text.find("orientation"), std::string::npos) << text;
    fresh->unref();

    // A zero angle about x is the identity although the axis differs from the usual default, so
    // comparing the four numbers alone would not recognise it. The description ends up in
    // cameraName and must be written under its file name again.
    SoNode *n = qbtest::parseOne(std::string(kHeader) + "Viewpoint { orientation 1 0 0 0 description \"Entry\" }");
    ASSERT_TRUE(n);
    MwViewpoint *read = static_cast<MwViewpoint *>(n);
    EXPECT_EQ(read->position.getValue(), SbVec3f(0, 0, 10));
    EXPECT_STREQ(read->cameraName.getValue().getString(), "Entry");
    text = qbtest::write(read);
    EXPECT_EQ(text.find("position"), std::string::npos) << text;
    EXPECT_EQ(text.find("orientation"), std::string::npos) << text;
    EXPECT_NE(text.find("description \"Entry\""), std::string::npos) << text;
    // Reading the text back shows that the omission loses nothing: the absent position becomes 0 0
    // 10 again.
    SoNode *again = qbtest::parseOne(std::string(kHeader) + text);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<MwViewpoint *>(again)->position.getValue(), SbVec3f(0, 0, 10));
    again->unref();

    // The origin is the case that must not be left out, because a reader would turn the missing
    // field into 0 0 10.
    read->position.setValue(0, 0, 0);
    text = qbtest::write(read);
    EXPECT_NE(text.find("position 0 0 0"), std::string::npos) << text;
    again = qbtest::parseOne(std::string(kHeader) + text);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<MwViewpoint *>(again)->position.getValue(), SbVec3f(0, 0, 0));
    again->unref();
    read->unref();
}

TEST(EnvViewpoint, CameraIsAGroupWithoutInterfaceTable)
{
    SoNode *n = qbtest::parseOne(std::string(kHeader) + "DEF Cam PerspectiveCamera { position 1 2 3 farDistance 50 }");
    ASSERT_TRUE(n);
    // The exact type is asserted first because the cast below does no checking. The DEF name is
    // expected in cameraName as well.
    ASSERT_EQ(n->getTypeId(), MwCamera::getClassTypeId());
    MwCamera *cam = static_cast<MwCamera *>(n);
    EXPECT_EQ(MwRuntime::getDataLink(cam), nullptr);
    EXPECT_EQ(cam->position.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(cam->farDistance.getValue(), 50.0f);
    EXPECT_STREQ(cam->cameraName.getValue().getString(), "Cam");
    n->unref();

    // The Viewpoint's field data starts with the seven camera fields.
    MwViewpoint *vp = new MwViewpoint;
    vp->ref();
    const SoFieldData *fd = vp->getFieldData();
    // The order of the fields matters here: heightAngle to focalDistance take indices 0 to 6, and
    // description comes at 10. The data link has its own count, 8 entries beside the 13 fields.
    ASSERT_EQ(fd->getNumFields(), 13);
    EXPECT_STREQ(fd->getFieldName(0).getString(), "heightAngle");
    EXPECT_STREQ(fd->getFieldName(6).getString(), "focalDistance");
    EXPECT_STREQ(fd->getFieldName(10).getString(), "description");
    ASSERT_NE(MwRuntime::getDataLink(vp), nullptr);
    EXPECT_EQ(MwRuntime::getDataLink(vp)->entries.size(), 8u);
    vp->unref();
}

// The hook receives nothing but the node, so the record has to live outside the test. The pointers
// hold no references; they are compared while the viewpoint is still alive.
std::vector<SoNode *> g_told;
void recordViews(SoNode *node) { g_told.push_back(node); }

TEST(EnvViewpoint, SetBindCopiesIntoIsBoundAndTellsTheViews)
{
    // Sensors left over from earlier tests run now, before the hook is installed, so they cannot
    // add entries to the record.
    qbtest::drainSensors();
    g_told.clear();
    mwEditorHooks().bindNodeInViews = &recordViews;
    MwViewpoint *vp = new MwViewpoint;
    vp->ref();
    // The effect of set_bind is looked at after the sensor queue has been drained, not straight
    // after the assignment.
    vp->set_bind.setValue(TRUE);
    qbtest::drainSensors();
    EXPECT_TRUE(vp->isBound.getValue());
    vp->set_bind.setValue(FALSE);
    qbtest::drainSensors();
    EXPECT_FALSE(vp->isBound.getValue());
    // Binding and unbinding each tell the views once, with the same node both times.
    EXPECT_EQ(g_told, (std::vector<SoNode *>{vp, vp}));
    EXPECT_EQ(vp->bindTime.getValue().getValue(), 0.0);
    // The hooks are shared by the whole program, so a hook left in place would go on recording in
    // later tests.
    mwEditorHooks().bindNodeInViews = nullptr;
    vp->unref();
}

}  // namespace
