// What the drawing benchmarks share: the application object the off-screen
// GL context needs, the run of the benchmarks, and timing the frames of a
// scene.
#pragma once

#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/nodes/SoSeparator.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace benchgl {

// Makes the application object (of class App), starts the engine and runs
// the benchmarks the command line asks for. 1 when the command line holds an
// argument the benchmark library does not know.
template <class App = QGuiApplication>
int runWithEngine(int &argc, char **argv)
{
    App app(argc, argv);
    qbtest::startEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The application object when there is a display for it; without one, none,
// and the report's `key` says `why`.
inline std::unique_ptr<QGuiApplication> appIfDisplay(int &argc, char **argv, const char *key, const char *why)
{
    std::unique_ptr<QGuiApplication> app;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        benchmark::AddCustomContext(key, why);
    return app;
}

// Times frames of w × h pixels of `scene` under a camera and a light; the
// scene goes with the root built around it.
inline void timeFrames(benchmark::State &state, SoNode *scene, int w, int h)
{
    SoSeparator *root = qbgl::withCameraAndLight(scene, w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(qbgl::render(root, w, h));
    root->unref();
}

}  // namespace benchgl
