// The Extrusion editor's operations on real Extrusion nodes, without widgets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "editors/ExtrusionCurves.h"
#include "editors/ExtrusionValues.h"
#include "nodes/MwExtrusion.h"
#include "platform/DialogChecks.h"
#include "tests/support/QbTest.h"

namespace {

// Wraps the given fields in an Extrusion node, so a test spells out just the ones it depends on;
// an empty body gives a node with its default fields. The caller owns one reference to the result,
// which the fixture gives back in use and TearDown.
MwExtrusion *readExtrusion(const std::string &body)
{
    SoNode *n = qbtest::parseOne("Extrusion { " + body + " }");
    EXPECT_TRUE(n && n->isOfType(MwExtrusion::getClassTypeId()));
    return static_cast<MwExtrusion *>(n);
}

// An extrusion node the curve objects hold; released with the fixture.
struct ExtrusionFixture : ::testing::Test {
    MwExtrusion *node = nullptr;
    // Replaces the fixture's node. Curves and pages built earlier belong to the former node, so
    // the tests build new ones after calling this.
    void use(const std::string &body)
    {
        // The pointer is still null when SetUp makes the first call, so there is nothing to
        // release then.
        if (node)
            node->unref();
        node = readExtrusion(body);   // referenced
    }
    void SetUp() override { use(""); }
    void TearDown() override { node->unref(); }
};

// The length gets a tolerance for the rounding of computed coordinates, while z is compared
// exactly because the circle has to lie in the plane z = 0.
bool onUnitCircle(const SbVec3f &p)
{
    return std::fabs(p.length() - 1.0f) < 1e-5f && p[2] == 0.0f;
}

using ExtrusionShapes = ExtrusionFixture;

// The two curves differ by one entry for the same circle: the spine repeats its first point as its
// last, so entry 17 equals entry 0, while the cross section holds 17 points.
TEST_F(ExtrusionShapes, CircleOnBothCurves)
{
    CrossSectionCurve cross(node);
    SpineCurve spine(node);
    cross.MakeDefaultCircle();
    spine.MakeDefaultCircle();
    ASSERT_EQ(node->crossSection.getNum(), 17);
    for (int i = 0; i < 17; i++)
        EXPECT_TRUE(onUnitCircle(cross.point(i))) << i;
    ASSERT_EQ(node->spine.getNum(), 18);
    EXPECT_EQ(node->spine[0], node->spine[17]);
    EXPECT_TRUE(spine.IsClosed());
    for (int i = 0; i < 18; i++)
        EXPECT_TRUE(onUnitCircle(node->spine[i])) << i;
    // Every spine point owns a scale and an orientation value.
    EXPECT_EQ(node->scale.getNum(), 18);
    EXPECT_EQ(node->orientation.getNum(), 18);
}

// The direction flag decides where a shape starts: the square begins at (1, 1) with ccw set and at
// (-1, 1) without it. The triangle is the case that changes the flag itself, from true to false.
TEST_F(ExtrusionShapes, TableOfShapes)
{
    struct Case {
        const char *name;
        bool ccw;
        // A pointer to the base class member lets one table drive whichever curve type the test
        // builds.
        void (ExtrusionCurve::*make)();
        int points;
        SbVec2f first;
        bool ccwAfter;
    };
    const Case cases[] = {
        {"triangle", true, &ExtrusionCurve::MakeTriangle, 3, SbVec2f(0, 1), false},
        {"square ccw", true, &ExtrusionCurve::MakeSquare, 4, SbVec2f(1, 1), true},
        {"square cw", false, &ExtrusionCurve::MakeSquare, 4, SbVec2f(-1, 1), false},
        {"semicircle", true, &ExtrusionCurve::MakeDefaultSemicircle, 10, SbVec2f(1, 0), true},
        {"semicircle cw", false, &ExtrusionCurve::MakeDefaultSemicircle, 10, SbVec2f(-1, 0), false},
        {"line", true, &ExtrusionCurve::MakeLine, 2, SbVec2f(0, 0), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the curve exists, so that the direction is in place for both the constructor
        // and the shape call.
        node->ccw = c.ccw;
        CrossSectionCurve cross(node);
        (cross.*c.make)();
        ASSERT_EQ(node->crossSection.getNum(), c.points);
        EXPECT_TRUE(node->crossSection[0].equals(c.first, 1e-5f));
        EXPECT_EQ(bool(node->ccw.getValue()), c.ccwAfter);
        // The square leaves its last point, index 3, current; the other shapes in the table leave
        // index 0. A new curve per case keeps the index of the case before from showing here.
        EXPECT_EQ(cross.currentIndex, c.make == &ExtrusionCurve::MakeSquare ? 3 : 0);
    }
}

// Requests below 2 give 2 points and requests above 90 give 90, with 90 and 91 on either side of
// the upper limit. A semicircle asked for 100 stops at 46, which is 90 / 2 + 1.
TEST_F(ExtrusionShapes, CircleCountsAreClamped)
{
    CrossSectionCurve cross(node);
    const int asked[][2] = {{1, 2}, {0, 2}, {-5, 2}, {2, 2}, {90, 90}, {91, 90}, {500, 90}};
    for (const auto &a : asked) {
        // One curve serves all requests, so each circle also has to replace a predecessor of
        // another size.
        cross.MakeCircle(a[0]);
        EXPECT_EQ(node->crossSection.getNum(), a[1]) << a[0];
    }
    cross.MakeSemicircle(100);
    EXPECT_EQ(node->crossSection.getNum(), 46);
}

using ExtrusionRefine = ExtrusionFixture;

// An untouched circle is refined by making a finer circle, not by halving its chords. With 17
// points a chord's middle lies at radius cos(180/17 degrees), about 0.983, which onUnitCircle
// would reject.
TEST_F(ExtrusionRefine, InsertVertex)
{
    CrossSectionCurve cross(node);
    cross.MakeDefaultCircle();
    cross.InsertMidpoints();
    ASSERT_EQ(node->crossSection.getNum(), 34);
    for (int i = 0; i < 34; i++)
        EXPECT_TRUE(onUnitCircle(cross.point(i))) << i;

    cross.MakeSquare();
    // Copied by value before the insertion, because that rewrites the list and moves old point 3
    // to index 6.
    const SbVec2f first = node->crossSection[0], fourth = node->crossSection[3];
    cross.InsertMidpoints();
    ASSERT_EQ(node->crossSection.getNum(), 8);
    // Four points become eight, not seven: the closing edge from the fourth point back to the
    // first is split too, and its middle comes last.
    EXPECT_EQ(node->crossSection[7], (first + fourth) * 0.5f);
    // Old points move from index i to 2i, so index 2 now holds the former second point and index 1
    // the middle of the first edge.
    EXPECT_EQ(node->crossSection[1], (first + SbVec2f(node->crossSection[2])) * 0.5f);

    // A touched circle is split point by point; beyond 100 points nothing.
    cross.MakeCircle(60);
    // Moving one point off the circle makes it count as touched; without this the circle would be
    // regenerated instead of split.
    cross.MovePoint(0, SbVec3f(2, 0, 0));
    cross.InsertMidpoints();
    EXPECT_EQ(node->crossSection.getNum(), 120);
    // The limit looks at the count before the split: 60 points may grow to 120, but a list of 120
    // is left as it is.
    cross.InsertMidpoints();
    EXPECT_EQ(node->crossSection.getNum(), 120);
}

// Thinning follows the same two ways as refining: a circle is made again with half the points, 17
// giving 8, while any other outline keeps the entries at even indices.
TEST_F(ExtrusionRefine, RemoveEveryOtherVertex)
{
    CrossSectionCurve cross(node);
    cross.MakeDefaultCircle();
    cross.RemoveEveryOtherPoint();
    ASSERT_EQ(node->crossSection.getNum(), 8);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(onUnitCircle(cross.point(i))) << i;

    node->crossSection.setValues(0, 5, std::array<SbVec2f, 5>{SbVec2f(0, 0), SbVec2f(1, 0),
                                                              SbVec2f(2, 0), SbVec2f(3, 0),
                                                              SbVec2f(4, 0)}.data());
    // Writing five values from index 0 does not shorten a longer list, and the thinned circle left
    // eight entries; this drops the three behind the new ones.
    node->crossSection.setNum(5);
    // A new curve object has made no circle itself, so it thins the points found in the field.
    CrossSectionCurve outline(node);
    outline.RemoveEveryOtherPoint();
    ASSERT_EQ(node->crossSection.getNum(), 3);
    EXPECT_EQ(node->crossSection[0], SbVec2f(0, 0));
    EXPECT_EQ(node->crossSection[1], SbVec2f(2, 0));
    EXPECT_EQ(node->crossSection[2], SbVec2f(4, 0));
    // A cross section keeps at least 2 points.
    outline.RemoveEveryOtherPoint();
    // The call before brings three points down to two, so this one and the deletion after it both
    // meet the lower limit.
    outline.RemoveEveryOtherPoint();
    outline.DeletePoint(0);
    EXPECT_EQ(node->crossSection.getNum(), 2);
}

TEST_F(ExtrusionRefine, SpineRefineAndThin)
{
    SpineCurve spine(node);
    spine.MakeDefaultCircle();
    spine.RemoveEveryOtherPoint();   // an untouched circle is regenerated
    // The ten entries include the repeated end, so the smaller circle has nine different points.
    EXPECT_EQ(node->spine.getNum(), 10);
    EXPECT_TRUE(spine.IsClosed());

    use("spine [0 0 0, 0 2 0, 0 4 0] scale [1 1, 2 2, 3 3]");
    // The curve above was built on the node that use has just released, so the new node gets its
    // own.
    SpineCurve open(node);
    open.InsertMidpoints();   // no midpoint closes an open spine
    // Three points have two segments, hence two new points; a cross section of three would gain a
    // third one on its closing edge.
    ASSERT_EQ(node->spine.getNum(), 5);
    EXPECT_EQ(node->spine[1], SbVec3f(0, 1, 0));
    EXPECT_EQ(node->spine[3], SbVec3f(0, 3, 0));
    // Values are copied, not averaged: 1, 2, 3 becomes 1, 1, 2, 2, 3, so that an inserted point
    // does not alter the values at the old ones.
    ASSERT_EQ(node->scale.getNum(), 5);
    EXPECT_EQ(node->scale[1], SbVec2f(1, 1));   // from the point before it
    EXPECT_EQ(node->scale[3], SbVec2f(2, 2));
}

using ExtrusionSpine = ExtrusionFixture;

TEST_F(ExtrusionSpine, DeletingAnEndOfAClosedSpine)
{
    use("spine [0 0 0, 1 0 0, 1 1 0, 0 0 0] scale [1 1, 2 2, 3 3, 1 1]");
    SpineCurve spine(node);
    ASSERT_TRUE(spine.IsClosed());
    // Entries 0 and 3 are the same place, so deleting one end takes both: four entries become two.
    // Leaving entry 3 behind would keep the deleted point in the spine.
    spine.DeletePoint(0);
    ASSERT_EQ(node->spine.getNum(), 2);
    EXPECT_EQ(node->spine[0], SbVec3f(1, 0, 0));
    EXPECT_EQ(node->spine[1], SbVec3f(1, 1, 0));
    // Open now: a click on empty space extends it again.
    EXPECT_FALSE(spine.IsClosed());
    // Both ends' values go with them: one value per remaining point.
    ASSERT_EQ(node->scale.getNum(), 2);
    // The values of the former points 1 and 2 have moved down together with their points.
    EXPECT_EQ(node->scale[0], SbVec2f(2, 2));
    EXPECT_EQ(node->scale[1], SbVec2f(3, 3));

    // A closed 3-entry spine keeps its points.
    use("spine [0 0 0, 1 0 0, 0 0 0]");
    SpineCurve three(node);
    // Without its middle entry this spine would consist of two equal ends, so the deletion is
    // refused.
    three.DeletePoint(1);
    EXPECT_EQ(node->spine.getNum(), 3);
}

// The two equal end entries of a closed spine have to move as one, or a drag would open it. An
// inner point moves alone.
TEST_F(ExtrusionSpine, DraggingMovesBothClosedEnds)
{
    use("spine [0 0 0, 1 0 0, 1 1 0, 0 0 0]");
    SpineCurve spine(node);
    const SbVec3f p(5, 5, 5);
    for (int end : {0, 3}) {
        // The offset gives the second round another target, x = 8 instead of 5, so positions left
        // over from the first round cannot satisfy the checks.
        spine.MovePoint(end, p + SbVec3f(float(end), 0, 0));
        EXPECT_EQ(node->spine[0], p + SbVec3f(float(end), 0, 0));
        EXPECT_EQ(node->spine[3], p + SbVec3f(float(end), 0, 0));
    }
    spine.MovePoint(1, p);
    EXPECT_EQ(node->spine[1], p);
    EXPECT_EQ(node->spine[2], SbVec3f(1, 1, 0));
}

// The click (-1, 0, 0) is 1 away from the first point and is put in front of it; (0, 9, 0) is 5
// from the last point and 9 from the first, so it goes behind. The click (5, 2, 0) is equally far
// from both ends.
TEST_F(ExtrusionSpine, AppendAtNearerEndTakesThatEndsValues)
{
    struct Case {
        SbVec3f click;
        // Index expected for the new point, which must also become the current one.
        int index;
        SbVec2f scale;
    };
    // A tie goes to the last end.
    const Case cases[] = {{SbVec3f(-1, 0, 0), 0, SbVec2f(1, 1)},
                          {SbVec3f(0, 9, 0), 3, SbVec2f(3, 3)},
                          {SbVec3f(5, 2, 0), 3, SbVec2f(3, 3)}};
    for (const Case &c : cases) {
        // Read again for each case, since an append leaves four points and changes which ends the
        // next click is measured against.
        use("spine [0 0 0, 0 2 0, 0 4 0] scale [1 1, 2 2, 3 3] "
            "orientation [0 0 1 0, 0 1 0 1, 1 0 0 2]");
        SpineCurve spine(node);
        // Taken before the append, because a point put in front shifts the old values up by one.
        const SbRotation endRotation = node->orientation[c.index == 0 ? 0 : 2];
        spine.AppendAtNearerEnd(c.click);
        ASSERT_EQ(node->spine.getNum(), 4);
        EXPECT_EQ(node->spine[c.index], c.click);
        EXPECT_EQ(spine.currentIndex, c.index);
        ASSERT_EQ(node->scale.getNum(), 4);
        EXPECT_EQ(node->scale[c.index], c.scale);
        EXPECT_TRUE(node->orientation[c.index].equals(endRotation, 1e-6f));
        }
}

TEST_F(ExtrusionSpine, ShortValueListsArePadded)
{
    // One scale and no orientation for four points: inserting after the
    // last point and appending at the far end read only padded values.
    use("spine [0 0 0, 0 1 0, 0 2 0, 0 3 0]");
    // The node fills short lists when it rebuilds; without its sensors the
    // lists stay short.
    node->attachSensors(FALSE);
    // Written after the sensors are detached, since a rebuild would otherwise fill the list up;
    // setValue leaves exactly one entry.
    node->scale.setValue(SbVec2f(2, 3));
    node->orientation.setNum(0);
    SpineCurve spine(node);
    EXPECT_TRUE(spine.hasOwnScale(0));
    EXPECT_FALSE(spine.hasOwnScale(1));
    // Index 4 equals the point count, so the point goes behind the last one. Its neighbour, point
    // 3, has no scale of its own, so the list must be filled before a value can be copied.
    spine.InsertPoint(4, SbVec3f(0, 4, 0));
    spine.AppendAtNearerEnd(SbVec3f(0, 9, 0));
    ASSERT_EQ(node->spine.getNum(), 6);
    ASSERT_EQ(node->scale.getNum(), 6);
    ASSERT_EQ(node->orientation.getNum(), 6);
    for (int i = 0; i < 6; i++) {
        // The gaps take the last scale present, (2, 3), and the identity rotation where the
        // orientation list was empty.
        EXPECT_EQ(node->scale[i], SbVec2f(2, 3)) << i;
        EXPECT_TRUE(node->orientation[i].equals(SbRotation::identity(), 1e-6f)) << i;
    }
    EXPECT_TRUE(spine.hasOwnScale(5));
}

TEST_F(ExtrusionSpine, ClickSelectsOrInsertsAndUndoRestores)
{
    use("spine [0 0 0, 0 2 0] scale [1 1, 4 4]");
    SpineCurve spine(node);
    // The click is 0.01 away from point 1, and the square of that, 0.0001, is below the 0.002
    // passed in; the point is selected and nothing is inserted.
    EXPECT_EQ(spine.SelectOrInsert(SbVec3f(0, 2.01f, 0), 0, 0.002f), 1);
    EXPECT_EQ(node->spine.getNum(), 2);
    EXPECT_EQ(spine.SelectOrInsert(SbVec3f(0, 1, 0), 1, 0.002f), 1);
    ASSERT_EQ(node->spine.getNum(), 3);
    EXPECT_EQ(node->spine[1], SbVec3f(0, 1, 0));
    EXPECT_EQ(spine.changed, 1);
    // Undo has to take the scale list back along with the spine, or (4, 4) would stay at index 2
    // without a point.
    spine.UndoChanges();
    ASSERT_EQ(node->spine.getNum(), 2);
    EXPECT_EQ(node->scale.getNum(), 2);
    EXPECT_EQ(node->scale[1], SbVec2f(4, 4));
}

using ExtrusionSheetValues = ExtrusionFixture;

TEST_F(ExtrusionSheetValues, CopyRestoresTheTenFields)
{
    use("spine [0 0 0, 0 1 0, 0 2 0] scale [1 1, 2 2, 3 3] orientation [0 0 1 0.5] "
        "crossSection [1 1, 1 -1, -1 -1, -1 1, 1 1] creaseAngle 0.5 beginCap FALSE solid FALSE");
    const std::string before = qbtest::write(node);
    // Taken before the curve objects are built, so that the copy holds the fields as they were
    // read.
    const ExtrusionFieldCopy opened(node);
    SpineCurve spine(node);
    CrossSectionCurve cross(node);
    spine.MakeDefaultCircle();
    cross.MakeTriangle();
    ExtrusionStyles styles(node);
    styles.SetFlag(ExtrusionStyles::StartCap, true);
    styles.SetFlag(ExtrusionStyles::Solid, true);
    styles.CreaseChanged(QStringLiteral("2"));
    // Stops the test if the edits left no trace, because the comparison after the restore would
    // then prove nothing.
    ASSERT_NE(qbtest::write(node), before);
    opened.restore(node);
    // Comparing the written text also checks list lengths: the spine must shrink from 18 entries
    // to 3, and the orientation list must be back to its single value.
    EXPECT_EQ(qbtest::write(node), before);
}

// A value out of range is replaced by the nearest limit, stored at once and returned as text for
// the edit field. The limits themselves are accepted: 100 gives no message, although the text for
// 150 speaks of less than 100.
TEST_F(ExtrusionSheetValues, ScaleEditsAreCorrectedInPlace)
{
    use("spine [0 0 0, 0 1 0, 0 2 0] scale [1 1, 1 1, 1 1]");
    // No field copy is passed, as this test does not call Reset.
    ExtrusionScaleRotate page(node, nullptr);
    struct Case {
        const char *typed;
        const char *message;
        const char *shown;   // nullptr: the typed text stays
        float stored;
    };
    const Case cases[] = {
        {"150", "Please enter a value less than 100", "100.00", 100},
        {"-3", "Please enter a value greater than zero", "0.00", 0},
        {"2.5", "", nullptr, 2.5f},
        {"100", "", nullptr, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const ExtrusionEditOutcome out = page.XChanged(QString::fromLatin1(c.typed));
        EXPECT_EQ(out.message, QString::fromLatin1(c.message));
        EXPECT_EQ(out.replacement.isNull(), c.shown == nullptr);
        if (c.shown) {
            EXPECT_EQ(out.replacement, QString::fromLatin1(c.shown));
        }
        // The y part stays 1 throughout, since the page is not yet set to uniform scaling.
        EXPECT_EQ(node->scale[0], SbVec2f(c.stored, 1));
        EXPECT_TRUE(page.resetEnabled);
    }

    // With uniform scaling the x edit writes both parts, so (100, 1) becomes (2, 2), and the y
    // text comes back with the outcome because its own field is disabled.
    page.SetUniform(true);
    EXPECT_FALSE(page.yEditEnabled());
    const ExtrusionEditOutcome out = page.XChanged(QStringLiteral("2"));
    EXPECT_EQ(node->scale[0], SbVec2f(2, 2));
    // Compared as a number, so the number of decimals in the text does not matter.
    EXPECT_EQ(textToDouble(out.otherScaleText), 2.0);
}

TEST_F(ExtrusionSheetValues, RotationEditsTurnAboutY)
{
    use("spine [0 0 0, 0 1 0] orientation [1 0 0 0.3, 1 0 0 0.7]");
    ExtrusionScaleRotate page(node, nullptr);
    const ExtrusionEditOutcome out = page.RotationChanged(QStringLiteral("-200"));
    EXPECT_EQ(out.message, QStringLiteral("Please Enter a value between -180.0 and 180.0"));
    EXPECT_EQ(out.replacement, FloatToText(-180, 2));
    // The typed angle is limited to -180 degrees, and the rotation is written anew about y; the
    // former axis x is dropped.
    EXPECT_TRUE(node->orientation[0].equals(SbRotation(SbVec3f(0, 1, 0), float(-M_PI)), 1e-5f));
    EXPECT_TRUE(page.RotationChanged(QStringLiteral("45")).message.isEmpty());
    EXPECT_TRUE(node->orientation[0].equals(SbRotation(SbVec3f(0, 1, 0), float(M_PI / 4)), 1e-5f));

    // Passing over point 1 without typing keeps its turn about x.
    const SbRotation second = node->orientation[1];
    page.SelectSpinePoint(1, true);
    // The stored angle of 0.7 radians is shown in degrees, about 40.1, although it turns about x
    // and not y.
    EXPECT_NEAR(page.angle, 0.7 * 57.29577951308232, 1e-3);
    page.SelectSpinePoint(0, true);
    // A tolerance of 0 demands the very same rotation: a detour through the shown angle would have
    // turned it about y.
    EXPECT_TRUE(node->orientation[1].equals(second, 0));
    EXPECT_NEAR(page.angle, 45, 1e-3);
}

TEST_F(ExtrusionSheetValues, ClosedSpineEndsShareTheirScaleAndResetRestoresAll)
{
    use("spine [0 0 0, 1 0 0, 1 1 0, 0 0 0] scale [1 1, 2 2, 3 3, 1 1] "
        "orientation [0 0 1 0, 0 0 1 0, 0 0 1 0, 0 0 1 0]");
    const ExtrusionFieldCopy opened(node);
    // The page gets the copy of the opened fields, which Reset needs to go back to.
    ExtrusionScaleRotate page(node, &opened);
    page.XChanged(QStringLiteral("5"));
    EXPECT_EQ(node->scale[0], SbVec2f(5, 1));
    // Entry 3 is the same place as entry 0, so it takes the scale typed for entry 0; different
    // values would leave a step where the spine closes.
    EXPECT_EQ(node->scale[3], SbVec2f(5, 1));
    EXPECT_EQ(node->scale[1], SbVec2f(2, 2));
    page.SelectSpinePoint(2, true);
    page.YChanged(QStringLiteral("7"));
    page.RotationChanged(QStringLiteral("30"));
    // Point 2 is selected now, yet Reset has to undo the earlier edit at both ends as well.
    page.Reset();
    EXPECT_FALSE(page.resetEnabled);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(node->scale[i], opened.scale[i]) << i;
        EXPECT_TRUE(node->orientation[i].equals(opened.orientation[i], 0)) << i;
    }
    // The page's own number is refreshed too: 7 was typed for point 2, and 3 is what the copy
    // holds for it.
    EXPECT_EQ(page.yScale, 3);
}

TEST_F(ExtrusionSheetValues, Styles)
{
    use("creaseAngle 0.25 convex FALSE ccw TRUE");
    const ExtrusionFieldCopy opened(node);
    ExtrusionStyles styles(node);
    const struct {
        const char *typed;
        const char *shown;
        float stored;
    } creases[] = {{"4", "3.14", 3.14f}, {"3.141", nullptr, 3.141f}, {"1.5", nullptr, 1.5f}};
    // An angle of 4 is cut to 3.14 and that text is handed back, but 3.141 passes unchanged, so
    // the limit lies above the text shown for it.
    for (const auto &c : creases) {
        SCOPED_TRACE(c.typed);
        const QString shown = styles.CreaseChanged(QString::fromLatin1(c.typed));
        EXPECT_EQ(shown.isNull(), c.shown == nullptr);
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        }
        EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), c.stored);
    }

    // A click writes all five booleans as shown; convex never changes.
    node->ccw = FALSE;   // changed behind the page's back
    // The page writes the flags it remembers and not those in the node, so ccw returns to TRUE
    // along with the change of solid.
    styles.SetFlag(ExtrusionStyles::Solid, false);
    EXPECT_FALSE(node->solid.getValue());
    EXPECT_TRUE(node->ccw.getValue());
    styles.SetFlag(ExtrusionStyles::Convex, true);
    EXPECT_FALSE(node->convex.getValue());

    // Resetting the crease touches the angle alone; solid stays FALSE from the click above.
    styles.ResetCrease(opened.creaseAngle);
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 0.25f);
    EXPECT_FALSE(node->solid.getValue());
    EXPECT_FALSE(styles.resetEnabled);
}

} // namespace

// However a 10-point spine comes about, the scale and orientation lists end
// with at most one value per spine point, and a scale typed for a point is
// the scale written for that point.
TEST_F(ExtrusionSheetValues, TenPointSpineKeepsOneScaleAndOrientationPerPoint)
{
    struct Flow {
        const char *name;
        const char *body;
        // Takes the curve as an argument, so lambdas without captures can stand in the table as
        // plain function pointers.
        void (*build)(SpineCurve &);
    };
    const Flow flows[] = {
        {"cleared, then ten clicks", "",
         [](SpineCurve &s) {
             // Starts from an empty spine, so the first click has no end to be measured against.
             // The later ones go up the y axis and land behind the last point.
             s.ClearPoints();
             for (int i = 0; i < 10; i++)
                 s.AppendAtNearerEnd(SbVec3f(0, float(i), 0));
         }},
        {"two points, eight inserted", "scale [1 1, 2 2] orientation [0 0 1 0, 0 1 0 1]",
         [](SpineCurve &s) {
             // The body names no spine, so the two default points are the start. The heights 1/2,
             // 2/3 up to 8/9 rise towards the end point, which keeps the points in order.
             for (int i = 1; i <= 8; i++)
                 s.InsertPoint(i, SbVec3f(0, 1.0f - 1.0f / float(i + 1), 0));
         }},
        {"eleven points, one deleted", "spine [0 0 0, 0 1 0, 0 2 0, 0 3 0, 0 4 0, 0 5 0, 0 6 0, 0 7 0, 0 8 0, 0 9 0, 0 10 0]",
         [](SpineCurve &s) { s.DeletePoint(10); }},
    };
    for (const Flow &f : flows) {
        SCOPED_TRACE(f.name);
        use(f.body);
        const ExtrusionFieldCopy opened(node);
        {
            // The inner scope ends the curve before the page below starts to edit the same node.
            SpineCurve spine(node);
            f.build(spine);
        }
        ASSERT_EQ(node->spine.getNum(), 10);
        ExtrusionScaleRotate page(node, &opened);
        // Point i gets the scale i + 1 on both axes and a turn of 5i degrees, so a value written
        // to the wrong point shows up in the comparison below.
        for (int i = 0; i < 10; i++) {
            page.SelectSpinePoint(i, true);
            page.XChanged(QString::number(1 + i));
            page.YChanged(QString::number(1 + i));
            page.RotationChanged(QString::number(5 * i));
        }
        page.SelectSpinePoint(0, true);
        // A selection past the last point sets nothing.
        page.selected = 10;
        // Index 10 is one past the last point; writing there would add an eleventh scale, and the
        // next line an eleventh orientation.
        page.SetScale(7, 7);
        page.SetOrientation(SbRotation(SbVec3f(1, 0, 0), 1));
        EXPECT_EQ(node->scale.getNum(), 10);
        EXPECT_EQ(node->orientation.getNum(), 10);
        // The count check above does not end the test, so the bound keeps a list that is too short
        // from being read past its end.
        for (int i = 0; i < std::min(10, node->scale.getNum()); i++)
            EXPECT_EQ(node->scale[i], SbVec2f(float(1 + i), float(1 + i))) << i;
        // Written and read again: the same ten values.
        SoNode *again = qbtest::parseOne(qbtest::write(node));
        ASSERT_TRUE(again && again->isOfType(MwExtrusion::getClassTypeId()));
        EXPECT_EQ(static_cast<MwExtrusion *>(again)->scale.getNum(), 10);
        EXPECT_EQ(static_cast<MwExtrusion *>(again)->orientation.getNum(), 10);
        again->unref();
    }
}

// Each shape the spine tools make gives every spine point its own scale and
// orientation, and no value past the last point.
TEST_F(ExtrusionShapes, SpineShapesHaveOneScaleAndOrientationPerPoint)
{
    const std::pair<const char *, void (ExtrusionCurve::*)()> shapes[] = {
        {"semicircle", &ExtrusionCurve::MakeDefaultSemicircle}, {"circle", &ExtrusionCurve::MakeDefaultCircle},
        {"line", &ExtrusionCurve::MakeLine}, {"triangle", &ExtrusionCurve::MakeTriangle},
        {"square", &ExtrusionCurve::MakeSquare}};
    for (const auto &[name, make] : shapes) {
        SCOPED_TRACE(name);
        // The node carries over from shape to shape, so going from the circle's 18 entries to the
        // line's few checks that surplus values are cut off.
        SpineCurve spine(node);
        (spine.*make)();
        EXPECT_GE(node->spine.getNum(), 2);
        EXPECT_EQ(node->scale.getNum(), node->spine.getNum());
        EXPECT_EQ(node->orientation.getNum(), node->spine.getNum());
        // Refining has to lengthen both lists together with the spine.
        spine.InsertMidpoints();
        EXPECT_EQ(node->scale.getNum(), node->spine.getNum());
        EXPECT_EQ(node->orientation.getNum(), node->spine.getNum());
    }
}
