// How live the editor's window stays on a big world: the 45 MB face-set
// world (200 Transforms of 3 600-point grids, 20 of them moved by
// interpolators) opened with its four GL panes shown. Measured, each as the
// longest gap between two 10 ms ticks of the event loop (min and median
// over QB_BENCH_REPS rounds, at least 5): switching test mode on (and the
// second that follows), switching it off, and Equalize Views after Main
// View (the three other panes draw the world again). Needs a display with
// GL (make bench runs it under Xvfb).
//
// QB_BENCH_SMALL=1 makes the world 4 Transforms (a quick run for CI).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "bench/BenchRun.h"
#include "bench/BenchStats.h"
#include "bench/BenchWorlds.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Commands.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeView.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchstats;

// The longest gap between two 10 ms ticks while `act` runs and the event
// loop goes on for `afterMs`, in seconds.
double longestGap(const std::function<void()> &act, int afterMs)
{
    double gap = 0;
    Clock::time_point last = Clock::now();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, seconds(last, now));
        last = now;
    });
    tick.start();
    act();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(afterMs);
    benchloop::runUntil([&] { return last > end; });
    tick.stop();
    return gap;
}

void BM_FreezesOnABigWorld(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingUi ui;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    const std::string text = benchworlds::faceSetWorld(benchworlds::small() ? 4 : 200);
    const QString path = dir.filePath(QStringLiteral("facesets.wrl"));
    benchloop::writeFile(path, text);
    QbBuildApp app;
    benchloop::startEditorWindow(app);
    std::vector<double> on, off, equalize;
    CommandRouter &commands = CommandRouter::instance();
    for (auto _ : state) {
        QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
        benchloop::runUntil([&] { return !doc || (!doc->loading && !doc->objectTree()->attachPending()); });
        if (!doc) {
            state.SkipWithError("the world did not open");
            return;
        }
        // How long the loop runs on after each command (test mode: for the
        // running animation as well).
        const int running = benchworlds::small() ? 100 : 1000, settle = benchworlds::small() ? 50 : 300;
        for (int r = 0; r < rounds(); r++) {
            on.push_back(longestGap([&] { commands.execute(CmdTestMode); }, running));
            off.push_back(longestGap([&] { commands.execute(CmdTestMode); }, settle));
            longestGap([&] { commands.execute(CmdMainView); }, settle);
            equalize.push_back(longestGap([&] { commands.execute(CmdEqualizeViews); }, settle));
        }
        state.SetIterationTime(medianOf(on) + medianOf(off) + medianOf(equalize));
        benchloop::closeWorld(doc);
    }
    state.counters["test_on_min_ms"] = minOf(on) * 1000;
    state.counters["test_on_median_ms"] = medianOf(on) * 1000;
    state.counters["test_off_min_ms"] = minOf(off) * 1000;
    state.counters["test_off_median_ms"] = medianOf(off) * 1000;
    state.counters["equalize_min_ms"] = minOf(equalize) * 1000;
    state.counters["equalize_median_ms"] = medianOf(equalize) * 1000;
}

}  // namespace

BENCHMARK(BM_FreezesOnABigWorld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return benchloop::runBenchmarks(argc, argv, false); }
