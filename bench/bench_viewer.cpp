// Frame time of the four scene panes on a scene of about 100 000 triangles,
// against one plain render pass of the same scene in the same context, and
// the cost of the per-frame clipping-plane pass.
#include "app/QbBuildViewer.h"
#include "bench/BenchGl.h"
#include "bench/BenchProgram.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QGridLayout>
#include <QWidget>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const int kPane = 256;

// A wavy grid split into about `triangles` triangles.
SoSeparator *makeScene(int triangles)
{
    const int side = 1 + int(std::sqrt(triangles / 2.0));
    auto *coords = new SoCoordinate3;
    std::vector<SbVec3f> pts;
    for (int y = 0; y <= side; y++)
        for (int x = 0; x <= side; x++)
            pts.emplace_back(float(x) / side * 10 - 5, float(y) / side * 10 - 5,
                             0.3f * std::sin(x * 0.1f) * std::cos(y * 0.1f));
    coords->point.setValues(0, int(pts.size()), pts.data());
    std::vector<int32_t> idx;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int a = y * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
            idx.insert(idx.end(), {a, b, c, -1, a, c, d, -1});
        }
    auto *fs = new SoIndexedFaceSet;
    fs->coordIndex.setValues(0, int(idx.size()), idx.data());
    auto *scene = new SoSeparator;
    scene->addChild(new SoDirectionalLight);
    scene->addChild(coords);
    scene->addChild(fs);
    return scene;
}

struct Panes {
    std::unique_ptr<QWidget> top;
    std::vector<QbBuildViewer *> viewers;
    SoSeparator *scene = nullptr;
    SoSeparator *plain = nullptr;   // camera + the same scene, for the baseline

    Panes()
    {
        scene = makeScene(100000);
        scene->ref();
        top = std::make_unique<QWidget>();
        top->resize(2 * kPane, 2 * kPane);
        auto *grid = new QGridLayout(top.get());
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        for (short kind = 0; kind < 4; kind++) {
            auto *v = new QbBuildViewer;
            auto *w = new SoMfcGLWidget(top.get(), v);
            w->setFixedSize(kPane, kPane);
            grid->addWidget(w, kind / 2, kind % 2);
            v->Create(w);
            v->SetSceneGraph(scene, kind);
            viewers.push_back(v);
        }
        top->show();
        // Until every pane is on the screen with its context.
        qbtest::pumpUntil([this] {
            for (auto *v : viewers)
                if (!v->window()->isVisible() || !v->hasContext())
                    return false;
            return true;
        });
        for (auto *v : viewers) {
            v->VisibilityChanged();
            v->PlacePaneCamera();
        }
        plain = new SoSeparator;
        plain->ref();
        auto *cam = new SoPerspectiveCamera;
        plain->addChild(cam);
        plain->addChild(scene);
        cam->viewAll(scene, SbViewportRegion(kPane, kPane));
    }
    ~Panes()
    {
        for (auto *v : viewers)
            v->SetSceneGraph(nullptr, v->GetPaneKind());
        top.reset();
        for (auto *v : viewers)
            delete v;
        plain->unref();
        scene->unref();
    }
    // One frame of a pane, drawn as its paint would, into its own surface.
    void drawPane(QbBuildViewer *v)
    {
        v->window()->makeCurrent();
        v->RenderScene();
        glFinish();
    }
};

Panes &panes()
{
    static Panes *p = new Panes;
    return *p;
}

void BM_PlainPass(benchmark::State &state)
{
    Panes &p = panes();
    QbBuildViewer *v = p.viewers[0];
    SoGLRenderAction ra(SbViewportRegion(kPane, kPane));
    ra.setCacheContext(v->cacheContext());
    for (auto _ : state) {
        v->window()->makeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ra.apply(p.plain);
        glFinish();
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

// Four panes in one still style (0 as is, 1 hidden line in two passes, 4 lines).
void BM_FourPanes(benchmark::State &state)
{
    Panes &p = panes();
    for (auto *v : p.viewers)
        v->SetDrawStyle(0, int(state.range(0)));
    for (auto _ : state)
        for (auto *v : p.viewers)
            p.drawPane(v);
    for (auto *v : p.viewers)
        v->SetDrawStyle(0, 0);
}
BENCHMARK(BM_FourPanes)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_AutoClipping(benchmark::State &state)
{
    QbBuildViewer *v = panes().viewers[0];
    for (auto _ : state)
        v->AdjustCameraClippingPlanes();
}
BENCHMARK(BM_AutoClipping)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // The panes draw as in the program.
    benchprogram::startAsTheProgram(argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return benchgl::runWithEngine<QApplication>(argc, argv);
}
