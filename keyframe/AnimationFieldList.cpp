/*
 * Keeps the rows of a key-frame time line, one per channel, and turns mouse input and editing
 * commands into changes of their keys. A row's key list stands beside the keys of its
 * interpolator, and the editing methods use the same index in both, so an insertion or removal has
 * to hit both at the same place. Key times are compared for exact equality, so a time passed in
 * should be copied from a key. Key rectangles are a cache: an empty one means "not laid out", and
 * LayoutKeys() fills it before a hit test. Tracks ignore scrolling, so mouse positions are shifted
 * by `firstRow` first.
 */
#include "keyframe/AnimationFieldList.h"

#include "keyframe/AnimationChannel.h"
#include "keyframe/TimeBarLayout.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbRotation.h>

#include <algorithm>

void AnimationFieldList::SetupRange(float start, float end, float ticks)
{
    // Unlike SetVisibleRange(), this neither drops the laid-out key rectangles nor redraws.
    zoomStart = start;
    zoomEnd = end;
    tickCount = ticks;
}

void AnimationFieldList::SetVisibleRange(float start, float end)
{
    zoomStart = start;
    zoomEnd = end;
    // Key rectangles were computed from the old range, so they have to be dropped before the next
    // hit test.
    Relayout();
    redraw();
}

void AnimationFieldList::SetTimeLineRect(const KeyRect &r)
{
    // The inset of 5 is half a key mark: with r from 150 to 650 the track runs from 155 to 645,
    // and a mark at its start spans 150 to 160.
    trackLeft = r.left + 5;
    trackTop = r.top;
    trackRight = r.right - 5;
    trackBottom = r.bottom;
    RecomputeRowRects();
    Relayout();
}

void AnimationFieldList::AddRow(AnimationChannel *channel)
{
    FieldListRow r;
    // Taken before the row is added, so the new track lies directly below the last one.
    const int top = rowCount() * rowHeight();
    r.track = KeyRect(trackLeft, top, trackRight, top + rowHeight());
    r.channel = channel;
    r.label = " ";
    if (channel && channel->targetField) {
        // This call can give an unnamed target node its name, so adding a row may change the
        // scene.
        const char *node = channel->getTargetNodeName();
        const char *field = channel->getTargetFieldName();
        r.label = std::string(node ? node : "") + " " + (field ? field : "");
    }
    if (channel) {
        int count = 0;
        const float *times = channel->getKeys(count);
        for (int i = 0; times && i < count; i++)
            r.keys.emplace_back(times[i]);
    }
    rows.push_back(std::move(r));
    UpdateScrollBar();
}

void AnimationFieldList::RemoveAllRows()
{
    rows.clear();
    // Also forgets the first end of a Shift range that was still waiting for its second click.
    firstRow = 0;
    rangeRow = 0;
    UpdateScrollBar();
}

int AnimationFieldList::RowInsertIndex(int row, float t) const
{
    // `row` must be valid and its keys in ascending order. With keys 0, 0.5 and 1, a time of 0.7
    // gives 2; an empty row, or a time not after the first key, gives 0; a time past the last key
    // gives the size.
    const std::vector<KeyFrameKey> &keys = rows[row].keys;
    if (keys.empty() || t <= keys[0].time)
        return 0;
    for (size_t i = 0; i + 1 < keys.size(); i++)
        if (keys[i].time < t && t < keys[i + 1].time)
            return static_cast<int>(i + 1);
    return static_cast<int>(keys.size());
}

void AnimationFieldList::AddKeyColumn(float t)
{
    for (int r = 0; r < rowCount(); r++) {
        // Changes the rows' own lists and leaves the interpolators alone.
        for (KeyFrameKey &k : rows[r].keys)
            k.selected = 0;
        const int at = RowInsertIndex(r, t);
        rows[r].keys.insert(rows[r].keys.begin() + at, KeyFrameKey(t));
    }
    redraw();
}

void AnimationFieldList::editKeys(AnimationChannel *channel)
{
    // Rows may have no channel, so callers need not check.
    if (channel)
        channel->setKeyEditing(TRUE);
}

void AnimationFieldList::SelectKeyColumn(float t, unsigned flags)
{
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys) {
            // With KF_CONTROL the keys at other times keep their selection; without it they lose
            // it.
            if (k.time == t) {
                k.selected = 1;
                editKeys(r.channel);
            } else if (!(flags & KF_CONTROL)) {
                k.selected = 0;
            }
        }
    redraw();
}

void AnimationFieldList::SelectKeyRange(float a, float b)
{
    // The ends may come in either order and both count as inside. The old selection is replaced.
    const float lo = std::min(a, b), hi = std::max(a, b);
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys)
            k.selected = lo <= k.time && k.time <= hi;
    redraw();
}

void AnimationFieldList::SelectKeyAt(float t)
{
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys)
            if (k.time == t) {
                // Adds to the selection. The break leaves this row only, so the next rows are
                // searched too; the caller has to redraw.
                k.selected = 1;
                break;
            }
}

void AnimationFieldList::ClearKeySelection()
{
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys)
            k.selected = 0;
}

bool AnimationFieldList::HasKeyAt(float t) const
{
    for (const FieldListRow &r : rows)
        for (const KeyFrameKey &k : r.keys)
            if (k.time == t)
                return true;
    return false;
}

void AnimationFieldList::Relayout()
{
    // Computes nothing: emptying the rectangles makes LayoutKeys() place the keys afresh.
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys)
            k.rect.setEmpty();
}

void AnimationFieldList::RemoveKeyColumn(float t)
{
    // Runs from the back, so an erased key does not shift the ones still to be looked at, and `i`
    // is still the index the interpolator knows.
    for (FieldListRow &r : rows)
        for (size_t i = r.keys.size(); i-- > 0;)
            if (r.keys[i].time == t) {
                r.keys.erase(r.keys.begin() + static_cast<long>(i));
                if (r.channel)
                    r.channel->deleteKeyAt(static_cast<int>(i));
            }
}

bool AnimationFieldList::RemoveRowKey(float t, int row)
{
    // The result tells whether the time is now gone from all rows. A row out of range removes
    // nothing but still gets that answer.
    if (row < 0 || row >= rowCount())
        return !HasKeyAt(t);
    FieldListRow &r = rows[row];
    for (size_t i = 0; i < r.keys.size(); i++)
        if (r.keys[i].time == t) {
            r.keys.erase(r.keys.begin() + static_cast<long>(i));
            if (r.channel)
                r.channel->deleteKeyAt(static_cast<int>(i));
            break;
        }
    return !HasKeyAt(t);
}

void AnimationFieldList::RecomputeRowRects()
{
    // Tracks are counted from the top of the whole list and not of the window; scrolling does not
    // change them.
    const int h = rowHeight();
    for (int i = 0; i < rowCount(); i++)
        rows[i].track = KeyRect(trackLeft, i * h, trackRight, i * h + h);
}

void AnimationFieldList::UpdateScrollBar()
{
    const int n = rowCount();
    // `labelCount` is the number of whole rows that fit. With 10 rows and room for 4, max is 7,
    // page is 3 (10 / 4 rounded up) and firstRow is held to at most 6. If all rows fit, or there
    // is no room for one, the bar is reset and the list returns to the top.
    if (labelCount > 0 && labelCount < n) {
        scroll.enabled = true;
        scroll.min = 0;
        scroll.max = n - labelCount + 1;
        scroll.page = (n + labelCount - 1) / labelCount;
        firstRow = std::min(firstRow, n - labelCount);
        scroll.pos = firstRow;
    } else {
        scroll = Scroll();
        firstRow = 0;
    }
}

void AnimationFieldList::OnSize(int cx, int cy)
{
    // A greater height is ignored altogether, and the earlier sizes stay in force.
    if (cy > 2000)
        return;
    clientWidth = cx;
    clientHeight = cy;
    RecomputeRowRects();
    // Whole labels only. This must be set before UpdateScrollBar(), which works from it.
    labelCount = std::max(0, cy / LabelHeight);
    UpdateScrollBar();
}

void AnimationFieldList::OnVScroll(int code, int position)
{
    // The greatest first row that still fills the window. It is zero or less when all rows fit,
    // and then the downward steps do nothing.
    const int d = rowCount() - labelCount;
    const int before = firstRow;
    switch (code) {
    case SB_LINE_UP: if (firstRow > 0) firstRow--; break;
    case SB_LINE_DOWN: if (firstRow < d) firstRow++; break;
    // A page is 3 rows, or a single row when fewer than 3 are left: with d = 6, paging down from 4
    // goes to 5, and paging up from 2 goes to 1.
    case SB_PAGE_UP: if (firstRow > 0) firstRow -= firstRow >= 3 ? 3 : 1; break;
    case SB_PAGE_DOWN: if (firstRow < d) firstRow += firstRow + 3 <= d ? 3 : 1; break;
    // The upper limit is applied first, so a negative `d` still ends at 0.
    case SB_THUMB_POSITION: firstRow = std::max(0, std::min(position, d)); break;
    case SB_TO_TOP: if (firstRow > 0) firstRow = 0; break;
    case SB_TO_BOTTOM: if (firstRow < d) firstRow = d; break;
    default: break;
    }
    if (firstRow != before)
        redraw();
    scroll.pos = firstRow;
}

std::string AnimationFieldList::labelText(int i) const
{
    // `i` counts labels from the top of the window, not rows; a slot without a row gives empty
    // text.
    const int r = firstRow + i;
    return i >= 0 && i < labelCount && r < rowCount() ? rows[r].label : std::string();
}

KeyRect AnimationFieldList::labelRect(int i) const
{
    // Window coordinates, unlike the row tracks: slot 0 is at the top however far the list is
    // scrolled.
    return KeyRect(2, i * rowHeight(), 146, i * rowHeight() + rowHeight());
}

float AnimationFieldList::TimeAtX(int x, bool snap) const
{
    // Uses the same track ends and visible range as LayoutKeys(), so clicks and key marks share
    // one axis.
    return TimeBarGeometry::axisTime(static_cast<float>(x), static_cast<float>(trackLeft),
                                     static_cast<float>(trackRight), zoomStart, zoomEnd, tickCount, snap);
}

void AnimationFieldList::LayoutKeys()
{
    const float L = static_cast<float>(trackLeft), R = static_cast<float>(trackRight);
    for (FieldListRow &r : rows) {
        const int y = r.track.top + rowHeight() / 2;
        for (KeyFrameKey &k : r.keys) {
            // Keys outside the visible range are passed over, and those already placed are kept,
            // so repeated calls cost little.
            if (k.time < zoomStart || k.time > zoomEnd || !k.rect.isEmpty())
                continue;
            // On a track from 155 to 645 showing 0 to 0.5, a key at 0.25 is centred on x = 400 and
            // its mark spans 395 to 405.
            const int x = static_cast<int>((k.time - zoomStart) / (zoomEnd - zoomStart) * (R - L) + L);
            k.rect = KeyRect(x - 5, y - 5, x + 5, y + 5);
        }
    }
}

int AnimationFieldList::RowAtY(int y) const
{
    // Expects `y` with scrolling already added. The bottom edge belongs to the next row.
    for (int i = 0; i < rowCount(); i++)
        if (y >= rows[i].track.top && y < rows[i].track.bottom)
            return i;
    return -1;
}

void AnimationFieldList::OnLButtonDown(int x, int y, unsigned flags)
{
    if (x < LabelColumn || x >= clientWidth || y < 0 || y >= clientHeight)
        return;
    redraw();
    // From window to list coordinates: with firstRow 2, a click at the top of the window falls in
    // row 2.
    const int yy = y + firstRow * rowHeight();
    if (yy >= rowCount() * rowHeight())
        return;
    // Edits leave rectangles empty, so they must be filled before the hit tests below.
    LayoutKeys();

    // Looks for a key mark in any row that covers x, whatever the height of the click. A click in
    // line with another row's key then takes exactly that key's time; -1 means none was found.
    float t = -1.0f;
    for (const FieldListRow &r : rows) {
        for (const KeyFrameKey &k : r.keys)
            if (!k.rect.isEmpty() && x >= k.rect.left && x < k.rect.right) {
                t = k.time;
                break;
            }
        if (t >= 0.0f)
            break;
    }
    // Deselects everything except, with KF_CONTROL held, the keys of the clicked column. This
    // happens even if the click then turns out to be outside the track.
    for (FieldListRow &r : rows)
        for (KeyFrameKey &k : r.keys)
            if (!(k.time == t && (flags & KF_CONTROL)))
                k.selected = 0;

    const int ri = RowAtY(yy);
    if (ri < 0 || x < trackLeft || x >= trackRight)
        return;
    FieldListRow &row = rows[ri];

    if (flags & KF_SHIFT) {
        // A range takes two Shift clicks. The first stores row + 1, as 0 means no range is
        // pending, and the start time; the second selects if it is in the same row. Either way the
        // second click ends the range.
        if (rangeRow != 0) {
            rangeEnd = TimeAtX(x, false);
            if (rangeRow - 1 == ri) {
                const bool reversed = rangeEnd < rangeStart;
                for (KeyFrameKey &k : row.keys) {
                    k.selected = reversed ? (rangeEnd < k.time && k.time < rangeStart)
                                          : (rangeStart <= k.time && k.time <= rangeEnd);
                    if (k.selected)
                        editKeys(row.channel);
                }
                // The two times are posted in the order of the clicks, so the first may be the
                // greater.
                post({FieldListEvent::RangeSelected, ri, row.channel, rangeStart, rangeEnd});
            }
            rangeRow = 0;
        } else {
            rangeRow = ri + 1;
            rangeStart = rangeEnd = TimeAtX(x, false);
        }
        return;
    }

    // A hit on the mark itself, in both directions, selects the key and adds nothing.
    for (KeyFrameKey &k : row.keys)
        if (k.rect.contains(x, yy)) {
            k.selected = 1;
            editKeys(row.channel);
            post({FieldListEvent::KeyClicked, ri, row.channel, k.time, 0.0f});
            return;
        }

    // The time of a key in the same column wins over the grid, so keys of different rows line up
    // exactly.
    const float time = t >= 0.0f ? t : TimeAtX(x, snapToGrid != 0);
    // If a Shift range is pending, this click also moves its start.
    rangeStart = time;
    for (KeyFrameKey &k : row.keys)
        if (k.time == time) {
            // The row has this key already: a click on it.
            k.selected = 1;
            editKeys(row.channel);
            post({FieldListEvent::KeyClicked, ri, row.channel, k.time, 0.0f});
            return;
        }
    // The index is worked out before the row changes and serves both lists. The interpolator gets
    // its key before the event is posted, so a receiver finds it in place.
    const int at = RowInsertIndex(ri, time);
    row.keys.insert(row.keys.begin() + at, KeyFrameKey(time));
    editKeys(row.channel);
    if (row.channel)
        row.channel->insertKey(at, time);
    post({FieldListEvent::KeyAdded, ri, row.channel, time, 0.0f});
}

void AnimationFieldList::OnLButtonDblClk(int x, int y)
{
    if (x < LabelColumn || x >= clientWidth || y < 0 || y >= clientHeight)
        return;
    const int yy = y + firstRow * rowHeight();
    if (yy >= rowCount() * rowHeight())
        return;
    LayoutKeys();
    // The double-clicked key becomes the only selected one; a double click beside the keys just
    // clears the selection.
    ClearKeySelection();
    const int ri = RowAtY(yy);
    if (ri >= 0)
        for (KeyFrameKey &k : rows[ri].keys)
            if (k.rect.contains(x, yy)) {
                k.selected = 1;
                editKeys(rows[ri].channel);
                post({FieldListEvent::KeyDoubleClicked, ri, rows[ri].channel, k.time, 0.0f});
                break;
            }
    redraw();
}

bool AnimationFieldList::OnRButtonDown(int x, int y)
{
    if (rows.empty())
        return false;
    for (int i = 0; i < labelCount; i++)
        if (labelRect(i).contains(x, y)) {
            // Remembered for OnDeleteRow(). There can be more label slots than rows, so this may
            // lie past the last row; OnDeleteRow() checks for that.
            contextRow = firstRow + i;
            return true;
        }
    contextRow = -1;
    return false;
}

void AnimationFieldList::OnDeleteRow()
{
    if (contextRow < 0 || contextRow >= rowCount())
        return;
    const int removed = contextRow;
    // Kept for the event, since the row that holds it is erased next. The channel itself is not
    // deleted here.
    AnimationChannel *channel = rows[removed].channel;
    rows.erase(rows.begin() + removed);
    UpdateScrollBar();
    // The rows below have moved up, so their tracks change, and with them the height of each key
    // mark.
    RecomputeRowRects();
    Relayout();
    redraw();
    post({FieldListEvent::RowDeleted, removed, channel, 0.0f, 0.0f});
}

// --- editing of the time line ------------------------------------------------

KeyFrameValue AnimationFieldList::ReadKeyValue(AnimationChannel *channel, int index)
{
    // A missing channel or interpolator, or an index outside the key values, gives the default
    // value and no error.
    KeyFrameValue v;
    MwInterpolator *ip = channel ? channel->interpolator : nullptr;
    if (!ip || index < 0)
        return v;
    // Tested by class and not by `kind`, because a channel built from an existing interpolator
    // starts with ANIM_NONE. The points are stored flat: a block of 4 points gives 12 floats.
    if (ip->isOfType(MwCoordinateInterpolator::getClassTypeId())) {
        for (const SbVec3f &point : static_cast<MwCoordinateInterpolator *>(ip)->keyBlock(index))
            v.points.insert(v.points.end(), {point[0], point[1], point[2]});
        return v;
    }
    switch (channel->kind) {
    case ANIM_POSITION: {
        auto *p = static_cast<MwPositionInterpolator *>(ip);
        if (index < p->keyValue.getNum())
            p->keyValue[index].getValue(v.v[0], v.v[1], v.v[2]);
        break;
    }
    case ANIM_COLOR: {
        auto *p = static_cast<MwColorInterpolator *>(ip);
        // Colours are held as hue, saturation and value here; WriteKeyValue() turns them back.
        if (index < p->keyValue.getNum())
            p->keyValue[index].getHSVValue(v.v[0], v.v[1], v.v[2]);
        break;
    }
    case ANIM_ORIENTATION: {
        auto *p = static_cast<MwOrientationInterpolator *>(ip);
        if (index < p->keyValue.getNum()) {
            SbVec3f axis;
            // The axis goes into the first three numbers and the angle into the fourth.
            p->keyValue[index].getValue(axis, v.v[3]);
            axis.getValue(v.v[0], v.v[1], v.v[2]);
        }
        break;
    }
    case ANIM_SCALAR: {
        auto *p = static_cast<MwScalarInterpolator *>(ip);
        if (index < p->keyValue.getNum())
            v.v[0] = p->keyValue[index];
        break;
    }
    default: break;
    }
    return v;
}

void AnimationFieldList::WriteKeyValue(AnimationChannel *channel, int index, const KeyFrameValue &v)
{
    if (!channel || !channel->interpolator)
        return;
    if (channel->interpolator->isOfType(MwCoordinateInterpolator::getClassTypeId())) {
        // Only a whole block; without one the key keeps what its insertion gave.
        std::vector<SbVec3f> block;
        // Three floats make a point and a remainder is dropped: 7 floats give 2 points.
        for (size_t i = 0; i + 2 < v.points.size(); i += 3)
            block.emplace_back(v.points[i], v.points[i + 1], v.points[i + 2]);
        editKeys(channel);
        static_cast<MwCoordinateInterpolator *>(channel->interpolator)->setKeyBlock(index, block);
        return;
    }
    // setKeyValue() takes an untyped pointer, so what is passed must match the interpolator's
    // class: SbVec3f, SbColor, SbRotation or float.
    switch (channel->kind) {
    case ANIM_POSITION: {
        const SbVec3f p(v.v[0], v.v[1], v.v[2]);
        channel->setKeyValue(index, &p);
        break;
    }
    case ANIM_COLOR: {
        SbColor c;
        c.setHSVValue(v.v[0], v.v[1], v.v[2]);
        channel->setKeyValue(index, &c);
        break;
    }
    case ANIM_ORIENTATION: {
        const SbRotation r(SbVec3f(v.v[0], v.v[1], v.v[2]), v.v[3]);
        channel->setKeyValue(index, &r);
        break;
    }
    case ANIM_SCALAR: channel->setKeyValue(index, &v.v[0]); break;
    default: break;
    }
}

void AnimationFieldList::RetimeKeyColumns(const std::vector<float> &from, const std::vector<float> &to)
{
    for (FieldListRow &r : rows) {
        editKeys(r.channel);
        for (size_t i = 0; i < r.keys.size(); i++) {
            // `from` and `to` are parallel, and `to` must be at least as long. Each key is looked
            // up once by its old time, so with 0.2 to 0.4 and 0.4 to 0.6 the first key stops at
            // 0.4. Keys keep their indices, so the new times should not change their order.
            const auto it = std::find(from.begin(), from.end(), r.keys[i].time);
            if (it == from.end())
                continue;
            const float t = to[static_cast<size_t>(it - from.begin())];
            r.keys[i].time = t;
            r.keys[i].rect.setEmpty();
            if (r.channel)
                r.channel->setKeyTime(static_cast<int>(i), t);
        }
    }
    redraw();
}

void AnimationFieldList::MoveKeyColumn(float newT, float oldT)
{
    for (int ri = 0; ri < rowCount(); ri++) {
        FieldListRow &r = rows[ri];
        auto it = std::find_if(r.keys.begin(), r.keys.end(), [oldT](const KeyFrameKey &k) { return k.time == oldT; });
        if (it == r.keys.end())
            continue;
        const int from = static_cast<int>(it - r.keys.begin());
        // Found while the key is still at its old place. With keys 0, 0.2, 0.5 and 1, moving 0.2
        // to 0.7 gives from = 1 and to = 3; after the erase the key goes in at 2, between 0.5 and
        // 1.
        const int to = RowInsertIndex(ri, newT);
        KeyFrameKey key = *it;
        key.time = newT;
        key.rect.setEmpty();
        editKeys(r.channel);
        if (r.channel) {
            r.channel->setKeyTime(from, newT);
            r.channel->moveKeys(from, to, 1);
        }
        // In front of the key at `to`, counted before the move.
        r.keys.erase(it);
        r.keys.insert(r.keys.begin() + (to > from ? to - 1 : to), key);
    }
    redraw();
}

void AnimationFieldList::ShiftKeys(float newT, float oldT, bool reverse)
{
    const float d = newT - oldT;
    // Without `reverse` the keys on the side being moved towards go along: from 0.3 to 0.5, a key
    // at 0.6 goes to 0.8 and one at 0.1 stays. With `reverse` the keys on the other side move, by
    // the same amount.
    const bool later = (reverse ? -d : d) > 0.0f;
    for (FieldListRow &r : rows) {
        editKeys(r.channel);
        for (size_t i = 0; i < r.keys.size(); i++) {
            KeyFrameKey &k = r.keys[i];
            if (later ? k.time >= oldT : k.time <= oldT) {
                k.time += d;
                k.rect.setEmpty();
                if (r.channel)
                    r.channel->setKeyTime(static_cast<int>(i), k.time);
            }
        }
    }
    redraw();
}

void AnimationFieldList::ScaleKeyTimes(float newDuration, float oldDuration)
{
    for (FieldListRow &r : rows) {
        editKeys(r.channel);
        for (size_t i = 0; i < r.keys.size(); i++) {
            KeyFrameKey &k = r.keys[i];
            // Key times are fractions of the duration, so this keeps each key at its absolute
            // time: 0.5 of 10 becomes 0.25 of 20. A shorter duration can push keys past 1, where
            // ClipKeys() takes them. `newDuration` must not be 0.
            k.time = k.time * oldDuration / newDuration;
            k.rect.setEmpty();
            if (r.channel)
                r.channel->setKeyTime(static_cast<int>(i), k.time);
        }
    }
}

template <class Take>
void AnimationFieldList::cutKeys(KeyFrameUndoEntry &entry, Take take)
{
    for (FieldListRow &r : rows) {
        KeyFrameSnapshot shot;
        editKeys(r.channel);
        // From the back, so that earlier indices stay valid in both lists; the snapshot therefore
        // lists its keys in descending order.
        for (size_t i = r.keys.size(); i-- > 0;) {
            if (!take(r.keys[i]))
                continue;
            const int at = static_cast<int>(i);
            if (r.channel)
                r.channel->setCurrentKey(at);
            shot.indices.push_back(at);
            shot.times.push_back(r.keys[i].time);
            // Must be read before the key is deleted from the interpolator.
            shot.values.push_back(ReadKeyValue(r.channel, at));
            r.keys.erase(r.keys.begin() + static_cast<long>(i));
            if (r.channel)
                r.channel->deleteKeyAt(at);
        }
        // Added even when nothing was cut, because RestoreKeys() matches snapshots to rows by
        // position.
        entry.rows.push_back(std::move(shot));
    }
}

void AnimationFieldList::CutSelectedKeys(KeyFrameUndoEntry &entry)
{
    cutKeys(entry, [](const KeyFrameKey &k) { return k.selected != 0; });
}

void AnimationFieldList::ClipKeys(KeyFrameUndoEntry &entry)
{
    // A key at exactly 1 stays.
    cutKeys(entry, [](const KeyFrameKey &k) { return k.time > 1.0f; });
}

void AnimationFieldList::RestoreKeys(const KeyFrameUndoEntry &entry, bool selected)
{
    const int n = std::min(rowCount(), static_cast<int>(entry.rows.size()));
    for (int ri = 0; ri < n; ri++) {
        const KeyFrameSnapshot &shot = entry.rows[ri];
        FieldListRow &r = rows[ri];
        editKeys(r.channel);
        for (size_t j = 0; j < shot.times.size(); j++) {
            const float t = shot.times[j];
            // The place is found from the time, not from the stored index, so the descending order
            // of a cut does no harm.
            const int at = RowInsertIndex(ri, t);
            KeyFrameKey key(t);
            key.selected = selected ? 1 : 0;
            // Needs a value for each time; snapshots from SaveKeyTimes() have none and belong to
            // RestoreKeyTimes().
            key.value = shot.values[j];
            r.keys.insert(r.keys.begin() + at, key);
            if (r.channel) {
                // The key must exist in the interpolator before its value can be written.
                r.channel->insertKey(at, t);
                WriteKeyValue(r.channel, at, shot.values[j]);
            }
        }
    }
    redraw();
}

void AnimationFieldList::CopyKeyColumn(float t)
{
    copyBuffer.clear();
    for (FieldListRow &r : rows) {
        auto it = std::find_if(r.keys.begin(), r.keys.end(), [t](const KeyFrameKey &k) { return k.time == t; });
        if (it == r.keys.end()) {
            // A row without a key at this time gets a -1 entry, which keeps the buffer in step
            // with the rows; PasteKeyColumn() skips it.
            copyBuffer.emplace_back(-1.0f);
            continue;
        }
        // A coordinate key is copied as its whole block of points.
        const bool coordinates =
            r.channel && r.channel->interpolator &&
            r.channel->interpolator->isOfType(MwCoordinateInterpolator::getClassTypeId());
        // Fetched now, so the copy holds the interpolator's present value and not an older one
        // kept in the row.
        if (r.channel && (coordinates || r.channel->kind != ANIM_NONE))
            it->value = ReadKeyValue(r.channel, static_cast<int>(it - r.keys.begin()));
        copyBuffer.push_back(*it);
    }
}

void AnimationFieldList::PasteKeyColumn(float t)
{
    // Buffer entries go to the rows by position.
    const int n = std::min(rowCount(), bufferCount());
    for (int ri = 0; ri < n; ri++) {
        if (copyBuffer[ri].time == -1.0f)
            continue;
        FieldListRow &r = rows[ri];
        const int at = RowInsertIndex(ri, t);
        KeyFrameKey key = copyBuffer[ri];
        key.time = t;
        key.selected = 0;
        // The copied rectangle belongs to the old time and would be taken for a valid one by
        // LayoutKeys().
        key.rect.setEmpty();
        r.keys.insert(r.keys.begin() + at, key);
        editKeys(r.channel);
        if (r.channel) {
            r.channel->insertKey(at, t);
            WriteKeyValue(r.channel, at, key.value);
        }
    }
    redraw();
}

void AnimationFieldList::SaveKeyTimes(std::vector<KeyFrameSnapshot> &out) const
{
    out.clear();
    for (const FieldListRow &r : rows) {
        KeyFrameSnapshot shot;
        // Only times are stored, so this can undo a move or a scaling but not the removal of a
        // key.
        for (const KeyFrameKey &k : r.keys)
            shot.times.push_back(k.time);
        out.push_back(std::move(shot));
    }
}

void AnimationFieldList::RestoreKeyTimes(const std::vector<KeyFrameSnapshot> &saved)
{
    const size_t n = std::min(rows.size(), saved.size());
    for (size_t ri = 0; ri < n; ri++) {
        FieldListRow &r = rows[ri];
        editKeys(r.channel);
        // Matches keys by index, which holds only if none were added or removed since the save; a
        // surplus on either side is left alone.
        for (size_t i = 0; i < r.keys.size() && i < saved[ri].times.size(); i++) {
            r.keys[i].time = saved[ri].times[i];
            r.keys[i].rect.setEmpty();
            if (r.channel)
                r.channel->setKeyTime(static_cast<int>(i), r.keys[i].time);
        }
    }
    redraw();
}
