// The IndexedFaceSet Editor in the real program: the Box shape tool, two
// faces painted red with the Paint Face tool, a corner dragged with the
// select tool, OK and Save; the scene library's own VRML reader then finds
// in the saved world the red of both faces and the moved corner. Return in a
// number of the Color page applies the number and leaves the editor open.
#include "tests/editors/program/EditorProgram.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/VRMLnodes/SoVRMLColor.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>

#include <cmath>
#include <tuple>

using namespace editorprogram;

namespace {

// A red square that the panes show, so that a test knows the world is there.
const char kWorld[] = "#VRML V2.0 utf8\n"
                      "Shape {\n"
                      "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
                      "  geometry DEF FACES IndexedFaceSet {\n"
                      "    coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n"
                      "    coordIndex [ 0 1 2 3 -1 ] solid FALSE\n"
                      "  }\n"
                      "}\n";

// Places on the editor's sheet, in its own pixels.
const QPoint kFaceTab(55, 23), kColorTab(140, 23);
const QPoint kSelectTool(37, 59), kBoxTool(251, 59);
const QPoint kPaintFaceTool(62, 59), kColorModelTool(119, 59);
const QPoint kWheelRed(560, 168), kNewColor(462, 80), kRedNumber(590, 279);
const QPoint kOk(499, 444);
const QRect kCcwBox(413, 213, 14, 14);
// The editing window.
const QRect kWindow(23, 63, 366, 316);

class FaceSetProgram : public EditorProgram {
protected:
    // The editor on the square, once its window draws it.
    void openOnSquare()
    {
        world = write(QStringLiteral("faces.wrl"), kWorld);
        std::tie(main, sheet) = openEditorOn(world);
        ASSERT_TRUE(main) << errors();
        ASSERT_TRUE(sheet) << "the editor did not open\n" << errors();
        ASSERT_TRUE(waitFor([&] { return find(picture(), kWindow, isGrey).count > 2000; })) << "the square is not drawn";
    }
    QImage picture() const { return pictureOf(sheet); }
    // The Color page, once its wheel shows.
    bool showColorPage()
    {
        return clickAndWait(sheet, kColorTab, [&] {
            const QRgb c = picture().pixel(kWheelRed);
            return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120;
        });
    }
    QString world;
    unsigned long main = 0, sheet = 0;
};

}  // namespace

TEST_F(FaceSetProgram, TwoPaintedFacesAndAMovedCornerOfTheBoxAreSaved)
{
    openOnSquare();
    if (HasFatalFailure())
        return;

    // The Box, which turns its faces the other way: "Counter Clockwise" goes
    // off on the page.
    const auto ccwTicked = [&] {
        return find(picture(), kCcwBox, [](QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }).count > 4;
    };
    ASSERT_TRUE(ccwTicked());
    ASSERT_TRUE(clickAndWait(sheet, kBoxTool, [&] { return !ccwTicked(); })) << "the Box tool did nothing";

    // Colour page, Paint Face, red from the wheel.
    ASSERT_TRUE(showColorPage()) << "the Color page did not show";
    ASSERT_TRUE(clickAndWait(sheet, kWheelRed, [&] { return isRed(picture().pixel(kNewColor)); }))
        << "the wheel gave no red";
    ASSERT_TRUE(clickOnce(sheet, kPaintFaceTool));

    // The front face, where it is drawn.
    const Found front = find(picture(), kWindow, isGrey);
    ASSERT_GT(front.count, 1000);
    ASSERT_TRUE(clickAndWait(sheet, front.centre, [&] { return find(picture(), kWindow, isLitRed).count > front.count / 2; }))
        << "the face was not painted";
    const int redOne = find(picture(), kWindow, isLitRed).count;

    // Turned with the Model tool, a side face shows; it is painted too.
    ASSERT_TRUE(clickOnce(sheet, kColorModelTool));
    const QPoint middle = kWindow.center();
    // About 50 degrees about the vertical: the red face and a grey side face.
    pointer::drag(originOf(sheet) + middle + QPoint(-25, 20), originOf(sheet) + middle + QPoint(25, 20));
    ASSERT_TRUE(waitFor([&] {
        return find(picture(), kWindow, isLitRed).count < redOne * 9 / 10 && find(picture(), kWindow, isLitRed).count > 0 &&
               find(picture(), kWindow, isGrey).count > 800;
    })) << "the model did not turn";
    ASSERT_TRUE(clickOnce(sheet, kPaintFaceTool));
    const int redBefore = find(picture(), kWindow, isLitRed).count;
    const Found side = find(picture(), kWindow, isGrey);
    ASSERT_TRUE(clickAndWait(sheet, side.centre, [&] { return find(picture(), kWindow, isLitRed).count > redBefore + side.count / 3; }))
        << "the side face was not painted";

    // A corner dragged with the select tool on the face page.
    ASSERT_TRUE(clickAndWait(sheet, kFaceTab, [&] { return find(picture(), kWindow, isMarker).count > 0; }));
    ASSERT_TRUE(clickOnce(sheet, kSelectTool));
    const QImage beforeDrag = picture();
    const Found marker = find(beforeDrag, QRect(middle.x() - 150, middle.y() - 150, 300, 300), isMarker);
    ASSERT_GT(marker.count, 0) << "no corner marker";
    // The marker closest to the middle of the markers found.
    QPoint corner = marker.centre;
    int best = 1 << 30;
    for (int y = kWindow.top(); y <= kWindow.bottom(); y++)
        for (int x = kWindow.left(); x <= kWindow.right(); x++)
            if (isMarker(beforeDrag.pixel(x, y))) {
                const int d = std::abs(x - marker.centre.x()) + std::abs(y - marker.centre.y());
                if (d < best) {
                    best = d;
                    corner = QPoint(x, y);
                }
            }
    pointer::drag(originOf(sheet) + corner, originOf(sheet) + corner + QPoint(25, -25));
    ASSERT_TRUE(waitFor([&] { return picture() != beforeDrag; }));

    // OK, then Save.
    auto *faces = okSaveQuitAndRead<SoVRMLIndexedFaceSet>(main, sheet, kOk, world);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(faces);
    auto *coord = static_cast<SoVRMLCoordinate *>(faces->coord.getValue());
    ASSERT_TRUE(coord && coord->isOfType(SoVRMLCoordinate::getClassTypeId()));
    // The Box's eight corners, one of them moved off the unit cube.
    ASSERT_EQ(coord->point.getNum(), 8);
    int moved = 0;
    for (int i = 0; i < 8; i++) {
        const SbVec3f q = coord->point[i];
        moved += !(std::fabs(std::fabs(q[0]) - 1) < 1e-4f && std::fabs(std::fabs(q[1]) - 1) < 1e-4f &&
                   std::fabs(std::fabs(q[2]) - 1) < 1e-4f);
    }
    EXPECT_EQ(moved, 1);
    // Six faces, two of them red.
    auto *color = static_cast<SoVRMLColor *>(faces->color.getValue());
    ASSERT_TRUE(color && color->isOfType(SoVRMLColor::getClassTypeId())) << "no Color node saved";
    EXPECT_FALSE(faces->colorPerVertex.getValue());
    int red = 0, faceCount = 0;
    for (int i = 0; i < faces->coordIndex.getNum(); i++)
        faceCount += faces->coordIndex[i] == -1;
    ASSERT_EQ(faceCount, 6);
    for (int f = 0; f < faceCount; f++) {
        const int k = f < faces->colorIndex.getNum() ? faces->colorIndex[f] : f;
        ASSERT_LT(k, color->color.getNum());
        // The red that the wheel gave where it was clicked.
        const SbColor c = color->color[k];
        red += c[0] > 0.8f && c[1] < 0.3f && c[2] < 0.3f;
    }
    EXPECT_EQ(red, 2);
}

TEST_F(FaceSetProgram, ReturnInAColourNumberCommitsTheNumberAndKeepsTheEditorOpen)
{
    openOnSquare();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(showColorPage()) << "the Color page did not show";

    // 0.5 typed into the Red number and Return: the new colour takes it, and
    // the editor stays open.
    ASSERT_TRUE(clickOnce(sheet, kRedNumber));
    typeKeys(XK_Control_L, {XK_a});
    typeKeys(0, {XK_0, XK_period, XK_5, XK_Return});
    const auto halfRed = [](QRgb c) { return qRed(c) > 100 && qRed(c) < 160 && qGreen(c) < 30 && qBlue(c) < 30; };
    ASSERT_TRUE(waitFor([&] { return editorClosed() || halfRed(picture().pixel(kNewColor)); }));
    ASSERT_FALSE(editorClosed()) << "Return closed the editor";
    ASSERT_TRUE(eventsHandled(sheet));
    EXPECT_FALSE(editorClosed()) << "Return closed the editor";
    EXPECT_TRUE(halfRed(picture().pixel(kNewColor))) << "the typed number was not applied";
}
