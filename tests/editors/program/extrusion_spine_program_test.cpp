// The Extrusion Editor in the real program on a new Extrusion: Insert >
// Geometry > Extrusion, Enter opens the editor; "Creates a semi-circle"
// gives a spine of 10 points, and on the Scale/Rotate page two points get
// their own scale; OK and Save. The scene library's own VRML reader finds
// 10 spine points and 10 scale values, those the editor showed.
#include "tests/editors/program/EditorProgram.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>

#include <cmath>

using namespace editorprogram;

namespace {

const char kWorld[] = "#VRML V2.0 utf8\n"
                      "Shape {\n"
                      "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
                      "  geometry Box { size 1 1 1 }\n"
                      "}\n";

// Places on the editor's sheet, in its own pixels.
const QPoint kSpineTab(145, 23), kScaleTab(225, 23), kOk(392, 456);
const QPoint kSemicircleTool(201, 59);
// The Spine page's editing window; the Scale/Rotate page's spine and
// preview windows; a spot of the x edit (black on the Spine page).
const QRect kSpineWindow(27, 103, 370, 306), kSelectWindow(35, 91, 252, 152), kPreviewWindow(35, 261, 252, 152);
const QPoint kXEdit(390, 186);

bool isBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80; }

class ExtrusionSpineProgram : public EditorProgram {};

}  // namespace

TEST_F(ExtrusionSpineProgram, ASemicircleSpineAndItsScalesAreSavedPointForPoint)
{
    const QString world = write(QStringLiteral("tube.wrl"), kWorld);
    ASSERT_TRUE(start(world));
    const unsigned long main = mainShowing(isRed);
    ASSERT_TRUE(main) << errors();
    // Insert > Geometry > Extrusion, which the tree then selects; Enter edits it.
    ASSERT_TRUE(focusWindow(main));
    const QImage before = pictureOf(main);
    const std::vector<unsigned long> beforeMenu = windows();
    // Each key once its menu shows: a key sent earlier goes elsewhere.
    typeKeys(XK_Alt_L, {XK_i});
    ASSERT_TRUE(waitFor([&] { return windows().size() == beforeMenu.size() + 1; })) << "no Insert menu";
    typeKeys(0, {XK_e});
    ASSERT_TRUE(waitFor([&] { return windows().size() == beforeMenu.size() + 2; })) << "no Geometry menu";
    typeKeys(0, {XK_x});
    // The menus have closed and the world shows the new node.
    ASSERT_TRUE(waitFor([&] { return windows() == beforeMenu && pictureOf(main) != before; }))
        << "nothing was inserted";
    editorBefore = windows();
    typeKeys(0, {XK_Return});
    const unsigned long sheet = newWindow(editorBefore);
    ASSERT_TRUE(sheet) << "the editor did not open\n" << errors();
    const auto picture = [sheet] { return pictureOf(sheet); };

    // Spine page, "Creates a semi-circle": ten points. The page shows fewer
    // markers than the square cross section had.
    int square = 0;
    ASSERT_TRUE(waitFor([&] { return (square = find(picture(), kSpineWindow, isMarker).count) > 40; }))
        << "the cross section is not drawn";
    ASSERT_TRUE(clickAndWait(sheet, kSpineTab, [&] {
        const int n = find(picture(), kSpineWindow, isMarker).count;
        return n > 0 && n < square * 3 / 4;
    })) << "the Spine page did not show";
    const int shownBefore = find(picture(), kSpineWindow, isMarker).count;
    ASSERT_TRUE(clickAndWait(sheet, kSemicircleTool, [&] {
        return find(picture(), kSpineWindow, isMarker).count > 3 * std::max(shownBefore, 1);
    })) << "no semicircle";

    // Scale/Rotate page: point 0, selected as the page opens, gets x scale
    // 1.5; the last point (the left end) y scale 3.
    ASSERT_TRUE(clickAndWait(sheet, kScaleTab, [&] { return qGray(picture().pixel(kXEdit)) > 200; }))
        << "the Scale/Rotate page did not show";
    ASSERT_TRUE(focusWindow(sheet));
    QImage preview = picture();
    typeKeys(XK_Alt_L, {XK_x});
    typeKeys(XK_Control_L, {XK_a});
    typeKeys(0, {XK_1, XK_period, XK_5});
    ASSERT_TRUE(waitFor([&] { return picture().copy(kPreviewWindow) != preview.copy(kPreviewWindow); }))
        << "the cross section did not change";

    // The left end's marker in the spine window.
    // Its top left pixel, and into it.
    QPoint corner(kSelectWindow.right() + 1, 0);
    const QImage shown = picture();
    for (int y = kSelectWindow.top(); y <= kSelectWindow.bottom(); y++)
        for (int x = kSelectWindow.left(); x < corner.x(); x++)
            if (isMarker(shown.pixel(x, y)) || isBlue(shown.pixel(x, y)))
                corner = QPoint(x, y);
    const QPoint leftEnd = corner + QPoint(3, 3);
    ASSERT_LT(leftEnd.x(), kSelectWindow.center().x());
    ASSERT_TRUE(clickAndWait(sheet, leftEnd, [&] {
        return find(picture(), QRect(leftEnd - QPoint(6, 6), QSize(12, 12)), isBlue).count > 0;
    })) << "the left end was not selected";
    ASSERT_TRUE(focusWindow(sheet));
    preview = picture();
    typeKeys(XK_Alt_L, {XK_y});
    typeKeys(XK_Control_L, {XK_a});
    typeKeys(0, {XK_3});
    ASSERT_TRUE(waitFor([&] { return picture().copy(kPreviewWindow) != preview.copy(kPreviewWindow); }))
        << "the cross section did not change";

    auto *extrusion = okSaveQuitAndRead<SoVRMLExtrusion>(main, sheet, kOk, world);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(extrusion);
    // The semicircle: ten points on the unit circle from the right end,
    // round below, to the left end.
    ASSERT_EQ(extrusion->spine.getNum(), 10);
    for (int i = 0; i < 10; i++) {
        const double a = (360.0 - 20.0 * i) * M_PI / 180.0;
        EXPECT_NEAR(extrusion->spine[i][0], std::cos(a), 1e-3) << i;
        EXPECT_NEAR(extrusion->spine[i][1], std::sin(a), 1e-3) << i;
        EXPECT_NEAR(extrusion->spine[i][2], 0.0, 1e-3) << i;
    }
    // One scale per point: the two typed, the others as they were.
    ASSERT_EQ(extrusion->scale.getNum(), 10);
    for (int i = 0; i < 10; i++) {
        const SbVec2f want = i == 0 ? SbVec2f(1.5f, 1) : i == 9 ? SbVec2f(1, 3) : SbVec2f(1, 1);
        EXPECT_NEAR(extrusion->scale[i][0], want[0], 1e-4) << i;
        EXPECT_NEAR(extrusion->scale[i][1], want[1], 1e-4) << i;
    }
    const int turns = extrusion->orientation.getNum();
    EXPECT_TRUE(turns == 1 || turns == 10) << turns << " orientation values";
}
