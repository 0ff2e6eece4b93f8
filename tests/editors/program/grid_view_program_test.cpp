// The ElevationGrid Editor in the real program opens looking down on the
// grid, small or big, of any spacing, filling the editing window about its
// middle, and Reset Viewer frames it so again after the model was turned;
// left alone, the open editor uses next to no processor time; a vertex
// dragged upwards with the select tool rises, and the scene library's own
// VRML reader finds the new height at that row and column in the saved world.
#include "tests/editors/program/EditorProgram.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/VRMLnodes/SoVRMLElevationGrid.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace editorprogram;

namespace {

struct GridCase {
    int n;
    double spacing;
    // The editor, once drawn, is left alone for a while: it must use next
    // to no processor time.
    bool idle;
};

QByteArray flatWorld(int n, double spacing)
{
    QByteArray heights;
    heights.reserve(n * n * 2);
    for (int i = 0; i < n * n; i++)
        heights += "0 ";
    // Looked at from above, so that the panes show the grid's red.
    const double size = (n - 1) * spacing;
    const QByteArray c = QByteArray::number(size / 2);
    return "#VRML V2.0 utf8\n"
           "Viewpoint { position " + c + " " + QByteArray::number(size * 1.5 + 3) + " " + QByteArray::number(size * 2.5 + 6) +
           " orientation 1 0 0 -0.6 }\n"
           "Shape {\n"
           "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
           "  geometry ElevationGrid { xDimension " + QByteArray::number(n) + " zDimension " + QByteArray::number(n) +
           " xSpacing " + QByteArray::number(spacing) + " zSpacing " + QByteArray::number(spacing) +
           " solid FALSE height [ " + heights + "] }\n}\n";
}

// Places on the editor's sheet, in its own pixels.
const QPoint kSelectTool(37, 59), kResetViewerTool(119, 59);
const QPoint kOk(499, 444);
// The editing window.
const QRect kWindow(25, 89, 366, 316);
// Two places of the sheet's own background.
const QPoint kSheetGrey(400, 420), kSheetGrey2(8, 450);

// The red that the grid's frame lines draw.
bool isFrame(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }

// The drawn grid's extent across one line of the picture.
std::pair<int, int> spanAt(const QImage &picture, int y)
{
    int left = -1, right = -1;
    for (int x = kWindow.left(); x <= kWindow.right(); x++)
        if (isFrame(picture.pixel(x, y))) {
            if (left < 0)
                left = x;
            right = x;
        }
    return {left, right};
}

// The drawn grid's extent in the editing window (empty when none is drawn).
QRect extentOf(const QImage &picture)
{
    int top = kWindow.bottom(), bottom = kWindow.top(), left = kWindow.right(), right = kWindow.left();
    for (int y = kWindow.top(); y <= kWindow.bottom(); y++) {
        const auto [l, r] = spanAt(picture, y);
        if (l < 0)
            continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, l);
        right = std::max(right, r);
    }
    return top <= bottom ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// The centres of the vertex markers, by row (top first) and column.
std::vector<std::vector<QPoint>> markersOf(const QImage &picture, int n)
{
    std::vector<QPoint> centres;
    std::vector<char> seen(size_t(picture.width()) * picture.height(), 0);
    for (int y = kWindow.top(); y <= kWindow.bottom(); y++)
        for (int x = kWindow.left(); x <= kWindow.right(); x++) {
            if (seen[size_t(y) * picture.width() + x] || !isMarker(picture.pixel(x, y)))
                continue;
            std::vector<QPoint> todo{QPoint(x, y)};
            seen[size_t(y) * picture.width() + x] = 1;
            long long sx = 0, sy = 0, k = 0;
            while (!todo.empty()) {
                const QPoint q = todo.back();
                todo.pop_back();
                sx += q.x();
                sy += q.y();
                k++;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint r = q + d;
                    if (!kWindow.contains(r) || seen[size_t(r.y()) * picture.width() + r.x()] || !isMarker(picture.pixel(r)))
                        continue;
                    seen[size_t(r.y()) * picture.width() + r.x()] = 1;
                    todo.push_back(r);
                }
            }
            centres.push_back(QPoint(int(sx / k), int(sy / k)));
        }
    std::vector<std::vector<QPoint>> rows;
    if (int(centres.size()) != n * n)
        return rows;
    std::sort(centres.begin(), centres.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    for (int r = 0; r < n; r++) {
        rows.emplace_back(centres.begin() + r * n, centres.begin() + (r + 1) * n);
        std::sort(rows.back().begin(), rows.back().end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    }
    return rows;
}

class GridViewProgram : public EditorProgram, public ::testing::WithParamInterface<GridCase> {};

}  // namespace

TEST_P(GridViewProgram, OpensLookingDownOnTheGridAndADraggedVertexRises)
{
    const int n = GetParam().n;
    const QString world = write(QStringLiteral("land.wrl"), flatWorld(n, GetParam().spacing));
    double idleBefore = -1;
    const auto [main, sheet] = openEditorOn(world, GetParam().idle ? &idleBefore : nullptr);
    ASSERT_TRUE(main) << errors();
    ASSERT_TRUE(sheet) << "the editor did not open\n" << errors();
    const auto picture = [sheet] { return pictureOf(sheet); };
    // The sheet is up once its editing window shows the grid on black in
    // the sheet's light grey, the same in two pictures running.
    QImage last;
    const auto drawn = [&] {
        const QImage now = picture();
        const bool black = qGray(now.pixel(kWindow.topLeft() + QPoint(4, 4))) < 30 &&
                           qGray(now.pixel(kWindow.bottomRight() - QPoint(4, 4))) < 30;
        const bool sheetGrey = qGray(now.pixel(kSheetGrey)) > 180 && qGray(now.pixel(kSheetGrey2)) > 180;
        const bool ready = black && sheetGrey && find(now, kWindow, isFrame).count > 500 && now == last;
        last = now;
        return ready;
    };
    ASSERT_TRUE(waitFor(drawn)) << "the grid is not drawn";
    if (GetParam().idle)
        expectEditorIdle(idleBefore);

    // Seen from above at a slant, it fills a good part of the window about
    // its middle: not edge-on, not small, not off to one side.
    const QRect opened = extentOf(picture());
    ASSERT_FALSE(opened.isEmpty()) << "the grid is not drawn";
    EXPECT_GT(opened.width(), kWindow.width() * 6 / 10) << "drawn small: " << opened.left() << ".." << opened.right();
    EXPECT_GT(opened.height(), kWindow.height() * 4 / 10) << "seen edge-on: " << opened.top() << ".." << opened.bottom();
    EXPECT_LT(std::abs(opened.center().x() - kWindow.center().x()), 20) << "off-centre across";
    EXPECT_LT(std::abs(opened.center().y() - kWindow.center().y()), 20) << "off-centre up and down";

    // Turned with the Model tool (the tool the editor opens with), then
    // Reset Viewer: the grid is framed as it was when the editor opened.
    ASSERT_TRUE(focusWindow(sheet));
    const QPoint middle = kWindow.center();
    pointer::drag(originOf(sheet) + middle + QPoint(-40, 30), originOf(sheet) + middle + QPoint(40, 10));
    ASSERT_TRUE(waitFor([&] {
        const QRect now = extentOf(picture());
        return std::abs(now.left() - opened.left()) > 4 || std::abs(now.right() - opened.right()) > 4;
    })) << "the model did not turn";
    ASSERT_TRUE(clickOnce(sheet, kResetViewerTool));
    last = QImage();
    ASSERT_TRUE(waitFor([&] {
        const QRect now = extentOf(picture());
        return drawn() && (now.topLeft() - opened.topLeft()).manhattanLength() <= 2 &&
               (now.bottomRight() - opened.bottomRight()).manhattanLength() <= 2;
    })) << "Reset Viewer does not frame the grid as it opened";

    const QImage shown = picture();
    const auto [top, bottom, left, right] = std::make_tuple(opened.top(), opened.bottom(), opened.left(), opened.right());
    // The far rows are drawn narrower than the near ones: looked at from above.
    const auto far = spanAt(shown, top), near = spanAt(shown, bottom);
    EXPECT_LT(far.second - far.first, near.second - near.first);

    // A vertex left of and below the middle: on a small grid its marker, on
    // a big one (which has no markers) the surface where it lies. A row's
    // drawn width goes with one over its distance, which is what places the
    // rows of the tilted grid on the picture.
    const int wantRow = n * 7 / 10, wantColumn = n / 4;
    QPoint at;
    int row = wantRow, column = wantColumn;
    if (n <= 64) {
        const auto rows = markersOf(shown, n);
        ASSERT_EQ(int(rows.size()), n) << "the markers are not all drawn";
        at = rows[size_t(row)][size_t(column)];
    } else {
        const double wFar = far.second - far.first, wNear = near.second - near.first;
        const int y = top + (bottom - top) * 7 / 10;
        const auto span = spanAt(shown, y);
        const double w = span.second - span.first;
        const double t = (1 / w - 1 / wFar) / (1 / wNear - 1 / wFar);
        row = int(std::lround(t * (n - 1)));
        at = QPoint(span.first + (span.second - span.first) / 4, y);
        column = int(std::lround(double(at.x() - span.first) / w * (n - 1)));
    }
    ASSERT_TRUE(std::abs(at.x() - kWindow.center().x()) > 40 && std::abs(at.y() - kWindow.center().y()) > 20);

    // The select tool, then the vertex dragged upwards.
    ASSERT_TRUE(clickOnce(sheet, kSelectTool));
    pointer::drag(originOf(sheet) + at, originOf(sheet) + at + QPoint(0, -40));
    ASSERT_TRUE(waitFor([&] { return picture() != shown; })) << "nothing moved";

    auto *grid = okSaveQuitAndRead<SoVRMLElevationGrid>(main, sheet, kOk, world);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->height.getNum(), n * n);
    // One vertex rose (the stretch radius is 0): the one under the pointer.
    std::vector<int> raised;
    for (int i = 0; i < n * n; i++)
        if (grid->height[i] != 0.0f)
            raised.push_back(i);
    ASSERT_EQ(raised.size(), 1u) << "heights changed at " << raised.size() << " vertices";
    EXPECT_GT(grid->height[raised[0]], 0.0f);
    // The marker is the vertex; on the surface the estimate is within a row
    // or column of it.
    const int slack = n <= 64 ? 0 : 2;
    EXPECT_LE(std::abs(raised[0] / n - row), slack) << "row " << raised[0] / n << ", wanted " << row;
    EXPECT_LE(std::abs(raised[0] % n - column), slack) << "column " << raised[0] % n << ", wanted " << column;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GridViewProgram, ::testing::Values(GridCase{10, 1.0, true}, GridCase{256, 1.0, false},
                                                                  GridCase{256, 0.1, true}));
