#include "kit/SoMfcRenderArea.h"

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Commands.h"
#include "platform/SceneHold.h"
#include "platform/TurnTimer.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbTime.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/misc/SoContextHandler.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unistd.h>

namespace {
bool idleRequested = false;

// The parts of several areas are drawn one area a turn of the event loop:
// a window composes all its panes once a turn, and four parts in one turn
// would hold the loop four times as long. Areas that had to wait go first,
// in the order they waited.
struct PartTurns {
    unsigned turn = 0;
    bool drawn = false;       // an area drew a part in this turn
    bool endPosted = false;   // the end of this turn is posted
    // Waiting areas with the turn they last asked in (compared, never used).
    std::vector<std::pair<const void *, unsigned>> waiting;
};
PartTurns partTurns;

// Runs `work` when the loop next runs its timers, after those already due
// (a time sensor, a step of the tree's build, a tick), and not in a run of
// posted events and window events, which the loop lets go first.
void atTimersTurn(QObject *context, std::function<void()> work)
{
    if (!context) {
        work();
        return;
    }
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(0);
}

// A turn for parts ends when the loop runs its timers: a window's paints
// that come in one run of events (a resize that settles in two steps) are
// one turn, and at most one part is drawn between two turns of the timers.
void endPartTurnLater()
{
    if (partTurns.endPosted)
        return;
    partTurns.endPosted = true;
    atTimersTurn(QCoreApplication::instance(), [] {
        // An area that waited but did not paint in the turn now ending no
        // longer paints (hidden or gone): it does not hold up the others.
        auto &w = partTurns.waiting;
        w.erase(std::remove_if(w.begin(), w.end(), [](const auto &e) { return e.second != partTurns.turn; }),
                w.end());
        partTurns.turn++;
        partTurns.drawn = false;
        partTurns.endPosted = false;
    });
}

// TRUE when `area` may draw a part in this turn; otherwise it waits. An
// area that `gives` the turn away waits in its place, and no area draws in
// this turn after it.
bool takePartTurn(const void *area, bool gives)
{
    endPartTurnLater();
    auto &w = partTurns.waiting;
    const auto it = std::find_if(w.begin(), w.end(), [area](const auto &e) { return e.first == area; });
    if (gives)
        partTurns.drawn = true;
    else if (!partTurns.drawn && (w.empty() || w.front().first == area)) {
        if (it != w.end())
            w.erase(it);
        partTurns.drawn = true;
        return true;
    }
    if (it == w.end())
        w.emplace_back(area, partTurns.turn);
    else
        it->second = partTurns.turn;
    return false;
}

// Draws the picture in `texture` stretched over the whole of the bound
// framebuffer of `to`'s size, as a textured square of the fixed-function
// pipeline, leaving the context's state as it was. (A scaled framebuffer
// blit would do the same, but the software renderer makes its code for that
// anew in every run: tens of milliseconds at the first stretch. The code of
// fixed-function drawing stays in its cache on disk.)
void drawStretched(GLuint texture, const QSize &to)
{
    QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    f->glUseProgram(0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    f->glActiveTexture(GL_TEXTURE0);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glPushMatrix();
        glLoadIdentity();
    }
    glViewport(0, 0, to.width(), to.height());
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_LIGHTING, GL_BLEND, GL_CULL_FACE, GL_FOG,
                       GL_ALPHA_TEST, GL_POLYGON_STIPPLE, GL_COLOR_LOGIC_OP, GL_TEXTURE_1D, GL_TEXTURE_3D,
                       GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
                       GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glPopAttrib();
    f->glUseProgram(GLuint(program));
}

// The shapes an area draws to have the usual drawing states ready: a lit
// face set, a textured one and lines, each under a camera and a headlight as
// a pane draws them. Read as a world is (the node classes set their drawing
// up as they are read); made once, kept for the program's life.
const char *const kWarmUpShapes[] = {
    "Shape { appearance Appearance { material Material { } } "
    "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }",
    "Shape { appearance Appearance { material Material { } texture PixelTexture { image 1 1 3 0xFFFFFF } } "
    "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }",
    "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }",
};

SoNode *readWarmUpShapes(const std::string &shapes)
{
    const std::string text = "#VRML V2.0 utf8\n" + shapes;
    return MwRuntime::readBuffer(text.data(), int(text.size()));
}

std::vector<SoNode *> makeWarmUpScenes()
{
    std::vector<SoNode *> scenes;
    for (const char *shape : kWarmUpShapes) {
        SoNode *world = readWarmUpShapes(shape);
        if (!world)
            continue;
        auto *scene = new SoSeparator;
        scene->ref();
        auto *camera = new SoPerspectiveCamera;
        camera->position.setValue(0.5f, 0.5f, 3);
        scene->addChild(camera);
        scene->addChild(new SoDirectionalLight);
        scene->addChild(world);
        scenes.push_back(scene);
    }
    return scenes;
}

void takeContextState(SoGLRenderAction *action)
{
    static const SoGLRenderAction *lastAction = nullptr;
    static const QOpenGLContext *lastContext = nullptr;
    const QOpenGLContext *ctx = QOpenGLContext::currentContext();
    if (action != lastAction || ctx != lastContext)
        action->invalidateState();
    lastAction = action;
    lastContext = ctx;
}

const std::vector<SoNode *> &warmUpScenes()
{
    static const std::vector<SoNode *> scenes = makeWarmUpScenes();
    return scenes;
}

// Draws warm-up scene `index` with `action` off screen, in the current
// context.
void drawWarmUpScene(SoGLRenderAction *action, size_t index)
{
    QOpenGLFramebufferObject target(16, 16, SoMfcGLWidget::framebufferFormat());
    target.bind();
    const SbViewportRegion region = action->getViewportRegion();
    action->setViewportRegion(SbViewportRegion(16, 16));
    action->apply(warmUpScenes()[index]);
    action->setViewportRegion(region);
    glFinish();
}

// The context whose drawing states are being readied, and how far: the GL
// windows share one, so a world's other panes and the worlds after find
// them ready.
struct {
    const QOpenGLContext *context = nullptr;
    size_t next = 0;
} warmed;
}  // namespace

SoMfcRenderArea::SoMfcRenderArea() : SoMfcGLBase(false), m_sceneManager(new SoSceneManager)
{
    // "realTime" moves on the library's own clock only. A scene manager
    // would also set it on every render: with a time sensor running, each
    // paint then changes the scene again and the panes paint on every tick.
    SoSceneManager::enableRealTimeUpdate(FALSE);
    // The library's own clock ticks 12 times a second, which shows animations
    // in visible steps; 30 a second plays them smoothly at about half a core.
    SoDB::setRealTimeInterval(SbTime(1.0 / 30.0));
    m_sceneManager->setRenderCallback(&SoMfcRenderArea::RenderCallback, this);
}

SoMfcRenderArea::~SoMfcRenderArea()
{
    m_sceneManager->deactivate();
    // Drop the scene while a context of its group may still be listed.
    m_sceneManager->setSceneGraph(nullptr);
    delete m_sceneManager;
}

void SoMfcRenderArea::OnContextReady() { m_sceneManager->getGLRenderAction()->setCacheContext(cacheContext()); }

void SoMfcRenderArea::updateActivation()
{
    if (autoRedraw && m_visible)
        m_sceneManager->activate();
    else
        m_sceneManager->deactivate();
}

void SoMfcRenderArea::SetSceneGraph(SoNode *node)
{
    m_sceneManager->deactivate();
    m_sceneManager->setSceneGraph(node);
    if (IsVisible() && autoRedraw) {
        m_sceneManager->activate();
        m_sceneManager->scheduleRedraw();
    }
}

SoNode *SoMfcRenderArea::GetSceneGraph() { return m_sceneManager->getSceneGraph(); }

void SoMfcRenderArea::ScheduleRedraw() { Redraw(); }

void SoMfcRenderArea::RenderScene() { renderFrame(clearBeforeRender, true); }

void SoMfcRenderArea::ProcessEvent(const SoEvent *event) { m_sceneManager->processEvent(event); }

bool SoMfcRenderArea::OnTimer(int)
{
    // Sensors change the worlds: none runs while one is being written.
    if (SceneHold::held())
        return false;
    SoSensorManager *sm = SoDB::getSensorManager();
    bool ran = false;
    SbTime due;
    if (sm->isTimerSensorPending(due) && due <= SbTime::getTimeOfDay()) {
        sm->processTimerQueue();
        ran = true;
    }
    // The library does not run its delay queue from the timer queue.
    if (sm->isDelaySensorPending()) {
        sm->processDelayQueue(TRUE);
        ran = true;
    }
    return ran;
}

void SoMfcRenderArea::VisibilityChanged()
{
    const bool visible = IsVisible();
    if (visible == m_visible)
        return;
    m_visible = visible;
    // A frame begun before the window was hidden may miss changes made
    // meanwhile (the scene manager stops while it is hidden).
    dropParts();
    updateActivation();
}

void SoMfcRenderArea::SetAutoRedraw(bool on)
{
    if (on == autoRedraw)
        return;
    autoRedraw = on;
    updateActivation();
}

void SoMfcRenderArea::SetTransparencyType(SoGLRenderAction::TransparencyType type)
{
    m_sceneManager->getGLRenderAction()->setTransparencyType(type);
    m_sceneManager->scheduleRedraw();
}

void SoMfcRenderArea::RequestIdleProcessing() { idleRequested = true; }

bool SoMfcRenderArea::OnSize(int width, int height)
{
    // The scene manager sizes its render action only: its event action
    // would keep picking in a window of the default size.
    m_sceneManager->setWindowSize(SbVec2s(short(width), short(height)));
    m_sceneManager->getHandleEventAction()->setViewportRegion(GetViewportRegion());
    return true;
}

const SbViewportRegion &SoMfcRenderArea::GetViewportRegion() const
{
    return m_sceneManager->getGLRenderAction()->getViewportRegion();
}

SbVec2s SoMfcRenderArea::ToScenePosition(const QPointF &windowPos) const
{
    // The window's own height when there is one (its drawing area is sized
    // from it); without a window, the size the area was given.
    const qreal dpr = window() ? window()->devicePixelRatioF() : 1.0;
    const int height = window() ? surfaceHeight() : GetViewportRegion().getWindowSize()[1];
    const int x = int(std::floor(windowPos.x() * dpr));
    const int y = height - 1 - int(std::floor(windowPos.y() * dpr));
    return SbVec2s(short(x), short(y));
}

bool SoMfcRenderArea::OnInitGL()
{
    m_sceneManager->reinitialize();
    m_sceneManager->setRGBMode(TRUE);
    return true;
}

bool SoMfcRenderArea::OnDraw()
{
    if (!IsVisible())
        return true;
    auto *gl = dynamic_cast<SoMfcGLWidget *>(window());
    if (!m_parts || !gl || isMemory()) {
        RenderScene();
        return true;
    }
    if (gl->inPaintEvent() && SceneHold::held()) {
        // A world is being written (with its hidden nodes in place): the
        // last whole frame shows until it is done, and a new frame follows.
        showWholeFrame(QSize(surfaceWidth(), surfaceHeight()));
        SceneHold::whenFree([gl = QPointer<SoMfcGLWidget>(gl)] {
            if (gl)
                gl->update();
        });
        return true;
    }
    if (!gl->inPaintEvent()) {
        // A grab of the window: the whole frame at once, which becomes the
        // picture shown.
        dropParts();
        RenderScene();
        const QSize size(surfaceWidth(), surfaceHeight());
        if (!m_shown || m_shown->size() != size) {
            m_shown = std::make_unique<QOpenGLFramebufferObject>(size, SoMfcGLWidget::framebufferFormat());
        }
        QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->defaultFramebufferObject());
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shown->handle());
        f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
        return true;
    }
    return drawPart();
}

// --- frames drawn in parts ----------------------------------------------------

void SoMfcRenderArea::SetDrawnInParts(SoNode *parts, SoNode *firstPartOnly)
{
    if (parts == m_parts && firstPartOnly == m_firstPartOnly)
        return;
    m_parts = parts;
    m_firstPartOnly = firstPartOnly;
    dropParts();
}

void SoMfcRenderArea::dropParts()
{
    m_part.underway = false;
    m_part.changed = false;
    m_part.partDue = false;
    m_part.gaveTurn = false;
    m_part.next = 0;
}

void SoMfcRenderArea::notePartFrame()
{
    if (!m_part.underway) {
        m_part.underway = true;
        m_part.changed = false;
        m_part.next = 0;
    } else if (!m_part.partDue) {
        m_part.changed = true;
    }
}

void SoMfcRenderArea::Redraw()
{
    // What is drawn so far may miss the change: one more frame follows.
    if (m_part.underway)
        m_part.changed = true;
    SoMfcGLBase::Redraw();
}

void SoMfcRenderArea::DeleteContext()
{
    dropParts();
    if (m_drawing || m_shown) {
        if (MakeCurrent()) {
            m_drawing.reset();
            m_shown.reset();
        } else {
            // The context is gone, and the buffers with it.
            (void)m_drawing.release();
            (void)m_shown.release();
        }
    }
    SoMfcGLBase::DeleteContext();
}

bool SoMfcRenderArea::drawPart()
{
    const QSize size(surfaceWidth(), surfaceHeight());
    bool firstBuffer = false;
    if (!m_drawing || m_drawing->size() != size) {
        firstBuffer = !m_shown;
        m_drawing = std::make_unique<QOpenGLFramebufferObject>(size, SoMfcGLWidget::framebufferFormat());
        dropParts();
    }
    // A new buffer costs a software renderer about as much as a part (its
    // memory is set up page by page): the first frame of a pane that has
    // none to show yet begins in a later turn. (A pane that has one draws
    // at once: its old frame, stretched to a new size, shows no longer
    // than it must.)
    // The first part of a world's frame waits, in this area's turns, for the
    // usual drawing states (see warmUpStep).
    const SoChildList *world = m_parts ? m_parts->getChildren() : nullptr;
    bool waitsForRenderer = false;
    if (firstBuffer || !takePartTurn(this, partTurnHeld()) ||
        (m_part.next == 0 && world && world->getLength() > 0 && warmUpStep(&waitsForRenderer))) {
        // A new buffer, another area's turn, a turn held long by others, or
        // a shape drawn for the states: the last whole frame is shown, and
        // the frame this paint would have begun counts as under way
        // (FrameComplete), or a change asked for meanwhile is noted. An
        // area waiting for the renderer's code is painted again once it is
        // ready.
        notePartFrame();
        showWholeFrame(size);
        if (!waitsForRenderer)
            askNextPart();
        return true;
    }
    notePartFrame();
    m_part.partDue = false;
    m_part.gaveTurn = false;
    m_drawing->bind();
    m_part.painting = true;
    m_part.rendered = false;
    RenderScene();
    m_part.painting = false;
    // A frame not drawn through renderFrame (hidden lines) is whole.
    if (!m_part.rendered)
        m_part.underway = false;
    const bool whole = !m_part.underway;
    if (whole)
        std::swap(m_drawing, m_shown);
    showWholeFrame(size);
    // The next part, or the next frame for a change made meanwhile, in a
    // later turn of the event loop.
    if (!whole || m_part.changed) {
        if (whole)
            m_part.changed = false;
        askNextPart();
    }
    return true;
}

void SoMfcRenderArea::askNextPart()
{
    m_part.partDue = true;
    m_part.asked.invalidate();
    auto *gl = static_cast<SoMfcGLWidget *>(window());
    // The clock starts when the window is asked to paint, after the window
    // showed this paint.
    atTimersTurn(gl, [gl] {
        if (auto *area = dynamic_cast<SoMfcRenderArea *>(gl->client()); area && area->window() == gl)
            area->m_part.asked.start();
        gl->update();
    });
}

bool SoMfcRenderArea::partTurnHeld()
{
    // Twice the limit of other steps: a slice of the tree build (8 ms) does
    // not put the frame off, a longer step does.
    constexpr double kPartHeldMs = 2 * kTurnHeldMs;
    if (!m_part.partDue || m_part.gaveTurn || !m_part.asked.isValid() ||
        m_part.asked.nsecsElapsed() <= qint64(kPartHeldMs * 1e6))
        return false;
    m_part.gaveTurn = true;
    return true;
}

// --- the drawing states made ready ----------------------------------------------

bool SoMfcRenderArea::DrawingStatesReady() const
{
    return context() && warmed.context == context() && warmed.next >= warmUpScenes().size();
}

bool SoMfcRenderArea::warmUpStep(bool *waiting)
{
    const std::vector<SoNode *> &scenes = warmUpScenes();
    const QOpenGLContext *ctx = QOpenGLContext::currentContext();
    if (warmed.context != ctx)
        warmed = {ctx, 0};
    if (warmed.next >= scenes.size())
        return false;
    if (WaitForRendererPriming()) {
        *waiting = true;
        return true;
    }
    SoGLRenderAction *action = m_sceneManager->getGLRenderAction();
    takeContextState(action);
    drawWarmUpScene(action, warmed.next++);
    return true;
}

SoNode *SoMfcRenderArea::NewWarmUpWorld()
{
    std::string shapes;
    for (const char *shape : kWarmUpShapes)
        shapes += std::string(shape) + "\n";
    return readWarmUpShapes(shapes);
}

int SoMfcRenderArea::PrimeRenderer(int argc, char **argv, SoGLRenderAction::TransparencyType type,
                                   const std::function<void(int, int)> &drawPanes)
{
    // A driver that hangs does not keep the program that waits for this
    // one waiting for long.
    alarm(20);
    MwRegistration::init();
    QGuiApplication app(argc, argv);
    QOffscreenSurface surface;
    surface.setFormat(SoMfcGLWidget::defaultFormat());
    surface.create();
    QOpenGLContext ctx;
    ctx.setFormat(SoMfcGLWidget::defaultFormat());
    if (!ctx.create() || !ctx.makeCurrent(&surface))
        return 1;
    // As a window's context is set up (InitGL).
    glEnable(GL_DEPTH_TEST);
    const uint32_t cacheContext = SoGLCacheContextElement::getUniqueCacheContext();
    {
        // The shapes as an area draws them before a world's first frame.
        SoGLRenderAction action(SbViewportRegion(16, 16));
        action.setTransparencyType(type);
        action.setCacheContext(cacheContext);
        for (size_t i = 0; i < warmUpScenes().size(); i++)
            drawWarmUpScene(&action, i);
        if (drawPanes) {
            QOpenGLFramebufferObject pane(64, 64, SoMfcGLWidget::framebufferFormat());
            pane.bind();
            drawPanes(64, 64);
        }
        // A frame shown: copied into the window's buffer as it is, and
        // stretched (from sides that are not powers of two, as a pane's
        // are: the renderer's code differs), then read back.
        QOpenGLFramebufferObject drawn(30, 30, SoMfcGLWidget::framebufferFormat());
        QOpenGLFramebufferObject shown(30, 30, SoMfcGLWidget::framebufferFormat(true));
        QOpenGLFramebufferObject stretched(45, 45, SoMfcGLWidget::framebufferFormat(true));
        drawn.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        QOpenGLExtraFunctions *f = ctx.extraFunctions();
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn.handle());
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown.handle());
        f->glBlitFramebuffer(0, 0, 30, 30, 0, 0, 30, 30, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        stretched.bind();
        drawStretched(drawn.texture(), stretched.size());
        shown.bind();
        std::vector<unsigned char> pixels(30 * 30 * 4);
        glReadPixels(0, 0, 30, 30, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    SoContextHandler::destructingContext(cacheContext);
    ctx.doneCurrent();
    return 0;
}

void SoMfcRenderArea::showWholeFrame(const QSize &size)
{
    auto *gl = static_cast<SoMfcGLWidget *>(window());
    QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
    if (m_shown) {
        // The last whole frame, stretched when the window has been resized
        // since. Drawn, not blitted, even at its own size: the software
        // renderer makes a blit's code anew in each run, and again in some
        // states (the first part after a pane's view changed took 15 ms
        // more to show).
        drawStretched(m_shown->texture(), size);
    } else {
        const SbColor bg = m_sceneManager->getBackgroundColor();
        glClearColor(bg[0], bg[1], bg[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void SoMfcRenderArea::takeGLState() { takeContextState(m_sceneManager->getGLRenderAction()); }

void SoMfcRenderArea::renderFrame(bool clearWindow, bool clearDepth)
{
    takeGLState();
    SoNode *root = m_sceneManager->getSceneGraph();
    const int index = m_part.painting && root && root->isOfType(SoGroup::getClassTypeId()) && m_parts
                          ? static_cast<SoGroup *>(root)->findChild(m_parts)
                          : -1;
    // The parts are the children of the first node below `parts` with more
    // than one (a world's root holds its top-level nodes in one group).
    m_partPath.clear();
    m_partGroup = nullptr;
    if (index >= 0) {
        m_partPath.push_back(index);
        SoNode *node = m_parts;
        while (node->getChildren() && node->getChildren()->getLength() == 1 &&
               (*node->getChildren())[0]->getChildren()) {
            m_partPath.push_back(0);
            node = (*node->getChildren())[0];
        }
        if (node->getChildren())
            m_partGroup = node;
    }
    if (!m_partGroup) {
        m_sceneManager->render(clearWindow, clearDepth);
        m_part.underway = false;
        m_part.rendered = m_part.painting;
        return;
    }
    m_part.rendered = true;
    m_part.clock.start();
    m_part.started = 0;
    m_part.stopAt = -1;
    SoGLRenderAction *action = m_sceneManager->getGLRenderAction();
    action->setAbortCallback(&SoMfcRenderArea::partAbortCallback, this);
    if (m_part.next == 0) {
        m_part.first = true;
        m_sceneManager->render(clearWindow, clearDepth);
    } else {
        m_part.first = false;
        drawRemainingParts(root);
    }
    action->setAbortCallback(nullptr, nullptr);
    if (m_part.stopAt >= 0)
        m_part.next = m_part.stopAt;
    else
        m_part.underway = false;
}

void SoMfcRenderArea::drawRemainingParts(SoNode *root)
{
    // Paths to the children not drawn yet: the nodes before them that set
    // state (camera, lights, transforms) are traversed again, other shapes
    // are not drawn again; the depth buffer keeps what the parts before
    // drew. The paths go in batches so that a big group costs little when
    // the time runs out early.
    SoGLRenderAction *action = m_sceneManager->getGLRenderAction();
    const int count = m_partGroup->getChildren()->getLength();
    int from = m_part.next;
    int batch = 16;
    while (from < count && m_part.stopAt < 0) {
        if (m_part.started > 0 && m_part.clock.elapsed() >= kPartMs) {
            m_part.stopAt = from;
            break;
        }
        const int to = std::min(count, from + batch);
        SoPathList paths;
        for (int i = from; i < to; i++) {
            auto *path = new SoPath(root);
            for (int step : m_partPath)
                path->append(step);
            path->append(i);
            paths.append(path);
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        action->apply(paths, TRUE);
        from = to;
        batch *= 2;
    }
}

SoGLRenderAction::AbortCode SoMfcRenderArea::partAbortCallback(void *userData)
{
    auto *area = static_cast<SoMfcRenderArea *>(userData);
    FrameInParts &part = area->m_part;
    const SoPath *path = area->m_sceneManager->getGLRenderAction()->getCurPath();
    const int length = path ? path->getLength() : 0;
    if (length >= 2 && path->getNodeFromTail(1) == area->m_partGroup) {
        const int i = path->getIndexFromTail(0);
        if (i < part.next)
            return SoGLRenderAction::CONTINUE;   // state only, before the part
        if (part.started > 0 && part.clock.elapsed() >= kPartMs) {
            part.stopAt = i;
            return SoGLRenderAction::ABORT;
        }
        part.started++;
        return SoGLRenderAction::CONTINUE;
    }
    if (!part.first && length >= 1 && path->getTail() == area->m_firstPartOnly)
        return SoGLRenderAction::PRUNE;
    return SoGLRenderAction::CONTINUE;
}

void SoMfcRenderArea::RenderCallback(void *userData, SoSceneManager *)
{
    auto *area = static_cast<SoMfcRenderArea *>(userData);
    if (idleRequested)
        CommandRouter::instance().updateAll();
    idleRequested = false;
    area->Redraw();
}
