// An editing window that owns a widget-free editor scene: the view commands
// and the undo list go to the scene once it is built.
#pragma once

#include <QCursor>
#include <QTimer>

#include <memory>

#include "editors/EditorWindow.h"
#include "kit/SoMfcRenderArea.h"
#include "res/Art.h"

template <class Scene>
class SceneEditorWindow : public EditorWindow {
public:
    explicit SceneEditorWindow(QWidget *parent = nullptr) : EditorWindow(parent), m_tick(new QTimer(this))
    {
        // The render area's timer work (draggers, delayed redraws).
        connect(m_tick, &QTimer::timeout, this, [this] {
            if (GetRenderArea())
                GetRenderArea()->OnTimer();
        });
    }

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
        m_tick->stop();
        EditorWindow::ReleaseScene();
        m_scene.reset();
    }

    Scene *scene() const { return m_scene.get(); }
    // Builds the scene now if the first paint has not (tests, scripted use).
    virtual void EnsureScene() = 0;

protected:
    // The window takes its scene (made and opened by the caller) and its
    // place under `parent`, and starts listening to the scene.
    void adopt(QWidget *parent)
    {
        m_scene->notify = [this](typename Scene::Event e) { onSceneEvent(e); };
        setParent(parent);
        setObjectName(QStringLiteral("77"));
        EnableEvents(true);
        m_tick->start(10);
    }
    // What the scene reports: undo state, a picked colour, cursor, redraw.
    virtual void onSceneEvent(typename Scene::Event e) = 0;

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
    QTimer *m_tick;
};
