/*
 * Edits an elevation grid node directly: its colours, heights, dimensions and spacings. Colours
 * are held twice in the colour node, in color by vertex or face and in rgb laid out like the face
 * set's materialIndex. ApplyRequest() turns the texts of a request into calls on
 * GridDimensionChanger, while GridStretchTool spreads height changes through StretchRing.
 * Unpainted entries are recognised by exact comparison with kGridGrey, so new entries are filled
 * with just that value.
 */
#include "editors/GridOperations.h"

#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"

#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

const SbColor kGridGrey(0.801f, 0.801f, 0.801f);

namespace gridops {

MwColor *colorNode(const MwElevationGrid *grid)
{
    SoNode *n = grid ? grid->color.getValue() : nullptr;
    return n && n->isOfType(MwColor::getClassTypeId()) ? static_cast<MwColor *>(n) : nullptr;
}

int quads(const MwElevationGrid *grid)
{
    const int x = grid->xDimension.getValue(), z = grid->zDimension.getValue();
    return x >= 2 && z >= 2 ? (x - 1) * (z - 1) : 0;
}

static int vertices(const MwElevationGrid *grid)
{
    const int x = grid->xDimension.getValue(), z = grid->zDimension.getValue();
    return x > 0 && z > 0 ? x * z : 0;
}

// Colours the grid uses: one per vertex or one per face.
static int colorCount(const MwElevationGrid *grid)
{
    return grid->colorPerVertex.getValue() ? vertices(grid) : quads(grid);
}

void PaintColor(MwElevationGrid *grid, int index, const SbColor &c)
{
    if (grid && index >= 0)
        grid->setColor(index, c);
}

void EnsureColorNode(MwElevationGrid *grid)
{
    if (!grid || colorNode(grid))
        return;
    SoMaterialBinding *binding = grid->getBinding();
    SoIndexedFaceSet *faces = grid->getFaceSet();
    int n, indices;
    // The inner binding decides and colorPerVertex is made to agree. A 3 by 3 grid gets 4 colours
    // and 4 indices per face, or 9 colours and 5 * 4 = 20 indices per vertex. Another binding
    // leaves the grid without a colour node.
    switch (binding->value.getValue()) {
    case SoMaterialBinding::OVERALL:
    case SoMaterialBinding::PER_FACE_INDEXED:
        grid->colorPerVertex = FALSE;
        binding->value = SoMaterialBinding::PER_FACE_INDEXED;
        n = indices = quads(grid);
        break;
    case SoMaterialBinding::PER_VERTEX_INDEXED:
        grid->colorPerVertex = TRUE;
        n = vertices(grid);
        indices = 5 * quads(grid);
        break;
    default:
        return;
    }
    MwColor *col = new MwColor;
    col->rgb.disconnect();
    col->color.setNum(0);
    col->rgb.setNum(0);
    grid->color.setValue(col);
    faces->materialIndex.setNum(indices);
    int32_t *mi = faces->materialIndex.startEditing();
    // The identity: each position has an inner colour to itself, so it can be recoloured without
    // touching another.
    for (int i = 0; i < indices; i++)
        mi[i] = i;
    faces->materialIndex.finishEditing();
    // The inner list is laid out like materialIndex: one entry per face or
    // per corner position, all grey.
    col->color.setNum(n);
    SbColor *c = col->color.startEditing();
    std::fill(c, c + n, kGridGrey);
    col->color.finishEditing();
    col->rgb.setNum(indices);
    SbColor *r = col->rgb.startEditing();
    std::fill(r, r + indices, kGridGrey);
    col->rgb.finishEditing();
}

bool PrepareColoring(MwElevationGrid *grid, int mode)
{
    MwColor *col = colorNode(grid);
    if (!col || (mode != 1 && mode != 2))
        return false;
    const bool perVertex = mode == 1;
    if (bool(grid->colorPerVertex.getValue()) == perVertex)
        return false;
    grid->colorPerVertex = perVertex;
    grid->getBinding()->value =
        perVertex ? SoMaterialBinding::PER_VERTEX_INDEXED : SoMaterialBinding::PER_FACE_INDEXED;
    grid->updateColorIndices();

    // Every inner colour goes grey; the painted ones are collected.
    const int innerNum = col->rgb.getNum();
    SbColor *inner = col->rgb.startEditing();
    std::fill(inner, inner + innerNum, kGridGrey);
    col->rgb.finishEditing();
    // Gathered under their old numbers and greyed before any is set again: old and new numbers
    // overlap, so a later grey would wipe a colour already moved.
    std::vector<std::pair<int, SbColor>> painted;
    const int num = col->color.getNum();
    SbColor *c = col->color.startEditing();
    for (int i = 0; i < num; i++)
        if (c[i] != kGridGrey) {
            painted.emplace_back(i, c[i]);
            c[i] = kGridGrey;
        }
    col->color.finishEditing();

    const int x = grid->xDimension.getValue();
    const int q = quads(grid);
    // Past this point x is at least 2, so the divisions below can't meet a zero.
    if (q == 0)
        return true;   // no faces to carry colours over
    for (const auto &p : painted) {
        // A row has one vertex more than it has faces, so a face's number grows by its row. With x
        // = 4, face 4 is row 1, column 1, and 4 + 4 / 3 = 5 is the vertex there.
        if (perVertex) {
            // A face's colour goes to its first corner.
            if (p.first < q)
                grid->setColor(p.first + p.first / (x - 1), p.second);
        } else {
            const int f = p.first - p.first / x;
            if (f < q)
                grid->setColor(f, p.second);
        }
    }
    return true;
}

void TrimGridFields(MwElevationGrid *grid)
{
    if (!grid)
        return;
    const int n = vertices(grid);
    if (grid->height.getNum() > n)
        grid->height.deleteValues(n);
    MwColor *col = colorNode(grid);
    if (!col)
        return;
    const int m = colorCount(grid);
    if (col->color.getNum() > m)
        col->color.deleteValues(m);
    const SbColor *c = col->color.getValues(0);
    // Also true for an empty list, so a colour node without colours is dropped as well.
    if (std::all_of(c, c + col->color.getNum(), [](const SbColor &v) { return v == kGridGrey; })) {
        col->color.setNum(0);
        col->rgb.setNum(0);
        // No Color node is what the field holds by default: nothing to write.
        grid->color.setValue(nullptr);
        // Set after the value, because setValue() clears the default flag.
        grid->color.setDefault(TRUE);
    }
}

GridChangeRequest Readouts(const MwElevationGrid *grid)
{
    GridChangeRequest r;
    if (!grid) {
        // An empty text is not the "-1" of an unchanged field: ApplyRequest() would read it as 0.
        r.xDimension = r.zDimension = r.xSpacing = r.zSpacing = r.creaseAngle = std::string();
        r.solid = false;
        return r;
    }
    r.xDimension = std::to_string(grid->xDimension.getValue());
    r.zDimension = std::to_string(grid->zDimension.getValue());
    r.xSpacing = format("%2.1f", grid->xSpacing.getValue());
    r.zSpacing = format("%2.1f", grid->zSpacing.getValue());
    r.creaseAngle = format("%1.2f", grid->creaseAngle.getValue());
    r.solid = grid->solid.getValue();
    return r;
}

// Texts are compared as they stand: "-1" skips a field, "-1.0" is a value. The z change comes
// after x and works with the new row length. The result says that a dimension or spacing was
// requested, even one equal to the old. With no grid, *spacingChanged is not written.
bool ApplyRequest(MwElevationGrid *grid, const GridChangeRequest &request, bool *spacingChanged)
{
    if (!grid)
        return false;
    bool dimension = false, spacing = false;
    GridDimensionChanger changer(grid);
    if (request.xDimension != "-1") {
        changer.SetXDimension(int(textToInt(request.xDimension)));
        dimension = true;
    }
    if (request.zDimension != "-1") {
        changer.SetZDimension(int(textToInt(request.zDimension)));
        dimension = true;
    }
    if (request.xSpacing != "-1") {
        changer.SetXSpacing(float(textToFloat(request.xSpacing)));
        spacing = true;
    }
    if (request.zSpacing != "-1") {
        changer.SetZSpacing(float(textToFloat(request.zSpacing)));
        spacing = true;
    }
    if (request.creaseAngle != "-1")
        grid->creaseAngle = float(textToFloat(request.creaseAngle));
    if (bool(grid->solid.getValue()) != request.solid)
        grid->solid = request.solid;
    if (spacingChanged)
        *spacingChanged = spacing;
    return dimension || spacing;
}

// Counts (proposed - 1) * (other - 1) quads: 71 by 71 gives 4900 and is accepted, 101 by 101 gives
// 10000 and asks, 102 by 101 gives 10100 and is refused. 5000 itself already asks.
PolygonCheck CheckPolygonCount(int64_t proposed, int64_t other, int64_t *polygons)
{
    // Wide enough for any two longs; a count beyond 64 bits saturates.
    const __int128 wide = (__int128(proposed) - 1) * (__int128(other) - 1);
    const __int128 top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    const int64_t p = int64_t(wide > top ? top : wide < bottom ? bottom : wide);
    if (polygons)
        *polygons = p;
    if (p >= kMaxPolygons + 1)
        return PolygonCheck::Refuse;
    if (p < kAskPolygons)
        return PolygonCheck::Accept;
    return PolygonCheck::Ask;
}

// Reads as far as the digits go: "12abc" gives 12, text without a leading number gives 0.
int64_t textToInt(const std::string &text) { return std::strtoll(text.c_str(), nullptr, 10); }

double textToFloat(const std::string &text) { return std::atof(text.c_str()); }

// fmt must hold one conversion for a double; a result over 63 characters is cut short.
std::string format(const char *fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace gridops

// ---------------------------------------------------------------------------

GridStretchTool::GridStretchTool(MwElevationGrid *grid) : m_grid(grid)
{
    if (m_grid)
        m_grid->ref();
}

GridStretchTool::~GridStretchTool()
{
    if (m_grid)
        m_grid->unref();
}

bool GridStretchTool::AddVertex(int index)
{
    try {
        m_selected.push_back(index);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void GridStretchTool::ClearSelection() { m_selected.clear(); }

void GridStretchTool::SetHeight(int index, float height)
{
    if (m_selected.empty()) {
        ChangeHeight(index, height);
        return;
    }
    // The given index is ignored here. Each vertex spreads over the heights the one before it
    // left, so order matters where rings overlap, and a vertex selected twice spreads twice.
    for (int s : m_selected)
        ChangeHeight(s, height);
}

namespace {

// The square ring that grows around a stretched height, one cell a turn,
// clipped at the grid's edges. Each side's height runs from the value set
// towards the heights already there; a side on the grid's edge copies its
// inner neighbours instead.
class StretchRing {
public:
    // Going down a row adds X to a position, so LL lies at or after UL in the list. The corners
    // and running values start from the changed vertex, whose new height must already be written.
    StretchRing(float *height, int count, int columns, int index, float tolerance)
        : m_height(height), N(count), X(columns), s(index), tol(tolerance),
          below(index + columns < count), above(index > columns),
          notLastColumn(index % columns != columns - 1), notFirstColumn(index % columns != 0),
          LL(index), LR(index), UR(index), UL(index)
    {
        vLL = vLR = vUR = vUL = height[index];
    }

    // Moves the four corners out by a cell where the grid allows.
    void grow()
    {
        // Around vertex 12 of a 5 by 5 grid the first turn gives LL 16, LR 18, UR 8, UL 6; the
        // second 20, 24, 4, 0. LR sets bottomDone and UL sets topDone after LL and UR have moved,
        // so those two take back their own step in that turn.
        if (below) {
            if (!bottomDone) {
                LL += X;
                if (LL >= N)
                    LL -= X;
            }
            if (!leftDone && LL % X != 0)
                LL -= 1;
        }
        if (below && !bottomDone) {
            LR += X;
            if (LR >= N) {
                bottomDone = true;
                LR -= X;
            }
        }
        if (notLastColumn && !rightDone && LR % X != X - 1)
            LR += 1;
        if (above && !topDone) {
            UR -= X;
            if (UR < 1)
                UR += X;
        }
        if (notLastColumn && !rightDone) {
            if (UR % X == X - 1)
                rightDone = true;
            else
                UR += 1;
        }
        if (above && !topDone) {
            UL -= X;
            if (UL < 1) {
                topDone = true;
                UL += X;
            }
        }
        if (notFirstColumn && !leftDone) {
            if (UL % X == 0)
                leftDone = true;
            else
                UL -= 1;
        }
    }

    // Writes the ring's four sides, each value blended by `t`.
    void writeSides(float t)
    {
        // Bottom side, left to right.
        if (below) {
            // A side writes its starting corner and leaves its end to the next: corners 16, 18, 8
            // and 6 give 16 17, 18 13, 8 7 and 6 11. So blend() still finds a corner's old height
            // when its side begins.
            if (blend(vLL, LL, t))
                for (int i = LL; i < LR; i++)
                    put(i, vLL);
        } else {
            // This side lies on the row of s itself, so s is passed over to keep the height just
            // set.
            for (int i = LL; i < LR; i++)
                if (i != s && i - X >= 0)
                    put(i, at(i - X));
        }
        // Right side, bottom to top.
        if (notLastColumn) {
            if (blend(vLR, LR, t))
                for (int i = LR; i > UR; i -= X)
                    put(i, vLR);
        } else {
            for (int i = LR; i > UR; i -= X)
                if (i != s)
                    put(i, at(i - 1));
        }
        // Top side, right to left.
        if (above) {
            if (blend(vUR, UR, t))
                for (int i = UR; i > UL; i--)
                    put(i, vUR);
        } else {
            for (int i = UR; i > UL; i--)
                if (i != s && i + X < N)
                    put(i, at(i + X));
        }
        // Left side, top to bottom.
        if (notFirstColumn) {
            if (blend(vUL, UL, t))
                for (int i = UL; i < LL; i += X)
                    put(i, vUL);
        } else {
            for (int i = UL; i < LL; i += X)
                if (i != s)
                    put(i, at(i + 1));
        }
    }

private:
    float at(int i) const { return i >= 0 && i < N ? m_height[i] : 0.0f; }
    void put(int i, float v)
    {
        if (i >= 0 && i < N)
            m_height[i] = v;
    }
    // Moves the running value v of one side towards the height at its corner;
    // TRUE when the side is to be written with v.
    bool blend(float &v, int corner, float t) const
    {
        // From 10 towards 0 with t = 0.621, v becomes 10 - 6.21 = 3.79 and carries on to the next
        // ring. Within the tolerance v takes the corner's height, and the next ring starts from
        // that.
        const float diff = v - at(corner);
        if (diff > tol || diff < -tol) {
            v = v - diff * t;
            return true;
        }
        v = at(corner);
        return false;
    }

    float *m_height;
    const int N, X, s;
    const float tol;
    const bool below, above, notLastColumn, notFirstColumn;
    int LL, LR, UR, UL;
    float vLL, vLR, vUR, vUL;
    bool bottomDone = false, rightDone = false, topDone = false, leftDone = false;
};

}  // namespace

void GridStretchTool::ChangeHeight(int s, float h)
{
    if (!m_grid)
        return;
    const int X = m_grid->xDimension.getValue();
    const int Z = m_grid->zDimension.getValue();
    if (X < 1 || Z < 1)
        return;
    // Multiplied in 64 bits, as X * Z may exceed an int. A height list shorter than the grid sets
    // the limit instead.
    const int N = std::min<int64_t>(int64_t(X) * Z, m_grid->height.getNum());
    if (s < 0 || s >= N)
        return;
    const int R = radius;
    float *height = m_grid->height.startEditing();
    height[s] = h;
    StretchRing ring(height, N, X, s, tolerance);
    for (int r = 1; r <= R; r++) {
        ring.grow();
        // The logarithm's argument falls to 5 at the outermost ring, so t stays below 1 and no
        // side overshoots. With radius 2 the factors are 0.558 and 0.621: a 10 set among zeros
        // falls to 4.42, then 1.67.
        ring.writeSides(float(1.0 / std::log(double(R - r + 5))));
    }
    m_grid->height.finishEditing();
}

// ---------------------------------------------------------------------------

template class NodeUndoHistory<MwElevationGrid>;

// ---------------------------------------------------------------------------

GridDimensionChanger::GridDimensionChanger(MwElevationGrid *grid) : m_grid(grid)
{
    if (m_grid)
        m_grid->ref();
}

GridDimensionChanger::~GridDimensionChanger()
{
    if (m_grid)
        m_grid->unref();
}

// How many colours the grid used before one dimension changed from `old`:
// the colours from there on are new. Per-vertex colours keep their vertex
// numbers, so they are counted in vertices, not in faces.
static int oldColorCount(const MwElevationGrid *grid, int old, int other)
{
    // Clamped, or two negative sizes would multiply to a positive count. Growing 3 by 3 to 4 by 3
    // makes vertex colours new from 9 of 12, face colours from 4 of 6.
    old = std::max(0, old);
    other = std::max(0, other);
    if (grid->colorPerVertex.getValue())
        return old * other;
    return std::max(0, old - 1) * std::max(0, other - 1);
}

// The heights are a list of rows of x values: with a new row length each
// height stays at its row and column, the new columns at `fill` and the
// columns cut off gone.
static void keepRowsAndColumns(SoMFFloat &values, int oldX, int newX, int z, float fill)
{
    if (oldX == newX || oldX < 1 || newX < 1 || z < 1)
        return;
    const int had = values.getNum();
    std::vector<float> moved(size_t(newX) * size_t(z), fill);
    const float *v = values.getValues(0);
    // Heights 1 2 3 4 5 6 in rows of 3 become 1 2 3 0 4 5 6 0 in rows of 4 with a fill of 0, or 1
    // 2 4 5 in rows of 2.
    for (int row = 0; row < z; row++)
        for (int col = 0; col < std::min(oldX, newX); col++) {
            const int from = row * oldX + col;
            if (from < had)
                moved[size_t(row) * size_t(newX) + size_t(col)] = v[from];
        }
    values.setNum(int(moved.size()));
    values.setValues(0, int(moved.size()), moved.data());
}

void GridDimensionChanger::SetXDimension(int n)
{
    if (!m_grid)
        return;
    const int old = m_grid->xDimension.getValue();
    // Off while heights, dimension and geometry disagree; the callback for x is therefore called
    // by hand before they go back on.
    m_grid->attachSensors(FALSE);
    keepRowsAndColumns(m_grid->height, old, n, m_grid->zDimension.getValue(), 0.0f);
    m_grid->xDimension = n;
    m_grid->rebuildGeometry();
    m_grid->updateColorIndices();
    MwElevationGrid::xDimensionChangedCB(m_grid, nullptr);
    m_grid->attachSensors(TRUE);
    // Comes last, as PadColors() counts with the new dimension. After shrinking, the start is not
    // below that count and nothing is painted.
    PadColors(oldColorCount(m_grid, old, m_grid->zDimension.getValue()));
}

void GridDimensionChanger::SetZDimension(int n)
{
    if (!m_grid)
        return;
    const int old = m_grid->zDimension.getValue();
    m_grid->attachSensors(FALSE);
    // A row starts at row * x whatever z is, so existing heights stay in place, unlike in
    // SetXDimension(), and new rows just need padding.
    m_grid->zDimension = n;
    m_grid->padHeights();
    m_grid->rebuildGeometry();
    m_grid->updateColorIndices();
    m_grid->attachSensors(TRUE);
    PadColors(oldColorCount(m_grid, old, m_grid->xDimension.getValue()));
}

void GridDimensionChanger::SetXSpacing(float v)
{
    if (!m_grid)
        return;
    // Spacing changes no vertex or face numbers, so heights and colours are left alone.
    m_grid->xSpacing = v;
    m_grid->rebuildGeometry();
}

void GridDimensionChanger::SetZSpacing(float v)
{
    if (!m_grid)
        return;
    m_grid->zSpacing = v;
    m_grid->rebuildGeometry();
}

void GridDimensionChanger::PadColors(int from)
{
    if (!gridops::colorNode(m_grid))
        return;
    const int count = gridops::colorCount(m_grid);
    for (int i = std::max(0, from); i < count; i++)
        m_grid->setColor(i, kGridGrey);
}
