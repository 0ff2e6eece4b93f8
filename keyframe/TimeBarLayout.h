// The Time Bar's geometry and the small rules of its parts, as plain
// functions, so that the layout is checked without a window.
#pragma once

#include "keyframe/KeyFrameTypes.h"

#include <string>
#include <vector>

struct TimeBarLayout {
    KeyRect toolBar, label, edit, spin;
    KeyRect leftButton, timeLine, rightButton;
    KeyRect fieldList;
};

namespace TimeBarGeometry {
constexpr int ToolBarWidth = 278;
constexpr int ToolBarHeight = 24;
constexpr int FontHeight = 8;
constexpr int MinLayoutWidth = 520;
constexpr int DockedHeight = 167;
constexpr int FloatingHeight = 133;
constexpr int ScaleIntervals = 10;

constexpr int LabelWidth = 45;
// The layout of a client rectangle of the given size, for a tool bar and a
// duration label that need the given widths (the font decides them). A
// client narrower than 520 pixels gives false and leaves `out` as it was.
bool layout(int width, int height, TimeBarLayout &out, int toolBarWidth = ToolBarWidth,
            int labelWidth = LabelWidth);

// Height of a floating bar dragged to `length`: 65 pixels plus whole rows of
// 17, at least three rows.
int floatingHeight(int length);

struct ScaleLabel {
    int x;
    std::string text;   // "%-7.3f" of the time in seconds
};
// The time labels under the field list.
std::vector<ScaleLabel> scaleLabels(const KeyRect &timeLine, float zoomStart,
                                    float zoomFactor, float duration);

// The time at x on an axis from left to right that shows zoomStart to
// zoomEnd. With snap, x inside the ticks (drawn on whole pixels) goes to the
// nearer of the two around it, the later one on a tie, and the result is that
// tick's own time, a whole number of ticks from 0 (as near as a float holds
// it), not its pixel's; x outside every tick interval, or no ticks, is not
// snapped.
float axisTime(float x, float left, float right, float zoomStart, float zoomEnd, float tickCount, bool snap);
}  // namespace TimeBarGeometry

// The auto-repeat of the bar's scroll buttons: a 100 ms tick while pressed;
// the first repeated command comes on the seventh tick, then one a tick; the
// release is a command of its own.
class RepeatCounter {
public:
    void press() { counter = 0; pressed = true; }
    // One timer tick; true when it gives a command.
    bool tick()
    {
        if (!pressed)
            return false;
        if (counter > 500)
            return true;
        counter += 100;
        return false;
    }
    // True: the click's own command.
    bool release()
    {
        const bool was = pressed;
        pressed = false;
        counter = 0;
        return was;
    }
    bool isPressed() const { return pressed; }
    static constexpr int PeriodMs = 100;

private:
    int counter = 0;
    bool pressed = false;
};
