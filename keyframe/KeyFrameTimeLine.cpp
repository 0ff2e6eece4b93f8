/*
 * Edits the key times of an animation along a horizontal bar. It holds a list of frames, sorted by
 * time and stored as fractions of the duration, and maps them to pixels through a visible range
 * set by zoom and scroll. Mouse input, toolbar commands and events from the field list lead to
 * editing methods that change the frames, pass the change to the field list's rows, bring the
 * group's key times in line and record an undo entry. SelectFrame then moves cursor mark, group,
 * host and buttons to a frame; it hands the group a frame index, so frames and group keys must
 * agree before it runs. During playback two timer sensors move the mark and the play state, while
 * the current frame stays where it was.
 */
#include "keyframe/KeyFrameTimeLine.h"

#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/TimeBarLayout.h"
#include "core/MwMessageSink.h"
#include "nodes/MwTimeSensor.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cmath>

namespace {
// Repeated scrolling adds and takes the same step; a start this close to 0
// (or an end this close to 1) is the end of the range.
constexpr float RangeEpsilon = 1e-5f;
}  // namespace

KeyFrameTimeLine::KeyFrameTimeLine()
{
    // Both sensors start unattached; attachSensors ties them to the timer of whichever group is
    // shown, and the callbacks get this object back through the data pointer.
    fractionSensor = new SoFieldSensor(fractionChangedCB, this);
    activeSensor = new SoFieldSensor(activeChangedCB, this);
    AttachOptions(&ownOptions);
}

KeyFrameTimeLine::~KeyFrameTimeLine()
{
    delete fractionSensor;
    delete activeSensor;
}

// Null falls back to the object's own options, so the options pointer can be used without a check.
// The view settings of the attached struct are overwritten with the unzoomed state, while the
// duration and the warning switches in it stay as they are.
void KeyFrameTimeLine::AttachOptions(KeyFrameOptions *o)
{
    options = o ? o : &ownOptions;
    options->zoomStart = 0.0f;
    options->zoomEnd = 1.0f;
    options->zoomFactor = 1.0f;
    options->tickCount = 50.0f;
    options->snapToGrid = 1;
    options->continuousPlay = 0;
}

void KeyFrameTimeLine::SetFieldList(AnimationFieldList *list)
{
    fieldList = list;
    // The handler captures this, so the list may call it only while this object exists.
    if (fieldList)
        fieldList->notify = [this](const FieldListEvent &e) { HandleFieldListEvent(e); };
}

// The edit commands are worked out from the present state on each call, so nothing has to refresh
// them; other commands read the stored flag, and an id never stored counts as disabled. Cut asks
// for more than Copy because it needs a group and frames to delete, not just a full buffer.
bool KeyFrameTimeLine::isEnabled(int id) const
{
    switch (id) {
    case KF_EDIT_COPY:
    case KF_EDIT_DELETE: return editBufferFull || !frames.empty();
    case KF_EDIT_CUT: return group && !frames.empty();
    case KF_EDIT_PASTE: return editBufferFull;
    case KF_EDIT_UNDO: return CanUndo();
    default: break;
    }
    auto it = enabled.find(id);
    return it != enabled.end() && it->second;
}

bool KeyFrameTimeLine::isChecked(int id) const
{
    auto it = checked.find(id);
    return it != checked.end() && it->second;
}

void KeyFrameTimeLine::enable(int id, bool on) { enabled[id] = on; }
void KeyFrameTimeLine::check(int id, bool on) { checked[id] = on; }

void KeyFrameTimeLine::setKeyEditingAll(bool on)
{
    if (!group)
        return;
    for (int i = 0; i < group->getNumChannels(); i++)
        group->getChannel(i)->setKeyEditing(on ? TRUE : FALSE);
}

// --- time and screen ---------------------------------------------------------

float KeyFrameTimeLine::TimeToX(float t) const
{
    // Linear map of the visible range onto the axis. With a range of 0 to 0.5 and an axis 500
    // pixels wide starting at 5, time 0.25 lands at 0.25 / 0.5 * 500 + 5 = 255. Times outside the
    // range give pixels outside the axis; nothing is clamped here.
    const float zs = options->zoomStart, ze = options->zoomEnd;
    return (t - zs) / (ze - zs) * static_cast<float>(axis.width()) + static_cast<float>(axis.left);
}

float KeyFrameTimeLine::XToTime(float x) const
{
    // Inverse of TimeToX: with the same range and axis, pixel 255 gives 0.5 / 500 * 250 = 0.25.
    // The axis must have a width other than zero, and a pixel beyond either end gives a time
    // beyond the visible range.
    const float zs = options->zoomStart, ze = options->zoomEnd;
    return zs + (ze - zs) / static_cast<float>(axis.width()) * (x - static_cast<float>(axis.left));
}

float KeyFrameTimeLine::SnapXToTick(float x) const
{
    return TimeBarGeometry::axisTime(x, static_cast<float>(axis.left), static_cast<float>(axis.right),
                                     options->zoomStart, options->zoomEnd, options->tickCount, true);
}

void KeyFrameTimeLine::MoveCursorToTime(float t)
{
    // The mark is 18 pixels wide and centred on the time, so the centre is always left + 9; Paste
    // relies on this offset to read the time back.
    const int left = static_cast<int>(TimeToX(t) - 9.0f);
    cursorMark = KeyRect(left, axis.top, left + 18, axis.top + 8);
    const int centre = left + 9;
    // A time outside the visible range leaves an empty mark, and Paste takes that to mean there is
    // no place to paste to.
    if (centre > axis.right || centre < axis.left)
        cursorMark.setEmpty();
}

void KeyFrameTimeLine::MoveCursorToX(int x)
{
    cursorMark = KeyRect(x - 9, axis.top, x + 9, axis.top + 8);
    // Past an end of the axis the mark is pinned inside it and the range scrolls by one step, so
    // holding a drag outside the bar advances only as further mouse moves arrive.
    if (x > axis.right) {
        cursorMark = KeyRect(axis.right - 18, axis.top, axis.right, axis.top + 8);
        if (options->zoomEnd < 1.0f)
            ScrollZoom(ScrollRight, true);
    } else if (x < axis.left) {
        cursorMark = KeyRect(axis.left, axis.top, axis.left + 18, axis.top + 8);
        if (options->zoomStart > 0.0f)
            ScrollZoom(ScrollLeft, true);
    }
    redraw();
}

void KeyFrameTimeLine::emptyFrameRects()
{
    for (KeyFrameKey &f : frames)
        f.rect.setEmpty();
}

// Fills in dot rectangles lazily: only frames in the visible range whose rectangle is empty get
// one. Code that changes a frame's time, the range or the axis must therefore empty the rectangle
// first, or the dot keeps its old place.
void KeyFrameTimeLine::LayoutFrames()
{
    const int middle = axis.top + axis.height() / 2;
    for (KeyFrameKey &f : frames) {
        if (f.time < options->zoomStart || f.time > options->zoomEnd || !f.rect.isEmpty())
            continue;
        const int x = static_cast<int>(TimeToX(f.time));
        f.rect = KeyRect(x - 5, middle - 5, x + 5, middle + 5);
    }
}

// Compares x alone, so a click at any height counts. Where dots overlap the earliest frame wins,
// and -1 means no dot. LayoutFrames has to run first, since empty rectangles are passed over.
int KeyFrameTimeLine::frameAtX(int x) const
{
    for (size_t i = 0; i < frames.size(); i++)
        if (!frames[i].rect.isEmpty() && x >= frames[i].rect.left && x < frames[i].rect.right)
            return static_cast<int>(i);
    return -1;
}

// --- visible range -----------------------------------------------------------

void KeyFrameTimeLine::ScrollZoom(int kind, bool notify)
{
    KeyFrameOptions &o = *options;
    // One scroll step is one tick at the present zoom: with a factor of 2 and 50 ticks it is 1 /
    // 100 = 0.01 of the duration.
    const float step = 1.0f / (o.zoomFactor * o.tickCount);
    // The largest start that still leaves a full window, 0.5 at a factor of 2. At a factor of 1 it
    // is 0, so scrolling right has no effect there.
    const float last = 1.0f - 1.0f / o.zoomFactor;
    switch (kind) {
    case ScrollRight:
        o.zoomStart = std::min(o.zoomStart + step, last);
        // Snapping to the exact end matters because callers compare zoomStart with 0 and zoomEnd
        // with 1 by equality, and their scroll loops stop on zoomEnd reaching 1.
        if (last - o.zoomStart < RangeEpsilon)
            o.zoomStart = last;
        break;
    case ScrollLeft:
        o.zoomStart -= step;
        if (o.zoomStart < RangeEpsilon)
            o.zoomStart = 0.0f;
        break;
    case ScrollHome: o.zoomStart = 0.0f; break;
    case ScrollEnd: o.zoomStart = last; break;
    default: break;
    }
    // The end is derived from the start for all kinds of scroll, so the window width stays 1 /
    // zoomFactor and cannot drift.
    o.zoomEnd = o.zoomStart + 1.0f / o.zoomFactor;
    if (o.zoomEnd > 1.0f - RangeEpsilon)
        o.zoomEnd = 1.0f;
    if (fieldList)
        fieldList->SetVisibleRange(o.zoomStart, o.zoomEnd);
    // The time to pixel mapping has changed, so the dots must be laid out again before the next
    // hit test.
    emptyFrameRects();
    if (notify)
        notifyRange();
}

// Moves only the mark, to the first selected frame; the current frame and the group are untouched.
// Without a selection the mark stays where it is.
void KeyFrameTimeLine::moveCursorToSelection()
{
    for (const KeyFrameKey &f : frames)
        if (f.selected) {
            MoveCursorToTime(f.time);
            return;
        }
}

void KeyFrameTimeLine::OnRepeatLeft()
{
    if (options->zoomStart == 0.0f)
        return;
    ScrollZoom(ScrollLeft, true);
    enable(KF_SCROLL_RIGHT, true);
    moveCursorToSelection();
    if (options->zoomStart == 0.0f)
        enable(KF_SCROLL_LEFT, false);
    notifyBar();
    redraw();
    notifyRange();
}

void KeyFrameTimeLine::OnRepeatRight()
{
    if (options->zoomEnd == 1.0f)
        return;
    ScrollZoom(ScrollRight, true);
    enable(KF_SCROLL_LEFT, true);
    moveCursorToSelection();
    if (options->zoomEnd == 1.0f)
        enable(KF_SCROLL_RIGHT, false);
    notifyBar();
    redraw();
    notifyRange();
}

// Zooming in is offered while at least three frames lie in the visible range, both ends included.
// With frames at 0, 0.25 and 1, a range of 0 to 0.5 holds two, so the answer is no.
bool KeyFrameTimeLine::CanZoomIn() const
{
    int n = 0;
    for (const KeyFrameKey &f : frames)
        if (options->zoomStart <= f.time && f.time <= options->zoomEnd)
            n++;
    return n >= 3;
}

void KeyFrameTimeLine::OnZoom(bool in)
{
    KeyFrameOptions &o = *options;
    if (in) {
        enable(KF_ZOOM_OUT, true);
        enable(KF_SCROLL_LEFT, true);
        enable(KF_SCROLL_RIGHT, true);
        o.zoomFactor *= 2.0f;
    } else {
        // The factor starts at 1 and is only doubled or halved, which a float holds exactly, so
        // testing for equality is reliable.
        if (o.zoomFactor == 1.0f)
            return;
        o.zoomFactor *= 0.5f;
        if (o.zoomFactor <= 1.0f) {
            o.zoomFactor = 1.0f;
            ScrollZoom(ScrollHome, false);
            enable(KF_SCROLL_LEFT, false);
            enable(KF_SCROLL_RIGHT, false);
            enable(KF_ZOOM_OUT, false);
        }
    }
    // The first selected frame stays in view; without one, the current frame.
    float x = 0.0f;
    if (!frames.empty()) {
        x = frames[std::min<size_t>(currentFrame, frames.size() - 1)].time;
        for (const KeyFrameKey &f : frames)
            if (f.selected) {
                x = f.time;
                break;
            }
    }
    // The window restarts at 0 and steps right only until the frame comes into view, so a later
    // frame ends up near the right edge. At a factor of 4 with the frame at 0.6, the window goes
    // from 0 to 0.25 up to about 0.35 to 0.6.
    ScrollZoom(ScrollHome, true);
    while (o.zoomEnd < x && o.zoomEnd < 1.0f)
        ScrollZoom(ScrollRight, true);
    MoveCursorToTime(x);
    redraw();
    notifyRange();
    // This has to follow the scrolling, because it counts the frames in the new range.
    enable(KF_ZOOM_IN, CanZoomIn());
    notifyBar();
}

// --- selection and frames ----------------------------------------------------

void KeyFrameTimeLine::UpdateBarButtons()
{
    const int n = static_cast<int>(frames.size());
    if (n > 0) {
        for (int id : {KF_FIRST_FRAME, KF_PREV_FRAME, KF_NEXT_FRAME, KF_LAST_FRAME})
            enable(id, true);
        // The two tests are independent on purpose: with a single frame it is both first and last,
        // and all four step buttons go off.
        if (currentFrame == 0) {
            enable(KF_FIRST_FRAME, false);
            enable(KF_PREV_FRAME, false);
        }
        if (currentFrame == n - 1) {
            enable(KF_NEXT_FRAME, false);
            enable(KF_LAST_FRAME, false);
        }
        // The ramp commands need a real span of time, so a collapsed range disables them.
        const bool range = selectionHigh != selectionLow;
        for (int id : {KF_RAMP_UP, KF_RAMP_DOWN, KF_RAMP_EVEN})
            enable(id, range);
        enable(KF_ZOOM_IN, CanZoomIn());
        enable(KF_ZOOM_OUT, options->zoomFactor != 1.0f);
        durationEnabled = true;
    } else {
        // Walks the command ids as numbers, which requires the bar's ids to stay consecutive from
        // zoom out to ramp even. The play button keeps its state.
        for (int id = KF_ZOOM_OUT; id <= KF_RAMP_EVEN; id++)
            if (id != KF_PLAY_STOP)
                enable(id, false);
        durationEnabled = false;
    }
    // Both scroll buttons are switched on whatever the range is, so a caller that wants them off
    // has to do so after this call.
    enable(KF_SCROLL_RIGHT, true);
    enable(KF_SCROLL_LEFT, true);
    notifyBar();
}

// Makes a frame current and selected. An out of range index is clamped to the nearest frame, and
// with Control held the earlier selection is kept. Pass notifyList as false when the call answers
// an event from the field list, so the list is not told to change its own selection.
void KeyFrameTimeLine::SelectFrame(int index, unsigned flags, bool notifyList)
{
    if (frames.empty()) {
        UpdateBarButtons();
        // These come after UpdateBarButtons because that call turns both scroll buttons on even
        // without frames, which is also why the bar is notified a second time.
        enable(KF_SCROLL_RIGHT, false);
        enable(KF_SCROLL_LEFT, false);
        notifyBar();
        return;
    }
    index = std::max(0, std::min(index, static_cast<int>(frames.size()) - 1));
    if (!(flags & KF_CONTROL))
        for (KeyFrameKey &f : frames)
            f.selected = 0;
    currentFrame = index;
    frames[index].selected = 1;
    const float t = frames[index].time;
    if (notifyList && fieldList)
        fieldList->SelectKeyColumn(t, flags);
    MoveCursorToTime(t);
    UpdateBarButtons();
    if (group) {
        // The index is used for the group's key list as well as for the frames, so both lists must
        // hold the same times in the same order at this point.
        group->goToKey(index);
        // Collapsing the range onto this frame makes it the anchor for a later shift click, which
        // sets only selectionHigh. A click on 0.2 followed by a shift click on 0.8 selects 0.2 to
        // 0.8.
        selectionLow = selectionHigh = t;
        group->setFraction(t);
        if (host)
            host->SelectChannelKey(nullptr, static_cast<short>(index));
    }
    redraw();
}

void KeyFrameTimeLine::SelectFramesInRange()
{
    // A shift click to the left of the anchor gives a high end below the low one; the swap lets
    // the comparison below treat both directions alike.
    if (selectionHigh < selectionLow)
        std::swap(selectionLow, selectionHigh);
    for (KeyFrameKey &f : frames)
        f.selected = selectionLow <= f.time && f.time <= selectionHigh;
}

// Returns the position after any frames at or before t, which is where t can be inserted without
// breaking the order. With frames at 0, 0.5 and 1, time 0.5 gives 2, so a caller finds an equal
// frame at the index before the result.
int KeyFrameTimeLine::FindInsertIndex(float t)
{
    const int n = static_cast<int>(frames.size());
    if (n == 0)
        return 0;
    // Frames mostly arrive in ascending order: start where the last search ended.
    int i = std::min(lastInsertIndex, n);
    if (t < lastInsertTime)
        i = n;
    // The first loop walks down past later frames, the second walks up past earlier or equal ones.
    // Together they reach the right place from any start, so a stale hint costs steps but not
    // correctness.
    while (i > 0 && frames[i - 1].time > t)
        i--;
    while (i < n && !(frames[i].time > t))
        i++;
    lastInsertTime = t;
    lastInsertIndex = i;
    return i;
}

// Adds a frame at t, or selects the one already there; both return true. Only a time above 1
// returns false. fromRow tells that a single row already holds the key, in which case the field
// list is not asked to add it to the others.
bool KeyFrameTimeLine::AddFrame(float t, bool fromRow)
{
    for (size_t i = 0; i < frames.size(); i++)
        frames[i].selected = 0;
    // Times are compared exactly, so a frame that differs in the last bit is a different frame.
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i].time == t) {
            frames[i].selected = 1;
            SelectFrame(static_cast<int>(i), 0, true);
            return true;
        }
    const int index = FindInsertIndex(t);
    if (t > 1.0f)
        return false;
    currentFrame = index;
    frames.insert(frames.begin() + index, KeyFrameKey(t));
    lastInsertIndex = index + 1;
    // A key added in one row is in that row's interpolator already; the
    // other channels must not take it.
    setKeyEditingAll(!fromRow);
    if (group)
        group->insertKey(index, t);
    // For a key added in a row, HandleFieldListEvent records its own undo entry; recording one
    // here too would make the user undo the same action twice.
    if (!fromRow) {
        if (fieldList)
            fieldList->AddKeyColumn(t);
        KeyFrameUndoEntry e;
        e.kind = KeyFrameUndoEntry::AddFrame;
        e.time = t;
        undoList.push_back(e);
    }
    // Key editing is open only around the insertion; left on, later key changes in the group would
    // reach the channels as well.
    setKeyEditingAll(false);
    SelectFrame(index, 0, true);
    redraw();
    if (host)
        host->SetModifiedFlag();
    return true;
}

void KeyFrameTimeLine::SetAnimationGroup(AnimationGroup *g, int frame)
{
    if (frame > static_cast<int>(frames.size()) - 1)
        frame = 0;
    redraw();
    frames.clear();
    endDrags();
    // Entries made for another group, or for rows that have moved since,
    // would act on the wrong frames and keys. Rows added at the end keep them.
    std::vector<AnimationChannel *> channels;
    for (int c = 0; g && c < g->getNumChannels(); c++)
        channels.push_back(g->getChannel(c));
    // The old channels must be a leading part of the new ones. Going from A, B to A, B, C keeps
    // the undo list; going to B, A or to A alone clears it. The size test comes first because
    // std::equal would otherwise read past the end of the shorter list.
    if (g != group || channels.size() < undoChannels.size() ||
        !std::equal(undoChannels.begin(), undoChannels.end(), channels.begin()))
        undoList.clear();
    undoChannels = channels;
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
    if (fieldList)
        fieldList->RemoveAllRows();
    // The old timer is released before the new group is taken over, since attachSensors reuses the
    // same two sensors and may hold the new timer.
    detachSensors();

    group = g;
    KeyFrameOptions &o = *options;
    o.zoomStart = 0.0f;
    o.zoomEnd = 1.0f;
    o.duration = group && group->getNumChannels() > 0 ? static_cast<float>(group->getDuration())
                                                      : o.defaultDuration;
    o.zoomFactor = 1.0f;
    if (fieldList)
        fieldList->SetupRange(o.zoomStart, o.zoomEnd, o.tickCount);

    if (group) {
        for (int c = 0; c < group->getNumChannels(); c++) {
            AnimationChannel *ch = group->getChannel(c);
            if (!ch)
                break;
            ch->setKeyEditing(FALSE);
            if (fieldList)
                fieldList->AddRow(ch);
            // The frames become the sorted union of the key times in all channels read. Keys at 0,
            // 0.5, 1 in one channel and 0, 0.25, 1 in another give frames at 0, 0.25, 0.5 and 1.
            int count = 0;
            const float *times = ch->getKeys(count);
            for (int k = 0; times && k < count; k++) {
                const int at = FindInsertIndex(times[k]);
                // FindInsertIndex places t after an equal time, so looking at the one frame before
                // it is enough to spot a duplicate.
                if (at > 0 && frames[at - 1].time == times[k])
                    continue;
                frames.insert(frames.begin() + at, KeyFrameKey(times[k]));
                lastInsertIndex = at + 1;
            }
        }
        // Everything is switched on first; SelectFrame below calls UpdateBarButtons, which takes
        // back what does not apply to the frames found.
        for (int id = KF_ZOOM_OUT; id <= KF_CONTINUOUS_PLAY; id++)
            enable(id, true);
        durationEnabled = true;
        attachSensors();
        o.continuousPlay = group->timer && group->timer->loop.getValue() ? 1 : 0;
        check(KF_CONTINUOUS_PLAY, o.continuousPlay != 0);
    } else {
        durationEnabled = false;
    }
    durationValue = o.duration;
    SelectFrame(frame, 0, true);
    notifyBar();
}

// Selects the frame whose time equals the fraction exactly. If there is none, the selection of
// frame 0 made by SetAnimationGroup stands.
void KeyFrameTimeLine::SetAnimationGroupAt(AnimationGroup *g, float fraction)
{
    SetAnimationGroup(g, 0);
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i].time == fraction) {
            SelectFrame(static_cast<int>(i), 0, true);
            break;
        }
}

// --- mouse and keys ------------------------------------------------------------

void KeyFrameTimeLine::OnSize(int cx, int cy)
{
    // The axis keeps a margin of 5 pixels on either side. Its width enters the time to pixel
    // mapping, so the old dot rectangles are dropped with it.
    axis = KeyRect(5, 0, cx - 5, cy);
    emptyFrameRects();
    if (fieldList)
        fieldList->Relayout();
}

void KeyFrameTimeLine::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!group || !fieldList || fieldList->rowCount() < 1)
        return;
    // The mark is tested before the dots, so where it covers one a press takes hold of the mark.
    // Control then drags the current frame, Shift moves a run of frames, and neither just moves
    // the cursor; with both keys down Control wins.
    if (cursorMark.contains(x, y)) {
        draggingMark = true;
        ctrlDrag = (flags & KF_CONTROL) != 0;
        shiftDrag = !ctrlDrag && (flags & KF_SHIFT) != 0;
        return;
    }
    if (!axis.contains(x, y))
        return;
    LayoutFrames();
    const int dot = frameAtX(x);
    if (flags & KF_SHIFT) {
        // Only the high end is set; the low end is still the anchor left by the last selected
        // frame. Away from a dot the time under the pointer is used unsnapped.
        selectionHigh = dot >= 0 ? frames[dot].time : XToTime(static_cast<float>(x));
        SelectFramesInRange();
        fieldList->SelectKeyRange(selectionLow, selectionHigh);
        UpdateBarButtons();
        redraw();
        return;
    }
    selectionLow = selectionHigh = 0.0f;
    UpdateBarButtons();
    if (dot >= 0) {
        SelectFrame(dot, flags, true);
        return;
    }
    const float fx = static_cast<float>(x);
    const float t = options->snapToGrid ? SnapXToTick(fx) : XToTime(fx);
    if (AddFrame(t, false))
        MoveCursorToTime(t);
}

void KeyFrameTimeLine::OnMouseMove(int x, int, unsigned flags)
{
    if (!draggingMark)
        return;
    // Letting go of the key turns the rest of the drag into a plain cursor move. Pressing it again
    // does not bring the mode back, since the modes are chosen only on button down.
    if (ctrlDrag && !(flags & KF_CONTROL))
        ctrlDrag = false;
    if (shiftDrag && !(flags & KF_SHIFT))
        shiftDrag = false;
    if (shiftDrag) {
        shiftDragTo(x);
        return;
    }
    MoveCursorToX(x);
    // Read after MoveCursorToX, which may have scrolled the range; the same pixel can then stand
    // for another time.
    const float t = XToTime(static_cast<float>(x));
    if (group)
        group->setFraction(t);
    if (ctrlDrag) {
        dragFrameTo(t);
    } else if (group) {
        // The cursor is where the key editors write: on a key, that key; between
        // keys, none, and the view's key editor takes no input there.
        group->goToTime(t);
        if (host)
            host->SelectChannelKey(nullptr, static_cast<short>(currentFrame));
    }
}

void KeyFrameTimeLine::OnLButtonUp(int x, unsigned flags)
{
    // Applies the release position, which may differ from that of the last mouse move.
    if (shiftDrag && (flags & KF_SHIFT))
        shiftDragTo(x);
    // Every drag records its own undo entry: the next one starts afresh.
    endDrags();
}

void KeyFrameTimeLine::endDrags()
{
    draggingMark = ctrlDrag = shiftDrag = false;
    dragRecorded = false;
}

void KeyFrameTimeLine::OnDeleteKey()
{
    // Without frames (no animation shown) the key has nothing to delete.
    if (!frames.empty())
        DeleteSelectedFrames();
}

// --- commands ----------------------------------------------------------------

bool KeyFrameTimeLine::OnCommand(int id)
{
    switch (id) {
    case KF_SCROLL_RIGHT: OnRepeatRight(); return true;
    case KF_SCROLL_LEFT: OnRepeatLeft(); return true;
    case KF_ZOOM_OUT: OnZoom(false); return true;
    case KF_ZOOM_IN: OnZoom(true); return true;
    case KF_FIRST_FRAME: OnFirstFrame(); return true;
    case KF_PREV_FRAME: OnPrevFrame(); return true;
    case KF_PLAY_STOP: OnPlayStop(); return true;
    case KF_NEXT_FRAME: OnNextFrame(); return true;
    case KF_LAST_FRAME: OnLastFrame(); return true;
    case KF_CONTINUOUS_PLAY: OnContinuousPlay(); return true;
    case KF_RAMP_UP: RampUp(); return true;
    case KF_RAMP_DOWN: RampDown(); return true;
    case KF_RAMP_EVEN: RampEven(); return true;
    case KF_EDIT_COPY: CopyCurrentFrame(); return true;
    case KF_EDIT_CUT:
        if (group && !frames.empty())
            Cut();
        return true;
    case KF_EDIT_PASTE: Paste(); return true;
    case KF_EDIT_UNDO: Undo(); return true;
    case KF_EDIT_DELETE: DeleteSelectedFrames(); return true;
    default: return false;
    }
}

void KeyFrameTimeLine::OnFirstFrame()
{
    if (frames.empty())
        return;
    enable(KF_SCROLL_LEFT, false);
    enable(KF_SCROLL_RIGHT, true);
    ScrollZoom(ScrollHome, true);
    while (options->zoomEnd < frames[0].time && options->zoomEnd < 1.0f)
        ScrollZoom(ScrollRight, true);
    SelectFrame(0, 0, true);
    notifyRange();
}

void KeyFrameTimeLine::OnLastFrame()
{
    if (frames.empty())
        return;
    enable(KF_SCROLL_RIGHT, false);
    enable(KF_SCROLL_LEFT, true);
    ScrollZoom(ScrollHome, true);
    while (options->zoomEnd < frames.back().time && options->zoomEnd < 1.0f)
        ScrollZoom(ScrollRight, true);
    SelectFrame(static_cast<int>(frames.size()) - 1, 0, true);
    notifyRange();
}

void KeyFrameTimeLine::OnNextFrame()
{
    if (frames.empty())
        return;
    if (currentFrame >= static_cast<int>(frames.size()) - 1) {
        enable(KF_SCROLL_LEFT, true);
        enable(KF_SCROLL_RIGHT, false);
        notifyBar();
        return;
    }
    const float next = frames[currentFrame + 1].time;
    while (next > options->zoomEnd && options->zoomEnd < 1.0f)
        ScrollZoom(ScrollRight, true);
    SelectFrame(currentFrame + 1, 0, true);
    notifyRange();
}

void KeyFrameTimeLine::OnPrevFrame()
{
    if (frames.empty())
        return;
    if (currentFrame <= 0) {
        enable(KF_SCROLL_LEFT, false);
        enable(KF_SCROLL_RIGHT, true);
        notifyBar();
        return;
    }
    const float prev = frames[currentFrame - 1].time;
    while (options->zoomStart > prev && options->zoomStart > 0.0f)
        ScrollZoom(ScrollLeft, true);
    SelectFrame(currentFrame - 1, 0, true);
    notifyRange();
}

// --- playback ----------------------------------------------------------------

void KeyFrameTimeLine::OnPlayStop()
{
    if (!group || group->getNumChannels() < 1)
        return;
    // Either flag counts as playing, so a press while the button is shown down stops the
    // animation.
    if (isChecked(KF_PLAY_STOP) || wasPlaying) {
        stopPlaying();
    } else {
        group->play(0, 0, options->continuousPlay ? TRUE : FALSE);
        // Shown at once; the clock's first tick confirms it.
        check(KF_PLAY_STOP, true);
        wasPlaying = true;
        notifyBar();
    }
}

// Needs a group, which its callers check beforehand. A hold in force is put back on the timer
// after the stop, and the view returns to the frame that was current before playing.
void KeyFrameTimeLine::stopPlaying()
{
    group->stop();
    if (group->timer && timerHeld)
        group->timer->setHeld(true);
    check(KF_PLAY_STOP, false);
    // With this cleared, a later notice that the timer went inactive finds nothing left to stop in
    // activeChangedCB.
    wasPlaying = false;
    showCurrentFrame();
    notifyBar();
}

void KeyFrameTimeLine::showCurrentFrame()
{
    // The scene and the cursor go back to the frame that is current.
    if (frames.empty() || !group)
        return;
    currentFrame = std::max(0, std::min(currentFrame, static_cast<int>(frames.size()) - 1));
    MoveCursorToTime(frames[currentFrame].time);
    group->goToKey(currentFrame);
    group->setFraction(frames[currentFrame].time);
    redraw();
}

void KeyFrameTimeLine::SetTimerHold(bool on)
{
    if (timerHeld == on)
        return;
    // Stored before anything else because stopPlaying reads it to decide whether to hold the
    // timer. Without a group the flag is just remembered, and attachSensors applies it to the next
    // timer.
    timerHeld = on;
    if (!group || !group->timer)
        return;
    if (on && wasPlaying) {
        stopPlaying();
        return;
    }
    group->timer->setHeld(on);
}

void KeyFrameTimeLine::OnContinuousPlay()
{
    if (!group)
        return;
    options->continuousPlay = !options->continuousPlay;
    if (group->timer)
        group->timer->loop.setValue(options->continuousPlay ? TRUE : FALSE);
    check(KF_CONTINUOUS_PLAY, options->continuousPlay != 0);
    notifyBar();
}

void KeyFrameTimeLine::attachSensors()
{
    if (!group || !group->timer)
        return;
    fractionSensor->attach(&group->timer->fraction_changed);
    activeSensor->attach(&group->timer->isActive);
    if (timerHeld) {
        // A group loaded (again) is not playing.
        group->timer->setHeld(true);
        check(KF_PLAY_STOP, false);
    }
}

void KeyFrameTimeLine::detachSensors()
{
    // The timer (when it still exists) goes back to running by its fields.
    if (SoField *f = fractionSensor->getAttachedField()) {
        // The timer is reached through the attached field and not through the group, which may be
        // gone by now. An Inventor field sensor drops its field when that field is destroyed, so
        // no stale pointer is followed.
        SoFieldContainer *c = f->getContainer();
        if (c && c->isOfType(MwTimeSensor::getClassTypeId()))
            static_cast<MwTimeSensor *>(c)->setHeld(false);
    }
    fractionSensor->detach();
    activeSensor->detach();
    wasPlaying = false;
}

void KeyFrameTimeLine::fractionChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<KeyFrameTimeLine *>(data);
    if (self->frames.empty() || !self->group || !self->group->timer)
        return;
    // Only the mark follows the clock. The current frame is left alone so that stopPlaying can go
    // back to it.
    self->MoveCursorToTime(self->group->timer->fraction_changed.getValue());
    self->redraw();
}

void KeyFrameTimeLine::activeChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<KeyFrameTimeLine *>(data);
    if (self->frames.empty() || !self->group || !self->group->timer)
        return;
    const bool active = self->group->timer->isActive.getValue() != FALSE;
    if (active) {
        self->check(KF_PLAY_STOP, true);
        self->wasPlaying = true;
        self->notifyBar();
    } else if (self->wasPlaying && self->group->timer->startClock < -10.0) {
        // A run that was not looping has ended.
        self->stopPlaying();
    }
}

// --- the field list's notifications --------------------------------------------

void KeyFrameTimeLine::HandleFieldListEvent(const FieldListEvent &e)
{
    switch (e.kind) {
    case FieldListEvent::KeyAdded: {
        // The frame list may already have a frame at this time from another row; then no frame is
        // added, but the row's key still gets its undo entry.
        AddFrame(e.time, true);
        KeyFrameUndoEntry u;
        u.kind = KeyFrameUndoEntry::AddRowKey;
        u.time = e.time;
        u.row = e.row;
        undoList.push_back(u);
        break;
    }
    case FieldListEvent::KeyClicked:
    case FieldListEvent::KeyDoubleClicked:
        for (size_t i = 0; i < frames.size(); i++)
            if (frames[i].time == e.time)
                currentFrame = static_cast<int>(i);
        // SelectFrame reports the key to the host without a channel, so the call with the clicked
        // channel has to come after it to be the one that lasts.
        SelectFrame(currentFrame, 0, false);
        if (host)
            host->SelectChannelKey(e.channel, static_cast<short>(currentFrame));
        break;
    case FieldListEvent::RangeSelected:
        // The list has already selected its keys, so only the frames and buttons are brought in
        // line here.
        selectionLow = e.time;
        selectionHigh = e.time2;
        SelectFramesInRange();
        UpdateBarButtons();
        redraw();
        break;
    case FieldListEvent::RowDeleted:
        if (host)
            host->RemoveChannel(e.channel);
        break;
    }
}

// --- editing -------------------------------------------------------------------

namespace {
constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;
}  // namespace

// Without a message box hook the text is posted and the answer is taken to be OK, so a deletion
// that asks first goes ahead.
int KeyFrameTimeLine::ask(const std::string &text, int buttons)
{
    if (messageBox)
        return messageBox(text, buttons);
    MwMessageSink::postMessage(text, std::string(), buttons);
    return AnswerOk;
}

void KeyFrameTimeLine::modified()
{
    if (host)
        host->SetModifiedFlag();
}

// The group's union of key times follows the interpolators.
void KeyFrameTimeLine::syncGroupKeys()
{
    // Call this after the rows have been changed, because the key times are taken from what the
    // interpolators hold at that moment.
    if (group)
        group->removeKeys(-1, 0);
}

// Puts the key after any frames with the same time and resets the search hint, which no longer
// matches the list.
void KeyFrameTimeLine::insertFrameSorted(const KeyFrameKey &key)
{
    auto at = std::upper_bound(frames.begin(), frames.end(), key.time,
                               [](float t, const KeyFrameKey &f) { return t < f.time; });
    frames.insert(at, key);
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
}

// The index must be valid. The current frame is only kept inside the list and does not move down
// when an earlier frame goes, so callers that remove from the middle select a frame afterwards.
void KeyFrameTimeLine::removeFrame(int index)
{
    frames.erase(frames.begin() + index);
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
    if (currentFrame >= static_cast<int>(frames.size()))
        currentFrame = std::max(0, static_cast<int>(frames.size()) - 1);
}

int KeyFrameTimeLine::FindFrameIndex(float t) const
{
    for (size_t i = 0; i + 1 < frames.size(); i++)
        if (frames[i].time == t)
            return static_cast<int>(i);
    return 0;
}

// Respaces the selected frames between the first and last selected time, F and L. It does nothing
// unless the range is open and at least two frames are selected. New times are worked out for all
// frames before any is written, since the old ones are still needed for the field list and for
// undo.
void KeyFrameTimeLine::ramp(int kind)
{
    if (selectionHigh == selectionLow)
        return;
    std::vector<int> sel;
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i].selected)
            sel.push_back(static_cast<int>(i));
    const int n = static_cast<int>(sel.size());
    if (n < 2)
        return;
    const float F = frames[sel.front()].time, L = frames[sel.back()].time;
    const float D = L - F;
    std::vector<float> newTimes(frames.size());
    for (size_t i = 0; i < frames.size(); i++)
        newTimes[i] = frames[i].time;
    if (kind == KF_RAMP_DOWN) {
        // Works from the last frame backwards, each inner frame taking half of the distance left
        // to F. Frames at 0, 0.25, 0.5, 0.75 and 1 become 0, 0.125, 0.25, 0.5 and 1, so the gaps
        // widen with time.
        float d = D * 0.5f, p = L - d;
        for (int j = n - 1; j >= 0; j--) {
            const float t = frames[sel[j]].time;
            if (t == F || t == L)
                continue;
            newTimes[sel[j]] = p;
            d *= 0.5f;
            p -= d;
        }
    } else if (kind == KF_RAMP_UP) {
        // The mirror image of Ramp Down: each inner frame takes half of the distance left to L.
        // The same five frames become 0, 0.5, 0.75, 0.875 and 1, so the gaps narrow with time.
        float d = D * 0.5f, p = F + d;
        for (int j = 0; j < n; j++) {
            const float t = frames[sel[j]].time;
            if (t == F || t == L)
                continue;
            newTimes[sel[j]] = p;
            d *= 0.5f;
            p += d;
        }
    } else {
        // n frames leave n - 1 equal gaps. Frames at 0, 0.1, 0.2 and 1 get a step of 1/3 and go to
        // about 0, 0.33, 0.67 and 1.
        const float step = D / static_cast<float>(n - 1);
        float p = F;
        for (int j = 0; j < n; j++) {
            newTimes[sel[j]] = p;
            p += step;
        }
    }
    KeyFrameUndoEntry e;
    e.kind = KeyFrameUndoEntry::Ramp;
    std::vector<float> from, to;
    for (int i : sel) {
        // Ramp Up and Ramp Down leave the end frames in place, so these are kept out of the undo
        // entry and the retiming.
        const bool visited = kind == KF_RAMP_EVEN || (frames[i].time != F && frames[i].time != L);
        if (!visited)
            continue;
        e.frames.indices.push_back(i);
        e.frames.times.push_back(frames[i].time);
        from.push_back(frames[i].time);
        to.push_back(newTimes[i]);
        frames[i].time = newTimes[i];
        frames[i].rect.setEmpty();
    }
    // Old and new times go over together because a new time can equal another column's old one:
    // Ramp Up moves 0.25 to 0.5 while 0.5 moves to 0.75. Moved one by one, the two columns would
    // meet.
    if (fieldList)
        fieldList->RetimeKeyColumns(from, to);
    syncGroupKeys();
    redraw();
    // Every ramp is a change of the document, Ramp Down included.
    modified();
    undoList.push_back(e);
    UpdateBarButtons();
}

void KeyFrameTimeLine::RampUp() { ramp(KF_RAMP_UP); }
void KeyFrameTimeLine::RampDown() { ramp(KF_RAMP_DOWN); }
void KeyFrameTimeLine::RampEven() { ramp(KF_RAMP_EVEN); }

void KeyFrameTimeLine::MoveCurrentFrame(float t)
{
    if (frames.empty())
        return;
    // The frame is taken out and put back where its new time belongs, which keeps the list sorted
    // when it passes its neighbours. With frames 0, 0.25, 0.5 and 1, moving index 1 to 0.7 gives
    // 0, 0.5, 0.7 and 1, and currentFrame becomes 2.
    KeyFrameKey f = frames[currentFrame];
    f.time = t;
    f.rect.setEmpty();
    frames.erase(frames.begin() + currentFrame);
    auto at = std::upper_bound(frames.begin(), frames.end(), t,
                               [](float v, const KeyFrameKey &k) { return v < k.time; });
    // The index has to be taken before the insertion, which invalidates the iterator.
    currentFrame = static_cast<int>(at - frames.begin());
    frames.insert(at, f);
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
    syncGroupKeys();
    UpdateBarButtons();
    modified();
}

void KeyFrameTimeLine::dragFrameTo(float t)
{
    if (frames.empty())
        return;
    // The pointer can leave the axis during a drag, so the time is kept within the animation.
    t = std::max(0.0f, std::min(t, 1.0f));
    const float old = frames[currentFrame].time;
    // Onto another frame's time would make two frames of one.
    if (t == old || std::any_of(frames.begin(), frames.end(), [t](const KeyFrameKey &f) { return f.time == t; }))
        return;
    // A drag gets one undo entry. The first move stores the starting time, and later moves only
    // update the time the frame has reached, so a single undo covers the whole drag.
    if (!dragRecorded) {
        KeyFrameUndoEntry e;
        e.kind = KeyFrameUndoEntry::DragFrame;
        e.frames.times = {old, t};
        undoList.push_back(e);
        dragRecorded = true;
    } else if (!undoList.empty() && undoList.back().kind == KeyFrameUndoEntry::DragFrame) {
        // Undo looks for the frame where the drag left it.
        undoList.back().frames.times[1] = t;
    }
    // The rows move first, because MoveCurrentFrame brings the group's keys in line with them.
    if (fieldList)
        fieldList->MoveKeyColumn(t, old);
    MoveCurrentFrame(t);
    redraw();
}

bool KeyFrameTimeLine::IsShiftRefused(float t) const
{
    if (frames.empty())
        return true;
    const float d = t - frames[currentFrame].time;
    int n = 0;
    for (const KeyFrameKey &f : frames)
        if (f.time + d <= options->zoomEnd && ++n >= 3)
            return false;
    return true;
}

void KeyFrameTimeLine::ShiftFrames(float t, bool reverse)
{
    if (frames.empty())
        return;
    const float cur = frames[currentFrame].time;
    const float d = t - cur;
    if (fieldList)
        fieldList->ShiftKeys(t, cur, reverse);
    // A move to a later time takes the current frame and those after it, a move to an earlier time
    // the current frame and those before it. With frames 0.2, 0.4, 0.6 and 0.4 current, going to
    // 0.5 gives 0.2, 0.5, 0.7 and going to 0.3 gives 0.1, 0.3, 0.6. Without reverse the order
    // therefore holds and no sorting is needed.
    const bool later = (reverse ? -d : d) > 0.0f;
    const int n = static_cast<int>(frames.size());
    for (int i = later ? currentFrame : 0; i < (later ? n : currentFrame + 1); i++) {
        frames[i].time += d;
        frames[i].rect.setEmpty();
    }
    syncGroupKeys();
    modified();
}

void KeyFrameTimeLine::shiftDragTo(int x)
{
    if (frames.empty())
        return;
    const float t = XToTime(static_cast<float>(x));
    const float d = t - frames[currentFrame].time;
    if (d == 0.0f)
        return;
    // The first test keeps the first frame from going below 0: with that frame at 0.1, a move of
    // -0.15 is refused.
    if ((d < 0.0f && -d > frames[0].time) || IsShiftRefused(t)) {
        MoveCursorToTime(frames[currentFrame].time);
        // One message per drag: the drag ends with it.
        endDrags();
        redraw();
        ask("Maximum shift time reached.", 0);
        return;
    }
    if (!dragRecorded) {
        KeyFrameUndoEntry e;
        e.kind = KeyFrameUndoEntry::ShiftFrames;
        e.time = frames[currentFrame].time;
        e.frames.indices = {currentFrame};
        // All times are saved, not just the distance, since the many small additions of a drag
        // would not cancel out exactly.
        for (const KeyFrameKey &f : frames)
            e.frames.times.push_back(f.time);
        if (fieldList)
            fieldList->SaveKeyTimes(e.rows);
        undoList.push_back(e);
        dragRecorded = true;
    }
    ShiftFrames(t, false);
    MoveCursorToTime(t);
    redraw();
}

// The frame goes into the edit buffer here, while the field list takes its own copy of the keys at
// that time; Paste puts both down at the cursor mark.
void KeyFrameTimeLine::CopyCurrentFrame()
{
    if (frames.empty())
        return;
    editBuffer = frames[currentFrame];
    editBufferFull = true;
    if (fieldList)
        fieldList->CopyKeyColumn(editBuffer.time);
}

void KeyFrameTimeLine::Paste()
{
    if (!editBufferFull) {
        ask("Edit Buffer Empty.", 0);
        return;
    }
    // An empty mark means the cursor is outside the visible range.
    if (cursorMark.isEmpty())
        return;
    const float centre = static_cast<float>(cursorMark.left + 9);
    const float t = XToTime(centre);
    // The mark stands on whole pixels: a frame under its centre is "there".
    if (std::any_of(frames.begin(), frames.end(),
                    [&](const KeyFrameKey &f) { return std::abs(TimeToX(f.time) - centre) < 1.0f; })) {
        ask("Can't Paste Over Frame.", 0);
        return;
    }
    if (t < 0.0f || t > 1.0f)
        return;
    KeyFrameKey f = editBuffer;
    f.time = t;
    f.selected = 0;
    f.rect.setEmpty();
    const int index = FindInsertIndex(t);
    frames.insert(frames.begin() + index, f);
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
    if (fieldList)
        fieldList->PasteKeyColumn(t);
    // The group must know the pasted key before SelectFrame below hands it the new index.
    syncGroupKeys();
    // Undone as a frame added there: the frame and every key at its time go.
    KeyFrameUndoEntry e;
    e.kind = KeyFrameUndoEntry::AddFrame;
    e.time = t;
    undoList.push_back(e);
    modified();
    SelectFrame(index, 0, true);
}

void KeyFrameTimeLine::DeleteSelectedFrames()
{
    int selected = 0;
    for (const KeyFrameKey &f : frames)
        selected += f.selected ? 1 : 0;
    // At least two frames must remain: with four frames, selecting three is refused.
    if (frames.size() < 2 || static_cast<int>(frames.size()) - selected < 2) {
        ask("You must have at least two frames", 0);
        return;
    }
    if (options->warnDelete && ask("About to delete frames.", 1) == AnswerCancel)
        return;
    redraw();
    KeyFrameUndoEntry e;
    e.kind = KeyFrameUndoEntry::DeleteFrames;
    if (fieldList)
        fieldList->CutSelectedKeys(e);
    // Goes from the end down, so a removal does not shift the indices still to be visited.
    for (int i = static_cast<int>(frames.size()) - 1; i >= 0; i--) {
        // The selected keys were cut just above. A frame whose time still has a key in some row
        // must stay, or that key would have no frame.
        if (!frames[i].selected || (fieldList && fieldList->HasKeyAt(frames[i].time)))
            continue;
        e.frames.indices.push_back(i);
        e.frames.times.push_back(frames[i].time);
        removeFrame(i);
    }
    syncGroupKeys();
    undoList.push_back(e);
    modified();
    SelectFrame(0, 0, true);
}

void KeyFrameTimeLine::Cut()
{
    CopyCurrentFrame();
    DeleteSelectedFrames();
}

// Fractions of the duration in force for a duration of `seconds`.
void KeyFrameTimeLine::RescaleFrameTimes(float seconds)
{
    // Keeps the time in seconds while the duration changes: 0.5 of 10 seconds becomes 0.5 * 10 /
    // 20 = 0.25 of 20. The duration in force is read from the options, so this must run before
    // applyDuration stores the new one.
    const float now = options->duration;
    for (KeyFrameKey &f : frames) {
        f.time = f.time * now / seconds;
        f.rect.setEmpty();
    }
}

void KeyFrameTimeLine::rescaleFramesAndKeys(float seconds)
{
    const float now = options->duration;
    RescaleFrameTimes(seconds);
    if (fieldList)
        fieldList->ScaleKeyTimes(seconds, now);
}

// Stores the new duration and tells the field list and the group. Frame times are not converted
// here; a caller that wants to keep them in seconds rescales first.
void KeyFrameTimeLine::applyDuration(float seconds)
{
    KeyFrameOptions &o = *options;
    o.duration = seconds;
    durationValue = seconds;
    o.zoomEnd = std::min(1.0f, o.zoomStart + 1.0f / o.zoomFactor);
    emptyFrameRects();
    notifyRange();
    if (fieldList)
        fieldList->SetupRange(o.zoomStart, o.zoomEnd, o.tickCount);
    if (group)
        group->setDuration(seconds);
    syncGroupKeys();
}

void KeyFrameTimeLine::OnDurationChange(float value)
{
    // The guard stops a nested call while a change is under way, for instance when showDuration
    // writes to the input field and that reports a new value.
    if (inDurationChange || value == options->duration)
        return;
    inDurationChange = true;
    const float old = options->duration;
    if (value < 1.0f)
        value = 1.0f;
    // Raising the value to 1 may have brought it back to the duration in force, so equality is
    // tested again.
    if (value == old) {
        inDurationChange = false;
        return;
    }
    KeyFrameUndoEntry e;
    e.time = old;
    // With keep, keys hold their time in seconds and their fractions change; otherwise fractions
    // stay and the keys spread or close up. Going from 10 to 20 seconds, a key at 5 seconds stays
    // there with keep and moves to 10 seconds without.
    const bool keep = value > old ? options->increaseKeepsTimes != 0 : options->decreaseTruncates != 0;
    if (value < old && keep) {
        const float last = frames.empty() ? 0.0f : frames.back().time;
        // last * old is the last frame's time in seconds, so the question comes up only if a frame
        // would really be lost.
        if (options->warnClip && value < last * old && confirmClip &&
            !confirmClip("Continuing will clip frames having time values greater than the duration")) {
            // The field goes back to the duration in force; nothing else changes.
            if (showDuration)
                showDuration(old);
            inDurationChange = false;
            return;
        }
        e.kind = KeyFrameUndoEntry::DurationClip;
        rescaleFramesAndKeys(value);
        // After rescaling, frames beyond the new end have fractions above 1: from 10 to 5 seconds,
        // 0.8 becomes 1.6 and goes, 0.4 becomes 0.8 and stays. The rescaled time is what the entry
        // records, and undoDuration counts on that.
        for (int i = static_cast<int>(frames.size()) - 1; i >= 0; i--)
            if (frames[i].time > 1.0f) {
                e.frames.indices.push_back(i);
                e.frames.times.push_back(frames[i].time);
                removeFrame(i);
            }
        if (fieldList)
            fieldList->ClipKeys(e);
    } else if (keep) {
        e.kind = KeyFrameUndoEntry::DurationKeep;
        rescaleFramesAndKeys(value);
    } else {
        e.kind = KeyFrameUndoEntry::DurationSpread;
        emptyFrameRects();
        if (fieldList)
            fieldList->Relayout();
    }
    undoList.push_back(e);
    applyDuration(value);
    if (currentFrame < static_cast<int>(frames.size()))
        MoveCursorToTime(frames[currentFrame].time);
    else
        currentFrame = std::max(0, static_cast<int>(frames.size()) - 1);
    redraw();
    modified();
    UpdateBarButtons();
    inDurationChange = false;
}

bool KeyFrameTimeLine::CanUndo() const
{
    return !undoList.empty() && group && group->getNumChannels() > 0;
}

void KeyFrameTimeLine::PopUndoEntry()
{
    if (undoList.empty())
        return;
    undoList.pop_back();
    const int at = undoList.empty() ? 0 : FindFrameIndex(undoList.back().time);
    SelectFrame(at, 0, true);
}

void KeyFrameTimeLine::Undo()
{
    if (!CanUndo())
        return;
    // A copy, not a reference, because the handlers pop the entry from the list while they are
    // still reading it.
    const KeyFrameUndoEntry e = undoList.back();
    switch (e.kind) {
    case KeyFrameUndoEntry::AddFrame: undoAddFrame(e); break;
    case KeyFrameUndoEntry::Ramp: undoRamp(e); break;
    case KeyFrameUndoEntry::DragFrame: undoDragFrame(e); break;
    case KeyFrameUndoEntry::DurationKeep:
    case KeyFrameUndoEntry::DurationClip:
    case KeyFrameUndoEntry::DurationSpread: undoDuration(e); break;
    case KeyFrameUndoEntry::ShiftFrames: undoShiftFrames(e); break;
    case KeyFrameUndoEntry::AddRowKey: undoAddRowKey(e); break;
    case KeyFrameUndoEntry::DeleteFrames: undoDeleteFrames(e); break;
    default: undoList.pop_back(); break;
    }
}

int KeyFrameTimeLine::frameAtTime(float t) const
{
    const auto it = std::find_if(frames.begin(), frames.end(), [&](const KeyFrameKey &f) { return f.time == t; });
    return it == frames.end() ? -1 : static_cast<int>(it - frames.begin());
}

// Clears the selection in the frames and in the rows, so that an undo can show just what it brings
// back.
void KeyFrameTimeLine::clearSelection()
{
    for (KeyFrameKey &f : frames)
        f.selected = 0;
    if (fieldList)
        fieldList->ClearKeySelection();
}

void KeyFrameTimeLine::undoAddFrame(const KeyFrameUndoEntry &e)
{
    const int at = frameAtTime(e.time);
    if (at >= 0) {
        removeFrame(at);
        if (fieldList)
            fieldList->RemoveKeyColumn(e.time);
        syncGroupKeys();
    }
    // A frame that is gone leaves nothing to undo: the entry goes either way.
    PopUndoEntry();
}

void KeyFrameTimeLine::undoRamp(const KeyFrameUndoEntry &e)
{
    clearSelection();
    std::vector<float> from, to;
    for (size_t j = 0; j < e.frames.indices.size(); j++) {
        const int i = e.frames.indices[j];
        if (i < 0 || i >= static_cast<int>(frames.size()))
            continue;
        // The rows still hold the ramped times here, so keys are looked up by the frame's present
        // time, before it is set back.
        if (fieldList)
            fieldList->SelectKeyAt(frames[i].time);
        from.push_back(frames[i].time);
        to.push_back(e.frames.times[j]);
        frames[i].time = e.frames.times[j];
        frames[i].rect.setEmpty();
        frames[i].selected = 1;
    }
    if (fieldList)
        fieldList->RetimeKeyColumns(from, to);
    syncGroupKeys();
    undoList.pop_back();
    modified();
    redraw();
}

void KeyFrameTimeLine::undoDragFrame(const KeyFrameUndoEntry &e)
{
    const float old = e.frames.times[0], dragged = e.frames.times[1];
    const int at = frameAtTime(dragged);
    undoList.pop_back();
    // If no frame stands where the drag ended, there is nothing to move back, and the entry is
    // dropped all the same.
    if (at < 0)
        return;
    // MoveCurrentFrame works on the current frame, so the dragged frame has to be made current
    // first.
    SelectFrame(at, 0, true);
    if (fieldList)
        fieldList->MoveKeyColumn(old, dragged);
    MoveCurrentFrame(old);
    // The move back can change the frame's index, and mark, group and host have to follow it to
    // the old time.
    SelectFrame(currentFrame, 0, true);
}

// The duration of the entry comes back, in the field too.
void KeyFrameTimeLine::undoDuration(const KeyFrameUndoEntry &e)
{
    if (e.kind == KeyFrameUndoEntry::DurationSpread) {
        emptyFrameRects();
        if (fieldList)
            fieldList->Relayout();
    } else {
        if (e.kind == KeyFrameUndoEntry::DurationClip) {
            // Clipped frames return with the fractions above 1 they had when removed, and the
            // rescaling below brings them back in range: 1.6 * 5 / 10 = 0.8. Restored after it,
            // they would keep the wrong scale.
            for (float t : e.frames.times) {
                KeyFrameKey f(t);
                f.selected = 0;
                insertFrameSorted(f);
            }
            if (fieldList)
                fieldList->RestoreKeys(e, false);
        }
        // Must come before applyDuration, as it still needs the present duration to convert from.
        rescaleFramesAndKeys(e.time);
    }
    undoList.pop_back();
    applyDuration(e.time);
    // The options already hold this duration, so if the field reports it back, OnDurationChange
    // sees no difference and returns.
    if (showDuration)
        showDuration(options->duration);
    modified();
    SelectFrame(currentFrame, 0, true);
}

void KeyFrameTimeLine::undoShiftFrames(const KeyFrameUndoEntry &e)
{
    // Every time as it was before the drag, however the drag went.
    for (size_t i = 0; i < frames.size() && i < e.frames.times.size(); i++) {
        frames[i].time = e.frames.times[i];
        frames[i].rect.setEmpty();
    }
    if (fieldList)
        fieldList->RestoreKeyTimes(e.rows);
    syncGroupKeys();
    undoList.pop_back();
    modified();
    // The entry's index is the frame that was current when the drag began.
    SelectFrame(e.frames.indices.empty() ? currentFrame : e.frames.indices[0], 0, true);
}

void KeyFrameTimeLine::undoAddRowKey(const KeyFrameUndoEntry &e)
{
    // The frame goes only when the field list reports that no key is left at this time; other rows
    // may still use it. Without a field list no row can, so the frame is removed.
    const bool none = fieldList ? fieldList->RemoveRowKey(e.time, e.row) : true;
    if (none) {
        const int at = frameAtTime(e.time);
        if (at >= 0)
            removeFrame(at);
    }
    syncGroupKeys();
    PopUndoEntry();
    redraw();
}

void KeyFrameTimeLine::undoDeleteFrames(const KeyFrameUndoEntry &e)
{
    clearSelection();
    // Frames are put back by time, so the descending order in which they were recorded does not
    // matter.
    for (float t : e.frames.times)
        insertFrameSorted(KeyFrameKey(t));
    if (fieldList)
        fieldList->RestoreKeys(e, true);
    syncGroupKeys();
    undoList.pop_back();
    modified();
    UpdateBarButtons();
    redraw();
}
