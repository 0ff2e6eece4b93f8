// The ElevationGrid Editor in the real program: x Dimension typed from 10 to
// 12, OK and Save; the scene library's own VRML reader finds every height at
// the row and column it had, and the two new columns flat.
#include "tests/editors/program/EditorProgram.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/VRMLnodes/SoVRMLElevationGrid.h>

using namespace editorprogram;

namespace {

// The height at a row and column of the grid as written.
float heightAt(int row, int column) { return float(row * 10 + column) / 10.0f; }

QByteArray gridWorld()
{
    QByteArray heights;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 10; column++)
            heights += QByteArray::number(heightAt(row, column)) + ' ';
    return "#VRML V2.0 utf8\n"
           "Shape {\n"
           "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
           "  geometry ElevationGrid { xDimension 10 zDimension 3 solid FALSE height [ " +
           heights + "] }\n}\n";
}

const QPoint kOk(499, 444);

class GridProgram : public EditorProgram {};

}  // namespace

TEST_F(GridProgram, GrowingXDimensionKeepsEveryHeightAtItsRowAndColumn)
{
    const QString world = write(QStringLiteral("land.wrl"), gridWorld());
    const auto [main, sheet] = openEditorOn(world);
    ASSERT_TRUE(main) << errors();
    ASSERT_TRUE(sheet) << "the editor did not open\n" << errors();
    ASSERT_TRUE(waitFor([&] { return find(pictureOf(sheet), pictureOf(sheet).rect(), isLitRed).count > 500; }))
        << "the grid is not drawn";

    // "&x Dimension:" takes the keyboard with Alt+X; 12 replaces the 10 there.
    const QImage shown = pictureOf(sheet);
    ASSERT_TRUE(focusWindow(sheet));
    typeKeys(XK_Alt_L, {XK_x});
    typeKeys(XK_Control_L, {XK_a});
    typeKeys(0, {XK_1, XK_2});
    // The grid grows in the editing window.
    ASSERT_TRUE(waitFor([&] { return pictureOf(sheet) != shown; })) << "the grid did not change";

    auto *grid = okSaveQuitAndRead<SoVRMLElevationGrid>(main, sheet, kOk, world);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->xDimension.getValue(), 12);
    ASSERT_EQ(grid->zDimension.getValue(), 3);
    ASSERT_EQ(grid->height.getNum(), 36);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 12; column++)
            EXPECT_FLOAT_EQ(grid->height[row * 12 + column], column < 10 ? heightAt(row, column) : 0.0f)
                << "row " << row << " column " << column;
}
