// The editors' reference grid and the extent of a shape's points.
#include <gtest/gtest.h>

#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoArray.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cmath>

#include "editors/EditorGridNode.h"

namespace {

// Perspective camera at z = 10 looking down -z with a 45 degree field (0.785398 rad), so at the z
// = 0 plane the view reaches only about 10 * tan(22.5°) = 4.14 units each way.
SbViewVolume closeView()
{
    SbViewVolume v;
    v.perspective(0.785398f, 1.0f, 1.0f, 100.0f);
    v.translateCamera(SbVec3f(0, 0, 10));
    return v;
}

}  // namespace

TEST(EditorGridNode, ShapeWithoutPointsSpansEightyOneInBothAxes)
{
    auto *empty = new SoSeparator;
    CoordinateExtentProvider provider(empty);
    float xLo, yLo, xHi, yHi, unit;
    EditorGridNode::computeBounds(provider, xLo, yLo, xHi, yHi, unit);
    EXPECT_NEAR(xLo, -81.4f, 1e-3);
    EXPECT_NEAR(xHi, 81.4f, 1e-3);
    EXPECT_NEAR(yLo, -81.4f, 1e-3);
    EXPECT_NEAR(yHi, 81.4f, 1e-3);
    // The unit is one sixtieth of the half extent, here about 1.357.
    EXPECT_NEAR(unit, 81.4f / 60, 1e-4);

    auto *grid = new EditorGridNode;
    // Nodes start with a count of zero, so this reference keeps the grid alive until the matching
    // unref() deletes it.
    grid->ref();
    // It keeps the switch's type: the library's actions need one.
    EXPECT_EQ(grid->getTypeId(), SoSwitch::getClassTypeId());
    grid->build(provider, closeView());
    EXPECT_EQ(grid->getNumChildren(), 7);
    EXPECT_EQ(grid->horizontalArray()->getNumChildren(), 2);
    auto *unpickable = new SoPickStyle;
    // Building again replaces the earlier children instead of appending: the count goes from 7 to
    // 8, the extra node taking slot 0.
    grid->build(provider, closeView(), unpickable);
    EXPECT_EQ(grid->getNumChildren(), 8);
    EXPECT_EQ(grid->getChild(0), unpickable);
    grid->rebuild(provider, closeView());   // keeps its extra
    EXPECT_EQ(grid->getChild(0), unpickable);
    EXPECT_EQ(grid->getNumChildren(), 8);
    grid->unref();
}

TEST(EditorGridNode, ExtentQueriesReturnTheEarliestExtremePoint)
{
    auto *c = new SoCoordinate3;
    // Extremes are shared on purpose: x = 1 by points 0 and 1, x = -2 by 2 and 3, y = 5 by 0 and
    // 2. The lower index must win, and the whole point is returned.
    const SbVec3f p[] = {SbVec3f(1, 5, 0), SbVec3f(1, 2, 3), SbVec3f(-2, 5, 3), SbVec3f(-2, 0, 9)};
    c->point.setValues(0, 4, p);
    CoordinateExtentProvider provider(c);
    EXPECT_EQ(provider.getMaxX(), p[0]);
    EXPECT_EQ(provider.getMinX(), p[2]);
    EXPECT_EQ(provider.getMaxY(), p[0]);
    EXPECT_EQ(provider.getMinY(), p[3]);
    EXPECT_EQ(provider.getMinZ(), p[0]);
    EXPECT_EQ(provider.getMaxZ(), p[3]);
}

TEST(EditorGridNode, FitToViewGrowsOnlyLinesThatDoNotReachBothEdges)
{
    auto *empty = new SoSeparator;
    CoordinateExtentProvider provider(empty);
    auto *grid = new EditorGridNode;
    grid->ref();
    const SbViewVolume close = closeView();
    grid->build(provider, close);
    grid->fitToView(close);
    // The ends at 81.4 already lie far outside the 4.14 visible, so they must stay exactly as
    // built.
    EXPECT_EQ(grid->horizontalLine()->point[1], SbVec3f(81.4f, 0, -0.00001f));
    EXPECT_EQ(grid->verticalLine()->point[1], SbVec3f(0, 81.4f, -0.00001f));
    // The line spacing follows the camera's distance from the origin: 10 / 3.45 is about 2.90.
    const float s = close.getProjectionPoint().length() / 3.45f;
    EXPECT_NEAR(grid->horizontalArray()->separation1.getValue()[1], s, 1e-4);
    EXPECT_NEAR(grid->verticalArray()->separation1.getValue()[0], s, 1e-4);

    // A view far wider than the lines: they grow by 1.25, twenty times at most.
    SbViewVolume wide;
    wide.ortho(-5000, 5000, -5000, 5000, 1, 100);
    grid->fitToView(wide);
    // 1.25^20 is about 86.7, which puts the ends near 7060, beyond the view's 5000.
    EXPECT_NEAR(grid->horizontalLine()->point[1][0], 81.4 * std::pow(1.25, 20), 1.0);
    EXPECT_NEAR(grid->verticalLine()->point[0][1], -81.4 * std::pow(1.25, 20), 1.0);
    // Growth runs along the line's own axis only, so y stays exactly zero.
    EXPECT_EQ(grid->horizontalLine()->point[1][1], 0.0f);
    grid->unref();
}
