// Importing a 100,000-triangle OBJ file (filter, then converter) and drawing
// a scene of 500 LODs in the off-screen GL context.
#include "core/MwRuntime.h"
#include "nodes/MwImportConverter.h"
#include "nodes/MwImportFilter.h"
#include "nodes/MwLOD.h"
#include "nodes/MwTransform.h"
#include "bench/BenchGl.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// A grid of quads written as 100,000 triangles.
std::string writeObj()
{
    const std::string path = qbtest::makeTempFolder() + "/grid.obj";
    std::ofstream out(path);
    // Each quad gives two triangles, so 50,000 quads are needed. The root, 223.6, rounds up to
    // 224, and 224 x 224 = 50,176 quads are slightly too many.
    const int side = static_cast<int>(std::ceil(std::sqrt(50000.0)));
    for (int y = 0; y <= side; y++)
        for (int x = 0; x <= side; x++)
            out << "v " << x << " " << y << " " << ((x * 7 + y * 3) % 5) * 0.1 << "\n";
    // Both loops test the count, since the inner test alone would only end a row. The limit falls
    // in the last row (y = 223) after 48 quads.
    int triangles = 0;
    for (int y = 0; y < side && triangles < 100000; y++)
        for (int x = 0; x < side && triangles < 100000; x++) {
            // OBJ counts vertices from 1, and a row holds side + 1 = 225 of them. The quad at x =
            // 0, y = 0 therefore has a = 1, b = 2, c = 227 and d = 226, going round its edge.
            const int a = y * (side + 1) + x + 1, b = a + 1, c = a + side + 2, d = a + side + 1;
            out << "f " << a << " " << b << " " << c << "\n";
            // Shares the diagonal a-c with the first triangle and keeps the same winding, so both
            // face the same way.
            out << "f " << a << " " << c << " " << d << "\n";
            triangles += 2;
        }
    return path;
}

void BM_ImportObj100kFilter(benchmark::State &state)
{
    const std::string path = writeObj();
    for (auto _ : state) {
        SoNode *scene = MwImportFilter::read(path.c_str());
        // Taking and dropping a reference destroys a scene that came with none, so that freeing
        // the nodes counts in the time as well.
        scene->ref();
        scene->unref();
    }
}
BENCHMARK(BM_ImportObj100kFilter)->Unit(benchmark::kMillisecond);

void BM_ImportObj100kConverter(benchmark::State &state)
{
    const std::string path = writeObj();
    SoNode *scene = MwImportFilter::read(path.c_str());
    scene->ref();
    for (auto _ : state) {
        // A new converter each round, so that no state passes from one conversion to the next; the
        // scene is read once, outside the timing.
        MwImportConverter converter;
        benchmark::DoNotOptimize(converter.convert(scene));
    }
    scene->unref();
}
BENCHMARK(BM_ImportObj100kConverter)->Unit(benchmark::kMillisecond);

void BM_DrawFiveHundredLods(benchmark::State &state)
{
    SoSeparator *scene = new SoSeparator;
    for (int i = 0; i < 500; i++) {
        // The LODs stand 3 apart in 20 rows of 25: number 37 is column 12 of row 1, at 36 3 0.
        // Each shows the sphere nearer than 20, the box up to 60 and an empty group beyond.
        std::string text = "Transform { translation " + std::to_string((i % 25) * 3) + " " +
                           std::to_string((i / 25) * 3) +
                           " 0 children LOD { range [ 20 60 ] level [ Shape { geometry Sphere { } }"
                           " Shape { geometry Box { } } Group { } ] } }";
        SoNode *n = qbtest::parseOne(text);
        scene->addChild(n);
        // addChild took a reference for the scene, so the one that came with the parsed node is
        // given up here.
        n->unref();
    }
    benchgl::timeFrames(state, scene, 256, 256);
}
BENCHMARK(BM_DrawFiveHundredLods)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return benchgl::runWithEngine(argc, argv); }
