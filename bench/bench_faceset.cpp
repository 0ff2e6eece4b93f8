// The IndexedFaceSet editor's list work: merging 5,000 colours (quadratic),
// dropping unreferenced colours under 50,000 indices, and deleting a face,
// splitting an edge and building the edge overlay on a 50,000-entry
// coordIndex (10,000 quads on a 101 x 101 point grid).
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "editors/FaceSetOperations.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void start()
{
    static bool started = false;
    if (!started) {
        MwRegistration::init();
        started = true;
    }
}

void drain() { SoDB::getSensorManager()->processDelayQueue(FALSE); }

// 10,000 quads (50,000 coordIndex entries), per-face colours.
MwIndexedFaceSet *makeQuads()
{
    start();
    auto *node = new MwIndexedFaceSet;
    node->ref();
    auto *c = new MwCoordinate;
    std::vector<SbVec3f> p;
    for (int z = 0; z <= 100; z++)
        for (int x = 0; x <= 100; x++)
            p.emplace_back(float(x), float(z), 0.0f);
    c->point.setValues(0, int(p.size()), p.data());
    node->coord.setValue(c);
    std::vector<int32_t> ci;
    for (int z = 0; z < 100; z++)
        for (int x = 0; x < 100; x++) {
            const int a = z * 101 + x;
            ci.insert(ci.end(), {a, a + 1, a + 102, a + 101, -1});
        }
    node->coordIndex.setNum(0);
    node->coordIndex.setValues(0, int(ci.size()), ci.data());
    node->colorPerVertex = FALSE;
    node->forceRebuild();
    return node;
}

// 5,000 colours, every tenth repeated; `indices` per-face entries over them.
void colourNode(MwIndexedFaceSet *node, int indices, std::vector<SbColor> &colours, std::vector<int32_t> &index)
{
    colours.clear();
    for (int i = 0; i < 5000; i++)
        colours.emplace_back(float(i % 4500) / 4500.0f, 0.5f, 0.25f);
    index.clear();
    for (int i = 0; i < indices; i++)
        index.push_back((i * 7) % 4000);
    auto *c = new MwColor;
    node->color.setValue(c);
}

void setColours(MwIndexedFaceSet *node, const std::vector<SbColor> &colours, const std::vector<int32_t> &index)
{
    auto *c = static_cast<MwColor *>(node->color.getValue());
    c->color.setNum(0);
    c->color.setValues(0, int(colours.size()), colours.data());
    node->colorIndex.setNum(0);
    node->colorIndex.setValues(0, int(index.size()), index.data());
}

// Runs `work` on a colour keeper of the quads with 5,000 colours and
// `indices` colour indices, the colours put back before each run.
template <class Work>
void colourBenchmark(benchmark::State &state, int indices, Work work)
{
    MwIndexedFaceSet *node = makeQuads();
    std::vector<SbColor> colours;
    std::vector<int32_t> index;
    colourNode(node, indices, colours, index);
    FaceColorKeeper keeper;
    keeper.Attach(node);
    for (auto _ : state) {
        state.PauseTiming();
        setColours(node, colours, index);
        drain();
        state.ResumeTiming();
        work(keeper);
    }
    node->unref();
}

void BM_MergeDuplicateColors5000(benchmark::State &state)
{
    colourBenchmark(state, 10000, [](FaceColorKeeper &k) { k.MergeDuplicateColors(); });
}
BENCHMARK(BM_MergeDuplicateColors5000)->Unit(benchmark::kMillisecond);

void BM_RemoveUnreferencedColors5000x50000(benchmark::State &state)
{
    colourBenchmark(state, 50000, [](FaceColorKeeper &k) { k.RemoveUnreferencedColors(); });
}
BENCHMARK(BM_RemoveUnreferencedColors5000x50000)->Unit(benchmark::kMillisecond);

// An open editor on the quads whose points are its own.
struct Editing {
    Editing()
    {
        node = makeQuads();
        auto *root = new SoSeparator;
        root->ref();
        root->addChild(node);
        model.Open(node, root);
        root->unref();
        backup = new MwIndexedFaceSet;
        backup->ref();
        backup->copyFrom(node);
    }
    ~Editing()
    {
        backup->unref();
        node->unref();
    }
    void restore()
    {
        node->copyFrom(backup);
        drain();
    }
    MwIndexedFaceSet *node;
    MwIndexedFaceSet *backup;
    FaceSetEditModel model;
};

void BM_DeleteSelectedFace(benchmark::State &state)
{
    Editing e;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        e.model.selectedFace[0] = 5000;
        state.ResumeTiming();
        e.model.DeleteSelectedFace();
    }
}
BENCHMARK(BM_DeleteSelectedFace)->Unit(benchmark::kMillisecond);

void BM_SplitEdgeAt(benchmark::State &state)
{
    Editing e;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        state.ResumeTiming();
        e.model.SplitEdgeAt(5050, 5051, SbVec3f(50.5f, 50, 0));
    }
}
BENCHMARK(BM_SplitEdgeAt)->Unit(benchmark::kMillisecond);

void BM_BuildEdges(benchmark::State &state)
{
    MwIndexedFaceSet *node = makeQuads();
    SoMFInt32 edges;
    for (auto _ : state)
        benchmark::DoNotOptimize(faceset::BuildEdges(node->coordIndex, edges));
    node->unref();
}
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
