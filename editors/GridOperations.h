// The editing operations of the ElevationGrid editor, on the node itself and
// without any widget: height stretching with fall-off, one level of undo and
// redo, dimension and spacing changes, vertex and face colouring, the polygon
// limit and the trimming done when the editor closes with OK.
#pragma once

#include <Inventor/SbColor.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editors/NodeUndoHistory.h"

class MwElevationGrid;
class MwColor;

// The grey of unpainted vertices and faces.
extern const SbColor kGridGrey;

// What the Elevation page asks the window to change; "-1" leaves a text's
// field unchanged, solid is always applied. The window fills the same record
// for the page's read-outs.
struct GridChangeRequest {
    std::string xDimension = "-1";
    std::string zDimension = "-1";
    std::string xSpacing = "-1";
    std::string zSpacing = "-1";
    std::string creaseAngle = "-1";
    bool solid = false;
};

// Selected vertices and the height change that spreads over rings of
// neighbours around each of them.
class GridStretchTool {
public:
    explicit GridStretchTool(MwElevationGrid *grid);
    ~GridStretchTool();
    GridStretchTool(const GridStretchTool &) = delete;
    GridStretchTool &operator=(const GridStretchTool &) = delete;

    bool AddVertex(int index);   // no duplicate check
    void ClearSelection();
    const std::vector<int> &selection() const { return m_selected; }
    // Without a selection only `index` moves; with one, every selected vertex.
    void SetHeight(int index, float height);
    // Sets vertex s to height h; ring r = 1..radius around it moves from the
    // previous ring's value towards the heights already there by
    // 1 / ln(radius - r + 5), a side within the tolerance of its running
    // value staying as it is.
    void ChangeHeight(int s, float h);

    float tolerance = 0.001f;
    int radius = 0;

private:
    std::vector<int> m_selected;
    MwElevationGrid *m_grid;
};

// One level of undo and one of redo, each a full copy of the grid.
class GridUndoHistory : public NodeUndoHistory<MwElevationGrid> {
public:
    using NodeUndoHistory::NodeUndoHistory;
};
extern template class NodeUndoHistory<MwElevationGrid>;

// Dimension and spacing changes that keep the colours in step.
class GridDimensionChanger {
public:
    explicit GridDimensionChanger(MwElevationGrid *grid);
    ~GridDimensionChanger();
    GridDimensionChanger(const GridDimensionChanger &) = delete;
    GridDimensionChanger &operator=(const GridDimensionChanger &) = delete;

    void SetXDimension(int n);
    void SetZDimension(int n);
    void SetXSpacing(float v);
    void SetZSpacing(float v);
    // Colours from `from` to the end of what the grid uses become grey.
    void PadColors(int from);

private:
    MwElevationGrid *m_grid;
};

namespace gridops {

MwColor *colorNode(const MwElevationGrid *grid);
int quads(const MwElevationGrid *grid);

// Gives a grid without a Color node an all-grey one, per vertex or per face
// as its inner binding says.
void EnsureColorNode(MwElevationGrid *grid);
// Sets colour `index` (a vertex or a face) and the inner colours that show it.
void PaintColor(MwElevationGrid *grid, int index, const SbColor &c);
// Switches the colours to per vertex (mode 1) or per face (mode 2), moving
// each painted face to its first corner vertex, or each painted vertex to the
// face it starts. FALSE when nothing had to change.
bool PrepareColoring(MwElevationGrid *grid, int mode);
// After OK: heights and colours cut to the grid; an all-grey Color node is
// dropped.
void TrimGridFields(MwElevationGrid *grid);

// The read-outs the Elevation page shows.
GridChangeRequest Readouts(const MwElevationGrid *grid);
// Applies a request to the grid. TRUE when a dimension or a spacing changed.
bool ApplyRequest(MwElevationGrid *grid, const GridChangeRequest &request, bool *spacingChanged = nullptr);

// The polygon limit of a proposed dimension against the other one.
enum class PolygonCheck { Accept, Ask, Refuse };
PolygonCheck CheckPolygonCount(int64_t proposed, int64_t other, int64_t *polygons);
constexpr int64_t kMaxPolygons = 10000;
constexpr int64_t kAskPolygons = 5000;

// The C library's atol and atof over a std::string (64-bit atol).
int64_t textToInt(const std::string &text);
double textToFloat(const std::string &text);
std::string format(const char *fmt, double v);

}  // namespace gridops
