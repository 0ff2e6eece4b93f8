#include "editors/EditorWindow.h"

#include "kit/SoMfcRenderArea.h"
#include "editors/RenderingPropPage.h"

#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoHandleEventAction.h>

#include <algorithm>

#include <QMetaObject>

EditorWindow::EditorWindow(QWidget *parent) : SoMfcRenderWnd(parent, false) {}

EditorWindow::~EditorWindow() { EditorWindow::ReleaseScene(); }

void EditorWindow::GetUndoRedoCounts(int *undoCount, int *redoCount)
{
    if (undoCount)
        *undoCount = -1;
    if (redoCount)
        *redoCount = -1;
}

void EditorWindow::ReleaseScene()
{
    if (GetRenderArea() && GetRenderArea()->GetSceneGraph())
        GetRenderArea()->SetSceneGraph(nullptr);
}

void EditorWindow::postUndoState(bool on)
{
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
