// Records shared by the time line, the field list and the Time Bar: keys,
// their values, the options block and the undo entries.
#pragma once

#include <vector>

// A rectangle in a window's client coordinates; right and bottom exclusive.
struct KeyRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    KeyRect() = default;
    KeyRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    bool isEmpty() const { return right <= left || bottom <= top; }
    void setEmpty() { left = top = right = bottom = 0; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const KeyRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// One key value as the field list copies it: a position, a colour as hue,
// saturation and value, a rotation as axis and angle, or a scalar in v[0];
// a coordinate key keeps its whole block of points (x y z each) instead.
struct KeyFrameValue {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> points;
};

// One frame of the time line, or one key of a field-list row.
struct KeyFrameKey {
    float time = 0.0f;   // fraction of the duration, 0 to 1
    int selected = 1;
    KeyRect rect;        // the dot; empty until the next layout
    KeyFrameValue value;

    KeyFrameKey() = default;
    explicit KeyFrameKey(float t) : time(t) {}
};

// Mouse modifier flags of the key framer's clicks.
enum KeyFrameMouseFlags { KF_CONTROL = 1, KF_SHIFT = 2 };

// The key framer's settings, owned by the Time Bar.
struct KeyFrameOptions {
    float zoomStart = 0.0f;
    float zoomEnd = 1.0f;
    float zoomFactor = 1.0f;
    float duration = 1.0f;          // the current group's cycle interval, seconds
    float defaultDuration = 1.0f;   // of new animations, seconds
    float tickCount = 50.0f;
    float durationIncrement = 0.1f; // step of the duration spin button
    int snapToGrid = 1;
    int increaseKeepsTimes = 1;
    int decreaseTruncates = 1;
    int warnClip = 0;
    int warnDelete = 0;
    int continuousPlay = 0;
};

// Profile keys of the key framer (section "QBBUILD2.INI").
namespace KeyFrameProfile {
constexpr const char *Section = "QBBUILD2.INI";
constexpr const char *DefaultDuration = "Default Duration";
constexpr const char *IncreaseDuration = "Increase Duration";
constexpr const char *DecreaseDuration = "Decrase Duration";
constexpr const char *WarnClipFrame = "Warn Clip Frame";
constexpr const char *WarnDeleteFrame = "Warn Delete Frame";
constexpr const char *SnapToGrid = "Snap To Grid";
constexpr const char *DurationIncrement = "Duration Increment";
}  // namespace KeyFrameProfile

// What an undo entry saved of the frames or of one row's keys.
struct KeyFrameSnapshot {
    std::vector<int> indices;
    std::vector<float> times;
    std::vector<KeyFrameValue> values;
};

// One entry of the time line's undo list.
struct KeyFrameUndoEntry {
    enum Kind {
        AddFrame = 0,        // time: the frame's
        Ramp = 1,            // frames: indices and old times
        DragFrame = 2,       // frames.times: the old time and the time the drag left it at
        DurationKeep = 3,    // time: the old duration
        DurationSpread = 4,  // time: the old duration
        DurationClip = 5,    // time: the old duration; frames and rows: what was clipped
        ShiftFrames = 6,     // time: the dragged frame's old time; frames.indices: its index;
                             // frames.times and rows: every time before the drag
        AddRowKey = 7,       // time: the key's; row
        DeleteFrames = 8     // frames and rows: what was deleted
    };
    int kind = AddFrame;
    float time = 0.0f;
    int row = -1;
    KeyFrameSnapshot frames;
    std::vector<KeyFrameSnapshot> rows;
};

// Command ids of the Time Bar.
enum KeyFrameCommand {
    KF_SCROLL_RIGHT = 35000,
    KF_SCROLL_LEFT = 35001,
    KF_ZOOM_OUT = 35002,
    KF_ZOOM_IN = 35003,
    KF_FIRST_FRAME = 35004,
    KF_PREV_FRAME = 35005,
    KF_PLAY_STOP = 35006,
    KF_NEXT_FRAME = 35007,
    KF_LAST_FRAME = 35008,
    KF_RAMP_UP = 35009,
    KF_RAMP_DOWN = 35010,
    KF_RAMP_EVEN = 35011,
    KF_CONTINUOUS_PLAY = 35012,
    KF_DELETE_ROW = 33060,
    // The Edit commands that the time line takes in key-frame mode.
    KF_EDIT_COPY = 57634,
    KF_EDIT_CUT = 57635,
    KF_EDIT_PASTE = 57637,
    KF_EDIT_UNDO = 57643,
    KF_EDIT_DELETE = 32772
};
