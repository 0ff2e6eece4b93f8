// Background costs: building the sky and ground rings of 20 sky and 20 ground
// angles, and drawing such a background frame after frame (600 frames), where
// the rings must be built once and only drawn afterwards.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#ifdef QB_BENCH_GL
#include "bench/BenchGl.h"

#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QGuiApplication>
#endif

namespace {

MwBackground *manyBands()
{
    MwBackground *b = new MwBackground;
    std::vector<float> angles;
    std::vector<SbColor> colours;
    for (int i = 1; i <= 20; i++)
        angles.push_back(0.075f * i);
    for (int i = 0; i <= 20; i++)
        colours.emplace_back(i / 20.0f, 1.0f - i / 20.0f, 0.5f);
    b->skyAngle.setValues(0, 20, angles.data());
    b->skyColor.setValues(0, 21, colours.data());
    b->groundAngle.setValues(0, 20, angles.data());
    b->groundColor.setValues(0, 21, colours.data());
    return b;
}

void BM_BuildRings20x20(benchmark::State &state)
{
    MwBackground *b = manyBands();
    b->ref();
    for (auto _ : state) {
        if (!b->buildSkyAndGround()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(b->getSkyRings());
    }
    b->unref();
}
BENCHMARK(BM_BuildRings20x20)->Unit(benchmark::kMicrosecond);

#ifdef QB_BENCH_GL
void BM_Draw600Frames(benchmark::State &state)
{
    if (!QGuiApplication::instance() || !qbgl::available()) {
        state.SkipWithError("no GL context");
        return;
    }
    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    camera->position.setValue(0, 0, 0);
    camera->farDistance.setValue(1001);
    root->addChild(camera);
    KvsBackGroundSep *sep = new KvsBackGroundSep;
    root->addChild(sep);
    sep->setSceneAndCamera(root, camera);
    MwBackground *b = manyBands();
    b->set_bind.setValue(TRUE);
    sep->setBackground(b);

    qbgl::render(root, 128, 128);   // the one build
    // A zenith colour changed behind the node's back shows up in the rings
    // only if they are built again.
    const int zenith = (b->getSkyRingCount() - 1) * MwBackground::RING_RECORDS * MwBackground::RECORD_FLOATS;
    const float builtRed = b->getSkyRings()[zenith];
    b->skyColor.enableNotify(FALSE);
    b->skyColor.set1Value(0, SbColor(1.0f - builtRed, 0, 0));
    b->skyColor.enableNotify(TRUE);
    for (auto _ : state) {
        qbgl::render(root, 128, 128);
        if (b->getSkyRings()[zenith] != builtRed) {
            state.SkipWithError("the rings were rebuilt during drawing");
            break;
        }
    }
    root->unref();
}
BENCHMARK(BM_Draw600Frames)->Iterations(600)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char **argv)
{
#ifdef QB_BENCH_GL
    // The off-screen context needs an application object, and that a display.
    std::unique_ptr<QGuiApplication> app =
        benchgl::appIfDisplay(argc, argv, "background", "no display: the drawing benchmark is skipped");
#endif
    benchmark::Initialize(&argc, argv);
    MwRegistration::init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
