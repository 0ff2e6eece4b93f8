// The parts of an editor benchmark that go with Google Benchmark: opening
// its world, and its main.
#pragma once

#include "bench/BenchEditor.h"
#include "nodes/MwRegistration.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace benchloop {

// As openWorld; a world that did not open ends the benchmark with an error.
inline QbBuildDoc *openWorldOrSkip(benchmark::State &state, QbBuildApp &app, const QString &path)
{
    QbBuildDoc *doc = openWorld(app, path);
    if (!doc)
        state.SkipWithError("the world did not open");
    return doc;
}

// The main of an editor benchmark: the application, the node classes, then
// the benchmarks the command line names. offscreen: without a display
// unless QT_QPA_PLATFORM names one.
inline int runBenchmarks(int argc, char **argv, bool offscreen)
{
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MwRegistration::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

}  // namespace benchloop
