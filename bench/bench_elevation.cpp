// The ElevationGrid editor's operations on a 101 x 99 grid with per-vertex
// colours: a stretch over 50 rings, the full copy taken before every edit,
// and a change of the x dimension (with the grid's own rebuild).
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "editors/GridOperations.h"
#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <benchmark/benchmark.h>

namespace {

// Returns the grid holding one reference, which the caller gives back with unref().
MwElevationGrid *makeGrid()
{
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count, so registration is kept to the first call.
    static bool started = false;
    if (!started) {
        MwRegistration::init();
        started = true;
    }
    auto *g = new MwElevationGrid;
    g->ref();
    g->xDimension = 101;
    g->zDimension = 99;
    g->height.setNum(101 * 99);
    for (int i = 0; i < 101 * 99; i++)
        g->height.set1Value(i, float(i % 7) * 0.1f);
    g->rebuildGeometry();
    g->getBinding()->value = SoMaterialBinding::PER_VERTEX_INDEXED;
    gridops::EnsureColorNode(g);
    // Every third vertex is painted red, 3,333 of the 9,999.
    for (int i = 0; i < 101 * 99; i += 3)
        gridops::PaintColor(g, i, SbColor(1, 0, 0));
    // Notifications left from the set-up are worked off here, so they don't fall into the first
    // timed iteration.
    SoDB::getSensorManager()->processDelayQueue(FALSE);
    return g;
}

void drain() { SoDB::getSensorManager()->processDelayQueue(FALSE); }

void BM_ChangeHeightRadius50(benchmark::State &state)
{
    MwElevationGrid *g = makeGrid();
    GridStretchTool tool(g);
    tool.radius = 50;
    tool.tolerance = 0.001f;
    float h = 1.0f;
    for (auto _ : state) {
        // The index is 50 + 101 * 49 = 4999, column 50 of row 49: the middle of the grid, from
        // where 50 rings reach every edge. The sign of h flips so that successive calls differ.
        tool.ChangeHeight(50 + 101 * 49, h);
        h = -h;
        drain();
    }
    g->unref();
}
BENCHMARK(BM_ChangeHeightRadius50)->Unit(benchmark::kMillisecond);

void BM_SaveUndoState(benchmark::State &state)
{
    MwElevationGrid *g = makeGrid();
    GridUndoHistory history(g);
    // Nothing edits the grid between the calls, so only the saving is timed.
    for (auto _ : state)
        history.SaveUndoState();
    g->unref();
}
BENCHMARK(BM_SaveUndoState)->Unit(benchmark::kMillisecond);

void BM_DimensionChange(benchmark::State &state)
{
    MwElevationGrid *g = makeGrid();
    bool wide = false;
    for (auto _ : state) {
        GridDimensionChanger changer(g);
        // The grid starts at 101 columns, so the first pass asks for 100, the next for 101, and
        // each iteration is a real change.
        changer.SetXDimension(wide ? 101 : 100);
        wide = !wide;
        drain();
    }
    g->unref();
}
BENCHMARK(BM_DimensionChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
