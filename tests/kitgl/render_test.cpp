// Drawing through the viewer kit on a display: shared GL objects between
// panes, hidden-line drawing, the redraw cycle, hidden windows and the
// clipboard snapshot.
#include "app/QbBuildViewer.h"
#include "kit/SoMfcClipboardHelper.h"
#include "kit/SoMfcGLBase.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "tests/support/EventLoop.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/misc/SoContextHandler.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <functional>
#include <memory>

namespace {

class CountingViewer : public QbBuildViewer {
public:
    void RenderScene() override
    {
        draws++;
        drawnWidth = surfaceWidth();
        if (drawn)
            drawn();
        QbBuildViewer::RenderScene();
        if (FrameComplete())
            wholeFrames++;
    }
    int draws = 0;         // paints: parts of frames, or whole frames
    int wholeFrames = 0;   // paints that ended a frame
    int drawnWidth = 0;
    std::function<void()> drawn;   // called at each paint's drawing
};

// A node that takes `ms` to draw: a stand-in for a shape of a big world.
SoCallback *slowNode(int ms)
{
    auto *node = new SoCallback;
    node->setCallback(
        [](void *data, SoAction *action) {
            if (!action->isOfType(SoGLRenderAction::getClassTypeId()))
                return;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < reinterpret_cast<intptr_t>(data)) {
            }
        },
        reinterpret_cast<void *>(intptr_t(ms)));
    return node;
}

// A coloured, unlit cube turned so that three faces show.
SoSeparator *cubeScene(float r, float g, float b, SoBaseColor **colour = nullptr)
{
    SoSeparator *scene = new SoSeparator;
    auto *lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    scene->addChild(lm);
    auto *c = new SoBaseColor;
    c->rgb.setValue(r, g, b);
    scene->addChild(c);
    auto *rot = new SoRotation;
    rot->rotation.setValue(SbRotation(SbVec3f(1, 1, 0), 0.6f));
    scene->addChild(rot);
    scene->addChild(new SoCube);
    if (colour)
        *colour = c;
    return scene;
}

// Viewers hosted by GL widgets in one top-level window.
struct KitGl : ::testing::Test {
    void SetUp() override
    {
        if (!qbgl::available())
            GTEST_SKIP() << "no GL display";
        ViewSuspendCount = 0;
        top = std::make_unique<QWidget>();
        top->resize(400, 400);
        grid = new QGridLayout(top.get());
    }
    void TearDown() override
    {
        for (auto *v : viewers)
            v->SetSceneGraph(nullptr, v->GetPaneKind());
        top.reset();
        for (auto *v : viewers)
            delete v;
        if (scene)
            scene->unref();
    }
    // Closes the only pane as its frame does: the scene, the window, the
    // context and the viewer go.
    void closePane(CountingViewer *v)
    {
        auto *window = v->window();
        v->SetSceneGraph(nullptr, v->GetPaneKind());
        window->setClient(nullptr);
        v->DeleteContext();
        delete window;
        viewers.clear();
        delete v;
    }
    // `panes` panes drawing in parts a cube (and `extra`) and twelve slow
    // parts, before the cube (so that the frame's last part draws it) or
    // after it; the first pane's viewer.
    CountingViewer *slowCubePane(SoBaseColor **colour, bool cubeLast, short panes = 1, SoNode *extra = nullptr)
    {
        scene = cubeScene(1, 0, 0, colour);
        scene->ref();
        if (extra)
            scene->addChild(extra);
        for (int i = 0; i < 12; i++) {
            auto *part = new SoSeparator;
            part->addChild(slowNode(SoMfcRenderArea::kPartMs / 2));
            if (cubeLast)
                scene->insertChild(part, 3);
            else
                scene->addChild(part);
        }
        for (short kind = 0; kind < panes; kind++)
            addPane(kind)->SetDrawInParts(true);
        top->show();
        settle();
        viewWholeScene();
        return viewers.front();
    }
    CountingViewer *addPane(short kind)
    {
        auto *viewer = new CountingViewer;
        auto *w = new SoMfcGLWidget(top.get(), viewer);
        grid->addWidget(w, kind / 2, kind % 2);
        viewer->Create(w);
        viewer->SetSceneGraph(scene, kind);
        viewers.push_back(viewer);
        return viewer;
    }
    // A cube of colour (r, g, b) in the first `panes` panes, on the screen;
    // the first pane's viewer.
    CountingViewer *showCube(float r, float g, float b, short panes = 1, SoBaseColor **colour = nullptr)
    {
        scene = cubeScene(r, g, b, colour);
        scene->ref();
        for (short kind = 0; kind < panes; kind++)
            addPane(kind);
        top->show();
        settle();
        return viewers.front();
    }
    QImage grab(QbBuildViewer *v) { return v->window()->grabFramebuffer(); }
    // Every pane shown, its camera on the whole scene.
    void viewWholeScene()
    {
        for (auto *v : viewers) {
            v->VisibilityChanged();
            v->PlacePaneCamera();
            v->ViewAll();
        }
    }
    // Until the window is on the screen with its panes laid out.
    void settle()
    {
        qbtest::pumpUntil([this] {
            if (!top->windowHandle() || !top->windowHandle()->isExposed())
                return false;
            for (auto *v : viewers)
                if (!v->window()->isVisible() || v->window()->width() < 10)
                    return false;
            return true;
        });
    }

    std::unique_ptr<QWidget> top;
    QGridLayout *grid = nullptr;
    std::vector<CountingViewer *> viewers;
    SoSeparator *scene = nullptr;
};

TEST_F(KitGl, FourPanesShareOneGroupAndDrawTheScene)
{
    showCube(1, 0, 0, 4);   // in four panes
    for (auto *v : viewers) {
        v->VisibilityChanged();
        v->PlacePaneCamera();
    }
    const auto &list = SoMfcGLBase::contextList();
    for (auto *v : viewers) {
        SCOPED_TRACE(v->GetPaneKind());
        EXPECT_NE(std::find(list.begin(), list.end(), v), list.end());
        EXPECT_EQ(v->cacheContext(), viewers[0]->cacheContext());
        const QImage image = grab(v);
        EXPECT_GT(qbgl::countPixels(image, Qt::red, 40), 200);
    }
    EXPECT_NE(viewers[0]->cacheContext(), 0u);
    EXPECT_EQ(SoMfcGLBase::shareListsSetting(), 1);
}

TEST_F(KitGl, HiddenLineShowsOnlyTheVisibleEdges)
{
    QbBuildViewer *v = showCube(1, 1, 1);
    viewWholeScene();
    v->SetDrawStyle(0, QbBuildViewer::StyleLines);
    const int wire = qbgl::countPixels(grab(v), Qt::white, 60);
    v->SetDrawStyle(0, QbBuildViewer::StyleHiddenLine);
    const QImage hidden = grab(v);
    const int visible = qbgl::countPixels(hidden, Qt::white, 60);
    v->SetDrawStyle(0, QbBuildViewer::StyleAsIs);
    const int solid = qbgl::countPixels(grab(v), Qt::white, 60);
    // Three of the cube's twelve edges lie behind it.
    EXPECT_GT(visible, wire / 2);
    EXPECT_LT(visible, wire * 9 / 10);
    // The faces are filled with the background, not the colour.
    EXPECT_LT(visible, solid / 3);
}

// A pane closed as the program closes one (the viewer lets go of the
// context, then the window goes) leaves its context for the next pane, which
// draws its own scene in it as in a new one: filled, not in the lines the
// last pane drew last.
TEST_F(KitGl, AClosedPanesContextServesTheNextPane)
{
    CountingViewer *v = showCube(1, 0, 0);
    viewWholeScene();
    const int solid = qbgl::countPixels(grab(v), Qt::red, 40);
    ASSERT_GT(solid, 2000);
    v->SetDrawStyle(0, QbBuildViewer::StyleLines);
    ASSERT_LT(qbgl::countPixels(grab(v), Qt::red, 40), solid / 4);
    QOpenGLContext *const used = v->window()->context();
    closePane(v);
    EXPECT_TRUE(SoMfcGLBase::contextList().empty());
    scene->unref();

    CountingViewer *next = showCube(0, 1, 0);
    viewWholeScene();
    const QImage image = grab(next);
    EXPECT_EQ(next->window()->context(), used);
    EXPECT_NE(next->cacheContext(), 0u);
    EXPECT_EQ(SoMfcGLBase::contextList(), std::vector<SoMfcGLBase *>{next});
    EXPECT_NEAR(qbgl::countPixels(image, Qt::green, 40), solid, solid / 50);
    EXPECT_EQ(qbgl::countPixels(image, Qt::red, 40), 0);
}

// When the last pane goes, the freeing of the windows' context waits (for a
// closed world's release). What the scene library lets go of meanwhile is
// deleted with that context current, before the freeing at the end.
TEST_F(KitGl, WhatTheLibraryLetGoOfIsDeletedWhileTheLastPanesFreeingWaits)
{
    CountingViewer *v = showCube(1, 0, 0);
    viewWholeScene();
    ASSERT_GT(qbgl::countPixels(grab(v), Qt::red, 40), 2000);
    const uint32_t id = v->cacheContext();
    QOpenGLContext *const used = v->window()->context();
    static std::vector<std::function<void()>> deferred;
    deferred.clear();
    SoMfcGLBase::deferFreeingObjects = [](std::function<void()> f) { deferred.push_back(std::move(f)); };
    closePane(v);
    SoMfcGLBase::deferFreeingObjects = nullptr;
    ASSERT_EQ(deferred.size(), 1u);

    // As a released node's cache lets go of its display list.
    static struct Seen {
        int calls = 0;
        QOpenGLContext *current = nullptr;
    } seen;
    seen = Seen();
    const auto note = [](void *, uint32_t) {
        seen.calls++;
        seen.current = QOpenGLContext::currentContext();
    };
    SoGLCacheContextElement::scheduleDeleteCallback(id, note, nullptr);
    SoMfcGLBase::FreeDroppedObjects();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.current, used);

    // A pane opened meanwhile draws in the same context: it draws the same
    // after such a deletion as before it.
    scene->unref();
    CountingViewer *next = showCube(0, 1, 0);
    viewWholeScene();
    const QImage before = grab(next);
    ASSERT_GT(qbgl::countPixels(before, Qt::green, 40), 2000);
    SoMfcGLBase::FreeDroppedObjects();
    EXPECT_TRUE(grab(next) == before) << "the pane drew otherwise after the deletion";

    static int destroyed = 0;
    destroyed = 0;
    SoContextHandler::ContextDestructionCB *const gone = [](uint32_t context, void *expected) {
        destroyed += context == *static_cast<const uint32_t *>(expected);
    };
    uint32_t expected = id;
    SoContextHandler::addContextDestructionCallback(gone, &expected);
    deferred[0]();
    SoContextHandler::removeContextDestructionCallback(gone, &expected);
    EXPECT_EQ(destroyed, 1);
    // Once freed, nothing waits: what is let go of afterwards stays put.
    SoGLCacheContextElement::scheduleDeleteCallback(id, note, nullptr);
    SoMfcGLBase::FreeDroppedObjects();
    EXPECT_EQ(seen.calls, 1);
    deferred.clear();
}

// All panes draw with one context. A pane keeps its shading after another
// pane, drawing without lights, turned the lighting off in it.
TEST_F(KitGl, APaneDrawsLitAfterAnUnlitPaneDrewInTheSameContext)
{
    showCube(1, 0, 0, 2);
    auto *lit = new SoSeparator;
    lit->ref();
    lit->addChild(new SoDirectionalLight);
    auto *red = new SoMaterial;
    red->diffuseColor.setValue(1, 0, 0);
    lit->addChild(red);
    auto *turn = new SoRotation;
    turn->rotation.setValue(SbRotation(SbVec3f(1, 1, 0), 0.6f));
    lit->addChild(turn);
    lit->addChild(new SoCube);
    CountingViewer *litPane = viewers[0];
    litPane->SetSceneGraph(lit, litPane->GetPaneKind());
    viewWholeScene();
    CountingViewer *unlitPane = viewers[1];
    ASSERT_EQ(unlitPane->window()->context(), litPane->window()->context());
    // The shades of red the cube shows: one when unlit, one a face when lit.
    const auto shades = [](const QImage &image) {
        std::set<int> reds;
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++)
                if (const QRgb c = image.pixel(x, y); qRed(c) > 40 && qGreen(c) < 20)
                    reds.insert(qRed(c));
        return reds.size();
    };
    const QImage first = grab(litPane);
    ASSERT_GE(shades(first), 2u);
    ASSERT_GT(qbgl::countPixels(grab(unlitPane), Qt::red, 40), 2000);
    EXPECT_TRUE(grab(litPane) == first) << "the lit pane drew otherwise after the unlit one";
    litPane->SetSceneGraph(nullptr, litPane->GetPaneKind());
    lit->unref();
}

TEST_F(KitGl, OneFieldChangeGivesOneRepaintThroughTheTick)
{
    SoBaseColor *colour = nullptr;
    CountingViewer *v = showCube(1, 0, 0, 1, &colour);
    v->VisibilityChanged();
    v->PlacePaneCamera();
    v->SetDrawStyle(0, QbBuildViewer::StyleHiddenLine);
    auto tick = [v] {
        for (int i = 0; i < 20; i++) {
            v->OnTimer(0);
            QApplication::processEvents();
            QThread::msleep(10);
        }
    };
    tick();
    v->draws = 0;
    tick();
    EXPECT_EQ(v->draws, 0);   // a drawn frame schedules no other
    int passes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&CommandRouter::instance(), &CommandRouter::idlePassed, [&passes] { ++passes; });
    SoMfcRenderArea::RequestIdleProcessing();
    colour->rgb.setValue(0, 1, 0);
    tick();
    EXPECT_EQ(v->draws, 1);
    EXPECT_EQ(passes, 1);   // the frame ran the idle pass first
    colour->rgb.setValue(1, 1, 0);
    tick();
    EXPECT_EQ(v->draws, 2);
    EXPECT_EQ(passes, 1);   // the request was taken
    QObject::disconnect(counting);

    v->SetAutoRedraw(false);
    v->draws = 0;
    colour->rgb.setValue(0, 0, 1);
    tick();
    EXPECT_EQ(v->draws, 0);
    v->SetAutoRedraw(true);
}

// A paint leaves the library's clock alone: were "realTime" set by every
// render, a running time sensor would change the scene after each paint and
// the panes would paint on every tick instead of on the clock's.
TEST_F(KitGl, PaintingLeavesTheClockAlone)
{
    CountingViewer *v = showCube(1, 0, 0);
    v->VisibilityChanged();
    auto *realTime = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    ASSERT_NE(realTime, nullptr);
    const SbTime past(1000.0);
    realTime->setValue(past);
    v->draws = 0;
    grab(v);
    EXPECT_EQ(v->draws, 1);
    EXPECT_EQ(realTime->getValue(), past);
    realTime->setValue(SbTime::getTimeOfDay());
}

// A layout that sizes a pane in steps (rows, then columns) within one turn
// of the event loop draws it once, at its last size.
TEST_F(KitGl, ResizeInStepsDrawsOnceAtTheLastSize)
{
    showCube(1, 0, 0, 4);   // in four panes
    CountingViewer *v = viewers[0];
    QWidget *w = v->window();
    ASSERT_TRUE(qbtest::pumpUntil([v] { return v->draws > 0; }));
    QApplication::processEvents();
    const QRect place = w->geometry();
    v->draws = 0;
    w->setGeometry(QRect(place.topLeft(), QSize(place.width() + 40, place.height() - 30)));
    w->setGeometry(QRect(place.topLeft(), QSize(place.width() - 30, place.height() - 20)));
    EXPECT_EQ(v->draws, 0);   // not inside the resizes
    ASSERT_TRUE(qbtest::pumpUntil([v] { return v->draws > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(v->draws, 1);
    EXPECT_EQ(v->drawnWidth, qRound((place.width() - 30) * w->devicePixelRatioF()));
    EXPECT_GT(qbgl::countPixels(grab(v), Qt::red, 40), 200);
}


// What the window shows now (its framebuffer as last painted, not drawn
// again as a grab would).
QImage shownIn(QbBuildViewer *v)
{
    auto *w = v->window();
    w->makeCurrent();
    QImage image(v->surfaceWidth(), v->surfaceHeight(), QImage::Format_RGBA8888);
    QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, w->defaultFramebufferObject());
    f->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    w->doneCurrent();
    return image.mirrored();
}

// A scene slower to draw than one paint may take is drawn over several
// paints; the window shows the last whole frame until the next is whole, a
// change made meanwhile brings one more frame, and a grab draws whole.
TEST_F(KitGl, SlowSceneDrawsInPartsAndShowsOnlyWholeFrames)
{
    SoBaseColor *colour = nullptr;
    // Slow parts before the cube: the cube is drawn by the frame's last part.
    CountingViewer *v = slowCubePane(&colour, true);
    auto tick = [v] { v->OnTimer(0); };
    auto red = [](const QImage &image) { return qbgl::countPixels(image, Qt::red, 40); };
    auto green = [](const QImage &image) { return qbgl::countPixels(image, Qt::green, 40); };
    auto blue = [](const QImage &image) { return qbgl::countPixels(image, Qt::blue, 40); };
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete() && red(shownIn(v)) > 200; }));

    // Green: until that frame is whole, the window goes on showing red.
    int boxPasses = 0;
    auto *boxes = new SoCallback;
    boxes->setCallback(
        [](void *count, SoAction *action) {
            if (!action->isOfType(SoGetBoundingBoxAction::getClassTypeId()))
                return;
            ++*static_cast<int *>(count);
            // No cached box: each pass over the world comes here.
            SoCacheElement::invalidate(action->getState());
        },
        &boxPasses);
    scene->insertChild(boxes, 0);
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete(); }));
    boxPasses = 0;
    v->draws = 0;
    colour->rgb.setValue(0, 1, 0);
    int redMidway = 0, looks = 0;
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        tick();
        if (v->draws > 0 && !v->FrameComplete()) {
            looks++;
            if (red(shownIn(v)) > 200 && green(shownIn(v)) == 0)
                redMidway++;
        }
        return v->draws > 0 && v->FrameComplete();
    }));
    EXPECT_GT(v->draws, 2);   // parts, not one paint
    EXPECT_LE(boxPasses, 1);  // the clipping planes: the world's box once a frame
    EXPECT_GT(looks, 0);
    EXPECT_EQ(redMidway, looks);
    EXPECT_GT(green(shownIn(v)), 200);

    // Blue while a frame is under way: that frame ends, then a blue one.
    colour->rgb.setValue(1, 0, 0);
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return !v->FrameComplete(); }));
    colour->rgb.setValue(0, 0, 1);
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete() && blue(shownIn(v)) > 200; }));

    // A grab in the middle of a frame draws the whole picture at once.
    colour->rgb.setValue(0, 1, 0);
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return !v->FrameComplete(); }));
    EXPECT_GT(green(grab(v)), 200);
}

// A new pane readies the renderer's usual drawing states (small shapes drawn
// off screen, one a paint) before the first part of a world's first frame;
// the frame then draws at the pane's own size, and nothing of those shapes
// shows. Panes made later find them ready.
TEST_F(KitGl, NewPaneReadiesItsDrawingStatesBeforeTheFirstPart)
{
    scene = cubeScene(1, 0, 0);
    scene->ref();
    for (int i = 0; i < 4; i++) {
        auto *part = new SoSeparator;
        part->addChild(slowNode(SoMfcRenderArea::kPartMs / 2));
        scene->addChild(part);
    }
    CountingViewer *v = addPane(0);
    int firstParts = 0, readyAtFirstPart = 0;
    v->drawn = [&] {
        if (!v->ContinuesFrame()) {
            firstParts++;
            readyAtFirstPart += v->DrawingStatesReady();
        }
    };
    v->SetDrawInParts(true);
    top->show();
    settle();
    v->VisibilityChanged();
    v->ViewAll();
    auto tick = [v] { v->OnTimer(0); };
    ASSERT_TRUE(qbtest::pumpUntil(
        [&] { tick(); return v->FrameComplete() && qbgl::countPixels(shownIn(v), Qt::red, 40) > 200; }));
    v->drawn = nullptr;
    EXPECT_GT(firstParts, 0);
    EXPECT_EQ(readyAtFirstPart, firstParts);
    const SbVec2s size = v->GetViewportRegion().getWindowSize();
    EXPECT_EQ(size[0], v->surfaceWidth());
    EXPECT_EQ(size[1], v->surfaceHeight());
    EXPECT_EQ(qbgl::countPixels(shownIn(v), Qt::white, 40), 0);

    // A pane made later draws with the same context: its states are ready
    // from the start.
    CountingViewer *next = addPane(1);
    ASSERT_TRUE(qbtest::pumpUntil([next] { return next->hasContext(); }));
    EXPECT_TRUE(next->DrawingStatesReady());
}

// A scene changed on every turn of the event loop, faster than a frame is
// drawn in parts: whole frames still end and show, and once the changes stop
// the window shows the last state within two frames' drawing. The cube is
// drawn by a frame's first part: a change after it needs the next frame.
TEST_F(KitGl, SceneChangedOnEveryTurnStillShowsCurrentFrames)
{
    SoBaseColor *colour = nullptr;
    CountingViewer *v = slowCubePane(&colour, false);
    auto tick = [v] { v->OnTimer(0); };
    auto count = [v](const QColor &c) { return qbgl::countPixels(shownIn(v), c, 40); };
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete() && count(Qt::red) > 200; }));
    v->draws = 0;
    colour->rgb.setValue(0, 0, 1);
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete() && count(Qt::blue) > 200; }));
    const int partsPerFrame = v->draws;
    ASSERT_GT(partsPerFrame, 2);

    // A new shade of red on every turn, for six frames' drawing. (A loaded
    // machine cuts a frame into more parts: frames are counted, not parts.)
    v->wholeFrames = 0;
    int turn = 0, shownPictures = 0;
    QImage last = shownIn(v);
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        colour->rgb.setValue(0.3f + 0.7f * float(turn++ % 50) / 49.0f, 0, 0);
        tick();
        const QImage shown = shownIn(v);
        if (shown != last)
            shownPictures++;
        last = shown;
        return v->wholeFrames >= 6;
    }));
    EXPECT_GE(shownPictures, 3) << "frames did not end while the scene kept changing";

    // The changes stop at green, set while a frame is under way past its
    // first part: shown once that frame and one more have ended.
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return !v->FrameComplete(); }));
    colour->rgb.setValue(0, 1, 0);
    v->wholeFrames = 0;
    EXPECT_TRUE(qbtest::pumpUntil([&] { tick(); return count(Qt::green) > 200 || v->wholeFrames >= 2; }));
    EXPECT_GT(count(Qt::green), 200) << v->wholeFrames << " frames ended since the last change";
}

// Four panes drawing a slow scene in parts take turns: one pane draws a part
// in a turn of the event loop (the window composes all its panes after each
// turn), and every pane's frame still ends.
TEST_F(KitGl, PanesDrawingInPartsTakeTurns)
{
    SoBaseColor *colour = nullptr;
    slowCubePane(&colour, true, 4);
    auto tick = [this] { viewers.front()->OnTimer(0); };
    auto allRed = [this] {
        for (auto *v : viewers)
            if (!v->FrameComplete() || qbgl::countPixels(shownIn(v), Qt::red, 40) <= 200)
                return false;
        return true;
    };
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return allRed(); }));

    // A zero timer fires once a turn; each pane notes the turns it drew in.
    int turn = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&turn] { turn++; });
    turns.start();
    std::vector<std::pair<int, CountingViewer *>> drawnIn;
    for (auto *v : viewers) {
        v->wholeFrames = 0;
        v->drawn = [&drawnIn, &turn, v] { drawnIn.emplace_back(turn, v); };
    }
    colour->rgb.setValue(0, 0, 1);
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        tick();
        for (auto *v : viewers)
            if (v->wholeFrames == 0 || qbgl::countPixels(shownIn(v), Qt::blue, 40) <= 200)
                return false;
        return true;
    }));
    turns.stop();
    int shared = 0;
    for (size_t i = 1; i < drawnIn.size(); i++)
        if (drawnIn[i].first == drawnIn[i - 1].first && drawnIn[i].second != drawnIn[i - 1].second)
            shared++;
    EXPECT_EQ(shared, 0) << "turns in which two panes drew, of " << drawnIn.size() << " parts";
    for (auto *v : viewers)
        v->drawn = nullptr;
}

// A pane whose next part was asked for before a long turn of others (the
// object tree laying out its rows) leaves the next turn to what fell due
// meanwhile: a tick goes between that turn and the part.
TEST_F(KitGl, PartAfterALongTurnOfOthersLetsDueTimersGoFirst)
{
    SoBaseColor *colour = nullptr;
    CountingViewer *v = slowCubePane(&colour, true);
    auto tick = [v] { v->OnTimer(0); };
    ASSERT_TRUE(qbtest::pumpUntil(
        [&] { tick(); return v->FrameComplete() && qbgl::countPixels(shownIn(v), Qt::red, 40) > 200; }));

    QString order;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&order] { order += 'T'; });
    QTimer hold;
    hold.setSingleShot(true);
    hold.setInterval(0);
    QObject::connect(&hold, &QTimer::timeout, [&order] {
        order += 'B';
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30) {
        }
    });
    int parts = 0;
    v->wholeFrames = 0;
    // The long turn comes once the pane has asked for its next paint: it is
    // started by a call posted with that ask.
    v->drawn = [&] {
        order += 'P';
        if (++parts == 1)
            QMetaObject::invokeMethod(&hold, [&hold] { hold.start(); }, Qt::QueuedConnection);
    };
    ticks.start();
    colour->rgb.setValue(0, 0, 1);
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        tick();
        return v->wholeFrames > 0 && qbgl::countPixels(shownIn(v), Qt::blue, 40) > 200;
    }));
    ticks.stop();
    v->drawn = nullptr;
    const int held = order.indexOf('B');
    ASSERT_GE(held, 0) << order.toStdString();
    const int next = order.indexOf('P', held);
    ASSERT_GT(next, held) << order.toStdString();
    EXPECT_GE(order.indexOf('T', held), 0) << order.toStdString();
    EXPECT_LT(order.indexOf('T', held), next) << order.toStdString();
}

TEST_F(KitGl, HiddenWindowDrawsNothing)
{
    CountingViewer *v = showCube(1, 0, 0);
    v->window()->hide();
    v->draws = 0;
    EXPECT_TRUE(v->Render());
    grab(v);
    EXPECT_EQ(v->draws, 0);
    v->window()->show();
    grab(v);
    EXPECT_EQ(v->draws, 1);
}

TEST_F(KitGl, ClipboardSnapshotShowsTheCopiedNode)
{
    QbBuildViewer *v = showCube(1, 0, 0);
    viewWholeScene();
    SoMfcClipboardHelper helper(v);
    helper.Copy(scene);
    const QImage shot = helper.LastSnapshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), v->window()->size() * v->window()->devicePixelRatioF());
    EXPECT_GT(qbgl::countPixels(shot, Qt::red, 40), 200);
    // The view still draws afterwards.
    EXPECT_GT(qbgl::countPixels(grab(v), Qt::red, 40), 200);
}

// The panes draw into pictures of their own: the window around them stays a
// plain one (a window the toolkit composes with GL is redrawn and sent whole
// at every flush) and shows what they drew. A paint of part of a pane, under
// a widget above it, shows its last frame; an update of the pane draws one.
TEST_F(KitGl, PanesLeaveTheWindowPlainAndDrawOnlyWhenAsked)
{
    showCube(1, 0, 0, 4);
    viewWholeScene();
    ASSERT_TRUE(qbtest::pumpUntil([this] {
        return std::all_of(viewers.begin(), viewers.end(), [](CountingViewer *v) { return v->draws > 0; });
    }));
    EXPECT_EQ(top->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QImage screen;
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        screen = top->screen()->grabWindow(top->winId()).toImage();
        return qbgl::countPixels(screen, Qt::red, 40) > 4 * 200;
    })) << qbgl::countPixels(screen, Qt::red, 40);

    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                paints++;
            return false;
        }
    };
    CountingViewer *v = viewers[0];
    QWidget *pane = v->window();
    // A see-through widget over a corner of the first pane: its repaints
    // repaint that part of the pane below it.
    auto *cover = new QWidget(top.get());
    cover->setGeometry(QRect(pane->mapTo(top.get(), QPoint(5, 5)), QSize(30, 20)));
    cover->show();
    cover->raise();
    QApplication::processEvents();
    Counter coverPaints, panePaints;
    cover->installEventFilter(&coverPaints);
    pane->installEventFilter(&panePaints);
    v->draws = 0;
    for (int i = 0; i < 3; i++) {
        const int before = panePaints.paints;
        cover->update();
        ASSERT_TRUE(qbtest::pumpUntil([&] { return panePaints.paints > before && coverPaints.paints > i; }));
    }
    EXPECT_EQ(v->draws, 0);
    pane->update();
    ASSERT_TRUE(qbtest::pumpUntil([v] { return v->draws > 0; }));
    EXPECT_EQ(v->draws, 1);
    pane->removeEventFilter(&panePaints);
}

TEST(KitGlBase, MemoryContextJoinsAndLeavesTheList)
{
    if (!qbgl::available())
        GTEST_SKIP() << "no GL display";
    SoMfcGLBase base;
    ASSERT_TRUE(base.CreateMemory(64, 32));
    const auto &list = SoMfcGLBase::contextList();
    EXPECT_NE(std::find(list.begin(), list.end(), &base), list.end());
    base.InitGL();   // the plain base has no GL set-up of its own
    const QImage image = base.GrabMemoryImage();
    EXPECT_EQ(image.size(), QSize(64, 32));
    // Not a window: a frame draws nothing and reports success.
    EXPECT_FALSE(base.IsVisible());
    EXPECT_TRUE(base.Render());
    EXPECT_TRUE(base.firstFrame());
    base.DeleteContext();
    EXPECT_EQ(std::find(list.begin(), list.end(), &base), list.end());
}

}  // namespace

// A pane drawing in parts that is made bigger shows its last whole frame
// stretched to the new size until the new frame is whole; the frame drawn
// after the stretch is drawn as if nothing had come between.
TEST_F(KitGl, AResizedPaneShowsItsLastFrameStretchedUntilTheNewOneIsWhole)
{
    // A second, small cube off the centre: a picture turned or mirrored
    // does not match.
    auto *corner = new SoSeparator;
    auto *place = new SoTranslation;
    place->translation.setValue(0.9f, 0.7f, 0);
    corner->addChild(place);
    auto *small = new SoCube;
    small->width = small->height = small->depth = 0.4f;
    corner->addChild(small);
    SoBaseColor *colour = nullptr;
    CountingViewer *v = slowCubePane(&colour, true, 1, corner);
    auto tick = [v] { v->OnTimer(0); };
    auto red = [](const QImage &image) { return qbgl::countPixels(image, Qt::red, 40); };
    ASSERT_TRUE(qbtest::pumpUntil([&] { tick(); return v->FrameComplete() && red(shownIn(v)) > 200; }));
    const QImage before = shownIn(v);

    v->draws = 0;
    top->resize(top->width() + 150, top->height() + 90);
    QImage stretched;
    ASSERT_TRUE(qbtest::pumpUntil([&] {
        tick();
        if (v->draws == 0)
            return false;
        const QImage now = shownIn(v);
        if (now.size() != before.size() && !v->FrameComplete())
            stretched = now;
        return now.size() != before.size() && v->FrameComplete();
    }));
    ASSERT_FALSE(stretched.isNull()) << "no paint showed the old frame while the new one was drawn";
    const QImage expected = before.scaled(stretched.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differ = 0;
    for (int y = 0; y < expected.height(); y++)
        for (int x = 0; x < expected.width(); x++) {
            const QColor a = expected.pixelColor(x, y), b = stretched.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 90)
                differ++;
        }
    EXPECT_LT(differ, expected.width() * expected.height() / 50) << "not the old frame stretched";
    // The new frame: as a whole drawing at the new size gives it.
    const QImage drawn = shownIn(v), whole = grab(v).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_GT(red(drawn), red(before));
    EXPECT_NEAR(red(drawn), red(whole), red(whole) / 50 + 5);
}
