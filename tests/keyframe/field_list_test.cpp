/*
 * Drives the key frame field list with mouse, scroll and size calls, as its window would, and
 * checks rows, selection and the events it sends. The fixture builds a group with one channel for
 * each of three Transforms, and rows added to the list show the keys of those channels. A click
 * that adds a key changes both the row and the channel behind it, then reports an event, which the
 * fixture records. The last test connects a time line instead and follows a click through to its
 * frames and undo list.
 */
#include "core/MwRoute.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tests/keyframe/keyframe_helpers.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kftest;

// The selected flags of a row in key order, as ints, so that a whole row compares with one
// literal.
std::vector<int> selection(const FieldListRow &row)
{
    std::vector<int> out;
    for (const KeyFrameKey &k : row.keys)
        out.push_back(k.selected);
    return out;
}

// The field list at the size of an 800-pixel Time Bar, fed by a group
// animating three Transforms; its notifications are recorded.
class FieldListWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = qbtest::parse("#VRML V2.0 utf8\n"
                              "DEF Door Transform { translation 1 2 3 }\n"
                              "DEF Lid Transform { }\n"
                              "DEF Hinge Transform { }\n");
        ASSERT_NE(world, nullptr);
        // Channels are created in child order, so channels[0], [1] and [2] belong to Door, Lid and
        // Hinge. load keeps that order, which makes row i show channels[i].
        group = new AnimationGroup(world);
        for (int i = 0; i < 3; i++)
            channels.push_back(group->findOrCreateChannel(
                &static_cast<MwTransform *>(world->getChild(i))->translation));
        list.SetTimeLineRect(KeyRect(150, 31, 778, 47));   // tracks 155..773, rows 16 high
        list.OnSize(794, 100);
        list.notify = [this](const FieldListEvent &e) { events.push_back(e); };
    }
    void TearDown() override { world->unref(); }
    void load()
    {
        for (AnimationChannel *c : channels)
            list.AddRow(c);
    }
    // The pixel column of a time, cut to a whole pixel. With tracks from 155 to 773, 0.37 gives
    // 228.66 and so 155 + 228 = 383. The pixel's own time is thus slightly off, which the click
    // tests rely on.
    int trackX(float t) const
    {
        return static_cast<int>(t * static_cast<float>(list.trackRight - list.trackLeft)) + list.trackLeft;
    }
    // The middle of a row, 24 for row 1 at 16 pixels each. It takes no account of scrolling, so it
    // fits only while firstRow is 0.
    int rowY(int row) const { return row * list.rowHeight() + list.rowHeight() / 2; }

    SoSeparator *world = nullptr;
    AnimationGroup *group = nullptr;
    std::vector<AnimationChannel *> channels;
    AnimationFieldList list;
    std::vector<FieldListEvent> events;
};

TEST_F(FieldListWorld, RowsShowKeysAndLabels)
{
    list.AddRow(channels[0]);
    EXPECT_EQ(times(list.row(0).keys), (std::vector<float>{0.0f, 1.0f}));
    // A new channel starts with keys at 0 and 1, and a new row starts with all its keys selected.
    EXPECT_EQ(selection(list.row(0)), (std::vector<int>{1, 1}));
    EXPECT_EQ(list.row(0).label, "Door translation");

    // A channel adopted from a read world has no target.
    SoSeparator *read = qbtest::parse("#VRML V2.0 utf8\n"
                                      "DEF Clock TimeSensor { }\n"
                                      "DEF Mover PositionInterpolator { key [ 0 0.5 1 ] keyValue [ 0 0 0, 1 0 0, 2 0 0 ] }\n"
                                      "ROUTE Clock.fraction_changed TO Mover.set_fraction\n");
    ASSERT_NE(read, nullptr);
    // Reading the route from sensor to interpolator is enough to give the sensor a group; the test
    // creates none itself.
    AnimationGroup *adopted = static_cast<MwTimeSensor *>(read->getChild(0))->animationGroup;
    ASSERT_EQ(adopted->getNumChannels(), 1);
    list.AddRow(adopted->getChannel(0));
    EXPECT_EQ(list.row(1).label, " ");
    EXPECT_EQ(times(list.row(1).keys), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // The rows refer to channels of the second world, so they are removed before that world is
    // released.
    list.RemoveAllRows();
    read->unref();
}

TEST_F(FieldListWorld, ScrollingAndLabelsInView)
{
    EXPECT_EQ(list.labelCount, 5);
    for (int i = 0; i < 8; i++)
        list.AddRow(channels[i % 3]);
    const AnimationFieldList::Scroll &s = list.scrollBar();
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.min, 0);
    // Eight rows with five labels leave 8 - 5 = 3 as the last first row. In the scroll bar's terms
    // that is max - page + 1 = 4 - 2 + 1 = 3.
    EXPECT_EQ(s.max, 4);
    EXPECT_EQ(s.page, 2);

    struct Step { int code, from, to; };
    // Targets stay within 0 to 3. A page step is not the bar's page of 2: down from 0 lands on 3,
    // and up goes from 3 to 0 but from 2 only to 1. Thumb tracking with position 0 leaves row 2 in
    // place, so that argument is not taken as the new row.
    const Step steps[] = {
        {SB_PAGE_DOWN, 2, 3}, {SB_PAGE_DOWN, 0, 3}, {SB_PAGE_DOWN, 3, 3}, {SB_LINE_DOWN, 3, 3},
        {SB_LINE_UP, 1, 0},   {SB_PAGE_UP, 2, 1},   {SB_PAGE_UP, 3, 0},   {SB_TO_BOTTOM, 0, 3},
        {SB_TO_TOP, 3, 0},    {SB_THUMB_TRACK, 2, 2},
    };
    for (const Step &st : steps) {
        // Set directly, so that each step starts from its own row and not from where the last one
        // ended.
        list.firstRow = st.from;
        list.OnVScroll(st.code, 0);
        EXPECT_EQ(list.firstRow, st.to) << st.code << " from " << st.from;
        EXPECT_EQ(list.scrollBar().pos, st.to);
    }

    // Label i shows row firstRow + i; labels past the last row are empty.
    list.firstRow = 3;
    EXPECT_EQ(list.labelText(0), list.row(3).label);
    EXPECT_EQ(list.labelText(4), list.row(7).label);
    list.RemoveAllRows();
    list.AddRow(channels[0]);
    list.AddRow(channels[1]);
    EXPECT_FALSE(list.scrollBar().enabled);
    // Two rows fit into five labels, so the bar is disabled, and label 0 shows row 0 again
    // although firstRow was 3 before.
    EXPECT_EQ(list.labelText(0), "Door translation");
    EXPECT_EQ(list.labelText(1), "Lid translation");
    EXPECT_EQ(list.labelText(2), "");
}

TEST_F(FieldListWorld, ClickOnAnotherRowsColumnAddsThatTime)
{
    // Added before load, because the row takes its keys from the channel when it is added.
    addKeys(channels[0], {0.37f});
    load();
    // Three pixels to the right of 383 the pixel itself stands for about 0.374. The expected time
    // is exactly 0.37, since the click takes over the time of the key in row 0.
    list.OnLButtonDown(trackX(0.37f) + 3, rowY(1), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FieldListEvent::KeyAdded);
    EXPECT_EQ(events[0].row, 1);
    EXPECT_EQ(events[0].channel, channels[1]);
    EXPECT_EQ(events[0].time, 0.37f);
    EXPECT_EQ(times(list.row(1).keys), (std::vector<float>{0.0f, 0.37f, 1.0f}));
    int count = 0;
    const float *keys = channels[1]->getKeys(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(keys[1], 0.37f);

    // An empty spot with snapping: the nearest tick of 50.
    events.clear();
    // Pixel 527 stands for about 0.602. Ticks are 0.02 apart, so tick 30 is nearest and gives 0.6.
    list.OnLButtonDown(trackX(0.6f) + 2, rowY(2), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, 0.6f);   // the tick's time, not its pixel's
    EXPECT_EQ(events[0].time, list.TimeAtX(trackX(0.6f) + 2, true));
}

TEST_F(FieldListWorld, ShiftRangeAndControlClick)
{
    for (AnimationChannel *c : channels)
        addKeys(c, {0.2f, 0.4f, 0.6f, 0.8f});
    load();

    // The first Shift-click only marks where the range starts, so no event follows. The clicks lie
    // one pixel outside 0.2 and 0.6, so that both end keys fall within the range.
    list.OnLButtonDown(trackX(0.2f) - 1, rowY(1), KF_SHIFT);
    EXPECT_TRUE(events.empty());
    list.OnLButtonDown(trackX(0.6f) + 1, rowY(1), KF_SHIFT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FieldListEvent::RangeSelected);
    EXPECT_EQ(selection(list.row(1)), (std::vector<int>{0, 1, 1, 1, 0, 0}));
    // Selecting a range in one row also clears the selection of the others.
    EXPECT_EQ(selection(list.row(0)), (std::vector<int>{0, 0, 0, 0, 0, 0}));

    // A Shift-click in another row only clears the pending start.
    list.OnLButtonDown(trackX(0.2f) - 1, rowY(0), KF_SHIFT);
    list.OnLButtonDown(trackX(0.8f) + 1, rowY(2), KF_SHIFT);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(list.rangeRow, 0);

    // Ctrl-click on a key: the other rows' keys of that time stay as they were.
    list.SelectKeyColumn(0.4f, 0);
    // The key at 0.4 in row 2 is cleared by hand, so that the rows differ. A Ctrl-click that
    // selected the whole column would set it again.
    list.row(2).keys[2].selected = 0;
    list.OnLButtonDown(trackX(0.4f), rowY(1), KF_CONTROL);
    EXPECT_EQ(selection(list.row(0)), (std::vector<int>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(selection(list.row(1)), (std::vector<int>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(selection(list.row(2)), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(events.back().kind, FieldListEvent::KeyClicked);
    EXPECT_EQ(events.back().time, 0.4f);
}

TEST_F(FieldListWorld, DeletingARowFromItsLabel)
{
    load();
    EXPECT_FALSE(list.OnRButtonDown(150, rowY(1)));   // right of the labels
    EXPECT_EQ(list.contextRow, -1);
    // With contextRow at -1 the command has no row to act on and must leave the list alone.
    list.OnDeleteRow();
    EXPECT_EQ(list.rowCount(), 3);

    ASSERT_TRUE(list.OnRButtonDown(20, rowY(1)));
    list.OnDeleteRow();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FieldListEvent::RowDeleted);
    EXPECT_EQ(events[0].row, 1);
    EXPECT_EQ(events[0].channel, channels[1]);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.row(1).channel, channels[2]);
    // The row below moves up, and its track must move with it, or clicks would be matched against
    // the old position.
    EXPECT_EQ(list.row(1).track.top, list.rowHeight());
}

// The time line takes the field list's notifications: a key added in one row
// makes a frame that stays out of the other rows' interpolators.
TEST_F(FieldListWorld, TimeLineFollowsTheRows)
{
    KeyFrameTimeLine timeLine;
    // The list is connected before the group is set, so that setting the group fills the rows;
    // load is not called in this test.
    timeLine.SetFieldList(&list);
    timeLine.OnSize(628, 16);
    timeLine.SetAnimationGroup(group, 0);
    ASSERT_EQ(list.rowCount(), 3);

    list.OnLButtonDown(trackX(0.5f), rowY(0), 0);
    // The time the list really used for the click, taken from the list so that the comparison with
    // the frame is exact.
    const float t = list.rangeStart;
    ASSERT_EQ(timeLine.frames.size(), 3u);
    EXPECT_EQ(timeLine.frames[1].time, t);
    EXPECT_EQ(timeLine.currentFrame, 1);
    ASSERT_EQ(timeLine.undoList.size(), 1u);
    EXPECT_EQ(timeLine.undoList[0].kind, KeyFrameUndoEntry::AddRowKey);
    EXPECT_EQ(timeLine.undoList[0].row, 0);
    // The new frame is in the time line for the whole group, but the other two channels and their
    // rows must keep just their keys at 0 and 1.
    for (int r = 1; r < 3; r++) {
        int count = 0;
        channels[r]->getKeys(count);
        EXPECT_EQ(count, 2) << r;
        EXPECT_EQ(list.row(r).keys.size(), 2u);
    }

    // Shift range in a row tells the time line.
    list.OnLButtonDown(trackX(0.0f), rowY(0), KF_SHIFT);
    // The range from 0 to 0.7 takes in the frames at 0 and t but not the one at 1. With these two
    // frames selected the even ramp command is available.
    list.OnLButtonDown(trackX(0.7f), rowY(0), KF_SHIFT);
    EXPECT_EQ(timeLine.frames[0].selected, 1);
    EXPECT_EQ(timeLine.frames[1].selected, 1);
    EXPECT_EQ(timeLine.frames[2].selected, 0);
    EXPECT_TRUE(timeLine.isEnabled(KF_RAMP_EVEN));
    // Detaches the group while the world is still alive, as TearDown releases the world only after
    // the test body has ended.
    timeLine.SetAnimationGroup(nullptr, 0);
}

}  // namespace
