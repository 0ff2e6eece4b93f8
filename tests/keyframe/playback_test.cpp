// What the key framer makes must play as it was made: the keys are saved,
// a key added on the axis keeps the motion, and every channel follows the
// time line's frame and its playback.
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tests/keyframe/keyframe_helpers.h"
#include "tests/keyframe/time_line_world.h"

#include <Inventor/SbLinear.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace kftest;

// Puts `value` at the key of `time` of a position channel.
void setPositionKey(AnimationChannel *c, float time, const SbVec3f &value)
{
    c->setKeyEditing(TRUE);
    int count = 0;
    const float *keys = c->getKeys(count);
    for (int i = 0; i < count; i++)
        if (keys[i] == time)
            c->setKeyValue(i, &value);
    c->setKeyEditing(FALSE);
}

TEST_F(TimeLineWorld, ChannelsOfTheKeyFramerWriteTheirKeys)
{
    // Fresh channels still have the two keys they start with; those are
    // written too, or other browsers would find no keys at all.
    group->findOrCreateChannel(&door->translation);
    group->findOrCreateChannel(&lid->rotation);
    const std::string text = qbtest::writeChildren(world);
    size_t at = 0;
    int keyFields = 0;
    while ((at = text.find("key ", at)) != std::string::npos) {
        keyFields++;
        at += 4;
    }
    EXPECT_EQ(keyFields, 2) << text;

    // A world read back keeps them, and a read interpolator without a key
    // field still writes none.
    SoSeparator *again = qbtest::parse("#VRML V2.0 utf8\n" + text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(qbtest::writeChildren(again), text);
    again->unref();
    SoSeparator *bare = qbtest::parse("#VRML V2.0 utf8\nPositionInterpolator { keyValue [ 1 2 3 ] }\n");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(qbtest::writeChildren(bare).find("key "), std::string::npos);
    bare->unref();
}

TEST_F(TimeLineWorld, AxisClickKeepsTheCurveOfEveryChannel)
{
    setTestMode(TRUE);
    AnimationChannel *move = group->findOrCreateChannel(&door->translation);
    AnimationChannel *turn = group->findOrCreateChannel(&lid->rotation);
    setPositionKey(move, 0.0f, SbVec3f(0, 0, 0));
    setPositionKey(move, 1.0f, SbVec3f(2, 0, 0));
    const SbRotation half(SbVec3f(0, 1, 0), 1.5f);
    turn->setKeyEditing(TRUE);
    turn->setKeyValue(1, &half);
    turn->setKeyEditing(FALSE);
    timeLine.SetAnimationGroup(group, 0);
    options.snapToGrid = 0;

    // The last frame shown last: the new key must not take its values.
    timeLine.OnCommand(KF_LAST_FRAME);
    qbtest::drainSensors();
    timeLine.OnLButtonDown(axisX(0.379f), 8, 0);
    qbtest::drainSensors();
    ASSERT_EQ(timeLine.frames.size(), 3u);
    const float t = timeLine.frames[1].time;
    EXPECT_NEAR(t, 0.379f, 0.01f);

    auto *pi = static_cast<MwPositionInterpolator *>(move->interpolator);
    auto *oi = static_cast<MwOrientationInterpolator *>(turn->interpolator);
    ASSERT_EQ(pi->keyValue.getNum(), 3);
    ASSERT_EQ(oi->keyValue.getNum(), 3);
    EXPECT_NEAR(pi->keyValue[1][0], 2.0f * t, 1e-4f);
    EXPECT_TRUE(oi->keyValue[1].equals(SbRotation::slerp(SbRotation::identity(), half, t), 1e-4f));
    // The scene shows the new frame: the curve's value, not the last key's.
    EXPECT_NEAR(door->translation.getValue()[0], 2.0f * t, 1e-4f);
}

TEST_F(TimeLineWorld, FrameButtonsMoveEveryChannel)
{
    setTestMode(TRUE);
    AnimationChannel *move = group->findOrCreateChannel(&door->translation);
    AnimationChannel *slide = group->findOrCreateChannel(&lid->translation);
    timeLine.SetAnimationGroup(group, 0);
    // A key at 0.5 on the axis, then values of their own at 0.5 and 1.
    timeLine.OnLButtonDown(axisX(0.5f), 8, 0);
    ASSERT_EQ(timeLine.frames.size(), 3u);
    setPositionKey(move, 0.5f, SbVec3f(5, 0, 0));
    setPositionKey(move, 1.0f, SbVec3f(9, 0, 0));
    setPositionKey(slide, 0.5f, SbVec3f(0, 5, 0));
    setPositionKey(slide, 1.0f, SbVec3f(0, 9, 0));

    struct Step { int command; float doorX, lidY; };
    for (const Step s : {Step{KF_FIRST_FRAME, 1, 0}, Step{KF_NEXT_FRAME, 5, 5}, Step{KF_LAST_FRAME, 9, 9},
                         Step{KF_PREV_FRAME, 5, 5}}) {
        timeLine.OnCommand(s.command);
        qbtest::drainSensors();
        EXPECT_FLOAT_EQ(door->translation.getValue()[0], s.doorX) << s.command;
        EXPECT_FLOAT_EQ(lid->translation.getValue()[1], s.lidY) << s.command;
    }
}

TEST_F(TimeLineWorld, PlayRunsTheClockAndStopGoesBackToTheFrame)
{
    setTestMode(TRUE);
    AnimationChannel *move = group->findOrCreateChannel(&door->translation);
    setPositionKey(move, 0.0f, SbVec3f(0, 0, 0));
    setPositionKey(move, 1.0f, SbVec3f(4, 0, 0));
    group->setDuration(2.0f);
    timeLine.SetAnimationGroup(group, 0);
    setNow(100.0);

    // Continuous Play alone runs nothing: only Play does.
    timeLine.OnCommand(KF_CONTINUOUS_PLAY);
    setNow(100.5);
    setNow(101.0);
    EXPECT_FALSE(group->timer->isActive.getValue());
    EXPECT_FLOAT_EQ(door->translation.getValue()[0], 0.0f);

    timeLine.OnCommand(KF_PLAY_STOP);
    setNow(101.5);   // the clock starts
    setNow(102.5);   // half a cycle in
    EXPECT_TRUE(timeLine.isChecked(KF_PLAY_STOP));
    EXPECT_NEAR(door->translation.getValue()[0], 2.0f, 1e-3f);
    EXPECT_NEAR(timeLine.cursorMark.left + 9, axisX(0.5f), 2);
    setNow(104.0);   // looping: a quarter into the next cycle
    EXPECT_NEAR(door->translation.getValue()[0], 1.0f, 1e-3f);

    timeLine.OnCommand(KF_PLAY_STOP);
    setNow(104.5);
    setNow(105.0);
    EXPECT_FALSE(group->timer->isActive.getValue());
    EXPECT_FALSE(timeLine.isChecked(KF_PLAY_STOP));
    // Back at the current frame, and the clock stays stopped.
    EXPECT_FLOAT_EQ(door->translation.getValue()[0], 0.0f);
    EXPECT_NEAR(timeLine.cursorMark.left + 9, axisX(0.0f), 2);
    // The looping flag is what gets saved.
    EXPECT_TRUE(group->timer->loop.getValue());

    // Reloading the group (a field animated during play) stops it, button and all.
    timeLine.OnCommand(KF_PLAY_STOP);
    setNow(105.5);
    setNow(106.0);
    ASSERT_TRUE(group->timer->isActive.getValue());
    timeLine.SetAnimationGroup(group, 0);
    setNow(106.5);
    EXPECT_FALSE(group->timer->isActive.getValue());
    EXPECT_FALSE(timeLine.isChecked(KF_PLAY_STOP));
}

}  // namespace
