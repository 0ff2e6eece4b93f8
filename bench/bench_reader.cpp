// Reading and writing worlds, side by side with the scene library's own
// VRML 2.0 reader (which builds its own classes) on the same file:
//   - a large world (about 45 MB): 200 Transforms, each holding a Shape whose
//     IndexedFaceSet is a 60 x 60 grid with per-vertex colours and a shared
//     Appearance, plus 20 PositionInterpolators driven by one TimeSensor;
//   - a world of 20,000 small nodes, for the cost per node.
// QB_BENCH_SMALL=1 shrinks both (for a quick run).
#include "bench/BenchWorlds.h"
#include "core/MwGzip.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchworlds::small;

std::string bigWorld() { return benchworlds::faceSetWorld(small() ? 4 : 200); }

// Each turn of the loop writes four nodes (Transform, Group, DirectionalLight, WorldInfo), so
// 5,000 turns give the 20,000 nodes and a small run gives 1,000.
std::string manyNodes()
{
    const int count = small() ? 250 : 5000;
    std::string t = "#VRML V2.0 utf8\n";
    for (int i = 0; i < count; i++) {
        t += "Transform { translation 1 2 3 children [ Group { children [ DirectionalLight { } ";
        t += "WorldInfo { title \"w\" } ] } ] }\n";
    }
    return t;
}

struct Files {
    std::string folder, plain, packed, nodes;
    Files()
    {
        char tmpl[] = "/tmp/qbbench-XXXXXX";
        folder = mkdtemp(tmpl);
        plain = folder + "/big.wrl";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file; gzip_file below is given only the path and needs the file complete.
        std::ofstream(plain) << bigWorld();
        // A writable copy of the name, with one more char for the terminating zero. The path kept
        // in packed is read back from this buffer after the call.
        std::vector<char> out(packedName().size() + 1);
        std::strcpy(out.data(), packedName().c_str());
        gzip_file(plain.c_str(), out.data(), 0);
        packed = out.data();
        nodes = folder + "/nodes.wrl";
        std::ofstream(nodes) << manyNodes();
    }
    std::string packedName() const { return folder + "/big.wrl.gz"; }
};

// The worlds are generated and written once, at the first call, and shared by the benchmarks.
// Callers ask for a path before their timed loop starts, so neither this nor the class
// registration counts in a result.
const Files &files()
{
    MwRegistration::init();
    static Files f;
    return f;
}

void readWith(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        SoNode *n = MwRuntime::readFile(path.c_str(), TRUE);
        if (!n) {
            state.SkipWithError("the world did not read");
            return;
        }
        // Taking and dropping a reference frees the world, so the time covers the read and the
        // release; without the pair each pass would leave its nodes in memory.
        n->ref();
        n->unref();
    }
}

void BM_ReadWorld(benchmark::State &state) { readWith(state, files().plain); }
void BM_ReadWorldGzip(benchmark::State &state) { readWith(state, files().packed); }
void BM_ReadManyNodes(benchmark::State &state) { readWith(state, files().nodes); }

void BM_LibraryVrmlReader(benchmark::State &state)
{
    const std::string &path = files().plain;
    for (auto _ : state) {
        // Reading uses up a SoInput, so each pass opens a new one, and the opening counts in the
        // time.
        SoInput in;
        if (!in.openFile(path.c_str())) {
            state.SkipWithError("cannot open");
            return;
        }
        SoSeparator *root = SoDB::readAll(&in);
        if (!root) {
            state.SkipWithError("the library did not read the world");
            return;
        }
        root->ref();
        root->unref();
    }
}

void BM_WriteWorld(benchmark::State &state)
{
    SoNode *n = MwRuntime::readFile(files().plain.c_str(), TRUE);
    if (!n) {
        state.SkipWithError("the world did not read");
        return;
    }
    // The reference on the root keeps its children alive: nodes holds bare pointers to them,
    // needed until the unref at the end. The read is done before the loop, so only the writing is
    // timed.
    n->ref();
    SoSeparator *root = static_cast<SoSeparator *>(n);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < root->getNumChildren(); i++)
        nodes.push_back(root->getChild(i));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    n->unref();
}

BENCHMARK(BM_LibraryVrmlReader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadWorldGzip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadManyNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
