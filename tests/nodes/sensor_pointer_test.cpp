// Touch and drag sensors driven by synthetic mouse events through the
// library's event action (ray picking, no display).
#include "nodes/MwCylinderSensor.h"
#include "nodes/MwPlaneSensor.h"
#include "nodes/MwSphereSensor.h"
#include "nodes/MwTouchSensor.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void setTestMode(SbBool on)
{
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    qbtest::drainSensors();
}

template <class T>
T *findNode(SoNode *root, int index = 0)
{
    SoSearchAction search;
    search.setType(T::getClassTypeId(), FALSE);
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(root);
    const SoPathList &paths = search.getPaths();
    return index < paths.getLength() ? static_cast<T *>(paths[index]->getTail()) : nullptr;
}

// A world seen through an orthographic camera on +Z looking down -Z: the
// 200 x 200 window shows world x and y from -10 to 10, 10 pixels a unit.
// One event action serves all events, so that a dragger keeps its grab.
class PointerWorld {
public:
    explicit PointerWorld(const std::string &vrml)
        : viewport(200, 200), action(viewport)
    {
        root = qbtest::parse("#VRML V2.0 utf8\n" + vrml);
        EXPECT_NE(root, nullptr);
        if (!root)
            return;
        auto *camera = new SoOrthographicCamera;
        camera->position.setValue(0, 0, 10);
        camera->height.setValue(20);
        camera->nearDistance.setValue(1);
        camera->farDistance.setValue(20);
        root->insertChild(camera, 0);
    }
    ~PointerWorld()
    {
        if (root) {
            // Drag sensors hold their group through a path: let go first.
            for (SoType t : {MwCylinderSensor::getClassTypeId(), MwPlaneSensor::getClassTypeId(),
                             MwSphereSensor::getClassTypeId()}) {
                SoSearchAction s;
                s.setType(t, FALSE);
                s.setInterest(SoSearchAction::ALL);
                s.apply(root);
                for (int i = 0; i < s.getPaths().getLength(); i++)
                    MwRuntime::clearNodeReferences(s.getPaths()[i]->getTail());
            }
            root->unref();
        }
    }
    static SbVec2s pixel(float x, float y)
    {
        return SbVec2s(static_cast<short>(100 + x * 10), static_cast<short>(100 + y * 10));
    }
    void move(float x, float y, double t = 0)
    {
        SoLocation2Event e;
        e.setPosition(pixel(x, y));
        e.setTime(SbTime(t));
        send(e);
    }
    void button(SoButtonEvent::State state, float x, float y, double t = 0,
                SoMouseButtonEvent::Button which = SoMouseButtonEvent::BUTTON1)
    {
        SoMouseButtonEvent e;
        e.setButton(which);
        e.setState(state);
        e.setPosition(pixel(x, y));
        e.setTime(SbTime(t));
        send(e);
    }
    void press(float x, float y, double t = 0) { button(SoButtonEvent::DOWN, x, y, t); }
    void release(float x, float y, double t = 0) { button(SoButtonEvent::UP, x, y, t); }
    // Press at `from`, move to `to` in steps, release there.
    void drag(SbVec2f from, SbVec2f to)
    {
        press(from[0], from[1]);
        for (int i = 1; i <= 4; i++) {
            const SbVec2f p = from + (to - from) * (i / 4.0f);
            move(p[0], p[1]);
        }
        release(to[0], to[1]);
    }

    SoSeparator *root = nullptr;

private:
    void send(SoEvent &e)
    {
        action.setEvent(&e);
        action.apply(root);
        qbtest::drainSensors();
    }
    SbViewportRegion viewport;
    SoHandleEventAction action;
};

class SensorPointerTest : public ::testing::Test {
protected:
    void TearDown() override { setTestMode(FALSE); }
};

// ---- touch sensor ------------------------------------------------------------

// A box of size 2 scaled by 2 and moved to x = 3: world x 1..5, y -2..2, front face at z 2.
const char *kTouchWorld =
    "Transform { translation 3 0 0 scale 2 2 2 children [\n"
    "  Shape { geometry Box { size 2 2 2 } } TouchSensor { } ] }\n";

struct TouchState {
    bool over, active;
    double touchTime;
};

TouchState stateOf(MwTouchSensor *s)
{
    return {s->isOver.getValue() != FALSE, s->isActive.getValue() != FALSE,
            s->touchTime.getValue().getValue()};
}

TEST_F(SensorPointerTest, TouchOutsideTestModeSendsNothing)
{
    PointerWorld w(kTouchWorld);
    MwTouchSensor *s = findNode<MwTouchSensor>(w.root);
    ASSERT_NE(s, nullptr);
    w.move(4, 1, 1.0);
    w.press(4, 1, 2.0);
    w.release(4, 1, 3.0);
    EXPECT_FALSE(s->isOver.getValue());
    EXPECT_FALSE(s->isActive.getValue());
    EXPECT_EQ(s->touchTime.getValue().getValue(), 0.0);
    EXPECT_TRUE(s->hitPoint_changed.isDefault());
    EXPECT_TRUE(s->isOver.isDefault());
}

TEST_F(SensorPointerTest, TouchClickSequence)
{
    PointerWorld w(kTouchWorld);
    MwTouchSensor *s = findNode<MwTouchSensor>(w.root);
    ASSERT_NE(s, nullptr);
    setTestMode(TRUE);

    // Hover: isOver and the hit point in the box's own (unscaled) coordinates.
    w.move(4, 1, 1.0);
    EXPECT_TRUE(s->isOver.getValue());
    const SbVec3f hit = s->hitPoint_changed.getValue();
    EXPECT_NEAR(hit[0], 0.5f, 1e-4);
    EXPECT_NEAR(hit[1], 0.5f, 1e-4);
    EXPECT_NEAR(hit[2], 1.0f, 1e-4);

    struct Step {
        const char *what;
        SoButtonEvent::State state;
        float x;
        double t;
        SoMouseButtonEvent::Button which;
        TouchState expect;
    };
    const Step steps[] = {
        {"press on the box", SoButtonEvent::DOWN, 4, 5.0, SoMouseButtonEvent::BUTTON1, {true, true, 5.0}},
        {"release on the box", SoButtonEvent::UP, 4, 6.0, SoMouseButtonEvent::BUTTON1, {true, false, 5.0}},
        {"press beside it", SoButtonEvent::DOWN, -4, 7.0, SoMouseButtonEvent::BUTTON1, {false, false, 5.0}},
        {"release on the box", SoButtonEvent::UP, 4, 8.0, SoMouseButtonEvent::BUTTON1, {true, false, 8.0}},
        {"other button down", SoButtonEvent::DOWN, 4, 9.0, SoMouseButtonEvent::BUTTON2, {true, false, 8.0}},
        {"other button up", SoButtonEvent::UP, 4, 10.0, SoMouseButtonEvent::BUTTON2, {true, false, 8.0}},
        {"press on the box", SoButtonEvent::DOWN, 4, 11.0, SoMouseButtonEvent::BUTTON1, {true, true, 11.0}},
        {"release beside it", SoButtonEvent::UP, -4, 12.0, SoMouseButtonEvent::BUTTON1, {false, false, 11.0}},
    };
    for (const Step &st : steps) {
        w.button(st.state, st.x, 1, st.t, st.which);
        const TouchState got = stateOf(s);
        EXPECT_EQ(got.over, st.expect.over) << st.what << " at " << st.t;
        EXPECT_EQ(got.active, st.expect.active) << st.what << " at " << st.t;
        EXPECT_EQ(got.touchTime, st.expect.touchTime) << st.what << " at " << st.t;
    }

    // Leaving the geometry sends isOver FALSE.
    w.move(4, 1);
    ASSERT_TRUE(s->isOver.getValue());
    w.move(-4, 1);
    EXPECT_FALSE(s->isOver.getValue());
}

TEST_F(SensorPointerTest, TouchSensorsSenseOnlyTheirOwnGroup)
{
    // Two boxes side by side, each with its own sensor; the pointer moves
    // from one to the other and then into the empty corner of a sphere's
    // bounding box.
    PointerWorld w("Transform { translation -3 0 0 children [\n"
                   "  Shape { geometry Box { } } TouchSensor { } ] }\n"
                   "Transform { translation 3 0 0 children [\n"
                   "  Shape { geometry Sphere { radius 2 } } TouchSensor { } ] }\n");
    MwTouchSensor *left = findNode<MwTouchSensor>(w.root, 0);
    MwTouchSensor *right = findNode<MwTouchSensor>(w.root, 1);
    ASSERT_NE(right, nullptr);
    setTestMode(TRUE);

    w.move(-3, 0);
    EXPECT_TRUE(left->isOver.getValue());
    EXPECT_FALSE(right->isOver.getValue());
    w.move(3, 0);
    EXPECT_FALSE(left->isOver.getValue());
    EXPECT_TRUE(right->isOver.getValue());
    w.move(4.8f, 1.8f);   // inside the sphere's box, off the sphere
    EXPECT_FALSE(right->isOver.getValue());
}

// ---- drag sensors --------------------------------------------------------------

// The dragger's own handles reach 1.75 from the sensor's origin: drags start
// at a corner of the box beyond them, so only the group's geometry is grabbed.
std::string inGroup(const std::string &sensor)
{
    return "Group { children [ Shape { geometry Box { size 4 4 2 } } " + sensor + " ] }\n";
}
const SbVec2f kCorner(1.8f, -1.8f);

float yAngle(const SbRotation &r)
{
    SbVec3f axis;
    float a;
    r.getValue(axis, a);
    return axis[1] < 0 ? -a : a;
}

TEST_F(SensorPointerTest, CylinderSensorClampsToMaxAngle)
{
    PointerWorld w(inGroup("CylinderSensor { minAngle 0 maxAngle 1.57 }"));
    MwCylinderSensor *s = findNode<MwCylinderSensor>(w.root);
    ASSERT_NE(s, nullptr);
    setTestMode(TRUE);

    w.press(kCorner[0], kCorner[1]);
    EXPECT_TRUE(s->isActive.getValue());
    for (float x : {2.0f, 3.0f, 5.0f, 8.0f})
        w.move(x, kCorner[1]);
    SbVec3f axis;
    float angle;
    s->rotation_changed.getValue().getValue(axis, angle);
    EXPECT_NEAR(angle, 1.57f, 1e-4);
    EXPECT_NEAR(axis[1], 1.0f, 1e-4);
    EXPECT_GT(yAngle(s->rotation.getValue()), 1.57f);   // the dragger went further
    w.move(9, kCorner[1]);
    s->rotation_changed.getValue().getValue(axis, angle);
    EXPECT_NEAR(angle, 1.57f, 1e-4);
    w.release(9, kCorner[1]);
    EXPECT_FALSE(s->isActive.getValue());
    EXPECT_NEAR(s->offset.getValue(), yAngle(s->rotation.getValue()), 1e-4);
}

// A sphere sensor's bar along x, pressed on its face 3 units right of its
// centre: after a drag the grabbed point lies under where the pointer let
// go, or, beyond the sphere through it, on the sphere's outline towards the
// pointer (the bar tilts in the picture's plane, not about its length).
TEST_F(SensorPointerTest, SphereSensorKeepsTheGrabbedPointUnderThePointer)
{
    const float a = float(M_PI) / 6;
    const SbVec2f ends[] = {SbVec2f(3 * std::cos(a), 3 * std::sin(a)), SbVec2f(3, 3),
                            SbVec2f(3 * std::cos(-2 * a), 3 * std::sin(-2 * a)), SbVec2f(0.5f, -1)};
    const SbVec3f grabbed(3, 0, 0.1f);   // on the front face, z = 0.1
    const float r = grabbed.length();
    for (const SbVec2f &end : ends) {
        SCOPED_TRACE(std::to_string(end[0]) + ", " + std::to_string(end[1]));
        PointerWorld w("Group { children [ Shape { geometry Box { size 8 0.2 0.2 } } SphereSensor { } ] }\n");
        MwSphereSensor *s = findNode<MwSphereSensor>(w.root);
        ASSERT_NE(s, nullptr);
        setTestMode(TRUE);
        w.drag(SbVec2f(3, 0), end);
        // Where the pointer let go, in whole pixels as the events carry it.
        const SbVec2s px = PointerWorld::pixel(end[0], end[1]);
        const SbVec2f at((px[0] - 100) / 10.0f, (px[1] - 100) / 10.0f);
        const SbVec2f wanted = at.length() > r ? at * (r / at.length()) : at;
        SbVec3f now;
        s->rotation_changed.getValue().multVec(grabbed, now);
        EXPECT_NEAR(now[0], wanted[0], 0.05f);
        EXPECT_NEAR(now[1], wanted[1], 0.05f);
        EXPECT_GE(now[2], -0.05f);   // on the side it was grabbed on
        setTestMode(FALSE);
    }
}

// A drag sensor's offset or output as a point: a turn (an angle being one
// about y) turns a probe point, so equal turns compare equal whichever way
// the axis points.
SbVec3f asPoint(SoField &f)
{
    SbRotation turn;
    if (f.isOfType(SoSFRotation::getClassTypeId()))
        turn = static_cast<SoSFRotation &>(f).getValue();
    else if (f.isOfType(SoSFFloat::getClassTypeId()))
        turn.setValue(SbVec3f(0, 1, 0), static_cast<SoSFFloat &>(f).getValue());
    else
        return static_cast<SoSFVec3f &>(f).getValue();
    SbVec3f p;
    turn.multVec(SbVec3f(1, 2, 3), p);
    return p;
}

struct TestRunCase {
    const char *sensor;
    const char *output;
};

// Ending test mode puts offset back (a default staying default); the next
// run's drag moves from there, not from where the last run left the dragger.
TEST_F(SensorPointerTest, DragSensorsStartEachTestRunFromTheirOffset)
{
    const TestRunCase cases[] = {
        {"PlaneSensor { }", "translation_changed"},
        {"PlaneSensor { offset 1 0.5 0 }", "translation_changed"},
        {"SphereSensor { }", "rotation_changed"},
        {"SphereSensor { offset 1 0 0 0.5 }", "rotation_changed"},
        {"CylinderSensor { }", "rotation_changed"},
        {"CylinderSensor { offset 0.5 }", "rotation_changed"},
    };
    for (const TestRunCase &c : cases) {
        SCOPED_TRACE(c.sensor);
        PointerWorld w(inGroup(c.sensor));
        SoNode *s = findNode<MwPlaneSensor>(w.root);
        if (!s)
            s = findNode<MwSphereSensor>(w.root);
        if (!s)
            s = findNode<MwCylinderSensor>(w.root);
        ASSERT_NE(s, nullptr);
        SoField &offset = *s->getField("offset");
        SoField &output = *s->getField(c.output);
        const SbVec3f before = asPoint(offset);
        const bool wasDefault = offset.isDefault();
        SbVec3f outputs[2];
        for (SbVec3f &out : outputs) {
            setTestMode(TRUE);
            w.drag(kCorner, kCorner + SbVec2f(2, 1));
            out = asPoint(output);
            EXPECT_LT((asPoint(offset) - out).length(), 1e-3);
            EXPECT_GT((asPoint(offset) - before).length(), 0.1f);
            setTestMode(FALSE);
            EXPECT_EQ(offset.isDefault(), wasDefault);
            EXPECT_LT((asPoint(offset) - before).length(), 1e-5);
        }
        EXPECT_LT((outputs[1] - outputs[0]).length(), 1e-3);
    }
}

TEST_F(SensorPointerTest, PlaneSensorClampsOnlyLimitedAxes)
{
    PointerWorld w(inGroup("PlaneSensor { minPosition 0 0 maxPosition 2 0 }"));
    MwPlaneSensor *s = findNode<MwPlaneSensor>(w.root);
    ASSERT_NE(s, nullptr);
    setTestMode(TRUE);
    w.drag(kCorner, kCorner + SbVec2f(3, 5));
    const SbVec3f t = s->translation_changed.getValue();
    EXPECT_NEAR(t[0], 2.0f, 1e-3);
    EXPECT_NEAR(t[1], 5.0f, 1e-3);
    EXPECT_NEAR(t[2], 0.0f, 1e-3);
    const SbVec3f off = s->offset.getValue();
    EXPECT_NEAR(off[0], 3.0f, 1e-3);
    EXPECT_NEAR(off[1], 5.0f, 1e-3);
}

TEST_F(SensorPointerTest, DragsOutsideTestModeChangeNoVrmlFieldButSphereOffset)
{
    PointerWorld w("Transform { translation -6 0 0 children [ Shape { geometry Box { size 4 4 2 } }\n"
                   "  CylinderSensor { } ] }\n"
                   "Transform { translation 0 0 0 children [ Shape { geometry Box { size 4 4 2 } }\n"
                   "  PlaneSensor { } ] }\n"
                   "Transform { translation 6 0 0 children [ Shape { geometry Box { size 4 4 2 } }\n"
                   "  SphereSensor { } ] }\n");
    auto *cyl = findNode<MwCylinderSensor>(w.root);
    auto *plane = findNode<MwPlaneSensor>(w.root);
    auto *sphere = findNode<MwSphereSensor>(w.root);
    ASSERT_NE(sphere, nullptr);
    const SbVec2f step(0.5f, 0.5f);
    for (float x : {-6.0f, 0.0f, 6.0f})
        w.drag(kCorner + SbVec2f(x, 0), kCorner + SbVec2f(x, 0) + step);

    // The draggers moved ...
    EXPECT_NE(yAngle(cyl->rotation.getValue()), 0.0f);
    EXPECT_NE(plane->translation.getValue(), SbVec3f(0, 0, 0));
    EXPECT_NE(sphere->rotation.getValue(), SbRotation::identity());
    // ... but only the sphere sensor's offset followed.
    for (SoFieldContainer *c : {static_cast<SoFieldContainer *>(cyl), static_cast<SoFieldContainer *>(plane)})
        for (const char *name : {"offset", "rotation_changed", "translation_changed"})
            if (SoField *f = c->getField(name)) {
                EXPECT_TRUE(f->isDefault()) << name;
            }
    EXPECT_TRUE(sphere->rotation_changed.isDefault());
    EXPECT_EQ(sphere->offset.getValue(), sphere->rotation.getValue());
}

TEST_F(SensorPointerTest, DisabledSensorsKeepOffsetButSendNoValue)
{
    PointerWorld w("Transform { translation -6 0 0 children [ Shape { geometry Box { size 4 4 2 } }\n"
                   "  CylinderSensor { enabled FALSE } ] }\n"
                   "Transform { translation 0 0 0 children [ Shape { geometry Box { size 4 4 2 } }\n"
                   "  PlaneSensor { enabled FALSE } ] }\n");
    auto *cyl = findNode<MwCylinderSensor>(w.root);
    auto *plane = findNode<MwPlaneSensor>(w.root);
    ASSERT_NE(plane, nullptr);
    setTestMode(TRUE);

    w.drag(kCorner + SbVec2f(-6, 0), kCorner + SbVec2f(-5.5f, 0));
    w.drag(kCorner, kCorner + SbVec2f(1, 2));
    EXPECT_TRUE(cyl->rotation_changed.isDefault());
    EXPECT_TRUE(plane->translation_changed.isDefault());
    EXPECT_NE(cyl->offset.getValue(), 0.0f);
    EXPECT_NEAR(cyl->offset.getValue(), yAngle(cyl->rotation.getValue()), 1e-4);
    const SbVec3f off = plane->offset.getValue();
    EXPECT_NEAR(off[0], 1.0f, 1e-3);
    EXPECT_NEAR(off[1], 2.0f, 1e-3);
}

TEST_F(SensorPointerTest, UnheldDragSensorKeepsItsOwnHandle)
{
    // Under a library separator nobody hands the sensor a group: the
    // dragger's own geometry is the handle.
    PointerWorld w("Transform { translation 0 0 -5 children Shape { geometry Box { size 1 1 1 } } }\n");
    auto *plane = new MwPlaneSensor;
    auto *holder = new SoSeparator;
    holder->addChild(plane);
    w.root->addChild(holder);
    setTestMode(TRUE);
    EXPECT_NE(plane->getPart("translator", FALSE), nullptr);

    w.drag(SbVec2f(0, 0), SbVec2f(2, 3));
    const SbVec3f t = plane->translation_changed.getValue();
    EXPECT_NEAR(t[0], 2.0f, 1e-3);
    EXPECT_NEAR(t[1], 3.0f, 1e-3);
}

}  // namespace
