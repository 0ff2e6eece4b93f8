// A GL context joined to a scene manager: it holds the scene to draw, redraws
// when the scene changes, hands events to the scene and services the scene
// library's sensor queues from the frames' 10 ms tick.
#pragma once

#include "kit/SoMfcGLBase.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>

#include <QPointF>

class SoEvent;
class SoNode;
class SoSceneManager;

class SoMfcRenderArea : public SoMfcGLBase {
public:
    SoMfcRenderArea();
    ~SoMfcRenderArea() override;

    virtual void SetSceneGraph(SoNode *node);
    virtual SoNode *GetSceneGraph();
    virtual void ScheduleRedraw();
    virtual void RenderScene();
    virtual void ProcessEvent(const SoEvent *event);
    // The tick: runs due timer sensors and pending delay sensors (redraws
    // among them). TRUE when something ran.
    virtual bool OnTimer(int ignored = 0);
    // Notes the window's visibility; the scene manager runs only while the
    // window is shown and autoRedraw is on.
    virtual void VisibilityChanged();

    void SetAutoRedraw(bool on);
    bool GetAutoRedraw() const { return autoRedraw; }
    void SetTransparencyType(SoGLRenderAction::TransparencyType type);
    SoSceneManager *GetSceneManager() const { return m_sceneManager; }
    // The window region the scene is drawn into; events are handled (picks,
    // sensors, draggers) in the same region.
    const SbViewportRegion &GetViewportRegion() const;
    // A position in the window (widget pixels, y down) in the scene's window
    // coordinates (device pixels, y up, the bottom row 0): the one mapping
    // from the pointer to the scene.
    SbVec2s ToScenePosition(const QPointF &windowPos) const;

    // The next redraw callback first runs the application's idle pass.
    static void RequestIdleProcessing();
    static bool IdleProcessingRequested();

    bool OnSize(int width, int height) override;
    bool OnInitGL() override;
    bool OnDraw() override;

    bool autoRedraw = true;
    bool clearBeforeRender = true;

protected:
    void OnContextReady() override;
    // Called by the scene manager's redraw sensor.
    static void RenderCallback(void *userData, SoSceneManager *manager);
    void updateActivation();

    bool m_visible = false;
    SoSceneManager *m_sceneManager;
};
