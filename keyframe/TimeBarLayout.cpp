#include "keyframe/TimeBarLayout.h"

#include <cmath>
#include <cstdio>

namespace TimeBarGeometry {

bool layout(int width, int height, TimeBarLayout &out, int toolBarWidth, int labelWidth)
{
    if (width < MinLayoutWidth)
        return false;
    const int L = 0, R = width;
    out.spin = KeyRect(R - 21, 6, R - 6, 24);
    out.edit = KeyRect(R - 71, 6, R - 21, 24);
    out.label = KeyRect(R - 71 - labelWidth, 9, R - 71, 27);
    // Centred, but never over the duration label: every button stays shown.
    int barLeft = (R - L - toolBarWidth) / 2;
    if (barLeft + toolBarWidth > out.label.left - 4)
        barLeft = out.label.left - 4 - toolBarWidth;
    if (barLeft < L)
        barLeft = L;
    out.toolBar = KeyRect(barLeft, 3, barLeft + toolBarWidth, 27);
    const int top = ToolBarHeight + 7, bottom = ToolBarHeight + 23;
    out.leftButton = KeyRect(134, top, 150, bottom);
    out.timeLine = KeyRect(L + 150, top, R - 22, bottom);
    out.rightButton = KeyRect(R - 22, top, R - 6, bottom);
    out.fieldList = KeyRect(L, out.toolBar.bottom + out.timeLine.height() + 8, R - 6,
                            height - FontHeight - 6);
    return true;
}

int floatingHeight(int length)
{
    if (length < 116)
        return 116;
    const int rows = (length - 65 + 16) / 17;
    return 65 + 17 * rows;
}

std::vector<ScaleLabel> scaleLabels(const KeyRect &timeLine, float zoomStart,
                                    float zoomFactor, float duration)
{
    std::vector<ScaleLabel> labels;
    const float intervals = static_cast<float>(ScaleIntervals);
    const float step = static_cast<float>(timeLine.width() - 10) / intervals;
    for (int i = 0; i <= ScaleIntervals; i++) {
        const float t = (static_cast<float>(i) / (zoomFactor * intervals) + zoomStart) * duration;
        char text[32];
        std::snprintf(text, sizeof(text), "%-7.3f", static_cast<double>(t));
        labels.push_back({static_cast<int>(i * step + static_cast<float>(timeLine.left) + 5.0f) - 8,
                          text});
    }
    return labels;
}

namespace {
// The index of the tick that x snaps to: the nearer of the two around it (the
// later one on a tie); -1 outside every tick interval or without ticks.
int nearestTick(float x, float left, float right, float tickCount)
{
    if (tickCount <= 0.0f)
        return -1;
    const float w = (right - left) / tickCount;
    for (int i = 0; static_cast<float>(i + 1) <= tickCount; i++) {
        const float d = static_cast<float>(static_cast<int>(i * w + left));
        const float e = static_cast<float>(static_cast<int>((i + 1) * w + left));
        if (d <= x && x <= e) {
            const float de = x > e ? x - e : e - x;
            const float dd = x > d ? x - d : d - x;
            return de <= dd ? i + 1 : i;
        }
    }
    return -1;
}
}  // namespace

float axisTime(float x, float left, float right, float zoomStart, float zoomEnd, float tickCount, bool snap)
{
    const int tick = snap ? nearestTick(x, left, right, tickCount) : -1;
    if (tick < 0)
        return zoomStart + (zoomEnd - zoomStart) / (right - left) * (x - left);
    // The tick's own time, not that of its (whole) pixel: the range scrolls by
    // whole ticks, so every tick lies a whole number of tick widths from 0.
    const double ticksPerUnit = std::round(static_cast<double>(tickCount) / (zoomEnd - zoomStart));
    return static_cast<float>((std::round(zoomStart * ticksPerUnit) + tick) / ticksPerUnit);
}

}  // namespace TimeBarGeometry
