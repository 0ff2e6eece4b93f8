/*
 * Checks the layout arithmetic of the time bar and the counter behind a held button with plain
 * numbers, so no window is opened. The geometry calls are static and take everything as arguments,
 * which lets the expected pixels and times be worked out by hand. RepeatCounter is the one type
 * here that carries state from call to call, through press, tick and release.
 */
#include "keyframe/TimeBarLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// For a string of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
// result is empty.
std::string trimmed(const std::string &s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

TEST(TimeBarLayoutTest, EightHundredPixels)
{
    TimeBarLayout l;
    ASSERT_TRUE(TimeBarGeometry::layout(800, 167, l));
    struct Case { const char *what; KeyRect got; int left, right; };
    // Neighbours share an edge: the label ends at 729 where the edit starts. The tool bar is
    // centred, since 261 + 539 = 800.
    const Case cases[] = {
        {"tool bar", l.toolBar, 261, 539},   {"label", l.label, 684, 729},
        {"edit", l.edit, 729, 779},          {"spin", l.spin, 779, 794},
        {"left button", l.leftButton, 134, 150}, {"time line", l.timeLine, 150, 778},
        {"right button", l.rightButton, 778, 794},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.left, c.left) << c.what;
        EXPECT_EQ(c.got.right, c.right) << c.what;
    }
    for (const KeyRect &r : {l.leftButton, l.timeLine, l.rightButton}) {
        EXPECT_EQ(r.top, 31);
        EXPECT_EQ(r.bottom, 47);
    }
    EXPECT_EQ(l.fieldList.top, 51);
    EXPECT_EQ(l.fieldList.bottom, 167 - 8 - 6);

    // Narrower than 520 pixels: the previous layout stays.
    TimeBarLayout kept = l;
    // The copy makes a refused layout visible: a partly written result would differ from l.
    EXPECT_FALSE(TimeBarGeometry::layout(519, 167, kept));
    EXPECT_EQ(kept.timeLine, l.timeLine);
    EXPECT_EQ(kept.toolBar, l.toolBar);
}

TEST(TimeBarLayoutTest, FloatingHeightIsWholeRows)
{
    // Rows are 17 pixels high above a minimum of 116, and heights round up: 117 gives 116 + 17 =
    // 133, 140 gives 150.
    const int cases[][2] = {{150, 150}, {140, 150}, {100, 116}, {116, 116}, {117, 133}, {0, 116}};
    for (const auto &c : cases)
        EXPECT_EQ(TimeBarGeometry::floatingHeight(c[0]), c[1]) << c[0];
}

TEST(TimeBarLayoutTest, ScaleLabels)
{
    const KeyRect timeLine(150, 31, 778, 47);
    struct Case { float start, factor; std::vector<const char *> texts; };
    // Eleven labels cover the duration divided by the factor: 5 s / 2 = 2.5 s, so 0.25 s apart,
    // starting at 0.01 x 5 = 0.05.
    const Case cases[] = {
        {0.0f, 1.0f, {"0.000", "0.500", "1.000", "1.500", "2.000", "2.500", "3.000", "3.500",
                      "4.000", "4.500", "5.000"}},
        {0.01f, 2.0f, {"0.050", "0.300", "0.550", "0.800", "1.050", "1.300", "1.550", "1.800",
                       "2.050", "2.300", "2.550"}},
    };
    for (const Case &c : cases) {
        const auto labels = TimeBarGeometry::scaleLabels(timeLine, c.start, c.factor, 5.0f);
        ASSERT_EQ(labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); i++) {
            EXPECT_EQ(trimmed(labels[i].text), c.texts[i]) << i;
            EXPECT_EQ(labels[i].text.size(), 7u);   // "%-7.3f"
        }
        EXPECT_EQ(labels[0].x, 150 + 5 - 8);
        // The bar is 628 wide; 5 pixels off each end leave 618 for the axis.
        EXPECT_EQ(labels[10].x, 150 + 618 + 5 - 8);
    }
}

TEST(TimeBarLayoutTest, AxisTimeSnapsToTheTicksOwnTime)
{
    // Ticks every 10 pixels from 100 to 200 over the range 0 to 1.
    const float cases[][2] = {
        {105.0f, 0.1f},    // exactly between: the later tick
        {104.0f, 0.0f}, {106.0f, 0.1f}, {200.0f, 1.0f},
        {203.0f, 1.03f},   // right of the last tick: unsnapped
        {97.0f, -0.03f},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(TimeBarGeometry::axisTime(c[0], 100.0f, 200.0f, 0.0f, 1.0f, 10.0f, true), c[1]) << c[0];
    // Zero ticks must not be divided by: the time comes back unsnapped, as with snapping off.
    EXPECT_FLOAT_EQ(TimeBarGeometry::axisTime(104.0f, 100.0f, 200.0f, 0.0f, 1.0f, 0.0f, true), 0.04f);
    EXPECT_FLOAT_EQ(TimeBarGeometry::axisTime(104.0f, 100.0f, 200.0f, 0.0f, 1.0f, 10.0f, false), 0.04f);

    // Ticks on fractional pixels (618 / 50) are drawn on whole ones; the time
    // is still the tick's, exactly: tick 11 is 0.22, not the 0.2184 of its
    // pixel. Zoomed (0.5 wide) and scrolled by three ticks: 0.03 + 22 x 0.01.
    const float w = 618.0f / 50.0f;
    // 11 x 12.36 + 5 = 140.96, cut to pixel 140.
    const float tick11 = static_cast<float>(static_cast<int>(11 * w + 5));
    EXPECT_EQ(TimeBarGeometry::axisTime(tick11, 5.0f, 623.0f, 0.0f, 1.0f, 50.0f, true), 0.22f);
    EXPECT_EQ(TimeBarGeometry::axisTime(tick11 + 1.0f, 5.0f, 623.0f, 0.0f, 1.0f, 50.0f, true), 0.22f);
    float start = 0.0f;
    for (int i = 0; i < 3; i++)
        start += 1.0f / (2.0f * 50.0f);   // as the repeat button scrolls
    const float tick22 = static_cast<float>(static_cast<int>(22 * w + 5));
    EXPECT_EQ(TimeBarGeometry::axisTime(tick22, 5.0f, 623.0f, start, start + 0.5f, 50.0f, true), 0.25f);
}

TEST(RepeatCounterTest, HeldAndShortClicks)
{
    RepeatCounter r;
    r.press();
    std::vector<int> at;
    // Held down, the button first repeats at 700 ms, then every 100 ms.
    for (int ms = RepeatCounter::PeriodMs; ms <= 1000; ms += RepeatCounter::PeriodMs)
        if (r.tick())
            at.push_back(ms);
    EXPECT_EQ(at, (std::vector<int>{700, 800, 900, 1000}));
    EXPECT_TRUE(r.release());
    EXPECT_FALSE(r.tick());

    RepeatCounter shortClick;
    shortClick.press();
    EXPECT_FALSE(shortClick.tick());
    // A release counts once per press, even when no repeat was reached.
    EXPECT_TRUE(shortClick.release());
    EXPECT_FALSE(shortClick.release());
}

}  // namespace
