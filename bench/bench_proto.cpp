// 1,000 instances of a PROTO whose body holds 200 nodes, then one edit of
// the PROTO: every instance is rebuilt by writing and reading its body.
//
// Then reading worlds of many PROTOs against the scene library's own VRML
// 2.0 reader (SoDB::readAll) on the same files: a chain of 1,000 PROTOs,
// each one's body an instance of the one before, 2,000 instances of an
// animated PROTO, and 2,000 PROTOs of names of their own. Each read runs in
// a child process of its own (neither side inherits what the other's reads
// left), ours and the library's alternating, QB_BENCH_REPS times each (at
// least 5); the table gives the minimum and median of each side.
// QB_BENCH_SMALL=1 makes the worlds small.
#include "bench/BenchChild.h"
#include "bench/BenchWorlds.h"
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string makeWorld(int instances)
{
    std::string text = "#VRML V2.0 utf8\nPROTO Panel [ exposedField SFBool on TRUE ] {\n";
    for (int i = 0; i < 100; i++)
        text += " Coordinate { point [ 0 0 0, 1 0 0, 1 1 " + std::to_string(i) + " ] }\n";
    for (int i = 0; i < 99; i++)
        text += " WorldInfo { title \"part " + std::to_string(i) + "\" }\n";
    text += " Collision { collide IS on }\n}\n";
    for (int i = 0; i < instances; i++)
        text += "Panel { }\n";
    return text;
}

void BM_ProtoInstancesAndOneEdit(benchmark::State &state)
{
    MwRegistration::init();
    const std::string text = makeWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SoSeparator *root = mwParseVrml(text);
        if (!root) {
            state.SkipWithError("read failed");
            break;
        }
        MwProto *proto = static_cast<MwProto *>(root->getChild(0));
        proto->addDeclaration(3, "SFInt32", "count", "1");
        proto->updateInstances();
        benchmark::DoNotOptimize(root->getNumChildren());
        root->unref();
    }
}
BENCHMARK(BM_ProtoInstancesAndOneEdit)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each PROTO's body an instance of the one before; an instance of the last.
std::string chainWorld(int protos)
{
    std::string text = "#VRML V2.0 utf8\nPROTO P0 [ ] { Shape { geometry Box { } } }\n";
    for (int i = 1; i < protos; i++)
        text += "PROTO P" + std::to_string(i) + " [ ] { P" + std::to_string(i - 1) + " { } }\n";
    text += "P" + std::to_string(protos - 1) + " { }\n";
    return text;
}

// PROTOs of names of their own, each a coloured Box, and one instance.
std::string declarationsWorld(int protos)
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < protos; i++)
        text += "PROTO Decl" + std::to_string(i) +
                " [ exposedField SFColor col 1 0 0 ] { Shape { appearance Appearance { "
                "material Material { diffuseColor IS col } } geometry Box { } } }\n";
    return text + "Decl0 { }\n";
}

// Seconds one read takes in a child process of its own; negative on failure.
// The memory the benchmark above freed goes back to the system first: a
// child that reuses it copies each page at its first write, which charges
// the side that allocates more for what ran before (as the peer benchmark does).
double timeInChild(const std::function<bool()> &readWorld)
{
    malloc_trim(0);
    return benchchild::inChild([&readWorld] {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = readWorld();
        return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1.0;
    });
}

double minOf(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void compareReads(const char *name, const std::string &path)
{
    const int reps = std::max(5, std::getenv("QB_BENCH_REPS") ? std::atoi(std::getenv("QB_BENCH_REPS")) : 5);
    auto ours = [&] {
        SoNode *n = MwRuntime::readFile(path.c_str(), TRUE);
        return n != nullptr;
    };
    auto peer = [&] {
        SoInput in;
        if (!in.openFile(path.c_str()))
            return false;
        return SoDB::readAll(&in) != nullptr;
    };
    std::vector<double> o, p;
    for (int i = 0; i < reps; i++) {
        o.push_back(timeInChild(ours));
        p.push_back(timeInChild(peer));
        if (o.back() < 0 || p.back() < 0) {
            std::printf("%-32s %s failed\n", name, o.back() < 0 ? "ours" : "peer");
            return;
        }
    }
    const double om = medianOf(o), pm = medianOf(p);
    std::printf("%-32s %9.3fs %9.3fs %9.3fs %9.3fs %7.2f\n", name, minOf(o), om, minOf(p), pm, pm > 0 ? om / pm : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    MwRegistration::init();
    const bool tiny = benchworlds::small();
    char folder[] = "/tmp/qbproto-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string chain = std::string(folder) + "/chain.wrl", many = std::string(folder) + "/instances.wrl";
    std::ofstream(chain, std::ios::binary) << chainWorld(tiny ? 100 : 1000);
    std::ofstream(many, std::ios::binary) << benchworlds::protoInstancesWorld(tiny ? 200 : 2000);
    const std::string declarations = std::string(folder) + "/declarations.wrl";
    std::ofstream(declarations, std::ios::binary) << declarationsWorld(tiny ? 250 : 2000);
    std::printf("Reading PROTO worlds, ours against the scene library's reader, alternating, each read in a "
                "process of its own.\n");
    std::printf("%-32s %10s %10s %10s %10s %7s\n", "case", "ours min", "ours med", "peer min", "peer med", "ratio");
    compareReads(tiny ? "read 100-PROTO chain" : "read 1,000-PROTO chain", chain);
    compareReads(tiny ? "read 200 PROTO instances" : "read 2,000 PROTO instances", many);
    compareReads(tiny ? "read 250 PROTO declarations" : "read 2,000 PROTO declarations", declarations);
    const std::string clean = "rm -rf '" + std::string(folder) + "'";
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
