/*
 * Runs the scene library's sensor queues from a short one-shot timer, and tells the page the
 * window sits on whether Undo and Redo are available. A change under the watched root reaches
 * sceneChanged, which starts the timer; the timer lets the render area work and starts again while
 * delayed sensors remain. Page updates go through the event loop, so a caller never runs page code
 * from within its own edit.
 */
#include "editors/EditorWindow.h"

#include "kit/SoMfcRenderArea.h"
#include "editors/RenderingPropPage.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/sensors/SoNodeSensor.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <algorithm>

#include <QMetaObject>
#include <QTimer>

EditorWindow::EditorWindow(QWidget *parent)
    : SoMfcRenderWnd(parent, false), m_tick(new QTimer(this)), m_changes(new SoNodeSensor(&EditorWindow::sceneChanged, this))
{
    // At once, inside the change: the sensor only starts the tick.
    m_changes->setPriority(0);
    m_tick->setSingleShot(true);
    connect(m_tick, &QTimer::timeout, this, &EditorWindow::runSensors);
}

EditorWindow::~EditorWindow()
{
    // The qualified call names this class's version, the one a call from this destructor reaches
    // in any case. It comes before the delete because it detaches the sensor.
    EditorWindow::ReleaseScene();
    delete m_changes;
}

void EditorWindow::watchScene(SoNode *root)
{
    m_changes->detach();
    if (root)
        m_changes->attach(root);
}

void EditorWindow::sceneChanged(void *data, SoSensor *) { static_cast<EditorWindow *>(data)->wake(); }

void EditorWindow::wake()
{
    // A running tick is not restarted, so a steady stream of changes cannot keep pushing it back;
    // changes within the same 10 ms share one run.
    if (!m_tick->isActive())
        m_tick->start(10);
}

void EditorWindow::runSensors()
{
    if (GetRenderArea())
        GetRenderArea()->OnTimer();
    if (SoDB::getSensorManager()->isDelaySensorPending())
        wake();
}

void EditorWindow::GetUndoRedoCounts(int *undoCount, int *redoCount)
{
    if (undoCount)
        *undoCount = -1;
    if (redoCount)
        *redoCount = -1;
}

void EditorWindow::ReleaseScene()
{
    m_tick->stop();
    m_changes->detach();
    if (GetRenderArea() && GetRenderArea()->GetSceneGraph())
        GetRenderArea()->SetSceneGraph(nullptr);
}

void EditorWindow::postUndoState(bool on)
{
    // The page is also the context object of the queued call, so Qt drops the call if the page is
    // destroyed before it is delivered.
    if (RenderingPropPage *p = m_page)
        QMetaObject::invokeMethod(p, [p, on] { p->SetUndoEnabled(on); }, Qt::QueuedConnection);
}

void EditorWindow::postRedoState(bool on)
{
    if (RenderingPropPage *p = m_page)
        QMetaObject::invokeMethod(p, [p, on] { p->SetRedoEnabled(on); }, Qt::QueuedConnection);
}

void EditorWindow::PostUndoRedoAfterUndo() { postAfterStep(true); }

// A change and a Redo both move an entry onto the undo list.
void EditorWindow::PostUndoRedoAfterChange() { postAfterStep(false); }

void EditorWindow::postAfterStep(bool ontoRedo)
{
    int u, r;
    GetUndoRedoCounts(&u, &r);
    // The list the entry left may be empty now; the list it joined may have
    // just got its first one.
    if ((ontoRedo ? u : r) == 0)
        ontoRedo ? postUndoState(false) : postRedoState(false);
    // A first change takes the undo count from 0 to 1 and enables Undo; going from 1 to 2 posts
    // nothing. The base's -1 counts match neither test.
    if ((ontoRedo ? r : u) == 1)
        ontoRedo ? postRedoState(true) : postUndoState(true);
}

void EditorWindow::PostUndoRedoDisabled()
{
    postUndoState(false);
    postRedoState(false);
}

SbViewportRegion EditorWindow::windowRegion() const
{
    return SbViewportRegion(short(std::max(1, width())), short(std::max(1, height())));
}

void EditorWindow::setEventViewport(const SbViewportRegion &region)
{
    if (GetRenderArea())
        GetRenderArea()->GetSceneManager()->getHandleEventAction()->setViewportRegion(region);
}
