#include "app/QbBuildView.h"

#include <Inventor/SbColor.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/KeyFrameHostView.h"
#include "app/PaneBar.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildViewer.h"
#include "kit/SoMfcEvents.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/SceneHold.h"
#include "platform/TurnTimer.h"
#include "res/Art.h"
#include "res/CommandIds.h"
#include "res/Menus.h"

bool QbBuildView::createGLWindows = true;

// The pane's GL window: its paints go through the view's drawing rules and
// its input to the view.
class QbBuildViewGL : public SoMfcGLWidget {
public:
    QbBuildViewGL(QbBuildView *view, SoMfcGLBase *client) : SoMfcGLWidget(view, client), m_view(view)
    {
        // Every move counts, not only drags: a touch sensor under the
        // pointer must hear of it (isOver) before any button is pressed.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintFrame() override { m_view->OnDraw(); }
    void mousePressEvent(QMouseEvent *e) override { m_view->handleMousePress(e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { m_view->handleMousePress(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_view->handleMouseRelease(e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_view->handleMouseMove(e); }
    void keyPressEvent(QKeyEvent *e) override { m_view->handleKey(e, true); }
    void keyReleaseEvent(QKeyEvent *e) override { m_view->handleKey(e, false); }

private:
    QbBuildView *m_view;
};

namespace {
// How the panes draw transparent shapes.
constexpr SoGLRenderAction::TransparencyType kPaneTransparency = SoGLRenderAction::SCREEN_DOOR;

bool globalBool(const char *name)
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField(name));
    return f && f->getValue();
}

// Panes waiting to show their GL windows. Making a window's context and
// framebuffer takes tens of milliseconds on a software renderer: a new
// frame's four panes make theirs one pane a turn of the event loop, each
// once it has its size, and show the background until then.
std::vector<QPointer<QbBuildView>> &glQueue()
{
    static std::vector<QPointer<QbBuildView>> queue;
    return queue;
}

void scheduleGLWindows()
{
    // A turn timer, not a posted call: a posted call runs right after what
    // was posted before it (a frame of the panes), ahead of a timer that
    // fell due meanwhile.
    static auto *next = new TurnTimer(nullptr, kTurnHeldMs, [] {
        QbBuildView::ShowNextGLWindow();
        scheduleGLWindows();
    });
    if (glQueue().empty() || next->isActive())
        return;
    next->startStep();
}
}  // namespace

// One waiting pane a turn; a pane that has been hidden or folded to no size
// meanwhile queues itself again when it is shown with a size.
void QbBuildView::ShowNextGLWindow()
{
    auto &queue = glQueue();
    while (!queue.empty()) {
        QPointer<QbBuildView> view = queue.front();
        queue.erase(queue.begin());
        if (view && view->m_gl && view->m_gl->isHidden() && view->isVisible() && !view->size().isEmpty()) {
            view->m_gl->setGeometry(view->rect());
            view->m_gl->show();
            // The scene manager redraws only while the GL window is shown.
            view->m_viewer->VisibilityChanged();
            return;
        }
    }
}

void QbBuildView::QueueGLWindow()
{
    if (!m_gl || !m_gl->isHidden() || !isVisible() || size().isEmpty())
        return;
    auto &queue = glQueue();
    if (std::find(queue.begin(), queue.end(), this) == queue.end())
        queue.push_back(this);
    scheduleGLWindows();
}

QbBuildView::QbBuildView(QbBuildDoc *doc, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_viewer(std::make_unique<QbBuildViewer>()),
      m_location(std::make_unique<SoLocation2Event>()), m_button(std::make_unique<SoMouseButtonEvent>()),
      m_key(std::make_unique<SoKeyboardEvent>())
{
    setObjectName(QStringLiteral("QbBuildView"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
    setAcceptDrops(true);   // library items
    m_flyTimer = new QTimer(this);
    m_flyTimer->setInterval(10);
    connect(m_flyTimer, &QTimer::timeout, this, [this] { OnTimer(QbBuildViewer::FlyTimerId); });
    if (createGLWindows) {
        m_gl = new QbBuildViewGL(this, m_viewer.get());
        // Hidden until its turn (QueueGLWindow); the pane shows the scene's
        // background meanwhile and takes the input itself.
        m_gl->hide();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_gl);
        m_viewer->Create(m_gl);
        m_viewer->SetDrawInParts(true);
        QPalette background = palette();
        const SbColor bg = m_viewer->GetSceneManager()->getBackgroundColor();
        background.setColor(QPalette::Window, QColor::fromRgbF(bg[0], bg[1], bg[2]));
        setPalette(background);
        setAutoFillBackground(true);
    }
}

QbBuildView::~QbBuildView()
{
    m_flyTimer->stop();
    if (m_gl) {
        // The context goes with the window: the viewer lets go of it first.
        m_gl->setClient(nullptr);
        m_viewer->DeleteContext();
    }
}

QWidget *QbBuildView::glWindow() const { return m_gl; }

QbBuildDoc *QbBuildView::document() const { return m_doc.data(); }

bool QbBuildView::flying() const { return m_flyTimer->isActive(); }

void QbBuildView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewer->VisibilityChanged();
    QueueGLWindow();
}

void QbBuildView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    if (m_gl && m_gl->isHidden()) {
        // Picks and events map through the GL window's size before it shows.
        m_gl->setGeometry(rect());
        QueueGLWindow();
    }
    if (w > 0 && h > 0) {
        if (!m_gl || m_gl->isHidden())
            m_viewer->Resize(w, h);
        m_width = w;
        m_height = h;
    }
    if (m_paneBar)
        m_paneBar->Layout();
}

namespace {
// A pane's viewer as a world's first frame finds it: `kind` showing `scene`.
void setUpPaneViewer(QbBuildViewer *viewer, int kind, SoNode *scene, const BindableSearch *found)
{
    viewer->SetTransparencyType(kPaneTransparency);
    if (scene)
        viewer->SetSceneGraph(scene, short(kind), found);
    viewer->SetPaneKind(short(kind));
    viewer->SetDrawStyle(0, QbBuildViewer::StyleNoTexture);
    viewer->SetDrawStyle(1, QbBuildViewer::StyleNoTexture);
}

// What the panes draw of a world: a small one, in the main pane and a side
// pane as they are set up, each often enough that the scene library draws
// it from its render caches too (display lists, whose vertices the driver
// takes in other formats).
void drawPanesForPriming(int width, int height)
{
    SoNode *world = SoMfcRenderArea::NewWarmUpWorld();
    if (!world)
        return;
    world->ref();
    for (int kind : {QbBuildViewer::PaneMain, QbBuildViewer::PaneTop}) {
        QbBuildViewer viewer;
        setUpPaneViewer(&viewer, kind, world, nullptr);
        viewer.SetHeadlight(true);
        viewer.GetSceneManager()->getGLRenderAction()->setCacheContext(
            SoGLCacheContextElement::getUniqueCacheContext());
        viewer.Resize(width, height);
        viewer.ViewAll();
        for (int frame = 0; frame < 4; frame++) {
            viewer.RenderScene();
            glFinish();
        }
        viewer.SetSceneGraph(nullptr, short(kind));
    }
    world->unref();
}
}  // namespace

int QbBuildView::PrimeRendererIfAsked(int argc, char **argv)
{
    if (SoMfcGLBase::IsRendererPrimingRun())
        return SoMfcRenderArea::PrimeRenderer(argc, argv, kPaneTransparency, &drawPanesForPriming);
    SoMfcGLBase::AllowRendererPriming();
    return -1;
}

void QbBuildView::SetPaneType(int kind, const BindableSearch *found)
{
    m_paneKind = kind;
    setUpPaneViewer(m_viewer.get(), kind, m_doc ? m_doc->GetScene() : nullptr, found);
    delete m_paneBar;
    m_paneBar = new PaneBar(this, kind);
    m_paneBar->Layout();
    m_paneBar->show();
}

bool QbBuildView::OnDraw()
{
    if (ViewSuspendCount == 99 || width() < 40 || height() < 40)
        return false;
    if (ViewSuspendCount != 0) {
        // The first pane to draw after a modal state ends what was under way.
        EndNavigation();
        ViewSuspendCount = 0;
    }
    if (m_drawing)
        return false;
    m_drawing = true;
    if (m_gl)
        m_viewer->Render();
    // A frame drawn in parts counts once it is whole.
    if (!m_viewer->FrameComplete()) {
        m_drawing = false;
        return true;
    }
    ++m_draws;
    m_drawing = false;
    return true;
}

void QbBuildView::EndNavigation()
{
    m_flyTimer->stop();
    QbBuildViewer *v = m_viewer.get();
    if (v->GetNavigationState() == QbBuildViewer::NavSpinning)
        v->SetNavigationState(QbBuildViewer::NavIdle);
    while (v->GetInteractiveCount() > 0)
        v->InteractiveCountDec();
    v->ApplyDrawStyle(v->GetDrawStyle(0));
}

void QbBuildView::OnTimer(int id)
{
    // Nothing moves a world while one is being written.
    if (SceneHold::held())
        return;
    if (m_doc && m_doc->loadReady())
        m_doc->AttachLoadedScene();
    if (ViewSuspendCount >= 99 && ViewSuspendCount < 119) {
        ++ViewSuspendCount;
        if (ViewSuspendCount == 119)
            ViewSuspendCount = 0;
        else
            ++ViewSuspendCount;
        return;
    }
    m_viewer->OnTimer(id);
}

void QbBuildView::DispatchEvent(const SoEvent *event)
{
    QbBuildViewer *v = m_viewer.get();
    if (!v->IsViewing() || v->GetViewerMode() == ModePick) {
        v->ProcessEvent(event);
        return;
    }
    const bool mainPane = v->GetPaneKind() == QbBuildViewer::PaneMain;
    const bool spinPane = mainPane && v->GetViewerMode() == ModeModel;
    if (event->isOfType(SoMouseButtonEvent::getClassTypeId())) {
        auto *b = static_cast<const SoMouseButtonEvent *>(event);
        if (b->getButton() == SoMouseButtonEvent::BUTTON1) {
            if (b->getState() == SoButtonEvent::DOWN) {
                v->SetAnchor(b->getPosition());
                v->SetCurrentPosition(b->getPosition());
                if (v->GetViewerMode() == ModePan)
                    v->StartPan(b->getPosition());
                if (!spinPane) {
                    const int style = v->GetDrawStyle(1);
                    v->ApplyDrawStyle(style == QbBuildViewer::StyleSameAsStill ? v->GetDrawStyle(0) : style);
                    m_flyTimer->start();
                } else {
                    v->InteractiveCountInc();
                    if (v->GetNavigationState() == QbBuildViewer::NavIdle)
                        v->SetNavigationState(QbBuildViewer::NavSpinning);
                }
            } else if (b->getState() == SoButtonEvent::UP) {
                if (!spinPane) {
                    m_flyTimer->stop();
                    v->ApplyDrawStyle(v->GetDrawStyle(0));
                } else {
                    if (v->GetNavigationState() == QbBuildViewer::NavSpinning)
                        v->SetNavigationState(QbBuildViewer::NavIdle);
                    v->InteractiveCountDec();
                }
            }
            UpdateCursor();
        } else if (b->getButton() == SoMouseButtonEvent::BUTTON3) {
            if (!mainPane) {
                m_flyTimer->stop();
                v->ApplyDrawStyle(v->GetDrawStyle(0));
            } else {
                v->InteractiveCountDec();
            }
        }
        return;
    }
    if (event->isOfType(SoLocation2Event::getClassTypeId())) {
        const SbVec2s previous = v->GetCurrentPosition();
        v->SetCurrentPosition(event->getPosition());
        // Panning follows the pointer: the world under it moves with it.
        if (m_flyTimer->isActive() && v->GetViewerMode() == ModePan)
            v->PanBy(event->getPosition()[0] - previous[0], event->getPosition()[1] - previous[1]);
        if (mainPane && v->GetNavigationState() == QbBuildViewer::NavSpinning) {
            const SbVec2s size = v->GetViewportRegion().getWindowSize();
            if (size[0] > 0 && size[1] > 0) {
                const SbVec2s p = event->getPosition();
                v->SpinCamera(SbVec2f(float(p[0]) / size[0], float(p[1]) / size[1]));
            }
        }
    }
}

void QbBuildView::sendButton(int button, bool down, const QPointF &pos, Qt::KeyboardModifiers mods)
{
    soMfcFillButtonEvent(m_button.get(), button, down, m_viewer->ToScenePosition(pos), mods);
    DispatchEvent(m_button.get());
}

void QbBuildView::handleMousePress(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QPointF at = event->position();
    if (event->button() == Qt::RightButton) {
        if (!m_doc || !m_doc->loading)
            ShowContextMenu(pos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (SoPath *path = PickPath(pos.x(), pos.y()))
        path->unref();
    else if (m_doc)
        m_doc->SuspendManipulator();
    sendButton(0, true, at, event->modifiers());
}

void QbBuildView::handleMouseRelease(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        sendButton(2, false, event->position(), event->modifiers());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int mode = m_viewer->GetViewerMode();
    if (mode == ModeColor || mode == ModeAcquireColor) {
        if (SoPath *path = PickPath(pos.x(), pos.y())) {
            if (QbBuildDoc *doc = document())
                doc->PaintShape(path);
            path->unref();
        }
        return;
    }
    sendButton(0, false, event->position(), event->modifiers());
}

void QbBuildView::handleMouseMove(QMouseEvent *event)
{
    soMfcFillLocationEvent(m_location.get(), m_viewer->ToScenePosition(event->position()), event->modifiers());
    DispatchEvent(m_location.get());
}

void QbBuildView::handleKey(QKeyEvent *event, bool down)
{
    // Delete in key-frame mode deletes the selected frames, not nodes.
    QbBuildDoc *doc = document();
    if (down && doc && doc->keyFrameMode && doc->keyFrameView &&
        doc->keyFrameView->OnKeyFrameKey(event->key()))
        return;
    const int vk = soMfcVirtualKey(event->key(), event->modifiers());
    if (!soMfcFillKeyEvent(m_key.get(), vk, down, event->modifiers()))
        return;
    m_key->setPosition(SbVec2s(0, short(std::max(0, m_viewer->GetViewportRegion().getWindowSize()[1] - 1))));
    DispatchEvent(m_key.get());
}

SoPath *QbBuildView::PickPath(int x, int y)
{
    SoNode *root = m_viewer->GetViewerRoot();
    if (!root || width() <= 0 || height() <= 0)
        return nullptr;
    // Picked as the scene is drawn and as its sensors and draggers see it.
    SoRayPickAction pick(m_viewer->GetViewportRegion());
    pick.setPoint(m_viewer->ToScenePosition(QPointF(x, y)));
    pick.setRadius(1.0f);
    pick.setPickAll(FALSE);
    pick.apply(root);
    SoPickedPoint *pp = pick.getPickedPoint();
    if (!pp || !pp->getPath())
        return nullptr;
    SoPath *path = pp->getPath()->copy();
    path->ref();
    return path;
}

void QbBuildView::UpdateCursor()
{
    // The pane's own, for the time before its GL window shows, and the GL window's.
    const auto setCursorOf = [this](const QCursor &cursor) {
        setCursor(cursor);
        if (m_gl)
            m_gl->setCursor(cursor);
    };
    if (m_doc && m_doc->readState() == 1) {
        setCursorOf(Qt::WaitCursor);
        return;
    }
    if (theLibraryDrag.active && theLibraryDrag.kind != LibDragNone) {
        if (m_doc && m_doc->frameActive)
            m_doc->SuspendManipulator();
        static const int kDragCursors[] = {0, 389, 388, 390};   // texture, material, object
        const int kind = theLibraryDrag.kind;
        setCursorOf(kind >= LibDragTexture && kind <= LibDragObject ? qbCursor(kDragCursors[kind])
                                                                    : QCursor(Qt::DragCopyCursor));
        return;
    }
    setCursorOf(m_viewer->SetModeCursor());
    if (m_doc && m_doc->viewerMode == ModePick && m_doc->frameActive)
        m_doc->ResumeManipulator();
}

QMenu *QbBuildView::BuildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::number(255 + m_paneKind));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int mode = m_viewer->GetViewerMode();
    auto add = [&](QMenu *m, const QString &text, int id, bool checked, bool enabled = true) {
        QAction *a = m->addAction(text);
        a->setCheckable(true);
        a->setChecked(checked);
        a->setEnabled(enabled);
        a->setData(id);
        if (id)
            connect(a, &QAction::triggered, this, [id] { CommandRouter::instance().execute(id); });
        return a;
    };
    const bool kf = m_doc && m_doc->keyFrameMode;
    add(menu, QStringLiteral("P&ick"), CmdModePick, mode == ModePick);
    add(menu, QStringLiteral("&Model"), CmdModeModel, mode == ModeModel);
    add(menu, QStringLiteral("&Pan"), CmdModePan, mode == ModePan);
    add(menu, QStringLiteral("&Navigation"), CmdModeNavigation, mode == ModeNavigation);
    add(menu, QStringLiteral("&Color"), CmdModeColor, mode == ModeColor || mode == ModeAcquireColor);
    menu->addSeparator();
    add(menu, QStringLiteral("&Test"), CmdTestMode, globalBool("MwTestMode"), !kf);
    add(menu, QStringLiteral("&KeyFrame Mode"), CmdKeyFrameMode, kf, m_doc && m_doc->hasShapeNode());
    menu->addSeparator();
    QMenu *manip = menu->addMenu(QStringLiteral("M&anipulators"));
    const int kind = m_doc ? m_doc->manipulatorKind : 0;
    add(manip, QStringLiteral("&Universal"), CmdManipUniversal, kind == ManipTransformer);
    add(manip, QStringLiteral("&Center Ball"), CmdManipCenterBall, kind == ManipCenterBall);
    manip->addSeparator();
    add(manip, QStringLiteral("&Light Manipulators"), CmdLightManipulators, globalBool("showLightDragger"),
        m_doc && m_doc->WorldHasLight());
    // The pane's own commands, the same the menu bar's pane menus carry.
    QMenu *rendering = menu->addMenu(QStringLiteral("&Rendering"));
    QMenu *styles[2] = {rendering->addMenu(QStringLiteral("&Still")), rendering->addMenu(QStringLiteral("&In Motion"))};
    for (const PaneStyleCommand &c : qbPaneStyleCommands())
        if (c.pane == m_paneKind)
            add(styles[c.which], QString::fromLatin1(c.text), c.id, m_viewer->GetDrawStyle(c.which) == c.style);
    const PaneCommandIds &pane = qbPaneCommands(m_paneKind);
    add(menu, QStringLiteral("&Headlight"), pane.headlight, m_viewer->IsHeadlight());
    // The main pane lists the world's viewpoints.
    if (pane.viewpoints)
        add(menu, QStringLiteral("&Viewpoints..."), pane.viewpoints, false, m_doc && !m_doc->loading)
            ->setCheckable(false);
    return menu;
}

void QbBuildView::ShowContextMenu(const QPoint &pos)
{
    QMenu *menu = BuildContextMenu();
    QWidget *origin = m_gl ? static_cast<QWidget *>(m_gl) : this;
    menu->popup(origin->mapToGlobal(pos));
}
