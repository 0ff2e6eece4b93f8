// Building generated geometry: a 256 x 256 elevation grid with one colour
// per vertex, and an extrusion of 1,000 spine points with a 64-point
// cross-section.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_RebuildColouredGrid(benchmark::State &state)
{
    MwRegistration::init();
    const int side = 256;
    MwElevationGrid *grid = new MwElevationGrid;
    grid->ref();
    MwColor *colour = new MwColor;
    std::vector<SbColor> colours;
    std::vector<float> heights;
    // Values run row by row, x fastest, so index 300 is column 44 of row 1: red 44/256, green
    // 1/256.
    for (int i = 0; i < side * side; i++) {
        colours.emplace_back((i % side) / float(side), (i / side) / float(side), 0.5f);
        heights.push_back(std::sin(i * 0.01f));
    }
    colour->color.setValues(0, static_cast<int>(colours.size()), colours.data());
    // Comes before the fields are filled, so that the setup runs with the sensors detached and the
    // loop makes the rebuild calls itself.
    grid->attachSensors(FALSE);
    grid->color.setValue(colour);
    grid->xDimension = side;
    grid->zDimension = side;
    grid->height.setValues(0, static_cast<int>(heights.size()), heights.data());
    for (auto _ : state) {
        // What the grid editor runs after a dimension change.
        grid->rebuildGeometry();
        grid->updateColorIndices();
        // Called directly as a plain function: the grid goes in as the user data and there is no
        // sensor to pass.
        MwElevationGrid::xDimensionChangedCB(grid, nullptr);
    }
    grid->unref();
}
BENCHMARK(BM_RebuildColouredGrid)->Unit(benchmark::kMillisecond);

void BM_BuildLongExtrusion(benchmark::State &state)
{
    MwRegistration::init();
    MwExtrusion *e = new MwExtrusion;
    e->ref();
    e->attachSensors(FALSE);
    std::vector<SbVec2f> section;
    for (int j = 0; j < 64; j++) {
        // The negative angle takes the points clockwise. j ends at 63, one step of 5.625 degrees
        // short of a full turn, so the first point is not repeated at the end.
        const float a = -6.2831853f * j / 64;
        section.emplace_back(std::cos(a), std::sin(a));
    }
    std::vector<SbVec3f> spine;
    // A helix of radius 10 that climbs to 99.9 in just under eight turns (999 steps of 0.05
    // radians).
    for (int i = 0; i < 1000; i++)
        spine.emplace_back(std::cos(i * 0.05f) * 10, i * 0.1f, std::sin(i * 0.05f) * 10);
    e->crossSection.setValues(0, 64, section.data());
    // setValues lengthens a field but does not shorten it; setNum fixes the count at 64 whatever
    // the field held before.
    e->crossSection.setNum(64);
    e->spine.setValues(0, 1000, spine.data());
    for (auto _ : state) {
        e->buildPoints();
        e->buildFaces();
    }
    e->unref();
}
BENCHMARK(BM_BuildLongExtrusion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
