// The IndexedFaceSet Editor in the real program on a face set of 100,000
// triangles: the surface shows, the editor idles, a dragged point moves and
// is saved so.
#include "tests/editors/program/EditorProgram.h"

#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>

#include <cmath>

using namespace editorprogram;

namespace {

// A gently bent sheet of n x n squares, each cut into two triangles, in the
// x-y plane about the origin, red in the panes.
QByteArray sheetWorld(int n)
{
    QByteArray points, faces;
    points.reserve((n + 1) * (n + 1) * 24);
    faces.reserve(n * n * 2 * 28);
    const double step = 2.0 / n;
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++) {
            const double px = -1 + x * step, py = -1 + y * step;
            points += QByteArray::number(px, 'f', 4) + ' ' + QByteArray::number(py, 'f', 4) + ' ' +
                      QByteArray::number(0.2 * std::cos(px * 1.5) * std::cos(py * 1.5), 'f', 4) + ",\n";
        }
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            faces += QByteArray::number(a) + ' ' + QByteArray::number(b) + ' ' + QByteArray::number(c) + " -1 " +
                     QByteArray::number(a) + ' ' + QByteArray::number(c) + ' ' + QByteArray::number(d) + " -1\n";
        }
    return "#VRML V2.0 utf8\n"
           "Shape {\n"
           "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
           "  geometry IndexedFaceSet {\n"
           "    coord Coordinate { point [\n" + points + "] }\n"
           "    coordIndex [\n" + faces + "] solid FALSE\n"
           "  }\n"
           "}\n";
}

// Squares along each side of the sheet: 2 x 224 x 224 = 100,352 triangles.
const int kSquares = 224;
const QPoint kSelectTool(37, 59), kOk(499, 444);
// The editing window, and two places of the sheet's own background.
const QRect kWindow(25, 89, 366, 316);
const QPoint kSheetGrey(400, 420), kSheetGrey2(8, 450);

// The frame's red edges and the yellow of a point's marker.
bool isEdge(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }

class BigFaceSetProgram : public EditorProgram {};

}  // namespace

// Once open, the editor shows the surface, not a cover of markers and edges,
// uses next to no processor time while left alone, and a point dragged with
// the select tool moves on the screen.
TEST_F(BigFaceSetProgram, ShowsTheSurfaceIdlesAndMovesADraggedPoint)
{
    const QString world = write(QStringLiteral("sheet.wrl"), sheetWorld(kSquares));
    double idleBefore = -1;
    const auto [main, sheet] = openEditorOn(world, &idleBefore);
    ASSERT_TRUE(main) << errors();
    ASSERT_TRUE(sheet) << "the editor did not open\n" << errors();
    const auto picture = [sheet] { return pictureOf(sheet); };
    // Drawn: the editing window's black around something, in the sheet's
    // light grey, the same in two pictures running.
    QImage last;
    ASSERT_TRUE(waitFor([&] {
        const QImage now = picture();
        const bool ready = qGray(now.pixel(kWindow.topLeft() + QPoint(4, 4))) < 30 && qGray(now.pixel(kSheetGrey)) > 180 &&
                           qGray(now.pixel(kSheetGrey2)) > 180 && find(now, kWindow, [](QRgb c) { return qGray(c) > 40; }).count > 5000 &&
                           now == last;
        last = now;
        return ready;
    })) << "the face set is not drawn";
    expectEditorIdle(idleBefore);

    // The lit surface shows; markers and edges do not cover it.
    const QImage shown = picture();
    const int surface = find(shown, kWindow, isGrey).count;
    EXPECT_GT(surface, 20000) << "the surface is covered";
    EXPECT_LT(find(shown, kWindow, isMarker).count, 200) << "markers cover the surface";
    EXPECT_LT(find(shown, kWindow, isEdge).count, 200) << "edges cover the surface";

    // A point left of and below the middle, dragged up with the select tool:
    // the surface there moves.
    ASSERT_TRUE(clickOnce(sheet, kSelectTool));
    ASSERT_TRUE(eventsHandled(sheet));
    const QImage before = picture();
    const QPoint at = kWindow.center() + QPoint(-30, 20);
    pointer::drag(originOf(sheet) + at, originOf(sheet) + at + QPoint(10, -40));
    ASSERT_TRUE(waitFor([&] { return find(picture(), QRect(at - QPoint(20, 60), QSize(40, 80)), isGrey).count !=
                                     find(before, QRect(at - QPoint(20, 60), QSize(40, 80)), isGrey).count; }))
        << "the dragged point did not move";
    EXPECT_GT(find(picture(), kWindow, isGrey).count, surface * 9 / 10);

    // Saved, the one point has moved and no other.
    auto *faces = okSaveQuitAndRead<SoVRMLIndexedFaceSet>(main, sheet, kOk, world);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(faces);
    auto *coord = static_cast<SoVRMLCoordinate *>(faces->coord.getValue());
    ASSERT_TRUE(coord && coord->isOfType(SoVRMLCoordinate::getClassTypeId()));
    ASSERT_EQ(coord->point.getNum(), (kSquares + 1) * (kSquares + 1));
    int moved = 0;
    for (int y = 0; y <= kSquares; y++)
        for (int x = 0; x <= kSquares; x++) {
            const SbVec3f q = coord->point[y * (kSquares + 1) + x];
            moved += std::fabs(q[0] - (-1 + x * 2.0 / kSquares)) > 1e-3 || std::fabs(q[1] - (-1 + y * 2.0 / kSquares)) > 1e-3;
        }
    EXPECT_EQ(moved, 1);
}
