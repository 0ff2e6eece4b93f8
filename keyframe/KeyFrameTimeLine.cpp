#include "keyframe/KeyFrameTimeLine.h"

#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/TimeBarLayout.h"
#include "nodes/MwTimeSensor.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>

namespace {
// Repeated scrolling adds and takes the same step; a start this close to 0
// (or an end this close to 1) is the end of the range.
constexpr float RangeEpsilon = 1e-5f;
}  // namespace

KeyFrameTimeLine::KeyFrameTimeLine()
{
    fractionSensor = new SoFieldSensor(fractionChangedCB, this);
    activeSensor = new SoFieldSensor(activeChangedCB, this);
    AttachOptions(&ownOptions);
}

KeyFrameTimeLine::~KeyFrameTimeLine()
{
    delete fractionSensor;
    delete activeSensor;
}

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
    if (fieldList)
        fieldList->notify = [this](const FieldListEvent &e) { HandleFieldListEvent(e); };
}

bool KeyFrameTimeLine::isEnabled(int id) const
{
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
    const float zs = options->zoomStart, ze = options->zoomEnd;
    return (t - zs) / (ze - zs) * static_cast<float>(axis.width()) + static_cast<float>(axis.left);
}

float KeyFrameTimeLine::XToTime(float x) const
{
    const float zs = options->zoomStart, ze = options->zoomEnd;
    return zs + (ze - zs) / static_cast<float>(axis.width()) * (x - static_cast<float>(axis.left));
}

float KeyFrameTimeLine::SnapXToTick(float x) const
{
    return XToTime(TimeBarGeometry::snapToTick(x, static_cast<float>(axis.left),
                                               static_cast<float>(axis.right), options->tickCount));
}

void KeyFrameTimeLine::MoveCursorToTime(float t)
{
    const int left = static_cast<int>(TimeToX(t) - 9.0f);
    cursorMark = KeyRect(left, axis.top, left + 18, axis.top + 8);
    const int centre = left + 9;
    if (centre > axis.right || centre < axis.left)
        cursorMark.setEmpty();
}

void KeyFrameTimeLine::MoveCursorToX(int x)
{
    cursorMark = KeyRect(x - 9, axis.top, x + 9, axis.top + 8);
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
    const float step = 1.0f / (o.zoomFactor * o.tickCount);
    const float last = 1.0f - 1.0f / o.zoomFactor;
    switch (kind) {
    case ScrollRight:
        o.zoomStart = std::min(o.zoomStart + step, last);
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
    o.zoomEnd = o.zoomStart + 1.0f / o.zoomFactor;
    if (o.zoomEnd > 1.0f - RangeEpsilon)
        o.zoomEnd = 1.0f;
    if (fieldList)
        fieldList->SetVisibleRange(o.zoomStart, o.zoomEnd);
    emptyFrameRects();
    if (notify)
        notifyRange();
}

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
    ScrollZoom(ScrollHome, true);
    while (o.zoomEnd < x && o.zoomEnd < 1.0f)
        ScrollZoom(ScrollRight, true);
    MoveCursorToTime(x);
    redraw();
    notifyRange();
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
        if (currentFrame == 0) {
            enable(KF_FIRST_FRAME, false);
            enable(KF_PREV_FRAME, false);
        }
        if (currentFrame == n - 1) {
            enable(KF_NEXT_FRAME, false);
            enable(KF_LAST_FRAME, false);
        }
        const bool range = selectionHigh != selectionLow;
        for (int id : {KF_RAMP_UP, KF_RAMP_DOWN, KF_RAMP_EVEN})
            enable(id, range);
        enable(KF_ZOOM_IN, CanZoomIn());
        enable(KF_ZOOM_OUT, options->zoomFactor != 1.0f);
        durationEnabled = true;
    } else {
        for (int id = KF_ZOOM_OUT; id <= KF_RAMP_EVEN; id++)
            if (id != KF_PLAY_STOP)
                enable(id, false);
        durationEnabled = false;
    }
    enable(KF_SCROLL_RIGHT, true);
    enable(KF_SCROLL_LEFT, true);
    notifyBar();
}

void KeyFrameTimeLine::SelectFrame(int index, unsigned flags, bool notifyList)
{
    if (frames.empty()) {
        UpdateBarButtons();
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
        group->goToKey(index);
        selectionLow = selectionHigh = t;
        group->setFraction(t);
        if (host)
            host->SelectChannelKey(nullptr, static_cast<short>(index));
    }
    redraw();
}

void KeyFrameTimeLine::SelectFramesInRange()
{
    if (selectionHigh < selectionLow)
        std::swap(selectionLow, selectionHigh);
    for (KeyFrameKey &f : frames)
        f.selected = selectionLow <= f.time && f.time <= selectionHigh;
}

int KeyFrameTimeLine::FindInsertIndex(float t)
{
    const int n = static_cast<int>(frames.size());
    if (n == 0)
        return 0;
    // Frames mostly arrive in ascending order: start where the last search ended.
    int i = std::min(lastInsertIndex, n);
    if (t < lastInsertTime)
        i = n;
    while (i > 0 && frames[i - 1].time > t)
        i--;
    while (i < n && !(frames[i].time > t))
        i++;
    lastInsertTime = t;
    lastInsertIndex = i;
    return i;
}

bool KeyFrameTimeLine::AddFrame(float t, bool fromRow)
{
    for (size_t i = 0; i < frames.size(); i++)
        frames[i].selected = 0;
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
    if (!fromRow) {
        if (fieldList)
            fieldList->AddKeyColumn(t);
        KeyFrameUndoEntry e;
        e.kind = KeyFrameUndoEntry::AddFrame;
        e.time = t;
        undoList.push_back(e);
    }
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
    lastInsertIndex = 0;
    lastInsertTime = 0.0f;
    if (fieldList)
        fieldList->RemoveAllRows();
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
            int count = 0;
            const float *times = ch->getKeys(count);
            for (int k = 0; times && k < count; k++) {
                const int at = FindInsertIndex(times[k]);
                if (at > 0 && frames[at - 1].time == times[k])
                    continue;
                frames.insert(frames.begin() + at, KeyFrameKey(times[k]));
                lastInsertIndex = at + 1;
            }
        }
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
    axis = KeyRect(5, 0, cx - 5, cy);
    emptyFrameRects();
    if (fieldList)
        fieldList->Relayout();
}

void KeyFrameTimeLine::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!group || !fieldList || fieldList->rowCount() < 1)
        return;
    if (cursorMark.contains(x, y)) {
        draggingMark = true;
        return;
    }
    if (!axis.contains(x, y))
        return;
    LayoutFrames();
    const int dot = frameAtX(x);
    if (flags & KF_SHIFT) {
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

void KeyFrameTimeLine::OnMouseMove(int x, int)
{
    if (!draggingMark)
        return;
    MoveCursorToX(x);
    if (group)
        group->setFraction(XToTime(static_cast<float>(x)));
}

void KeyFrameTimeLine::OnLButtonUp() { draggingMark = false; }

void KeyFrameTimeLine::OnDeleteKey()
{
    // Deleting frames comes with the time line's editing commands.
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
    if (isChecked(KF_PLAY_STOP)) {
        group->stop();
        if (!frames.empty())
            MoveCursorToTime(frames[currentFrame].time);
        redraw();
    } else {
        group->play(0, 0, options->continuousPlay ? TRUE : FALSE);
    }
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
}

void KeyFrameTimeLine::detachSensors()
{
    fractionSensor->detach();
    activeSensor->detach();
    wasPlaying = false;
}

void KeyFrameTimeLine::fractionChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<KeyFrameTimeLine *>(data);
    if (self->frames.empty() || !self->group || !self->group->timer)
        return;
    self->MoveCursorToTime(self->group->timer->fraction_changed.getValue());
    self->redraw();
}

void KeyFrameTimeLine::activeChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<KeyFrameTimeLine *>(data);
    if (self->frames.empty() || !self->group || !self->group->timer)
        return;
    const bool active = self->group->timer->isActive.getValue() != FALSE;
    self->check(KF_PLAY_STOP, active);
    if (active) {
        self->wasPlaying = true;
    } else if (self->wasPlaying) {
        self->MoveCursorToTime(self->frames[self->currentFrame].time);
        self->redraw();
        self->wasPlaying = false;
    }
    self->notifyBar();
}

// --- the field list's notifications --------------------------------------------

void KeyFrameTimeLine::HandleFieldListEvent(const FieldListEvent &e)
{
    switch (e.kind) {
    case FieldListEvent::KeyAdded: {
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
        SelectFrame(currentFrame, 0, false);
        if (host)
            host->SelectChannelKey(e.channel, static_cast<short>(currentFrame));
        break;
    case FieldListEvent::RangeSelected:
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
