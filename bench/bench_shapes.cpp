// Building and drawing large face sets and many shapes in the off-screen
// GL context.
#include "nodes/MwAppearance.h"
#include "nodes/MwBox.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "bench/BenchGl.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A grid of quads split into `triangles` triangles, with one colour per point.
MwIndexedFaceSet *makeFaceSet(int triangles)
{
    // One more than the rounded-down root, so side * side quads always cover triangles / 2: 200000
    // gives 316 + 1 = 317, and 317 * 317 = 100489 quads hold the 100000 needed.
    const int side = 1 + static_cast<int>(std::sqrt(triangles / 2.0));
    MwCoordinate *coord = new MwCoordinate;
    MwColor *colour = new MwColor;
    std::vector<SbVec3f> pts;
    std::vector<SbColor> cols;
    // Inclusive bounds: side quads need side + 1 points a row, so 318 * 318 = 101124 points for
    // side 317. Colours are pushed in the same order, so one index serves both.
    for (int y = 0; y <= side; y++)
        for (int x = 0; x <= side; x++) {
            pts.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
            cols.emplace_back(x / float(side), y / float(side), 0.5f);
        }
    coord->point.setValues(0, static_cast<int>(pts.size()), pts.data());
    colour->color.setValues(0, static_cast<int>(cols.size()), cols.data());
    std::vector<int32_t> idx;
    for (int t = 0; t < triangles; t++) {
        // Triangles 2q and 2q + 1 share quad q, counted along the rows; the last row may stay
        // partly unused.
        const int q = t / 2, x = q % side, y = q / side;
        // Corners run counter-clockwise from the lower left. With side 317, quad 0 has a = 0, b =
        // 1, c = 319, d = 318, giving the faces 0 1 319 and 0 319 318, each ended by -1.
        const int a = y * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
        if (t % 2 == 0)
            idx.insert(idx.end(), {a, b, c, -1});
        else
            idx.insert(idx.end(), {a, c, d, -1});
    }
    MwIndexedFaceSet *fs = new MwIndexedFaceSet;
    fs->coord.setValue(coord);
    fs->color.setValue(colour);
    fs->coordIndex.setValues(0, static_cast<int>(idx.size()), idx.data());
    return fs;
}

void BM_FaceSetBuild200k(benchmark::State &state)
{
    MwIndexedFaceSet *fs = makeFaceSet(200000);
    fs->ref();
    // The build and the first use of its index connections.
    SoGetBoundingBoxAction bba(SbViewportRegion(256, 256));
    for (auto _ : state) {
        // Forced in each round, so that every iteration pays for a build and not just the first.
        fs->forceRebuild();
        bba.apply(fs);
    }
    fs->unref();
}
BENCHMARK(BM_FaceSetBuild200k)->Unit(benchmark::kMillisecond);

void BM_FaceSetDraw200k(benchmark::State &state)
{
    MwIndexedFaceSet *fs = makeFaceSet(200000);
    // Built ahead of the loop, which keeps this build out of the timed frames.
    fs->rebuild();
    SoSeparator *root = qbgl::withCameraAndLight(fs, 256, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(qbgl::render(root, 256, 256));
    root->unref();
}
BENCHMARK(BM_FaceSetDraw200k)->Unit(benchmark::kMillisecond);

void BM_DrawTwoThousandShapes(benchmark::State &state)
{
    SoSeparator *scene = new SoSeparator;
    for (int i = 0; i < 2000; i++) {
        // A separator per item keeps its translation from adding to that of the next one.
        SoSeparator *item = new SoSeparator;
        SoTransform *t = new SoTransform;
        // 50 columns by 40 rows, 3 units apart: item 1999 lands at (147, 117).
        t->translation.setValue(static_cast<float>(i % 50) * 3, static_cast<float>(i / 50) * 3, 0);
        item->addChild(t);
        MwShape *shape = new MwShape;
        MwAppearance *app = new MwAppearance;
        // Each shape gets its own appearance and material nodes, none shared, though the colours
        // repeat every seven items.
        MwMaterial *mat = new MwMaterial;
        mat->diffuseColor.setValue(static_cast<float>(i % 7) / 7, 0.5f, 0.5f);
        app->addChild(mat);
        shape->addNode(app);
        shape->addNode(new MwBox);
        item->addChild(shape);
        scene->addChild(item);
    }
    benchgl::timeFrames(state, scene, 256, 256);
}
BENCHMARK(BM_DrawTwoThousandShapes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return benchgl::runWithEngine(argc, argv); }
