#include "core/MwRuntime.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tests/keyframe/keyframe_helpers.h"
#include "tests/keyframe/time_line_world.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace kftest;

TEST_F(TimeLineWorld, LoadingGivesOneFramePerDistinctTime)
{
    AnimationChannel *a = group->findOrCreateChannel(&door->translation);
    AnimationChannel *b = group->findOrCreateChannel(&lid->rotation);
    ASSERT_TRUE(a && b);
    addKeys(a, {0.5f, 0.25f});
    addKeys(b, {0.75f, 0.25f});
    timeLine.SetAnimationGroup(group, 0);
    EXPECT_EQ(times(timeLine.frames), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(timeLine.currentFrame, 0);
    EXPECT_TRUE(timeLine.durationEnabled);
    EXPECT_FALSE(timeLine.isEnabled(KF_FIRST_FRAME));
    EXPECT_TRUE(timeLine.isEnabled(KF_NEXT_FRAME));

    // Unloading empties both and disables the buttons.
    timeLine.SetAnimationGroup(nullptr, 0);
    EXPECT_TRUE(timeLine.frames.empty());
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(timeLine.durationEnabled);
    EXPECT_FALSE(timeLine.isEnabled(KF_NEXT_FRAME));
}

TEST_F(TimeLineWorld, AxisClicksAddSelectAndRefuse)
{
    AnimationChannel *a = group->findOrCreateChannel(&door->translation);
    timeLine.SetAnimationGroup(group, 0);
    host.modified = 0;

    // On an existing frame's dot: only selected.
    timeLine.OnLButtonDown(axisX(1.0f) - 2, 8, 0);
    EXPECT_EQ(timeLine.frames.size(), 2u);
    EXPECT_EQ(timeLine.currentFrame, 1);
    EXPECT_EQ(host.modified, 0);

    // Exactly between ticks 10 and 11 of 50 (axis 5..623): the later tick.
    const float w = 618.0f / 50.0f;
    const int d = static_cast<int>(10 * w + 5), e = static_cast<int>(11 * w + 5);
    ASSERT_EQ((d + e) % 2, 0);
    timeLine.OnLButtonDown((d + e) / 2, 8, 0);
    ASSERT_EQ(timeLine.frames.size(), 3u);
    EXPECT_EQ(timeLine.frames[1].time, 0.22f);   // the tick's time, not its pixel's
    EXPECT_EQ(timeLine.currentFrame, 1);
    EXPECT_EQ(host.modified, 1);
    // Every row and the interpolator got the key; the undo list holds it.
    EXPECT_EQ(list.row(0).keys.size(), 3u);
    int count = 0;
    a->getKeys(count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(timeLine.undoList.size(), 1u);
    EXPECT_EQ(timeLine.undoList[0].kind, KeyFrameUndoEntry::AddFrame);

    // Later than 1.0: refused.
    EXPECT_FALSE(timeLine.AddFrame(1.5f, false));
    EXPECT_EQ(timeLine.frames.size(), 3u);
}

// With snapping on, a click near a tick keys the tick's own time, exactly as
// the file will hold it, at any zoom and scroll of the axis.
TEST_F(TimeLineWorld, SnappedClickKeysTheTickTime)
{
    AnimationChannel *a = group->findOrCreateChannel(&door->translation);
    struct Case { int zoomIns, scrolls; float t; };
    for (const Case c : {Case{0, 0, 0.26f}, Case{1, 0, 0.25f}, Case{1, 3, 0.33f}, Case{2, 0, 0.125f}}) {
        SCOPED_TRACE(c.t);
        timeLine.SetAnimationGroup(group, 0);
        for (int i = 0; i < c.zoomIns; i++)
            ASSERT_TRUE(timeLine.OnCommand(KF_ZOOM_IN));
        for (int i = 0; i < c.scrolls; i++)
            ASSERT_TRUE(timeLine.OnCommand(KF_SCROLL_RIGHT));
        timeLine.OnLButtonDown(axisX(c.t) + 1, 8, 0);
        const std::vector<float> frames = times(timeLine.frames);
        EXPECT_NE(std::find(frames.begin(), frames.end(), c.t), frames.end()) << ::testing::PrintToString(frames);
        int count = 0;
        const float *keys = a->getKeys(count);
        const std::vector<float> keyed(keys, keys + count);
        EXPECT_NE(std::find(keyed.begin(), keyed.end(), c.t), keyed.end()) << ::testing::PrintToString(keyed);
    }
}

TEST_F(TimeLineWorld, ZoomAndNavigation)
{
    AnimationChannel *a = group->findOrCreateChannel(&door->translation);
    addKeys(a, {0.2f, 0.4f, 0.6f, 0.8f});
    timeLine.SetAnimationGroup(group, 0);
    int rangeChanges = 0;
    timeLine.rangeChanged = [&] { rangeChanges++; };

    timeLine.OnCommand(KF_LAST_FRAME);
    EXPECT_EQ(timeLine.currentFrame, 5);
    EXPECT_EQ(host.selected.back().second, 5);
    timeLine.OnCommand(KF_ZOOM_IN);
    EXPECT_EQ(options.zoomFactor, 2.0f);
    EXPECT_FLOAT_EQ(options.zoomEnd, 1.0f);   // the selected last frame stays in view
    EXPECT_TRUE(timeLine.isEnabled(KF_ZOOM_OUT));
    EXPECT_FALSE(timeLine.cursorMark.isEmpty());

    // Next Frame on the last frame changes nothing.
    const auto selectedBefore = host.selected.size();
    timeLine.OnCommand(KF_NEXT_FRAME);
    EXPECT_EQ(timeLine.currentFrame, 5);
    EXPECT_EQ(host.selected.size(), selectedBefore);

    timeLine.OnCommand(KF_SCROLL_LEFT);
    EXPECT_FLOAT_EQ(options.zoomStart, 0.5f - 0.01f);
    timeLine.OnCommand(KF_PREV_FRAME);
    EXPECT_EQ(timeLine.currentFrame, 4);

    // Zoom Out at factor 2: factor 1, home, both repeat buttons and Zoom Out off.
    rangeChanges = 0;
    timeLine.OnCommand(KF_ZOOM_OUT);
    EXPECT_EQ(options.zoomFactor, 1.0f);
    EXPECT_EQ(options.zoomStart, 0.0f);
    EXPECT_EQ(options.zoomEnd, 1.0f);
    EXPECT_FALSE(timeLine.isEnabled(KF_SCROLL_LEFT));
    EXPECT_FALSE(timeLine.isEnabled(KF_SCROLL_RIGHT));
    EXPECT_FALSE(timeLine.isEnabled(KF_ZOOM_OUT));
    EXPECT_TRUE(timeLine.isEnabled(KF_ZOOM_IN));
    EXPECT_GT(rangeChanges, 0);
    EXPECT_EQ(list.zoomEnd, 1.0f);

    // Zoomed in from the first frame, the repeat buttons walk one tick.
    timeLine.OnCommand(KF_FIRST_FRAME);
    timeLine.OnCommand(KF_ZOOM_IN);
    timeLine.OnCommand(KF_SCROLL_RIGHT);
    EXPECT_FLOAT_EQ(options.zoomStart, 0.01f);
    timeLine.OnCommand(KF_SCROLL_LEFT);
    EXPECT_EQ(options.zoomStart, 0.0f);
    EXPECT_FALSE(timeLine.isEnabled(KF_SCROLL_LEFT));
}

TEST_F(TimeLineWorld, DraggingTheMarkShowsTheScene)
{
    group->findOrCreateChannel(&door->translation);
    timeLine.SetAnimationGroup(group, 0);
    setTestMode(TRUE);
    // A key at 1 with the translation (11, 2, 3): the mark half way shows (6, 2, 3).
    static_cast<MwPositionInterpolator *>(group->getChannel(0)->interpolator)->keyValue.set1Value(1, SbVec3f(11, 2, 3));
    ASSERT_TRUE(timeLine.cursorMark.contains(axisX(0.0f), 2));
    timeLine.OnLButtonDown(axisX(0.0f), 2, 0);
    EXPECT_TRUE(timeLine.draggingMark);
    host.selected.clear();
    timeLine.OnMouseMove(axisX(0.5f), 2);
    qbtest::drainSensors();
    EXPECT_TRUE(door->translation.getValue().equals(SbVec3f(6, 2, 3), 0.05f));
    // Between the keys no key is current, and the view is told (its key
    // editor takes no input there); back on the key at 0, that key is.
    MwInterpolator *ip = group->getChannel(0)->interpolator;
    EXPECT_EQ(ip->currentKey, ip->key.getNum());
    ASSERT_FALSE(host.selected.empty());
    EXPECT_EQ(host.selected.back(), std::make_pair(static_cast<AnimationChannel *>(nullptr), short(0)));
    timeLine.OnMouseMove(axisX(0.0f), 2);
    EXPECT_EQ(ip->currentKey, 0);
    timeLine.OnLButtonUp();
    EXPECT_FALSE(timeLine.draggingMark);
}

TEST_F(TimeLineWorld, PlaybackFollowsTheTimer)
{
    group->findOrCreateChannel(&door->translation);
    group->setDuration(2.0f);
    timeLine.SetAnimationGroup(group, 0);
    timeLine.OnCommand(KF_NEXT_FRAME);
    const KeyRect atFrame = timeLine.cursorMark;
    setNow(100.0);
    setTestMode(TRUE);

    timeLine.OnCommand(KF_PLAY_STOP);
    setNow(100.1);   // the run starts at the first tick
    setNow(100.5);
    EXPECT_TRUE(group->timer->isActive.getValue());
    EXPECT_TRUE(timeLine.isChecked(KF_PLAY_STOP));
    // The run started at 100.1: the mark follows fraction_changed.
    auto markAt = [&](float f) { return static_cast<int>(timeLine.TimeToX(f) - 9.0f); };
    EXPECT_FLOAT_EQ(group->timer->fraction_changed.getValue(), 0.2f);
    EXPECT_EQ(timeLine.cursorMark.left, markAt(0.2f));
    setNow(101.1);
    EXPECT_EQ(timeLine.cursorMark.left, markAt(0.5f));
    setNow(103.0);   // the run has ended
    EXPECT_FALSE(group->timer->isActive.getValue());
    EXPECT_FALSE(timeLine.isChecked(KF_PLAY_STOP));
    EXPECT_EQ(timeLine.cursorMark, atFrame);

    timeLine.OnCommand(KF_CONTINUOUS_PLAY);
    EXPECT_TRUE(group->timer->loop.getValue());
    EXPECT_TRUE(timeLine.isChecked(KF_CONTINUOUS_PLAY));
    timeLine.OnCommand(KF_PLAY_STOP);
    setNow(110.0);
    EXPECT_TRUE(timeLine.isChecked(KF_PLAY_STOP));
    timeLine.OnCommand(KF_PLAY_STOP);   // stop
    setNow(110.5);
    EXPECT_FALSE(group->timer->isActive.getValue());
    EXPECT_FALSE(timeLine.isChecked(KF_PLAY_STOP));
    EXPECT_EQ(timeLine.cursorMark, atFrame);

    // A group whose timer loops is loaded with Continuous Play on.
    timeLine.SetAnimationGroup(group, 0);
    EXPECT_EQ(options.continuousPlay, 1);
}

}  // namespace
