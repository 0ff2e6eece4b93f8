// The base of the geometry editors' editing windows: a GL window with a scene,
// a current tool (mode), which page drives it (sub-mode: 0 the geometry page,
// 1 the colour page), an undo and redo history and a paint colour. It sits on
// one page at a time (setPage) and reports to that page: Undo and Redo
// availability queued, a colour taken by the eyedropper at once.
#pragma once

#include <Inventor/SbColor.h>
#include <Inventor/SbViewportRegion.h>

#include <QPointer>

#include "kit/SoMfcRenderWnd.h"

class QTimer;
class RenderingPropPage;
class SoNode;
class SoNodeSensor;
class SoSensor;

class EditorWindow : public SoMfcRenderWnd {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget *parent = nullptr);
    ~EditorWindow() override;

    virtual void SetMode(int mode) { m_mode = mode; }
    virtual void SetSubMode(int subMode) { m_subMode = subMode; }
    virtual void ShowFrame(bool on) {}
    virtual void ResetViewer() {}
    // -1 and -1 in the base.
    virtual void GetUndoRedoCounts(int *undoCount, int *redoCount);
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void ClearUndoRedo() {}
    virtual void SaveUndoState() {}
    virtual void RestoreState(SoNode *snapshot) {}
    virtual void UpdateCursor() {}
    // Drops the render area's scene.
    virtual void ReleaseScene();
    // The window has just been placed on a page (the face-set window answers).
    virtual void OnWindowPlaced() {}
    // TRUE when choosing paint tool `mode` (1 Paint Vertex, 2 Paint Face)
    // would paint over colours the shape shows.
    virtual bool PaintToolReplacesColors(int mode) { return false; }

    // Queued to the page the window is on now.
    void PostUndoRedoAfterUndo();
    void PostUndoRedoAfterChange();
    void PostUndoRedoDisabled();

    int mode() const { return m_mode; }
    int subMode() const { return m_subMode; }
    SbColor paintColor = SbColor(0, 0, 0);
    float maxCameraDistance = 0.0f;

    void setPage(RenderingPropPage *page) { m_page = page; }
    RenderingPropPage *page() const { return m_page; }

signals:
    // The eyedropper took a colour; paintColor holds it.
    void colorPicked();

protected:
    // The window's size as a viewport; the draggers see the mouse in the
    // window's pixels, so the event action takes it too (the scene manager's
    // window size reaches only its render action).
    SbViewportRegion windowRegion() const;
    void setEventViewport(const SbViewportRegion &region);
    // From now on a change anywhere under `root` (nullptr: none) soon runs
    // the scene library's sensor queues (delayed rebuilds, the redraw), and
    // so does wake(); they run again while they have work. An editor left
    // alone wakes for nothing.
    void watchScene(SoNode *root);
    void wake();
    void postUndoState(bool on);
    void postRedoState(bool on);
    // After an entry moved onto the redo list (Undo) or onto the undo list.
    void postAfterStep(bool ontoRedo);
    int m_mode = 0;
    int m_subMode = 0;

private:
    static void sceneChanged(void *data, SoSensor *);
    void runSensors();
    QPointer<RenderingPropPage> m_page;
    QTimer *m_tick;
    SoNodeSensor *m_changes;
};
