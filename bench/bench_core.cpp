// Reading and writing node bodies: 20,000 data nodes carrying 100,000
// multiple values in all.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The four kinds take turns by i % 4, 5,000 nodes of each with five values apiece. Two kinds
// separate their values with commas and two with blanks only, so the reader meets both forms.
std::string makeWorld()
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 20000; i++) {
        switch (i % 4) {
        case 0:
            text += "Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0.5 0.5 1 ] }\n";
            break;
        case 1:
            text += "Color { color [ 1 0 0 0 1 0 0 0 1 1 1 0 0.2 0.4 0.6 ] }\n";
            break;
        case 2:
            text += "TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1, 0.5 0.5 ] }\n";
            break;
        default:
            text += "Normal { vector [ 0 0 1 0 1 0 1 0 0 0 0 -1 0 -1 0 ] }\n";
            break;
        }
    }
    return text;
}

void BM_ReadDataNodes(benchmark::State &state)
{
    MwRegistration::init();
    // The text is built once outside the loop, so the timing covers parsing and, through the unref
    // below, freeing the nodes.
    const std::string text = makeWorld();
    for (auto _ : state) {
        SoSeparator *root = mwParseVrml(text);
        benchmark::DoNotOptimize(root);
        if (root)
            root->unref();
    }
}
BENCHMARK(BM_ReadDataNodes)->Unit(benchmark::kMillisecond);

void BM_WriteDataNodes(benchmark::State &state)
{
    MwRegistration::init();
    SoSeparator *root = mwParseVrml(makeWorld());
    // These are plain pointers without references of their own; root keeps the children alive, so
    // it is released only after the loop.
    std::vector<SoNode *> nodes;
    for (int i = 0; i < root->getNumChildren(); i++)
        nodes.push_back(root->getChild(i));
    for (auto _ : state) {
        // The children are passed as a flat list, so the separator around them is not among the
        // nodes handed to the writer.
        std::string out = mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
        benchmark::DoNotOptimize(out);
    }
    root->unref();
}
BENCHMARK(BM_WriteDataNodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
