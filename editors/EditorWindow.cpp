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

void EditorWindow::PostUndoRedoAfterUndo()
{
    int u, r;
    GetUndoRedoCounts(&u, &r);
    if (u == 0)
        postUndoState(false);
    if (r == 1)
        postRedoState(true);
}

void EditorWindow::PostUndoRedoAfterChange()
{
    int u, r;
    GetUndoRedoCounts(&u, &r);
    if (r == 0)
        postRedoState(false);
    if (u == 1)
        postUndoState(true);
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
