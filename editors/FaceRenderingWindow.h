// The editing window of the IndexedFaceSet editor: the face set with its wire
// frame, point markers, point dragger, reference grid and the outline of a
// new face, driven by the tools of the "Edit Face Set" and "Color" pages.
// The scene and the tools are FaceSetScene's; this widget feeds it the mouse,
// draws it and runs the scene library's sensor queues when it changes.
#pragma once

#include <memory>

#include "editors/SceneEditorWindow.h"
#include "editors/FaceSetScene.h"

class MwIndexedFaceSet;

class FaceRenderingWindow : public SceneEditorWindow<FaceSetScene> {
    Q_OBJECT
public:
    explicit FaceRenderingWindow(QWidget *parent = nullptr);
    ~FaceRenderingWindow() override;

    // Takes the node (a copy is kept for Cancel); `activeScene` is the scene
    // of the active view, searched for other users of the node's points.
    // FALSE without a node or when a face set without points cannot be given
    // the Square.
    bool Create(QWidget *parent, MwIndexedFaceSet *node, SoNode *activeScene);

    void SetMode(int mode) override;
    void SetSubMode(int subMode) override;
    void OnWindowPlaced() override;
    bool PaintToolReplacesColors(int mode) override;

    void ShowFaces(bool show);
    void SetCreateNewFaces(bool on);
    bool ApplyPrimitive(int type);
    FaceSetProperties GetProperties() const;
    void SetProperties(const FaceSetProperties &in);
    void FinishEditing(MwIndexedFaceSet *node);
    // Puts the node back as it was when the window took it.
    void Cancel();
    MwIndexedFaceSet *GetNode() const;
    MwIndexedFaceSet *GetBackup() const;
    bool pointsOwn() const;

signals:
    // The face set's points are shared with other nodes: the face page
    // disables its shape tools.
    void windowPlacedReply();

protected:
    bool buildScene() override;
    void sceneShown() override;
    SbColor &scenePaintColor() override { return m_scene->model().paintColor; }
    void leftUp(const QPoint &p) override { m_scene->LeftUp(p.x(), p.y()); }
    void moveTo(const QPoint &p, bool leftHeld) override { m_scene->MouseMove(p.x(), p.y(), leftHeld); }
    void paintFrame() override
    {
        if (m_scene)
            m_scene->UpdateShading();
        SceneEditorWindow::paintFrame();
    }
};
