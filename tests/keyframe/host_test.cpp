#include "core/MwRoute.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameHost.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tests/support/QbTest.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Searches depth first and stops at the first match, so an outer node wins over a nested one of
// the same name. Gives null when nothing matches; callers that cast the result rely on the name
// being in the world.
SoNode *find(SoNode *root, const char *name)
{
    SoSearchAction s;
    s.setName(SbName(name));
    s.setInterest(SoSearchAction::FIRST);
    s.apply(root);
    return s.getPath() ? s.getPath()->getTail() : nullptr;
}

// Records what the key framer asks of the editor; the "tree" removes a node
// from its parent in the scene.
struct RecordingHost : KeyFrameHost {
    SoNode *world = nullptr;
    // One answer for every node: it decides whether an existing time sensor is accepted as the
    // animation's timer.
    bool treeItems = false;
    int duration = 1;
    // Goes up on begin and down on end, so 0 after a call means the pairs balanced.
    int busy = 0;
    int modified = 0;
    // Calls in the order they came, which lets tests check sequence as well as content. Tests
    // clear it just before the step they examine.
    std::vector<std::string> log;
    AnimationGroup *documentGroup = nullptr;
    SoNode *manipulated = nullptr;

    void SyncObjectTree() override { log.push_back("sync"); }
    bool HasTreeItem(SoNode *) const override { return treeItems; }
    bool RemoveNodeItem(SoNode *node) override
    {
        SoSearchAction s;
        s.setNode(node);
        s.apply(world);
        if (!s.getPath())
            return false;
        // The name is read before the removal, because removeChild may drop the node's last
        // reference.
        log.push_back(std::string("remove ") + node->getName().getString());
        static_cast<SoGroup *>(s.getPath()->getNodeFromTail(1))->removeChild(node);
        return true;
    }
    void SetDocumentGroup(AnimationGroup *g) override { documentGroup = g; }
    void SetModifiedFlag() override { modified++; }
    int DefaultDuration() const override { return duration; }
    void SetManipulatorTarget(MwTransform *t, SoField *, MwInterpolator *) override { manipulated = t; }
    bool CreateEditorWindow(int editor) override
    {
        log.push_back("create " + std::to_string(editor));
        return true;
    }
    void DestroyEditorWindow(int editor) override { log.push_back("destroy " + std::to_string(editor)); }
    void BeginBusy() override { busy++; }
    void EndBusy() override { busy--; }
};

class HostWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        timeLine.SetFieldList(&list);
        // The same size as the rectangle given to the list below: 778 - 150 = 628 wide, 47 - 31 =
        // 16 high.
        timeLine.OnSize(628, 16);
        list.SetTimeLineRect(KeyRect(150, 31, 778, 47));
        list.OnSize(794, 100);
        host.SetTimeLine(&timeLine);
        // The counter is static and outlives a test; without the reset, group names such as
        // AniGroup-1 would depend on which tests ran before.
        AnimationGroup::groupCount = 0;
    }
    void TearDown() override
    {
        // Must come before the unref, so that the time line lets go of the group while its nodes
        // still exist.
        timeLine.SetAnimationGroup(nullptr, 0);
        if (world)
            world->unref();
    }
    void read(const std::string &body)
    {
        world = qbtest::parse("#VRML V2.0 utf8\n" + body);
        ASSERT_NE(world, nullptr);
        host.world = world;
    }
    SoSeparator *world = nullptr;
    AnimationFieldList list;
    KeyFrameTimeLine timeLine;
    // Declared after the time line it points to, so it is destroyed first.
    RecordingHost host;
};

TEST_F(HostWorld, NewAnimationRoot)
{
    read("DEF Door Transform { }\n");
    struct Case { int profile; float duration; };
    for (const Case c : {Case{1, 1.0f}, Case{3, 3.0f}}) {
        host.duration = c.profile;
        // False means that no existing time sensor was taken and a new group was made.
        EXPECT_FALSE(host.SetAnimationRoot(world));
        AnimationGroup *g = host.animationGroup;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(host.documentGroup, g);
        EXPECT_EQ(g->root, world);
        EXPECT_EQ(g->timer->getName(), SbName((std::string(g->name) + "-TIMER").c_str()));
        EXPECT_EQ(world->findChild(g->timer), world->getNumChildren() - 1);
        EXPECT_FLOAT_EQ(static_cast<float>(g->getDuration()), c.duration);
        EXPECT_EQ(timeLine.GetAnimationGroup(), g);
        EXPECT_EQ(timeLine.GetHost(), &host);
        world->removeChild(g->timer);   // the next round starts without a time sensor
    }
}

TEST_F(HostWorld, FirstNamingIsAniGroupOne)
{
    read("DEF Door Transform { }\n");
    host.SetAnimationRoot(world);
    EXPECT_STREQ(host.animationGroup->name, "AniGroup-1");
    EXPECT_EQ(host.animationGroup->timer->getName(), SbName("AniGroup-1-TIMER"));
}

TEST_F(HostWorld, ExistingTimeSensorIsTaken)
{
    read("DEF Clock TimeSensor { loop TRUE }\nDEF Door Transform { }\n");
    MwTimeSensor *clock = static_cast<MwTimeSensor *>(find(world, "Clock"));
    // Without a tree item the time sensor is ignored.
    EXPECT_FALSE(host.SetAnimationRoot(world));
    EXPECT_NE(host.animationGroup, clock->animationGroup);
    // Takes out the timer the first call made, so that Clock is the only time sensor the second
    // call can find.
    world->removeChild(host.animationGroup->timer);

    host.treeItems = true;
    EXPECT_TRUE(host.SetAnimationRoot(world));
    EXPECT_EQ(host.animationGroup, clock->animationGroup);
    EXPECT_EQ(clock->animationGroup->root, world);
    // Clock was read with loop TRUE, and the option is expected to agree with it.
    EXPECT_EQ(timeLine.options->continuousPlay, 1);
}

TEST_F(HostWorld, AnimatingFieldsPicksTheEditor)
{
    read("DEF Door Transform { translation 1 2 3 }\n"
         "DEF Pts Coordinate { point [ 0 0 0 ] }\n");
    MwTransform *door = static_cast<MwTransform *>(find(world, "Door"));
    host.SetAnimationRoot(world);
    host.log.clear();

    host.AnimateField(&door->translation, true);
    ASSERT_NE(host.currentInterpolator, nullptr);
    ASSERT_EQ(host.currentInterpolator->getTypeId(), MwPositionInterpolator::getClassTypeId());
    auto *pi = static_cast<MwPositionInterpolator *>(host.currentInterpolator);
    // A new channel starts with two keys, both holding the field's present value, so the node does
    // not move until a key is edited.
    ASSERT_EQ(pi->keyValue.getNum(), 2);
    EXPECT_EQ(pi->keyValue[0], SbVec3f(1, 2, 3));
    EXPECT_EQ(pi->keyValue[1], SbVec3f(1, 2, 3));
    EXPECT_EQ(host.log, (std::vector<std::string>{"sync", "create 0"}));
    EXPECT_EQ(host.openEditor, KeyFrameHost::PositionEditor);
    EXPECT_EQ(host.manipulated, door);
    EXPECT_EQ(host.busy, 0);   // the wait cursor and drawing flag ended
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0).label, "Door translation");

    // The same field again: no new channel, no new editor.
    host.log.clear();
    host.AnimateField(&door->translation, true);
    EXPECT_TRUE(host.log.empty());

    // Another kind replaces the editor; a coordinate field opens none.
    host.AnimateField(&door->rotation, true);
    // The new editor is created before the old one is destroyed; the exact comparison fixes that
    // order.
    EXPECT_EQ(host.log, (std::vector<std::string>{"sync", "create 1", "destroy 0"}));
    EXPECT_EQ(host.openEditor, KeyFrameHost::OrientationEditor);
    host.log.clear();
    SoField *points = find(world, "Pts")->getField("point");
    ASSERT_NE(points, nullptr);
    host.AnimateField(points, true);
    EXPECT_EQ(host.currentKind, ANIM_COORDINATE);
    EXPECT_EQ(host.openEditor, KeyFrameHost::OrientationEditor);
    EXPECT_EQ(host.busy, 0);
    EXPECT_EQ(list.rowCount(), 3);

    // The editor command closes an open editor and opens a closed one.
    host.ToggleInterpolatorEditor();
    EXPECT_EQ(host.openEditor, KeyFrameHost::NoEditor);
    // The current kind is still the coordinate one, which has no editor to open; recording the
    // position interpolator gives the toggle one.
    host.RecordInterpolator(pi, ANIM_POSITION);
    host.ToggleInterpolatorEditor();
    EXPECT_EQ(host.openEditor, KeyFrameHost::PositionEditor);
}

TEST_F(HostWorld, TouchTriggerOnDoor)
{
    // Door appears twice, one inside the other, and one group has no name: the list must hold Door
    // once and skip the unnamed group.
    read("DEF Door Group { children [ DEF Door Group { } ] }\n"
         "DEF Lamp Transform { }\n"
         "Group { }\n");
    host.CollectTriggerNames(world);
    EXPECT_EQ(host.triggerNames, (std::vector<std::string>{"Door", "Lamp"}));

    // Nothing without a group.
    EXPECT_FALSE(host.InsertTriggerNamed(world, "Door", KeyFrameHost::TouchTrigger));
    host.SetAnimationRoot(world);
    // 7 is not an accepted trigger kind; the next call has a valid kind but a name that no node
    // carries.
    EXPECT_FALSE(host.InsertTriggerNamed(world, "Door", 7));
    EXPECT_FALSE(host.InsertTriggerNamed(world, "Nobody", KeyFrameHost::TouchTrigger));
    ASSERT_TRUE(host.InsertTriggerNamed(world, "Door", KeyFrameHost::TouchTrigger));

    // The outer Door: the trigger goes to the first node of that name, and the sensor is appended
    // as its last child.
    SoGroup *door = static_cast<SoGroup *>(world->getChild(0));
    SoNode *sensor = door->getChild(door->getNumChildren() - 1);
    EXPECT_EQ(sensor->getName(), SbName("Door_TouchSensor"));
    MwRoute *route = static_cast<MwRoute *>(world->getChild(world->getNumChildren() - 1));
    ASSERT_EQ(route->getTypeId(), MwRoute::getClassTypeId());
    EXPECT_EQ(route->getFromNodeName(), SbName("Door_TouchSensor"));
    EXPECT_EQ(route->getFromFieldName(), SbName("touchTime"));
    EXPECT_EQ(route->getToNodeName(), SbName("AniGroup-1-TIMER"));
    EXPECT_EQ(route->getToFieldName(), SbName("set_startTime"));
    // The names could be right while the route's ends were not resolved, so the node pointers are
    // checked too.
    EXPECT_EQ(route->getFromNode(), sensor);
    EXPECT_EQ(route->getToNode(), host.animationGroup->timer);
    EXPECT_EQ(host.log.back(), "sync");
}

TEST_F(HostWorld, DeletingARowRemovesItsNodes)
{
    read("DEF A Transform { }\nDEF B Transform { }\nDEF C Transform { }\n");
    host.SetAnimationRoot(world);
    for (const char *n : {"A", "B", "C"})
        host.AnimateField(&static_cast<MwTransform *>(find(world, n))->translation, false);
    AnimationGroup *g = host.animationGroup;
    ASSERT_EQ(g->getNumChannels(), 3);
    AnimationChannel *second = g->getChannel(1);
    // Copied now, since the channel and its interpolator may be gone after the deletion.
    const std::string interp = second->interpolator->getName().getString();
    host.log.clear();
    host.modified = 0;

    // y = 16 + 8 = 24 skips one 16-pixel row and lands halfway down the second, B's. The right
    // click picks the row that OnDeleteRow then removes, so it has to come first.
    ASSERT_TRUE(list.OnRButtonDown(10, 16 + 8));
    list.OnDeleteRow();
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[2], "remove " + interp);
    EXPECT_EQ(find(world, interp.c_str()), nullptr);
    EXPECT_EQ(g->getNumChannels(), 2);
    // One deletion counts as one change, though three nodes were removed.
    EXPECT_EQ(host.modified, 1);
    EXPECT_EQ(host.currentInterpolator, g->getChannel(1)->interpolator);   // C's stays current
}

}  // namespace

namespace {

TEST_F(HostWorld, GroupShownAtAFraction)
{
    read("DEF Door Transform { }\n");
    host.ShowGroupAtFraction(0.5f);   // no group yet: nothing
    EXPECT_EQ(timeLine.GetAnimationGroup(), nullptr);
    host.SetAnimationRoot(world);
    host.AnimateField(&static_cast<MwTransform *>(find(world, "Door"))->translation, false);
    // A click on the axis adds a frame at 0.5 between those at 0 and 1, giving three.
    timeLine.OnLButtonDown(static_cast<int>(timeLine.TimeToX(0.5f)), 8, 0);
    ASSERT_EQ(timeLine.frames.size(), 3u);

    struct Case { float fraction; int frame; };
    // 1.0 and 0.5 match frames 2 and 1; 0.7 matches none and falls back to frame 0.
    for (const Case c : {Case{1.0f, 2}, Case{0.5f, 1}, Case{0.7f, 0}}) {
        // Detached every round, so the group found afterwards was put there by
        // ShowGroupAtFraction.
        timeLine.SetAnimationGroup(nullptr, 0);
        host.ShowGroupAtFraction(c.fraction);
        EXPECT_EQ(timeLine.GetAnimationGroup(), host.animationGroup);
        EXPECT_EQ(timeLine.GetHost(), &host);
        EXPECT_EQ(timeLine.currentFrame, c.frame) << c.fraction;
    }
}

}  // namespace
