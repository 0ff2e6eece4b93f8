// The parts of an editor benchmark that go with Google Benchmark: opening
// its world, and its main.
#pragma once

#include "bench/BenchEditor.h"
#include "bench/BenchStats.h"
#include "bench/BenchProgram.h"
#include "nodes/MwRegistration.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchloop {

// The longest gaps of the rounds: min, median and max of their wall times
// (`name`_min_ms, _median_ms, _max_ms) and min and median of the main
// thread's CPU time in its busiest gap (_cpu_min_ms, _cpu_median_ms).
struct GapRounds {
    std::vector<double> wall, cpu;
    void add(const GapTick::Gap &g)
    {
        wall.push_back(g.wall);
        cpu.push_back(g.cpu);
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        state.counters[name + "_min_ms"] = benchstats::minOf(wall) * 1000;
        state.counters[name + "_median_ms"] = benchstats::medianOf(wall) * 1000;
        state.counters[name + "_max_ms"] = benchstats::maxOf(wall) * 1000;
        state.counters[name + "_cpu_min_ms"] = benchstats::minOf(cpu) * 1000;
        state.counters[name + "_cpu_median_ms"] = benchstats::medianOf(cpu) * 1000;
    }
};

// As openWorld; a world that did not open ends the benchmark with an error.
inline QbBuildDoc *openWorldOrSkip(benchmark::State &state, QbBuildApp &app, const QString &path)
{
    QbBuildDoc *doc = openWorld(app, path);
    if (!doc)
        state.SkipWithError("the world did not open");
    return doc;
}

// The start of the main of a benchmark that shows the editor's GL windows
// as the program does, before its application object: -1, or, when this run
// is the process that primes the GL driver's cache for the panes (see
// QbBuildView::PrimeRendererIfAsked), that process's exit status. Without a
// display the GL cases have nothing to draw on and say so.
inline int startWindowedBenchmark(int argc, char **argv)
{
    if (const int primed = QbBuildView::PrimeRendererIfAsked(argc, argv); primed >= 0)
        return primed;
    benchprogram::startAsTheProgram(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return -1;
}

// The main of an editor benchmark: the application, the node classes, then
// the benchmarks the command line names. offscreen: without a display
// unless QT_QPA_PLATFORM names one.
inline int runBenchmarks(int argc, char **argv, bool offscreen)
{
    benchprogram::startAsTheProgram(argv);
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program: the GL windows share their objects.
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MwRegistration::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

}  // namespace benchloop
