// 1,000 instances of a PROTO whose body holds 200 nodes, then one edit of
// the PROTO: every instance is rebuilt by writing and reading its body.
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
