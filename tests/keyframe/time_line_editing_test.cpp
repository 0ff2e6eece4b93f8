/*
 * Drives the time line's editing through commands, mouse events and direct calls, and checks that
 * each edit reaches the frames, the row in the list and the interpolator alike. A test loads a
 * channel, selects frames, edits, compares the three, then undoes and compares again. The
 * fixture's host counts modifications, options holds the duration and the warning switches, and
 * message boxes are answered by a callback. Key times are fractions of the duration, so a change
 * of duration may rewrite them.
 */
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "tests/keyframe/time_line_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kftest;

// Copies the keys out, so that a later edit cannot alter a list a test still holds.
std::vector<float> ipKeys(AnimationChannel *c)
{
    int n = 0;
    const float *k = c->getKeys(n);
    return std::vector<float>(k, k + n);
}

// The editing commands on one animated translation whose interpolator keys
// carry distinct values (x = 10 x time).
class Editing : public TimeLineWorld {
protected:
    // Takes the keys between the ends as fractions of the duration; the ends 0 and 1 are there as
    // well. The time line gets the group only once keys and values are complete, so its frames
    // start out matching them.
    AnimationChannel *load(std::initializer_list<float> inner, float duration = 1.0f)
    {
        group->setDuration(duration);
        AnimationChannel *c = group->findOrCreateChannel(&door->translation);
        addKeys(c, inner);
        c->setKeyEditing(TRUE);
        int n = 0;
        const float *k = c->getKeys(n);
        for (int i = 0; i < n; i++) {
            // The value tells which key it came from: the key at 0.5 carries x = 5, wherever it is
            // moved later.
            const SbVec3f v(10.0f * k[i], 0.0f, 0.0f);
            c->setKeyValue(i, &v);
        }
        c->setKeyEditing(FALSE);
        // A box whose buttons argument is 1 offers a choice and gets `answer`; other boxes get 1.
        // The text is recorded either way.
        timeLine.messageBox = [this](const std::string &text, int buttons) {
            messages.push_back(text);
            return buttons == 1 ? answer : 1;
        };
        timeLine.SetAnimationGroup(group, 0);
        // Cleared last, so that a test counts its own edits and not the loading.
        host.modified = 0;
        return c;
    }
    // Selects the same span in the time line and in the list, so that frames and row keys are
    // picked together. Needs at least one frame, because it reads the first and the last.
    void selectAll()
    {
        timeLine.selectionLow = timeLine.frames.front().time;
        timeLine.selectionHigh = timeLine.frames.back().time;
        timeLine.SelectFramesInRange();
        list.SelectKeyRange(timeLine.selectionLow, timeLine.selectionHigh);
    }
    // The cast holds only for a channel on a translation, whose interpolator is a position
    // interpolator with one vector per key.
    std::vector<float> xValues(AnimationChannel *c) const
    {
        std::vector<float> out;
        auto *ip = static_cast<MwPositionInterpolator *>(c->interpolator);
        for (int i = 0; i < ip->keyValue.getNum(); i++)
            out.push_back(ip->keyValue[i][0]);
        return out;
    }
    // The frames, the row and the interpolator agree on `expected`.
    void expectTimes(AnimationChannel *c, const std::vector<float> &expected)
    {
        const std::vector<float> f = times(timeLine.frames);
        // Stops this helper before the loop could index past the shorter list; the calling test
        // itself runs on.
        ASSERT_EQ(f.size(), expected.size());
        for (size_t i = 0; i < f.size(); i++)
            EXPECT_NEAR(f[i], expected[i], 1e-5f) << i;
        // The expected times allow for rounding, but the three copies must equal each other
        // exactly.
        EXPECT_EQ(times(list.row(0).keys), f);
        EXPECT_EQ(ipKeys(c), f);
    }
    // Presses the button on the cursor mark. 9 pixels from its left edge is the point that stands
    // for its time, so a drag starts there without an offset.
    void pressMark(unsigned flags)
    {
        const KeyRect m = timeLine.cursorMark;
        timeLine.OnLButtonDown(m.left + 9, m.top + 4, flags);
    }
    std::vector<std::string> messages;
    // The reply to a box with a choice: 1 goes on, 2 cancels.
    int answer = 1;
};

TEST_F(Editing, RampsRetimeFramesKeysAndInterpolatorAndUndoInOneStep)
{
    struct Case {
        int command;
        std::initializer_list<float> inner;
        std::vector<float> before, after;
    };
    // The first and last selected frames stay put and those between are respaced. Even gives four
    // gaps of 0.25; down gives gaps of 0.25, 0.25 and 0.5, and up the mirror image, 0.5, 0.25 and
    // 0.25.
    const Case cases[] = {
        {KF_RAMP_EVEN, {0.1f, 0.2f, 0.9f}, {0, 0.1f, 0.2f, 0.9f, 1}, {0, 0.25f, 0.5f, 0.75f, 1}},
        {KF_RAMP_DOWN, {0.5f, 0.6f}, {0, 0.5f, 0.6f, 1}, {0, 0.25f, 0.5f, 1}},
        {KF_RAMP_UP, {0.5f, 0.6f}, {0, 0.5f, 0.6f, 1}, {0, 0.5f, 0.75f, 1}},
        // A frame ramped onto the old time of the next one keeps its own keys.
        {KF_RAMP_EVEN, {0.25f, 0.5f}, {0, 0.25f, 0.5f, 1}, {0, 1.0f / 3, 2.0f / 3, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.command);
        AnimationChannel *c = load(k.inner);
        const std::vector<float> values = xValues(c);
        selectAll();
        timeLine.OnCommand(k.command);
        expectTimes(c, k.after);
        EXPECT_EQ(xValues(c), values);   // the values go with their keys
        // A ramp moves several frames but counts as one modification and one undo entry.
        EXPECT_EQ(host.modified, 1);
        EXPECT_EQ(timeLine.undoList.size(), 1u);

        timeLine.OnCommand(KF_EDIT_UNDO);
        expectTimes(c, k.before);
        EXPECT_EQ(xValues(c), values);
        EXPECT_TRUE(timeLine.undoList.empty());
        // Gives the next case a channel of its own; otherwise its keys would be added to those of
        // this one.
        group->removeChannel(c);
    }
}

TEST_F(Editing, RampEvenOverTheFourFramesOfTheExample)
{
    AnimationChannel *c = load({0.1f, 0.2f, 0.9f});
    // Selects 0, 0.1, 0.2 and 0.9, which leaves gaps of 0.9 / 3 = 0.3. The frame at 1 lies outside
    // and must not move.
    timeLine.selectionLow = 0.0f;
    timeLine.selectionHigh = 0.9f;
    timeLine.SelectFramesInRange();
    list.SelectKeyRange(0.0f, 0.9f);
    timeLine.RampEven();
    expectTimes(c, {0, 0.3f, 0.6f, 0.9f, 1});
}

TEST_F(Editing, DurationRules)
{
    // Typed below 1 s: 1 s.
    load({0.5f}, 5.0f);
    timeLine.OnDurationChange(0.5f);
    // The duration is kept in the options and in the group, and both must take the corrected
    // value.
    EXPECT_EQ(options.duration, 1.0f);
    EXPECT_DOUBLE_EQ(group->getDuration(), 1.0);
    group->removeChannel(group->getChannel(0));

    // Truncating 10 -> 5 s drops the frames above 5 s; Undo brings them back.
    AnimationChannel *c = load({0.2f, 0.4f, 0.6f, 0.8f}, 10.0f);
    const std::vector<float> values = xValues(c);
    timeLine.OnDurationChange(5.0f);
    // The frames stood at 0, 2, 4, 6, 8 and 10 s. Those at 2 and 4 s become 0.4 and 0.8 of 5 s,
    // and the last three go, so no frame is left at 1.
    expectTimes(c, {0, 0.4f, 0.8f});
    EXPECT_DOUBLE_EQ(group->getDuration(), 5.0);
    EXPECT_EQ(host.modified, 1);
    timeLine.Undo();
    expectTimes(c, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1});
    const std::vector<float> after = xValues(c);
    ASSERT_EQ(after.size(), values.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_NEAR(after[i], values[i], 1e-5f);
    EXPECT_EQ(options.duration, 10.0f);
    EXPECT_DOUBLE_EQ(group->getDuration(), 10.0);
    EXPECT_TRUE(timeLine.undoList.empty());
    group->removeChannel(c);

    // Keeping times 5 -> 10 s halves the fractions; Undo doubles them.
    c = load({0.5f}, 5.0f);
    timeLine.OnDurationChange(10.0f);
    // 2.5 s is 0.5 of 5 s but 0.25 of 10 s, and the end frame at 5 s becomes 0.5.
    expectTimes(c, {0, 0.25f, 0.5f});
    timeLine.Undo();
    expectTimes(c, {0, 0.5f, 1});
    EXPECT_EQ(options.duration, 5.0f);
    group->removeChannel(c);

    // Distributing keeps the fractions.
    options.increaseKeepsTimes = 0;
    c = load({0.5f}, 5.0f);
    timeLine.OnDurationChange(10.0f);
    expectTimes(c, {0, 0.5f, 1});
    // Spreading has an undo kind of its own: the fractions never moved, so the duration is what
    // has to be put back.
    EXPECT_EQ(timeLine.undoList.back().kind, KeyFrameUndoEntry::DurationSpread);
    timeLine.Undo();
    EXPECT_EQ(options.duration, 5.0f);
    group->removeChannel(c);
}

TEST_F(Editing, ClippingWarningCancelChangesNothing)
{
    options.warnClip = 1;
    AnimationChannel *c = load({0.4f, 0.8f}, 10.0f);
    std::vector<std::string> asked;
    std::vector<float> shown;
    timeLine.confirmClip = [&](const std::string &text) {
        asked.push_back(text);
        return false;
    };
    timeLine.showDuration = [&](float s) { shown.push_back(s); };
    // Only the frame at 10 s lies beyond 9.9 s, and one clipped frame is enough to ask.
    timeLine.OnDurationChange(9.9f);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Continuing will clip frames having time values greater than the duration");
    // The old duration is shown again, replacing the refused entry.
    EXPECT_EQ(shown, std::vector<float>{10.0f});
    expectTimes(c, {0, 0.4f, 0.8f, 1});
    EXPECT_EQ(options.duration, 10.0f);
    EXPECT_TRUE(timeLine.undoList.empty());
    EXPECT_EQ(host.modified, 0);

    // OK goes on.
    timeLine.confirmClip = [](const std::string &) { return true; };
    timeLine.OnDurationChange(5.0f);
    // The frame at 4 s becomes 0.8 of 5 s; those at 8 and 10 s are clipped.
    expectTimes(c, {0, 0.8f});
}

TEST_F(Editing, RefusalsLeaveFramesRowsAndUndoListAlone)
{
    AnimationChannel *c = load({0.5f});
    // Run after each refusal, so a failure points to the step that changed something.
    auto unchanged = [&] {
        expectTimes(c, {0, 0.5f, 1});
        EXPECT_TRUE(timeLine.undoList.empty());
    };
    timeLine.OnCommand(KF_EDIT_PASTE);
    unchanged();

    // Two of three frames selected.
    timeLine.selectionLow = 0.5f;
    timeLine.selectionHigh = 1.0f;
    timeLine.SelectFramesInRange();
    list.SelectKeyRange(0.5f, 1.0f);
    // Deleting both would leave a single frame, below the minimum of two.
    timeLine.OnDeleteKey();
    unchanged();

    // The delete warning, cancelled.
    options.warnDelete = 1;
    answer = 2;
    timeLine.SelectFrame(1, 0, true);
    timeLine.OnCommand(KF_EDIT_DELETE);
    unchanged();

    // Shift-drags: frame 0 would go below 0; fewer than three frames would stay in view.
    timeLine.SelectFrame(1, 0, true);
    pressMark(KF_SHIFT);
    timeLine.OnMouseMove(axisX(0.4f), 4, KF_SHIFT);
    unchanged();
    pressMark(KF_SHIFT);
    // Moving right by 0.1 would put the frames at 0.1, 0.6 and 1.1, with only two of them still in
    // view.
    timeLine.OnMouseMove(axisX(0.6f), 4, KF_SHIFT);
    timeLine.OnLButtonUp(axisX(0.6f), KF_SHIFT);
    unchanged();
    // The mark is back on its frame at 0.5. Both sides go through XToTime, so the rounding to
    // whole pixels is the same on each.
    EXPECT_FLOAT_EQ(timeLine.XToTime(static_cast<float>(timeLine.cursorMark.left + 9)),
                    timeLine.XToTime(static_cast<float>(axisX(0.5f))));

    // Paste twice at one place.
    timeLine.SelectFrame(1, 0, true);
    timeLine.CopyCurrentFrame();
    timeLine.MoveCursorToTime(0.7f);
    timeLine.Paste();
    ASSERT_EQ(timeLine.frames.size(), 4u);
    timeLine.Paste();
    EXPECT_EQ(timeLine.frames.size(), 4u);
    // Only the paste that took is recorded.
    ASSERT_EQ(timeLine.undoList.size(), 1u);
    EXPECT_EQ(timeLine.undoList.back().kind, KeyFrameUndoEntry::AddFrame);

    // The whole list is compared in order, so a missing box or an extra one fails as well. The two
    // shift messages come from the two drags.
    EXPECT_EQ(messages, (std::vector<std::string>{"Edit Buffer Empty.", "You must have at least two frames",
                                                  "About to delete frames.", "Maximum shift time reached.",
                                                  "Maximum shift time reached.", "Can't Paste Over Frame."}));
}

TEST_F(Editing, CopyPasteDeleteCarryKeyValues)
{
    AnimationChannel *c = load({0.5f});
    timeLine.SelectFrame(1, 0, true);
    timeLine.OnCommand(KF_EDIT_COPY);
    timeLine.MoveCursorToTime(0.75f);
    timeLine.OnCommand(KF_EDIT_PASTE);
    ASSERT_EQ(times(timeLine.frames).size(), 4u);
    EXPECT_EQ(ipKeys(c), times(timeLine.frames));
    // Interpolating at 0.75 would give 7.5, halfway between 5 and 10; 5 shows that the value was
    // copied.
    EXPECT_FLOAT_EQ(xValues(c)[2], 5.0f);   // the copied frame's value
    // The pasted frame becomes the current one, which is why the delete below acts on it.
    EXPECT_EQ(timeLine.currentFrame, 2);
    // The paste counts as a change, the copy does not.
    EXPECT_EQ(host.modified, 1);

    // Delete the pasted frame and undo: the frame, the key and its value return.
    timeLine.OnCommand(KF_EDIT_DELETE);
    expectTimes(c, {0, 0.5f, 1});
    // One entry for the paste and one for the delete, undone in reverse order below.
    ASSERT_EQ(timeLine.undoList.size(), 2u);
    timeLine.Undo();
    ASSERT_EQ(timeLine.frames.size(), 4u);
    EXPECT_EQ(ipKeys(c), times(timeLine.frames));
    EXPECT_EQ(times(list.row(0).keys), times(timeLine.frames));
    EXPECT_FLOAT_EQ(xValues(c)[2], 5.0f);

    // Undoing the paste takes the frame and its key away again.
    timeLine.Undo();
    expectTimes(c, {0, 0.5f, 1});
    EXPECT_EQ(times(list.row(0).keys), times(timeLine.frames));
    EXPECT_EQ(xValues(c).size(), 3u);
    EXPECT_TRUE(timeLine.undoList.empty());

    // Cut is copy and delete.
    timeLine.SelectFrame(1, 0, true);
    timeLine.OnCommand(KF_EDIT_CUT);
    expectTimes(c, {0, 1});
    EXPECT_TRUE(timeLine.editBufferFull);
}

// A world's coordinate interpolator with two points per key: Delete and
// Undo give back the very points of the deleted key, and Copy and Paste carry
// a whole key.
TEST_F(Editing, CoordinateKeysComeBackWhole)
{
    // Six points for three keys make two per key, so the key at 0.5 owns 5 6 7 and 8 9 10. Move is
    // child 1, after Pts.
    SoSeparator *more = qbtest::parse("#VRML V2.0 utf8\n"
                                      "DEF Pts Coordinate { point [0 0 0, 1 1 1] }\n"
                                      "DEF Move CoordinateInterpolator { key [0 0.5 1]\n"
                                      "  keyValue [0 0 0, 1 1 1, 5 6 7, 8 9 10, 2 0 0, 3 0 0] }\n"
                                      "ROUTE Move.value_changed TO Pts.set_point\n");
    ASSERT_NE(more, nullptr);
    auto *ci = static_cast<MwCoordinateInterpolator *>(more->getChild(1));
    world->addChild(ci);
    group->addChannel(ci->channel);
    timeLine.SetAnimationGroup(group, 0);
    ASSERT_EQ(list.rowCount(), 1);
    const std::vector<SbVec3f> before(ci->keyValue.getValues(0), ci->keyValue.getValues(0) + 6);
    auto values = [ci] {
        return std::vector<SbVec3f>(ci->keyValue.getValues(0), ci->keyValue.getValues(0) + ci->keyValue.getNum());
    };

    timeLine.SelectFrame(1, 0, true);
    timeLine.OnCommand(KF_EDIT_DELETE);
    EXPECT_EQ(ipKeys(ci->channel), (std::vector<float>{0, 1}));
    // Two keys with two points each; removing a single point would leave five and shift the last
    // key's points.
    ASSERT_EQ(ci->keyValue.getNum(), 4);
    timeLine.Undo();
    EXPECT_EQ(ipKeys(ci->channel), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(values(), before);

    timeLine.SelectFrame(1, 0, true);
    timeLine.OnCommand(KF_EDIT_COPY);
    timeLine.MoveCursorToTime(0.75f);
    timeLine.OnCommand(KF_EDIT_PASTE);
    ASSERT_EQ(ci->key.getNum(), 4);
    EXPECT_GT(ci->key[2], 0.5f);
    // The pasted key sits third, so the copied pair appears twice in a row ahead of the last key's
    // points.
    EXPECT_EQ(values(), (std::vector<SbVec3f>{before[0], before[1], before[2], before[3], before[2], before[3],
                                              before[4], before[5]}));
    // The interpolator outlives this separator, because world holds it as a child too.
    more->unref();
}

TEST_F(Editing, EveryDragIsUndoneToWhereItStarted)
{
    AnimationChannel *c = load({0.25f, 0.5f, 0.75f});
    const std::vector<float> values = xValues(c);

    // A Control-drag over many moves, past another frame, released with Control held.
    timeLine.SelectFrame(1, 0, true);
    pressMark(KF_CONTROL);
    // The drag passes the frame at 0.5, so the moving frame changes its index from 1 to 2 on the
    // way.
    for (float t : {0.3f, 0.4f, 0.6f, 0.7f})
        timeLine.OnMouseMove(axisX(t), 4, KF_CONTROL);
    timeLine.OnLButtonUp(axisX(0.7f), KF_CONTROL);
    ASSERT_EQ(timeLine.frames.size(), 5u);
    EXPECT_EQ(timeLine.frames[1].time, 0.5f);
    EXPECT_EQ(ipKeys(c), times(timeLine.frames));
    // The current frame follows the dragged one to its new index, so the next press takes hold of
    // the same frame.
    EXPECT_EQ(timeLine.currentFrame, 2);
    EXPECT_FLOAT_EQ(xValues(c)[2], values[1]);   // the dragged key's value went with it

    // A second drag records its own entry.
    pressMark(KF_CONTROL);
    timeLine.OnMouseMove(axisX(0.65f), 4, KF_CONTROL);
    timeLine.OnLButtonUp(axisX(0.65f), KF_CONTROL);
    // One entry per drag, although the first took four moves.
    EXPECT_EQ(timeLine.undoList.size(), 2u);

    timeLine.Undo();
    timeLine.Undo();
    expectTimes(c, {0, 0.25f, 0.5f, 0.75f, 1});
    EXPECT_EQ(xValues(c), values);

    // A Shift-drag that changed direction.
    timeLine.SelectFrame(2, 0, true);
    pressMark(KF_SHIFT);
    timeLine.OnMouseMove(axisX(0.6f), 4, KF_SHIFT);
    timeLine.OnMouseMove(axisX(0.55f), 4, KF_SHIFT);
    timeLine.OnLButtonUp(axisX(0.55f), KF_SHIFT);
    // The drag ends at 0.55 after turning back from 0.6, still to the right of its start. With
    // five frames, enough stay in view for the shift to be allowed.
    EXPECT_GT(timeLine.frames[2].time, 0.5f);
    EXPECT_EQ(timeLine.undoList.size(), 1u);
    EXPECT_EQ(ipKeys(c), times(timeLine.frames));
    timeLine.Undo();
    expectTimes(c, {0, 0.25f, 0.5f, 0.75f, 1});

    // A row added to the group keeps the undo list; loading another group
    // empties it (the copied frame stays), and so does a row taken away.
    timeLine.CopyCurrentFrame();
    timeLine.selectionLow = 0.0f;
    timeLine.selectionHigh = 1.0f;
    timeLine.SelectFramesInRange();
    // The frames are evenly spaced already, yet the ramp still records the entry needed here.
    timeLine.RampEven();
    ASSERT_EQ(timeLine.undoList.size(), 1u);
    AnimationChannel *lidRow = group->findOrCreateChannel(&lid->translation);
    // The same group with a further row: the recorded entry still fits the rows it was made for.
    timeLine.SetAnimationGroup(group, 0);
    EXPECT_EQ(timeLine.undoList.size(), 1u);
    AnimationGroup *other = new AnimationGroup(world);
    timeLine.SetAnimationGroup(other, 0);
    EXPECT_TRUE(timeLine.undoList.empty());
    EXPECT_TRUE(timeLine.editBufferFull);

    timeLine.SetAnimationGroup(group, 0);
    timeLine.selectionLow = 0.0f;
    timeLine.selectionHigh = 1.0f;
    timeLine.SelectFramesInRange();
    timeLine.RampEven();
    ASSERT_EQ(timeLine.undoList.size(), 1u);
    // The lid's row remains, so the group is not empty; it is the loss of a row that empties the
    // undo list.
    group->removeChannel(c);
    timeLine.SetAnimationGroup(group, 0);
    EXPECT_TRUE(timeLine.undoList.empty());
    (void)lidRow;
}

}  // namespace
