// Picking and the start of a drag in a world of 50 000 nodes: 9 000
// Transforms, each holding a Shape with an Appearance, a Material and a Box,
// and 1 000 bare Shapes (with a Box) at the end of the root. Each pick goes
// through the world root's selection; finding the picked geometry's item and
// the Transform's item searches the object tree. Per round: a pick of the
// last Transform's box (the manipulator attached), the start and finish of a
// drag on it (an undo record), and a pick that wraps one bare Shape in a new
// Transform. Reported as min and median over the rounds (QB_BENCH_REPS,
// at least 5; QB_BENCH_SMALL=1 shrinks the world for a quick run). With
// gl:1 the editor's window and its four GL panes are shown, and the wrapping
// pick also reports the longest gap between two 10 ms ticks of the event
// loop from the pick until 0.3 s after it (wrap_tick_gap; needs a display).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "bench/BenchRun.h"
#include "bench/BenchWorlds.h"
#include "core/KvsRoot.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "nodes/MwBox.h"
#include "nodes/MwTransform.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "bench/BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {


QTemporaryDir *g_dir = nullptr;
QString g_world;
int g_transforms = 9600;
int g_bare = 1000;

void writeWorld()
{
    if (benchworlds::small()) {
        g_transforms = 900;
        g_bare = 100;
    }
    g_world = g_dir->filePath(QStringLiteral("pick.wrl"));
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < g_transforms; i++)
        text += "Transform { translation " + std::to_string(i % 100) + " " + std::to_string(i / 100) +
                " 0 children Shape { appearance Appearance { material Material { } } geometry Box { } } }\n";
    for (int i = 0; i < g_bare; i++)
        text += "Shape { geometry Box { size 0.5 0.5 0.5 } }\n";
    QFile f(g_world);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
}

using namespace benchstats;

// The path from the world root to the Box of the root's child at index.
SoPath *boxPathOf(QbBuildDoc *doc, int index)
{
    SoSearchAction search;
    search.setType(MwBox::getClassTypeId());
    search.setSearchingAll(TRUE);
    search.apply(doc->root()->getChild(index));
    if (!search.getPath())
        return nullptr;
    SoSearchAction whole;
    whole.setNode(search.getPath()->getTail());
    whole.setSearchingAll(TRUE);
    whole.apply(doc->worldRoot());
    SoPath *p = whole.getPath() ? whole.getPath()->copy() : nullptr;
    if (p)
        p->ref();
    return p;
}

void BM_PickAndDragStart(benchmark::State &state)
{
    const bool gl = state.range(0) != 0;
    if (gl && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("no display for the GL panes");
        return;
    }
    RecordingUi ui;
    Profile::app().setPath(g_dir->filePath(QStringLiteral("QBBUILD2.INI")));
    QbBuildApp app;
    if (gl)
        benchloop::startEditorWindow(app);
    else
        benchloop::startEditor(app);
    QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(g_world));
    benchloop::runUntil([&] { return !doc || !doc->loading; });
    if (!doc) {
        state.SkipWithError("the world did not open");
        return;
    }
    doc->objectTree()->FinishAttach();
    std::vector<double> pick, dragStart, wrap;
    benchloop::GapRounds wrapGap;
    const int n = rounds();
    for (auto _ : state) {
        for (int r = 0; r < n && r < g_bare; r++) {
            SoPath *path = boxPathOf(doc, g_transforms - 1);
            auto t0 = Clock::now();
            doc->worldRoot()->deselectAll();
            doc->worldRoot()->select(path);
            auto t1 = Clock::now();
            pick.push_back(seconds(t0, t1));
            path->unref();

            auto *t = static_cast<MwTransform *>(doc->root()->getChild(g_transforms - 1));
            auto *dragger = static_cast<SoDragger *>(t->getManipulatorDragger());
            if (!dragger) {
                state.SkipWithError("no manipulator after the pick");
                return;
            }
            t0 = Clock::now();
            QbBuildDoc::DragStartCallback(doc, dragger);
            t1 = Clock::now();
            QbBuildDoc::DragFinishCallback(doc, dragger);
            dragStart.push_back(seconds(t0, t1));

            // The bare Shapes from the end of the root, one per round.
            path = boxPathOf(doc, doc->root()->getNumChildren() - 1 - r);
            benchloop::GapTick tick;
            t0 = Clock::now();
            doc->worldRoot()->deselectAll();
            doc->worldRoot()->select(path);
            t1 = Clock::now();
            wrap.push_back(seconds(t0, t1));
            path->unref();
            if (gl) {
                // The panes and the tree drawn again after the pick.
                const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300);
                benchloop::runUntil([&] { return tick.last() > end; });
                wrapGap.add(tick.longest);
            }
        }
        state.SetIterationTime(medianOf(pick));
    }
    state.counters["nodes"] = double(g_transforms) * 5 + g_bare * 2;
    state.counters["pick_min_ms"] = minOf(pick) * 1000;
    state.counters["pick_median_ms"] = medianOf(pick) * 1000;
    state.counters["drag_start_min_ms"] = minOf(dragStart) * 1000;
    state.counters["drag_start_median_ms"] = medianOf(dragStart) * 1000;
    state.counters["wrap_pick_min_ms"] = minOf(wrap) * 1000;
    state.counters["wrap_pick_median_ms"] = medianOf(wrap) * 1000;
    if (gl)
        wrapGap.report(state, "wrap_tick_gap");
    doc->OnCloseDocument();
    benchloop::runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
}

}  // namespace

BENCHMARK(BM_PickAndDragStart)->Arg(0)->Arg(1)->ArgName("gl")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // As the program: the first world's panes may wait for the GL driver's
    // cache primed in a process of its own (this benchmark started again).
    if (const int primed = benchloop::startWindowedBenchmark(argc, argv); primed >= 0)
        return primed;
    QApplication app(argc, argv);
    // As the program: the GL windows share their objects.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MwRegistration::init();
    g_dir = new QTemporaryDir;
    writeWorld();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_dir;
    return 0;
}
