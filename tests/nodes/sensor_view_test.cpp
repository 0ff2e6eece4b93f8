// Proximity and visibility sensors against the camera of a traversal, and
// the reading and writing of all six sensor nodes.
#include "nodes/MwCylinderSensor.h"
#include "nodes/MwPlaneSensor.h"
#include "nodes/MwProximitySensor.h"
#include "nodes/MwSphereSensor.h"
#include "nodes/MwTouchSensor.h"
#include "nodes/MwVisibilitySensor.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Switches test mode for the whole program through a global field. The drain runs what the change
// has scheduled, so the next look() meets sensors that already know the new mode.
void setTestMode(SbBool on)
{
    // The global field must already exist as an SoSFBool when this runs: the lookup gives NULL for
    // an unknown name.
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    qbtest::drainSensors();
}

// Gives the first node of exactly type T, since FALSE shuts out derived types, or nullptr when
// there is none. The pointer carries no reference of its own, so it is good only while the world
// holds the node.
template <class T>
T *findNode(SoNode *root)
{
    SoSearchAction search;
    search.setType(T::getClassTypeId(), FALSE);
    search.apply(root);
    return search.getPath() ? static_cast<T *>(search.getPath()->getTail()) : nullptr;
}

// A world behind a perspective camera; each look() runs one callback
// traversal, as one frame of a view would.
class ViewWorld {
public:
    explicit ViewWorld(const std::string &vrml)
    {
        root = qbtest::parse("#VRML V2.0 utf8\n" + vrml + " WorldInfo { }");
        EXPECT_NE(root, nullptr);
        camera = new SoPerspectiveCamera;
        camera->nearDistance.setValue(0.1f);
        camera->farDistance.setValue(100);
        // The camera goes in front of the world because a traversal runs in child order: the view
        // volume must be set before a sensor is reached. The root's reference then keeps the
        // camera alive.
        if (root)
            root->insertChild(camera, 0);
    }
    ~ViewWorld()
    {
        if (root)
            root->unref();
    }
    // Moves the camera first and traverses afterwards, so the sensors see the new pose. The eye is
    // in world coordinates, as no transform stands above the camera.
    void look(const SbVec3f &eye, const SbRotation &orientation = SbRotation::identity())
    {
        camera->position.setValue(eye);
        camera->orientation.setValue(orientation);
        SoCallbackAction action(SbViewportRegion(100, 100));
        action.apply(root);
    }
    SoSeparator *root = nullptr;
    SoPerspectiveCamera *camera = nullptr;
};

// Puts the clock and test mode under the control of each test, so that the times a sensor records
// can be compared exactly.
class SensorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zero interval stops the library's own updates of real time; otherwise the clock could
        // move between setNow() and the check of a recorded time.
        SoDB::setRealTimeInterval(SbTime::zero());
        setNow(0.0);
    }
    // The mode is global and outlives a test, even one that an ASSERT cut short. The tests that
    // begin by checking a sensor outside test mode rely on this reset.
    void TearDown() override { setTestMode(FALSE); }
    static void setNow(double t)
    {
        MwRuntime::realTimeField->setValue(SbTime(t));
        qbtest::drainSensors();
    }
};

double secs(const SoSFTime &f) { return f.getValue().getValue(); }

TEST_F(SensorViewTest, ProximityBoxIsCenterPlusMinusHalfSizeInSensorCoordinates)
{
    // Both strings are pasted into the VRML text as they stand, so they must hold whole field
    // entries.
    struct Case {
        const char *transform;   // fields of the Transform around the sensor
        const char *sensor;      // fields of the sensor
        SbVec3f eye;
        bool inside;
    };
    // With scale 2, translation 0 5 0 and center 0 1 0, a box of size 1 spans y 0.5 to 1.5 locally
    // and 6 to 8 in the world: 7.9 is inside, 5.9 outside, and 6.0 shows that the faces count as
    // inside. In the turned box, 1.4 1.4 lies about 1.98 along its long axis, within the half size
    // of 2, while 1.9 0 lies about 1.34 off that axis, beyond 0.5.
    const Case cases[] = {
        {"translation 10 0 0", "size 2 2 2", {10.9f, 0, 0}, true},
        {"translation 10 0 0", "size 2 2 2", {11.1f, 0, 0}, false},
        {"translation 10 0 0", "size 2 2 2", {0, 0, 0}, false},
        {"scale 2 2 2", "size 1 1 1", {0.9f, 0.9f, -0.9f}, true},
        {"scale 2 2 2", "size 1 1 1", {1.1f, 0, 0}, false},
        {"scale 2 2 2 translation 0 5 0", "size 1 1 1 center 0 1 0", {0, 7.9f, 0}, true},
        {"scale 2 2 2 translation 0 5 0", "size 1 1 1 center 0 1 0", {0, 6.0f, 0}, true},
        {"scale 2 2 2 translation 0 5 0", "size 1 1 1 center 0 1 0", {0, 5.9f, 0}, false},
        {"rotation 0 0 1 0.7854", "size 4 1 1", {1.4f, 1.4f, 0}, true},
        {"rotation 0 0 1 0.7854", "size 4 1 1", {1.9f, 0, 0}, false},
        {"", "", {0, 0, 0}, true},   // size 0: only the centre itself
        {"", "", {0.01f, 0, 0}, false},
        {"scale 0 0 0", "size 1 1 1", {0, 0, 0}, false},   // nothing left to be inside of
    };
    setTestMode(TRUE);
    for (const Case &c : cases) {
        // A new world for each case keeps the isActive of one case from leaking into the next.
        ViewWorld w(std::string("Transform { ") + c.transform + " children ProximitySensor { " + c.sensor + " } }");
        auto *s = findNode<MwProximitySensor>(w.root);
        ASSERT_NE(s, nullptr);
        w.look(c.eye);
        EXPECT_EQ(s->isActive.getValue() != FALSE, c.inside)
            << c.transform << " / " << c.sensor << " eye " << c.eye[0] << " " << c.eye[1] << " " << c.eye[2];
    }
}

TEST_F(SensorViewTest, ProximityEnterAndExitTimes)
{
    ViewWorld w("Transform { translation 10 0 0 children ProximitySensor { size 2 2 2 } }");
    auto *s = findNode<MwProximitySensor>(w.root);
    ASSERT_NE(s, nullptr);

    // Outside test mode nothing is sent.
    w.look(SbVec3f(10, 0, 0));
    // isDefault() asks more than a FALSE value would: a field that was set to FALSE no longer
    // counts as default.
    EXPECT_TRUE(s->isActive.isDefault());
    EXPECT_TRUE(s->orientation_changed.isDefault());

    setTestMode(TRUE);
    setNow(50.0);
    w.look(SbVec3f(10, 0, 0));
    EXPECT_TRUE(s->isActive.getValue());
    EXPECT_EQ(secs(s->enterTime), 50.0);
    setNow(51.0);
    w.look(SbVec3f(10.5f, 0.5f, 0));   // still inside: no new enterTime
    EXPECT_EQ(secs(s->enterTime), 50.0);
    setNow(52.0);
    // The box spans x 9 to 11, so 12 is outside; the exit must leave enterTime alone.
    w.look(SbVec3f(12, 0, 0));
    EXPECT_FALSE(s->isActive.getValue());
    EXPECT_EQ(secs(s->exitTime), 52.0);
    EXPECT_EQ(secs(s->enterTime), 50.0);

    // The viewing direction: looking down -X turns the sensor's -Z onto -X.
    w.look(SbVec3f(12, 0, 0), SbRotation(SbVec3f(0, 1, 0), 1.5708f));
    SbVec3f dir;
    // A quarter turn about Y takes 0 0 -1 to -1 0 0. The eye is outside the box here, so the
    // orientation must be sent there too; the identity seen inside would give 0 for x.
    s->orientation_changed.getValue().multVec(SbVec3f(0, 0, -1), dir);
    EXPECT_NEAR(dir[0], -1.0f, 1e-3);

    // Leaving test mode keeps the state and stops the sensor.
    w.look(SbVec3f(10, 0, 0));
    // The sensor must be active before the mode is switched off, or the last check would prove
    // nothing.
    ASSERT_TRUE(s->isActive.getValue());
    setTestMode(FALSE);
    w.look(SbVec3f(30, 0, 0));
    EXPECT_TRUE(s->isActive.getValue());
}

TEST_F(SensorViewTest, VisibilityFollowsTheViewVolume)
{
    // Ahead of the camera, 10 units down -Z, in the sensor's coordinates.
    ViewWorld w("Transform { translation 0 0 -10 children VisibilitySensor { size 1 1 1 } }");
    auto *s = findNode<MwVisibilitySensor>(w.root);
    ASSERT_NE(s, nullptr);
    w.look(SbVec3f(0, 0, 0));
    EXPECT_FALSE(s->isActive.getValue());   // not in test mode

    setTestMode(TRUE);
    setNow(20.0);
    w.look(SbVec3f(0, 0, 0));
    EXPECT_TRUE(s->isActive.getValue());
    EXPECT_EQ(secs(s->enterTime), 20.0);

    setNow(21.0);
    w.look(SbVec3f(0, 0, 0), SbRotation(SbVec3f(0, 1, 0), 3.1416f));   // turned round
    EXPECT_FALSE(s->isActive.getValue());
    EXPECT_EQ(secs(s->exitTime), 21.0);

    setNow(22.0);
    w.look(SbVec3f(50, 0, 0));   // the box stays at x 0: out of view
    EXPECT_FALSE(s->isActive.getValue());
    // The clock still stands at 22 from the look that saw nothing, so the enterTime below belongs
    // to this look. At a distance of 10 the camera's default angle of 45 degrees shows about 4.1
    // units to each side: an offset of 0.5 is in view, 50 is not.
    w.look(SbVec3f(0.5f, 0, 0));
    EXPECT_TRUE(s->isActive.getValue());
    EXPECT_EQ(secs(s->enterTime), 22.0);
}

TEST_F(SensorViewTest, BoundingBoxCentreIsTheSensorsCenter)
{
    for (bool testMode : {false, true}) {
        setTestMode(testMode);
        for (SoType t : {MwProximitySensor::getClassTypeId(), MwVisibilitySensor::getClassTypeId()}) {
            SoNode *n = static_cast<SoNode *>(t.createInstance());
            n->ref();
            static_cast<SoSFVec3f *>(n->getField("center"))->setValue(1, 2, 3);
            SoGetBoundingBoxAction a(SbViewportRegion(100, 100));
            a.apply(n);
            EXPECT_EQ(a.getCenter(), SbVec3f(1, 2, 3)) << t.getName().getString();
            // A bounding box traversal must not count as a look, not even in test mode.
            EXPECT_FALSE(static_cast<SoSFBool *>(n->getField("isActive"))->getValue());
            n->unref();
        }
    }
}

// Each text must come back unchanged but for its indentation, from the node that was read and from
// a copy of it.
TEST(SensorNodes, ReadAndWriteTheirFields)
{
    const char *worlds[] = {
        "TouchSensor {\n  enabled FALSE\n}\n",
        "ProximitySensor {\n  center 1 2 3\n  size 4 5 6\n}\n",
        "VisibilitySensor {\n  size 1 1 1\n  enabled FALSE\n}\n",
        "CylinderSensor {\n  diskAngle 0.5\n  maxAngle 1.57\n  offset 0.25\n}\n",
        "PlaneSensor {\n  maxPosition 2 0\n  offset 1 2 0\n}\n",
        "SphereSensor {\n  autoOffset FALSE\n  offset 1 0 0  0.5\n}\n",
    };
    for (const char *text : worlds) {
        SoNode *n = qbtest::parseOne(std::string("#VRML V2.0 utf8\n") + text + "WorldInfo { }");
        ASSERT_NE(n, nullptr) << text;
        // Fields stand one tab deep, with a blank line after the node.
        std::string expected = text;
        // Three characters become two, and the search goes on behind them. Only spaces after a
        // line break match, so the double space before the SphereSensor's angle stays.
        for (size_t at = 0; (at = expected.find("\n  ", at)) != std::string::npos; at += 2)
            expected.replace(at, 3, "\n\t");
        EXPECT_EQ(qbtest::write(n), expected + "\n");
        SoNode *copy = MwRuntime::copyNode(n);
        ASSERT_NE(copy, nullptr);
        copy->ref();
        EXPECT_EQ(qbtest::write(copy), expected + "\n") << "copy";
        MwRuntime::clearNodeReferences(copy);
        copy->unref();
        // The drag sensors' isActive is the dragger's own: routable, never written.
        if (MwDataLink *link = MwRuntime::getDataLink(n)) {
            if (MwFieldLink *e = link->findLinkByName("isActive")) {
                // The three drag sensors must give 2, the touch, proximity and visibility sensors
                // 1. A node without such a link is passed over.
                EXPECT_EQ(e->own, n->isOfType(MwCylinderSensor::getClassTypeId())
                                          || n->isOfType(MwPlaneSensor::getClassTypeId())
                                          || n->isOfType(MwSphereSensor::getClassTypeId())
                                      ? 2
                                      : 1)
                    << text;
            }
        }
        MwRuntime::clearNodeReferences(n);
        n->unref();
    }
}

}  // namespace
