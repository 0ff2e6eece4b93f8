// A GL context joined to a scene manager: it holds the scene to draw, redraws
// when the scene changes, hands events to the scene and services the scene
// library's sensor queues from the frames' 10 ms tick.
#pragma once

#include "kit/SoMfcGLBase.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>

#include <QElapsedTimer>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

class QOpenGLFramebufferObject;
class QSize;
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

    // Frames drawn in parts: while the window paints for the screen, the
    // children of `parts` (a child of the scene graph's root) are drawn
    // into a buffer of the area's own for about kPartMs per paint, the
    // next paint going on where the last stopped, and the window shows the
    // last whole frame until the next one is whole. `firstPartOnly` (or
    // nullptr) is drawn in a frame's first part only (a background that
    // covers the window). nullptr parts: each paint draws a whole frame.
    void SetDrawnInParts(SoNode *parts, SoNode *firstPartOnly);
    // FALSE while a frame is under way in parts.
    bool FrameComplete() const { return !m_part.underway; }
    // TRUE in a paint that draws a later part of a frame begun earlier: the
    // frame's set-up (camera, clipping planes) stays as its first part
    // drew it.
    bool ContinuesFrame() const { return m_part.painting && m_part.underway && m_part.next > 0; }
    static constexpr int kPartMs = 10;
    // TRUE once the area's context has the usual drawing states ready (see
    // warmUpStep).
    bool DrawingStatesReady() const;
    // The whole work of the process that has the GL driver's cache on disk
    // hold the code of those states (and of a frame shown) before a world
    // needs it, with the panes' transparency `type` (see
    // SoMfcGLBase::PrepareGL); its exit status. `drawPanes` draws what the
    // program's panes draw of a world, into the framebuffer bound (of the
    // size it is given).
    static int PrimeRenderer(int argc, char **argv, SoGLRenderAction::TransparencyType type,
                             const std::function<void(int, int)> &drawPanes);
    // A new world of those shapes (unreferenced; nullptr if it cannot be read).
    static SoNode *NewWarmUpWorld();

    bool OnSize(int width, int height) override;
    bool OnInitGL() override;
    bool OnDraw() override;
    void Redraw() override;
    void DeleteContext() override;

    bool autoRedraw = true;
    bool clearBeforeRender = true;

protected:
    void OnContextReady() override;
    // Called by the scene manager's redraw sensor.
    static void RenderCallback(void *userData, SoSceneManager *manager);
    void updateActivation();
    // Draws the scene through the scene manager, or, in a paint drawn in
    // parts, the present part of the frame.
    void renderFrame(bool clearWindow, bool clearDepth);
    // Before the scene manager draws outside renderFrame. A render action
    // keeps what it last sent to GL and then sends only the changes. All GL
    // windows draw with one context: that holds only while no other action
    // drew in it since; otherwise the action starts from nothing known, as
    // in a new context.
    void takeGLState();

    bool m_visible = false;
    SoSceneManager *m_sceneManager;

private:
    bool drawPart();
    // The last whole frame (or the background) into the window.
    void showWholeFrame(const QSize &size);
    void drawRemainingParts(SoNode *root);
    void dropParts();
    // A paint in parts begins a frame unless one is under way; one asked
    // for by someone else meanwhile may miss what they changed.
    void notePartFrame();
    static SoGLRenderAction::AbortCode partAbortCallback(void *userData);
    // Asks for the paint that goes on with the frame, in a later turn.
    void askNextPart();
    // TRUE when others held the loop since the paint was asked for: the
    // part waits for a turn of its own (once in a row).
    bool partTurnHeld();
    // The renderer makes its code for a combination of drawing states the
    // first time it meets it: tens of milliseconds on a software renderer,
    // all inside one shape of a world's first frame. Before the first frame
    // of a world in a new context, an area draws a few small shapes of the
    // usual kinds off screen, one a paint, so that their states are ready.
    // TRUE when this paint drew one, or (with `waiting` set) when the
    // shapes' code is being made in another process (see
    // SoMfcGLBase::PrepareGL).
    bool warmUpStep(bool *waiting);

    struct FrameInParts {
        bool underway = false;   // a frame is drawn in parts
        bool changed = false;    // the scene changed since it began
        bool partDue = false;    // the area asked for the next paint itself
        bool painting = false;   // inside the paint that draws a part
        bool rendered = false;   // renderFrame drew during that paint
        bool first = false;      // the part drawn is the frame's first
        int next = 0;            // the first child of m_parts not drawn yet
        int stopAt = -1;         // where the present part stopped
        int started = 0;         // children begun in the present part
        bool gaveTurn = false;   // the last paint gave its turn away
        QElapsedTimer clock;
        QElapsedTimer asked;     // since the window was asked for the paint
    };
    SoNode *m_parts = nullptr;
    SoNode *m_firstPartOnly = nullptr;
    // The group whose children are the parts, and the child indices from
    // the scene graph's root down to it (found for each part).
    SoNode *m_partGroup = nullptr;
    std::vector<int> m_partPath;
    FrameInParts m_part;
    // The frame being drawn and the last whole one.
    std::unique_ptr<QOpenGLFramebufferObject> m_drawing;
    std::unique_ptr<QOpenGLFramebufferObject> m_shown;
};
