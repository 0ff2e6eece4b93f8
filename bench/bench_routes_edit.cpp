// Editing a world full of ROUTEs: chains of a TimeSensor, a
// PositionInterpolator and a Transform joined by two ROUTEs each. The open
// (read, attach and the object tree's build), then per round: Delete of one
// Transform and its Undo, then Copy of a Transform, Paste at the top of the
// world and the Undo of the Paste. Undo and Paste connect again only the
// ROUTEs near the nodes they put in or take out, so their time should grow
// far less than the ROUTE count (Delete still looks through the world).
// Reported as min and median of their CPU time over the rounds
// (QB_BENCH_REPS, at least 5), for 1 000, 4 000, 16 000 and 20 000 ROUTEs;
// last, the exponent of each median's growth from 1 000 to 16 000 ROUTEs
// (1: linear).
//
// Last, the open of a world whose ROUTEs name missing nodes, through the
// object tree's build (each such ROUTE item tries to connect).
//
// QB_BENCH_SMALL=1 runs 1 000 ROUTEs only (a quick run for CI).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "bench/BenchRun.h"
#include "bench/BenchStats.h"
#include "bench/BenchWorlds.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <Inventor/SbName.h>
#include <Inventor/nodes/SoNode.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace benchstats;

// The CPU time of this thread, in seconds: the edits are timed by the work
// they do, whatever else the machine runs.
double cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The medians of each operation by ROUTE count, for the growth at the end.
std::map<std::string, std::map<int, double>> g_medians;

// The top-level item whose node has the name.
TreeItem *topItemNamed(TreeView *tree, const char *name)
{
    const SbName wanted(name);
    for (int i = 0;; i++) {
        TreeItem *item = tree->root()->GetChild(i);
        if (!item)
            return nullptr;
        if (item->GetNode() && item->GetNode()->getName() == wanted)
            return item;
    }
}

void BM_UndoAndPasteWithRoutes(benchmark::State &state)
{
    const int routes = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    RecordingUi ui;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    const std::string text = benchworlds::animationWorld(routes / 2);
    const QString path = dir.filePath(QStringLiteral("routes.wrl"));
    benchloop::writeFile(path, text);
    QbBuildApp app;
    benchloop::startEditor(app);
    std::vector<double> open, del, undoDelete, paste, undoPaste;
    for (auto _ : state) {
        const auto opened = Clock::now();
        QbBuildDoc *doc = benchloop::openWorldOrSkip(state, app, path);
        if (!doc)
            return;
        open.push_back(seconds(opened, Clock::now()));
        TreeView *tree = doc->objectTree();
        const std::string victim = "T" + std::to_string(routes / 4);
        for (int r = 0; r < rounds(); r++) {
            TreeItem *item = topItemNamed(tree, victim.c_str());
            if (!item) {
                state.SkipWithError("no Transform to delete");
                return;
            }
            item->Select();
            double t0 = cpuNow();
            doc->DeleteSelection();
            double t1 = cpuNow();
            del.push_back(t1 - t0);

            t0 = cpuNow();
            doc->OnEditUndo();
            t1 = cpuNow();
            undoDelete.push_back(t1 - t0);

            topItemNamed(tree, victim.c_str())->Select();
            doc->OnEditCopy();
            tree->root()->Select();
            t0 = cpuNow();
            doc->OnEditPaste();
            t1 = cpuNow();
            paste.push_back(t1 - t0);

            t0 = cpuNow();
            doc->OnEditUndo();
            t1 = cpuNow();
            undoPaste.push_back(t1 - t0);
        }
        state.SetIterationTime(minOf(undoDelete) + minOf(paste));
        benchloop::closeWorld(doc);
    }
    state.counters["routes"] = routes;
    state.counters["open_ms"] = open.empty() ? 0 : open.front() * 1000;
    g_medians["open"][routes] = open.empty() ? 0 : open.front();
    g_medians["undo of delete"][routes] = medianOf(undoDelete);
    g_medians["paste"][routes] = medianOf(paste);
    g_medians["undo of paste"][routes] = medianOf(undoPaste);
    state.counters["delete_min_ms"] = minOf(del) * 1000;
    state.counters["delete_median_ms"] = medianOf(del) * 1000;
    state.counters["undo_delete_min_ms"] = minOf(undoDelete) * 1000;
    state.counters["undo_delete_median_ms"] = medianOf(undoDelete) * 1000;
    state.counters["paste_min_ms"] = minOf(paste) * 1000;
    state.counters["paste_median_ms"] = medianOf(paste) * 1000;
    state.counters["undo_paste_min_ms"] = minOf(undoPaste) * 1000;
    state.counters["undo_paste_median_ms"] = medianOf(undoPaste) * 1000;
}

// Opening a world whose ROUTEs do not connect: the time from the open to
// the end of the object tree's build (each such ROUTE item tries to connect).
// Arg 0: each ROUTE names a node that is not there; arg 1: a field its node
// does not have; arg 2: every ROUTE leaves one TimeSensor's real eventOut
// for a field its Transform does not have.
void BM_OpenWithUnconnectedRoutes(benchmark::State &state)
{
    const int routes = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    RecordingUi ui;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    std::string text = "#VRML V2.0 utf8\nDEF Clock TimeSensor { }\n";
    for (int i = 0; i < routes; i++)
        text += "DEF T" + std::to_string(i) + " Transform { }\n";
    for (int i = 0; i < routes; i++) {
        const std::string t = "T" + std::to_string(i);
        if (kind == 0)
            text += "ROUTE Missing" + std::to_string(i) + ".value_changed TO " + t + ".set_translation\n";
        else if (kind == 1)
            text += "ROUTE " + t + ".nothing_changed TO " + t + ".set_translation\n";
        else
            text += "ROUTE Clock.fraction_changed TO " + t + ".set_nothing\n";
    }
    const QString path = dir.filePath(QStringLiteral("unconnected.wrl"));
    benchloop::writeFile(path, text);
    QbBuildApp app;
    benchloop::startEditor(app);
    std::vector<double> open;
    for (auto _ : state) {
        for (int r = 0; r < rounds(); r++) {
            const auto t0 = Clock::now();
            QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
            benchloop::runUntil([&] { return !doc || (!doc->loading && !doc->objectTree()->attachPending()); });
            open.push_back(seconds(t0, Clock::now()));
            if (!doc) {
                state.SkipWithError("the world did not open");
                return;
            }
            benchloop::closeWorld(doc);
        }
        state.SetIterationTime(minOf(open));
    }
    state.counters["routes"] = routes;
    state.counters["open_min_ms"] = minOf(open) * 1000;
    state.counters["open_median_ms"] = medianOf(open) * 1000;
}

void routeCounts(benchmark::internal::Benchmark *b)
{
    if (benchworlds::small()) {
        b->Arg(1000);
        return;
    }
    b->Arg(1000)->Arg(4000)->Arg(16000)->Arg(20000);
}

}  // namespace

BENCHMARK(BM_UndoAndPasteWithRoutes)
    ->Apply(routeCounts)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenWithUnconnectedRoutes)
    ->Apply([](benchmark::internal::Benchmark *b) {
        for (int kind = 0; kind < 3; kind++)
            benchworlds::small() ? b->Args({1000, kind}) : b->Args({1000, kind})->Args({4000, kind})->Args({20000, kind});
    })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const int result = benchloop::runBenchmarks(argc, argv, true);
    for (const auto &[operation, byCount] : g_medians) {
        const auto one = byCount.find(1000), sixteen = byCount.find(16000);
        if (one == byCount.end() || sixteen == byCount.end() || one->second <= 0)
            continue;
        const double times = sixteen->second / one->second;
        std::printf("%-16s 1,000 -> 16,000 ROUTEs: x%.1f, exponent %.2f\n", operation.c_str(), times,
                    std::log(times) / std::log(16.0));
    }
    return result;
}
