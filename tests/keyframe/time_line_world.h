// The time line's tests: a world with two Transforms, an animation group
// under the root, and the time line and field list at the sizes of an
// 800-pixel Time Bar, with a host that records what they ask of the view.
#pragma once

#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwTransform.h"
#include "tests/keyframe/keyframe_helpers.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kftest {

// Calls made through the host interface are stored here in the order they came, so a test can
// clear the records, drive the time line, and then check what was asked for. The fixture below
// hands one such host to the time line before a test body runs, but loads no animation group,
// which is left to each test.
struct Host : KeyFrameTimeLineHost {
    void SelectChannelKey(AnimationChannel *c, short frame) override { selected.push_back({c, frame}); }
    void RemoveChannel(AnimationChannel *c) override { removed.push_back(c); }
    void SetModifiedFlag() override { modified++; }
    std::vector<std::pair<AnimationChannel *, short>> selected;
    std::vector<AnimationChannel *> removed;
    int modified = 0;
};

class TimeLineWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zero interval stops Inventor from updating its real-time field by itself, so time
        // moves only when a test sets it.
        SoDB::setRealTimeInterval(SbTime::zero());
        world = qbtest::parse("#VRML V2.0 utf8\n"
                              "DEF Door Transform { translation 1 2 3 }\n"
                              "DEF Lid Transform { }\n");
        ASSERT_NE(world, nullptr);
        door = static_cast<MwTransform *>(world->getChild(0));
        lid = static_cast<MwTransform *>(world->getChild(1));
        group = new AnimationGroup(world);
        timeLine.SetFieldList(&list);
        timeLine.SetHost(&host);
        timeLine.AttachOptions(&options);
        timeLine.OnSize(628, 16);                       // axis 5..623
        list.SetTimeLineRect(KeyRect(150, 31, 778, 47)); // tracks 155..773
        list.OnSize(794, 100);
    }
    void TearDown() override
    {
        // Unload the group while the nodes it animates still exist; the unref below may free them,
        // along with door and lid.
        timeLine.SetAnimationGroup(nullptr, 0);
        setTestMode(FALSE);
        world->unref();
    }
    // Follows the current zoom and scroll; unzoomed, 0.5 gives 5 + 0.5 * 618 = 314.
    int axisX(float t) const { return static_cast<int>(timeLine.TimeToX(t)); }
    int trackX(float t) const
    {
        // Ignores zoom: 0.25 over tracks 155..773 gives 154 + 155 = 309, the fraction being cut
        // off.
        return static_cast<int>(t * static_cast<float>(list.trackRight - list.trackLeft)) + list.trackLeft;
    }
    int rowY(int row) const { return row * list.rowHeight() + list.rowHeight() / 2; }

    SoSeparator *world = nullptr;
    MwTransform *door = nullptr, *lid = nullptr;
    AnimationGroup *group = nullptr;
    KeyFrameOptions options;
    AnimationFieldList list;
    KeyFrameTimeLine timeLine;
    Host host;
};

}  // namespace kftest
