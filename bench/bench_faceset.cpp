// The IndexedFaceSet editor's list work: merging 5,000 colours (quadratic),
// dropping unreferenced colours under 50,000 indices, and deleting a face,
// splitting an edge and building the edge overlay on a 50,000-entry
// coordIndex (10,000 quads on a 101 x 101 point grid). And, in the program
// with its panes on the display, a drag step of a point in the editor's
// window on a face set of 100,352 triangles.
#include "bench/BenchRun.h"
#include "bench/BenchStats.h"
#include "app/QbMainFrame.h"
#include "bench/BenchWorlds.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "editors/FaceRenderingWindow.h"
#include "editors/FaceSetOperations.h"
#include "editors/IFSPropSheet.h"
#include "editors/RenderingPropPage.h"
#include "platform/Profile.h"
#include "tests/editors/WindowPoint.h"
#include "tests/support/ui/RecordingUi.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/SoDB.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void start()
{
    static bool started = false;
    if (!started) {
        MwRegistration::init();
        started = true;
    }
}

void drain() { SoDB::getSensorManager()->processDelayQueue(FALSE); }

// 10,000 quads (50,000 coordIndex entries), per-face colours.
MwIndexedFaceSet *makeQuads()
{
    start();
    auto *node = new MwIndexedFaceSet;
    node->ref();
    auto *c = new MwCoordinate;
    std::vector<SbVec3f> p;
    for (int z = 0; z <= 100; z++)
        for (int x = 0; x <= 100; x++)
            p.emplace_back(float(x), float(z), 0.0f);
    c->point.setValues(0, int(p.size()), p.data());
    node->coord.setValue(c);
    std::vector<int32_t> ci;
    for (int z = 0; z < 100; z++)
        for (int x = 0; x < 100; x++) {
            const int a = z * 101 + x;
            ci.insert(ci.end(), {a, a + 1, a + 102, a + 101, -1});
        }
    node->coordIndex.setNum(0);
    node->coordIndex.setValues(0, int(ci.size()), ci.data());
    node->colorPerVertex = FALSE;
    node->forceRebuild();
    return node;
}

// 5,000 colours, every tenth repeated; `indices` per-face entries over them.
void colourNode(MwIndexedFaceSet *node, int indices, std::vector<SbColor> &colours, std::vector<int32_t> &index)
{
    colours.clear();
    for (int i = 0; i < 5000; i++)
        colours.emplace_back(float(i % 4500) / 4500.0f, 0.5f, 0.25f);
    index.clear();
    for (int i = 0; i < indices; i++)
        index.push_back((i * 7) % 4000);
    auto *c = new MwColor;
    node->color.setValue(c);
}

void setColours(MwIndexedFaceSet *node, const std::vector<SbColor> &colours, const std::vector<int32_t> &index)
{
    auto *c = static_cast<MwColor *>(node->color.getValue());
    c->color.setNum(0);
    c->color.setValues(0, int(colours.size()), colours.data());
    node->colorIndex.setNum(0);
    node->colorIndex.setValues(0, int(index.size()), index.data());
}

// Runs `work` on a colour keeper of the quads with 5,000 colours and
// `indices` colour indices, the colours put back before each run.
template <class Work>
void colourBenchmark(benchmark::State &state, int indices, Work work)
{
    MwIndexedFaceSet *node = makeQuads();
    std::vector<SbColor> colours;
    std::vector<int32_t> index;
    colourNode(node, indices, colours, index);
    FaceColorKeeper keeper;
    keeper.Attach(node);
    for (auto _ : state) {
        state.PauseTiming();
        setColours(node, colours, index);
        drain();
        state.ResumeTiming();
        work(keeper);
    }
    node->unref();
}

void BM_MergeDuplicateColors5000(benchmark::State &state)
{
    colourBenchmark(state, 10000, [](FaceColorKeeper &k) { k.MergeDuplicateColors(); });
}
BENCHMARK(BM_MergeDuplicateColors5000)->Unit(benchmark::kMillisecond);

void BM_RemoveUnreferencedColors5000x50000(benchmark::State &state)
{
    colourBenchmark(state, 50000, [](FaceColorKeeper &k) { k.RemoveUnreferencedColors(); });
}
BENCHMARK(BM_RemoveUnreferencedColors5000x50000)->Unit(benchmark::kMillisecond);

// An open editor on the quads whose points are its own.
struct Editing {
    Editing()
    {
        node = makeQuads();
        auto *root = new SoSeparator;
        root->ref();
        root->addChild(node);
        model.Open(node, root);
        root->unref();
        backup = new MwIndexedFaceSet;
        backup->ref();
        backup->copyFrom(node);
    }
    ~Editing()
    {
        backup->unref();
        node->unref();
    }
    void restore()
    {
        node->copyFrom(backup);
        drain();
    }
    MwIndexedFaceSet *node;
    MwIndexedFaceSet *backup;
    FaceSetEditModel model;
};

void BM_DeleteSelectedFace(benchmark::State &state)
{
    Editing e;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        e.model.selectedFace[0] = 5000;
        state.ResumeTiming();
        e.model.DeleteSelectedFace();
    }
}
BENCHMARK(BM_DeleteSelectedFace)->Unit(benchmark::kMillisecond);

void BM_SplitEdgeAt(benchmark::State &state)
{
    Editing e;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        state.ResumeTiming();
        e.model.SplitEdgeAt(5050, 5051, SbVec3f(50.5f, 50, 0));
    }
}
BENCHMARK(BM_SplitEdgeAt)->Unit(benchmark::kMillisecond);

void BM_BuildEdges(benchmark::State &state)
{
    MwIndexedFaceSet *node = makeQuads();
    SoMFInt32 edges;
    for (auto _ : state)
        benchmark::DoNotOptimize(faceset::BuildEdges(node->coordIndex, edges));
    node->unref();
}
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);

// A gently bent sheet of n x n squares, each cut into two triangles.
std::string sheetWorld(int n)
{
    std::string text = "#VRML V2.0 utf8\nShape {\n  appearance Appearance { material Material { } }\n"
                       "  geometry IndexedFaceSet {\n    coord Coordinate { point [\n";
    const double step = 2.0 / n;
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++) {
            const double px = -1 + x * step, py = -1 + y * step;
            text += std::to_string(px) + ' ' + std::to_string(py) + ' ' +
                    std::to_string(0.2 * std::cos(px * 1.5) * std::cos(py * 1.5)) + ",\n";
        }
    text += "] }\n    coordIndex [\n";
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            for (int i : {a, b, c, -1, a, c, d, -1})
                text += std::to_string(i) + ' ';
            text += '\n';
        }
    return text + "] solid FALSE\n  }\n}\n";
}

// The program with its panes on a world of 100,352 triangles (QB_BENCH_SMALL:
// 5,000), the IndexedFaceSet Editor opened on them: a point pressed with the
// select tool is dragged 2 pixels up and back down in turn, each step a
// pointer move given to the editing window. Measured: the time from a step's
// move to the window's next frame (min and median over the steps of
// QB_BENCH_REPS rounds, at least 5, of 10 steps). Needs a display with GL.
void BM_DragStepInTheEditor(benchmark::State &state)
{
    using namespace benchstats;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("needs a display");
        return;
    }
    QTemporaryDir dir;
    RecordingUi ui;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    const int n = benchworlds::small() ? 50 : 224;
    const QString path = dir.filePath(QStringLiteral("sheet.wrl"));
    benchloop::writeFile(path, sheetWorld(n));
    QbBuildApp app;
    QbBuildView::createGLWindows = state.range(0) != 0;
    benchloop::startEditorWindow(app);
    QbBuildView::createGLWindows = true;
    std::vector<double> steps;
    for (auto _ : state) {
        QbBuildDoc *doc = benchloop::openWorldOrSkip(state, app, path);
        if (!doc)
            return;
        SoSearchAction search;
        search.setType(MwIndexedFaceSet::getClassTypeId());
        search.apply(doc->root());
        auto *node = search.getPath() ? static_cast<MwIndexedFaceSet *>(search.getPath()->getTail()) : nullptr;
        bool drawn = true;
        ui.modalHandler = [&](QDialog *d) {
            auto *sheet = qobject_cast<IFSPropSheet *>(d);
            FaceRenderingWindow *w = sheet ? sheet->window() : nullptr;
            if (!w)
                return;
            benchloop::runUntil([&] { return w->scene() && w->scene()->built(); });
            int frames = 0;
            QObject::connect(w, &SoMfcGLWidget::frameSwapped, [&] { frames++; });
            const auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button) {
                QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &e);
            };
            // Until the next frame of the window has been shown (a step that
            // draws nothing within 20 s spoils the measure).
            const auto step = [&](QEvent::Type type, QPoint at, Qt::MouseButton button) {
                const int before = frames;
                const Clock::time_point start = Clock::now();
                send(type, at, button);
                benchloop::runUntil([&] { return frames > before || seconds(start, Clock::now()) > 20; });
                drawn = drawn && frames > before;
                return seconds(start, Clock::now());
            };
            w->SetMode(FaceSetScene::ModeSelect);
            const SbVec3f point = static_cast<MwCoordinate *>(node->coord.getValue())->point[(n / 3) * (n + 1) + n / 3];
            const SbVec2s at = qbtest::windowPoint(*w->scene(), point);
            QPoint p(at[0], at[1]);
            step(QEvent::MouseButtonPress, p, Qt::LeftButton);
            for (int r = 0; r < rounds(); r++)
                for (int i = 0; i < 10; i++) {
                    p.ry() += i % 2 ? 2 : -2;
                    steps.push_back(step(QEvent::MouseMove, p, Qt::NoButton));
                }
            send(QEvent::MouseButtonRelease, p, Qt::LeftButton);
        };
        node->ref();
        {
            IFSPropSheet sheet(QStringLiteral("Indexed FaceSet Editor"), node, app.mainFrame(), 0, doc->root());
            sheet.DoModal();
        }
        node->unref();
        if (!drawn || steps.empty()) {
            state.SkipWithError("the drag drew nothing");
            return;
        }
        state.SetIterationTime(medianOf(steps));
        benchloop::closeWorld(doc);
    }
    state.counters["step_min_ms"] = minOf(steps) * 1000;
    state.counters["step_median_ms"] = medianOf(steps) * 1000;
}
BENCHMARK(BM_DragStepInTheEditor)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return benchloop::runBenchmarks(argc, argv, qEnvironmentVariableIsEmpty("DISPLAY")); }
