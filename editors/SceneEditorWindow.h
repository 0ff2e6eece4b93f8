// An editing window that owns a widget-free editor scene: the scene is built
// on the first paint and drawn by the render area, the view commands and the
// undo list go to it once it is built, a button pressed goes to it with the
// window's paint colour, and what the scene reports comes back to the page.
// The scene library's sensor queues run when the scene changes, not on a
// clock.
#pragma once

#include <QCursor>
#include <QMouseEvent>

#include <memory>

#include <Inventor/nodes/SoSeparator.h>

#include "editors/EditorWindow.h"
#include "kit/SoMfcRenderArea.h"
#include "res/Art.h"

template <class Scene>
class SceneEditorWindow : public EditorWindow {
public:
    explicit SceneEditorWindow(QWidget *parent = nullptr) : EditorWindow(parent) {}

    void ShowFrame(bool on) override
    {
        if (m_scene)
            m_scene->ShowFrame(on);
    }
    void ResetViewer() override
    {
        if (m_scene)
            m_scene->ResetViewer();
    }
    void GetUndoRedoCounts(int *undoCount, int *redoCount) override
    {
        if (m_scene)
            m_scene->GetUndoRedoCounts(undoCount, redoCount);
        else
            EditorWindow::GetUndoRedoCounts(undoCount, redoCount);
    }
    void Undo() override
    {
        if (m_scene)
            m_scene->Undo();
    }
    void Redo() override
    {
        if (m_scene)
            m_scene->Redo();
    }
    void ClearUndoRedo() override
    {
        if (m_scene)
            m_scene->ClearUndoRedo();
    }
    void SaveUndoState() override
    {
        if (m_scene)
            m_scene->SaveUndoState();
    }

    void UpdateCursor() override
    {
        const int id = m_scene ? m_scene->CursorId() : 0;
        setCursor(id ? qbCursor(id) : QCursor(Qt::ArrowCursor));
    }
    void ReleaseScene() override
    {
        EditorWindow::ReleaseScene();
        m_scene.reset();
    }

    Scene *scene() const { return m_scene.get(); }
    // Builds the scene now if the first paint has not (tests, scripted use).
    void EnsureScene()
    {
        if (!m_scene || m_scene->built() || !buildScene())
            return;
        GetRenderArea()->SetSceneGraph(m_scene->root());
        GetRenderArea()->SetAutoRedraw(true);
        watchScene(m_scene->root());
        wake();
        sceneShown();
    }

protected:
    // The window takes its scene (made and opened by the caller) and its
    // place under `parent`, and starts listening to the scene.
    void adopt(QWidget *parent)
    {
        m_scene->notify = [this](typename Scene::Event e) { onSceneEvent(e); };
        setParent(parent);
        setObjectName(QStringLiteral("77"));
        EnableEvents(true);
    }
    // Builds the scene at the window's size; FALSE when it could not.
    virtual bool buildScene()
    {
        m_scene->Build(windowRegion());
        return true;
    }
    // The built scene is in the render area.
    virtual void sceneShown() {}
    // The scene's paint colour, which the window's follows.
    virtual SbColor &scenePaintColor() = 0;
    // The scene's own forms of a left-button release and of a move.
    virtual void leftUp(const QPoint &p) = 0;
    virtual void moveTo(const QPoint &p, bool leftHeld) = 0;

    // What the scene reports: undo state, a picked colour, cursor, redraw.
    void onSceneEvent(typename Scene::Event e)
    {
        switch (e) {
        case Scene::UndoRedoChanged:
            PostUndoRedoAfterChange();
            break;
        case Scene::UndoRedoDisabled:
            PostUndoRedoDisabled();
            break;
        case Scene::ColorPicked:
            paintColor = scenePaintColor();
            emit colorPicked();
            break;
        case Scene::CursorChanged:
            UpdateCursor();
            break;
        case Scene::RedrawNeeded:
            update();
            break;
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_scene) {
            scenePaintColor() = paintColor;
            const QPoint p = e->position().toPoint();
            if (e->button() == Qt::LeftButton)
                m_scene->LeftDown(p.x(), p.y(), e->modifiers() & Qt::ControlModifier);
            else if (e->button() == Qt::RightButton)
                m_scene->RightDown(p.x(), p.y());
            UpdateCursor();
        }
        EditorWindow::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_scene) {
            if (e->button() == Qt::LeftButton)
                leftUp(e->position().toPoint());
            else if (e->button() == Qt::RightButton)
                m_scene->RightUp();
        }
        EditorWindow::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_scene) {
            scenePaintColor() = paintColor;
            moveTo(e->position().toPoint(), e->buttons() & Qt::LeftButton);
        }
        EditorWindow::mouseMoveEvent(e);
    }

    void paintFrame() override
    {
        EnsureScene();
        EditorWindow::paintFrame();
        updateViewports();
    }
    void resizeEvent(QResizeEvent *e) override
    {
        EditorWindow::resizeEvent(e);
        updateViewports();
    }
    void updateViewports()
    {
        const SbViewportRegion region = windowRegion();
        if (m_scene)
            m_scene->SetViewport(region);
        setEventViewport(region);
    }

    std::unique_ptr<Scene> m_scene;
};
