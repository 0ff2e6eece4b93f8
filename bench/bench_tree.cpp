// The object tree of a large world: 20 000 Transforms (120 000 nodes). Per
// round, alternating: one MwRuntime::readFile of the file, building the tree
// of the read world into the tree pane's view, and SyncRoot on the complete tree.
// Reported as min and median over the rounds, with the build's share of the
// read. A second case opens the world in the editor and notes the longest
// gap between two 10 ms ticks from the open until the tree is built and laid
// out, and from the end of the parse on (min and median over 5 opens), then
// the same for the Delete of a top-level Transform, its Undo and the close
// (to 1.5 s after the end of the world's release, past the moment its
// memory goes back to the system), each with the main thread's CPU time
// in its busiest gap; gl:1 does it in the editor's window with its main GL
// pane drawing, gl:4 with its four GL panes drawing (Equalize Views at each
// open); both need a display with GL (make bench runs them under Xvfb). A
// third case builds the tree of a mixed world (Transforms, Shapes,
// materials, textures, interpolators and PROTO instances) with the node
// types' own item classes. A fourth runs many of the editor's commands on
// the world in the window with its four panes and notes each one's longest
// gap between ticks (the highest and the median over the opens).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "bench/BenchRun.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Commands.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <Inventor/nodes/SoNode.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchstats;

QTemporaryDir *g_dir = nullptr;
QString g_world;
QString g_mixed;

// Each Transform holds a Shape with an Appearance, a Material, an
// IndexedFaceSet and its Coordinate: six nodes.
void writeWorld()
{
    g_dir = new QTemporaryDir;
    g_world = g_dir->filePath(QStringLiteral("tree.wrl"));
    std::string text = "#VRML V2.0 utf8\n";
    std::string points, faces;
    for (int p = 0; p < 32; p++)
        points += std::to_string(0.01 * p) + " " + std::to_string(0.02 * (p % 7)) + " 0.1,\n";
    for (int f = 0; f < 30; f++)
        faces += std::to_string(f) + " " + std::to_string(f + 1) + " " + std::to_string(f + 2) + " -1 ";
    for (int i = 0; i < 20000; i++)
        text += "Transform { translation " + std::to_string(i % 100) + " " + std::to_string(i / 100) +
                " 0 children [ Shape { appearance Appearance { material Material { diffuseColor 0.8 0.2 0.1 } }"
                " geometry IndexedFaceSet { coord Coordinate { point [\n" +
                points + "] } coordIndex [ " + faces + "] } } ] }\n";
    QFile f(g_world);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
}

// 4 000 blocks of a Transform holding a textured Shape and an instance of a
// PROTO, a PositionInterpolator and a TimeSensor: 40 000 nodes with items.
void writeMixedWorld()
{
    g_mixed = g_dir->filePath(QStringLiteral("mixed.wrl"));
    std::string text = "#VRML V2.0 utf8\n"
                       "PROTO Post [ field SFColor colour 1 0 0 field SFFloat height 2 ] {\n"
                       "  Shape { appearance Appearance { material Material { diffuseColor IS colour } }\n"
                       "          geometry Cylinder { height IS height } } }\n";
    for (int i = 0; i < 4000; i++) {
        const std::string n = std::to_string(i);
        text += "DEF T" + n + " Transform { translation " + std::to_string(i % 100) + " 0 " +
                std::to_string(i / 100) +
                " children [ Shape { appearance Appearance { material Material { diffuseColor 0.2 0.4 0.6 }"
                " texture PixelTexture { image 2 1 3 0xFF0000 0x00FF00 } textureTransform TextureTransform { } }"
                " geometry Box { } } Post { height 3 } ] }\n"
                "DEF P" + n + " PositionInterpolator { key [ 0 0.5 1 ] keyValue [ 0 0 0 1 1 1 2 2 2 ] }\n"
                "DEF C" + n + " TimeSensor { cycleInterval 4 }\n";
    }
    QFile f(g_mixed);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
}

class QuietHost : public TreeHost {
public:
    void SetModifiedFlag() override {}
    void OnSceneEdited() override {}
    void BindNode(SoNode *) override {}
    void ShowBindableNode(SoNode *, bool) override {}
    bool IsKeyFrameMode() const override { return false; }
    void PushUndo(UndoRecord *) override {}
    void ShowMessage(const QString &) override {}
};

void measureTreeAgainstRead(benchmark::State &state, const QString &path)
{
    const int rounds = int(state.range(0));
    std::vector<double> read, build, sync;
    for (auto _ : state) {
        for (int r = 0; r < rounds; r++) {
            auto t0 = Clock::now();
            SoNode *world = MwRuntime::readFile(path.toLocal8Bit().constData(), TRUE);
            auto t1 = Clock::now();
            read.push_back(seconds(t0, t1));
            world->ref();
            {
                QTreeView widget;
                QtTreeControl control(&widget);
                QuietHost host;
                TreeView view(&host, &control);
                view.OnInitialUpdate();
                t0 = Clock::now();
                view.AttachWorld(world, QStringLiteral("tree.wrl"));
                t1 = Clock::now();
                build.push_back(seconds(t0, t1));
                TreeBuilder builder(view.root());
                t0 = Clock::now();
                builder.SyncRoot(view.root());
                t1 = Clock::now();
                sync.push_back(seconds(t0, t1));
            }
            world->unref();
        }
        state.SetIterationTime(minOf(build));
    }
    state.counters["read_min_s"] = minOf(read);
    state.counters["read_median_s"] = medianOf(read);
    state.counters["build_min_s"] = minOf(build);
    state.counters["build_median_s"] = medianOf(build);
    state.counters["sync_min_s"] = minOf(sync);
    state.counters["sync_median_s"] = medianOf(sync);
    state.counters["attach_over_read"] = (medianOf(read) + medianOf(build)) / medianOf(read);
    state.counters["sync_over_read"] = medianOf(sync) / medianOf(read);
}

void BM_TreeAgainstRead(benchmark::State &state) { measureTreeAgainstRead(state, g_world); }

void BM_MixedTreeAgainstRead(benchmark::State &state) { measureTreeAgainstRead(state, g_mixed); }

using benchloop::runUntil;

void BM_TreeBuildTickGap(benchmark::State &state)
{
    const bool gl = state.range(1) != 0;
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
    // QB_BENCH_SMALL: one open (a quick run for CI).
    const int rounds = qEnvironmentVariableIsSet("QB_BENCH_SMALL") ? 1 : int(state.range(0));
    std::vector<double> openTime;
    benchloop::GapRounds openGap, buildGap, deleteGap, undoGap, closeGap;
    for (auto _ : state) {
        for (int r = 0; r < rounds; r++) {
            // Ticks from the open on: the read, the attach and the tree's
            // build; the attach's and build's own share from the end of the
            // parse.
            benchloop::GapTick::Gap inBuild;
            bool building = false;
            QPointer<QbBuildDoc> doc;
            benchloop::GapTick tick([&](const benchloop::GapTick::Gap &g) {
                if (building)
                    inBuild.note(g);
                building = building || (doc && (doc->attaching() || !doc->loading));
            });
            const auto t0 = Clock::now();
            doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(g_world));
            if (doc && state.range(1) == 4)
                CommandRouter::instance().execute(CmdEqualizeViews);
            runUntil([&] { return !doc || (!doc->loading && !doc->objectTree()->attachPending()); });
            openTime.push_back(seconds(t0, Clock::now()));
            // The turn after the build, where the pane lays its rows out.
            const auto end = Clock::now() + std::chrono::milliseconds(50);
            runUntil([&] { return tick.last() > end; });
            openGap.add(tick.longest);
            buildGap.add(inBuild);
            // Delete of a top-level Transform, then its Undo, each to the
            // turn after the pane has laid its rows out again.
            if (doc && doc->objectTree()->root()->ChildCount() > 10) {
                deleteGap.add(benchloop::gapAfter(
                    [&] {
                        doc->objectTree()->root()->GetChild(10)->Select();
                        doc->DeleteSelection();
                    },
                    100));
                undoGap.add(benchloop::gapAfter([&] { doc->OnEditUndo(); }, 100));
            }
            // Close, to the end of the world's release and past the
            // moment its memory goes back to the system.
            if (doc) {
                benchloop::GapTick tick;
                doc->OnCloseDocument();
                runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
                const auto end = Clock::now() + std::chrono::milliseconds(1500);
                runUntil([&] { return tick.last() > end; });
                closeGap.add(tick.longest);
            }
        }
        state.SetIterationTime(medianOf(openTime));
    }
    openGap.report(state, "open_tick_gap");
    buildGap.report(state, "attach_tick_gap");
    if (!deleteGap.wall.empty()) {
        deleteGap.report(state, "delete_tick_gap");
        undoGap.report(state, "undo_tick_gap");
    }
    if (!closeGap.wall.empty())
        closeGap.report(state, "close_tick_gap");
    state.counters["open_min_s"] = minOf(openTime);
    state.counters["open_median_s"] = medianOf(openTime);
}

// The editor's commands on the world in the window with its four panes,
// each from the menu's entry point: the longest gap between two 10 ms ticks
// from the command to 400 ms after it (1.5 s for test mode, the expansion
// of every item and the close), each its counter over QB_BENCH_REPS opens
// (at least 5; one with QB_BENCH_SMALL). The world is first drawn as a
// user would have it drawn for a while (Equalize Views, some turns).
void BM_CommandTickGaps(benchmark::State &state)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("no display for the GL panes");
        return;
    }
    RecordingUi ui;
    Profile::app().setPath(g_dir->filePath(QStringLiteral("QBBUILD2.INI")));
    QbBuildApp app;
    benchloop::startEditorWindow(app);
    CommandRouter &commands = CommandRouter::instance();
    const int opens = qEnvironmentVariableIsSet("QB_BENCH_SMALL") ? 1 : benchstats::rounds();
    std::vector<std::string> names;
    std::vector<benchloop::GapRounds> gaps;
    for (auto _ : state) {
        for (int r = 0; r < opens; r++) {
            // A copy: the save below writes it.
            const QString path = g_dir->filePath(QStringLiteral("commands.wrl"));
            QFile::remove(path);
            QFile::copy(g_world, path);
            QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
            commands.execute(CmdEqualizeViews);
            runUntil([&] { return !doc || (!doc->loading && !doc->objectTree()->attachPending()); });
            if (!doc) {
                state.SkipWithError("the world did not open");
                return;
            }
            benchloop::gapAfter([] {}, 1000);
            TreeItem *root = doc->objectTree()->root();
            size_t at = 0;
            const auto time = [&](const char *name, const std::function<void()> &act, int afterMs = 400) {
                if (r == 0) {
                    names.push_back(name);
                    gaps.emplace_back();
                }
                gaps[at++].add(benchloop::gapAfter(act, afterMs));
            };
            const auto command = [&](const char *name, int id, int afterMs = 400) {
                time(name, [&commands, id] { commands.execute(id); }, afterMs);
            };
            time("select", [root] { root->GetChild(10)->Select(); });
            command("manipulator", CmdManipHandleBox);
            command("hide", CmdHideItem);
            command("show", CmdShowItem);
            command("copy", CmdEditCopy);
            command("paste", CmdEditPaste);
            command("undo_paste", CmdEditUndo);
            time("select_root", [root] { root->Select(); });
            command("expand_all", CmdExpandAllChildren, 1500);
            command("collapse_all", CmdCollapseAllChildren, 1500);
            command("front_back", CmdFrontBackView);
            command("top_bottom", CmdTopBottomView);
            command("headlight", CmdHeadlight);
            command("tree_off", CmdNodeTreeView);
            command("tree_on", CmdNodeTreeView);
            command("key_frames_on", CmdKeyFrameMode);
            command("key_frames_off", CmdKeyFrameMode);
            command("test_on", CmdTestMode, 1500);
            command("test_off", CmdTestMode);
            QWidget *window = app.mainFrame();
            const QSize size = window->size();
            time("resize", [window, size] { window->resize(size * 2 / 3); });
            time("resize_back", [window, size] { window->resize(size); });
            command("insert_box", CmdInsertBox);
            command("undo_insert", CmdEditUndo);
            command("save", CmdFileSave);
            ui.fileAnswers = {path + QStringLiteral(".gz")};
            command("save_gzip", CmdFileSaveAsGzip);
            // Saved above; should the save have failed, no question holds the close.
            time("close", [&] {
                if (doc)
                    doc->setModifiedFlag(false);
                commands.execute(CmdFileClose);
            }, 1500);
            runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
        }
        state.SetIterationTime(0.001);
    }
    for (size_t i = 0; i < names.size(); i++)
        state.counters[names[i] + "_max_ms"] = benchstats::maxOf(gaps[i].wall) * 1000;
    for (size_t i = 0; i < names.size(); i++)
        state.counters[names[i] + "_median_ms"] = benchstats::medianOf(gaps[i].wall) * 1000;
}

}  // namespace

BENCHMARK(BM_TreeAgainstRead)->Arg(5)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedTreeAgainstRead)->Arg(5)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandTickGaps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBuildTickGap)->Args({5, 0})->Args({5, 1})->Args({5, 4})->ArgNames({"rounds", "gl"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // As the program: the first world's panes may wait for the GL driver's
    // cache primed in a process of its own (this benchmark started again).
    if (const int primed = benchloop::startWindowedBenchmark(argc, argv); primed >= 0)
        return primed;
    // As the program: the GL windows share their objects.
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MwRegistration::init();
    writeWorld();
    writeMixedWorld();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_dir;
    return 0;
}
