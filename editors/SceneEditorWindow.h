// An editing window that owns a widget-free editor scene: the view commands
// and the undo list go to the scene once it is built.
#pragma once

#include <memory>

#include "editors/EditorWindow.h"

template <class Scene>
class SceneEditorWindow : public EditorWindow {
public:
    using EditorWindow::EditorWindow;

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

    Scene *scene() const { return m_scene.get(); }
    // Builds the scene now if the first paint has not (tests, scripted use).
    virtual void EnsureScene() = 0;

protected:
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
