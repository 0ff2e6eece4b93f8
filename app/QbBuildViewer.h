// The 3-D viewer of every scene pane: the document's scene under a viewer
// graph of its own (draw-style overrides, camera, headlight, background, fog
// environment), the pane's camera, still and interactive draw styles,
// spinning and flying, the bound Viewpoint, Background and Fog, and usable
// clipping planes.
#pragma once

#include "kit/SoMfcRenderArea.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbTime.h>
#include <Inventor/SoType.h>

#include <QCursor>

#include <vector>

class SbXfBox3f;
class KvsBackGroundSep;
class MwFog;
class MwViewpoint;
class SbSphereSheetProjector;
class SoBaseColor;
class SoCallbackList;
class SoCamera;
class SoComplexity;
class SoDirectionalLight;
class SoDrawStyle;
class SoFieldSensor;
class SoGetBoundingBoxAction;
class SoGroup;
class SoLightModel;
class SoRotation;
class SoSensor;
class SoSeparator;
class SoSwitch;

typedef void SoCallbackListCB(void *userdata, void *callbackdata);

// The first Viewpoint, Background and Fog of a world in traversal order,
// found in one walk that can be spread over several calls. Like the
// library's search, it follows the chosen child of a switch and does not
// look inside node kits. It holds the nodes it found.
class BindableSearch {
public:
    explicit BindableSearch(SoNode *root);
    ~BindableSearch();
    BindableSearch(const BindableSearch &) = delete;
    BindableSearch &operator=(const BindableSearch &) = delete;

    // Walks on for about budgetMs (below 0: to the end). TRUE when the
    // search is over.
    bool Run(double budgetMs);
    // For a walk made elsewhere over the same nodes in the same order: each
    // node the search looks at (see Follows) is handed to Take, in turn, and
    // Finish ends the search.
    void Take(SoNode *node);
    void Finish() { m_stack.clear(); }
    // Whether the search looks at child `index` of `parent` (a group):
    // only a Switch's chosen child.
    static bool Follows(SoNode *parent, int index);
    bool Done() const { return m_stack.empty() || complete(); }
    SoNode *Root() const { return m_root; }
    SoNode *Viewpoint() const { return m_found[0]; }
    SoNode *Background() const { return m_found[1]; }
    SoNode *Fog() const { return m_found[2]; }

private:
    struct Frame {
        SoGroup *group;
        int next, end;
    };
    bool complete() const { return m_found[0] && m_found[1] && m_found[2]; }
    void visit(SoNode *node);
    unsigned char kindOf(SoNode *node);

    SoNode *m_root;
    SoNode *m_found[3] = {nullptr, nullptr, nullptr};
    std::vector<Frame> m_stack;
    // What each node type is to the search, by the type's key (0: not known yet).
    std::vector<unsigned char> m_kinds;
};

class QbBuildViewer : public SoMfcRenderArea {
public:
    enum PaneKind : short { PaneMain = 0, PaneTop = 1, PaneRight = 2, PaneFront = 3 };
    enum NavigationState { NavIdle = 0, NavSpinning = 1, NavSeek = 6 };
    enum DrawStyle {
        StyleAsIs = 0, StyleHiddenLine = 1, StyleNoTexture = 2, StyleLowComplexity = 3, StyleLines = 4,
        StylePoints = 5, StyleBoundingBox = 6, StyleLowResLines = 7, StyleLowResPoints = 8, StyleSameAsStill = 9
    };
    enum { FlyTimerId = 50 };

    QbBuildViewer();
    ~QbBuildViewer() override;

    // `found`: the scene's bindables when a finished search over it has
    // them already; else the scene is searched here.
    virtual void SetSceneGraph(SoNode *scene, short paneKind, const BindableSearch *found = nullptr);
    virtual void SetCamera(SoCamera *camera);
    virtual void SetCameraType(SoType type);
    virtual void ViewAll();
    virtual void SaveHomePosition();
    virtual void ResetToHomePosition();
    virtual void SetHeadlight(bool on);
    virtual void SetBufferingType(int type);
    virtual void SetDoubleBuffer(bool on);
    virtual void SetViewing(bool on);
    virtual void InterpolateSeek(float t);
    virtual void SetSeekMode(bool on);
    virtual void ChangeCameraValues(SoCamera *camera);
    virtual void ToggleCameraType();
    virtual void AdjustCameraClippingPlanes();

    void SetSceneGraph(SoNode *scene) override;
    SoNode *GetSceneGraph() override { return m_userScene; }
    void RenderScene() override;
    void ProcessEvent(const SoEvent *event) override;
    // The flying step for timer 50; other ids go to the render area.
    bool OnTimer(int timerId = 0) override;
    bool GetNoDepthTest() override;

    // Places the camera of this viewer's pane kind (after a load and when the
    // document resets all panes).
    void PlacePaneCamera();
    // The pane draws big worlds over several paints (the document's
    // top-level nodes in turns), showing its last whole frame meanwhile.
    void SetDrawInParts(bool on);
    void SetViewerMode(int mode);
    int GetViewerMode() const { return m_mode; }
    bool IsViewing() const { return m_viewing; }
    short GetPaneKind() const { return m_paneKind; }
    void SetPaneKind(short kind) { m_paneKind = kind; }
    void SetSpeed(short speed) { m_speed = speed; }
    short GetSpeed() const { return m_speed; }
    SoCamera *GetCamera() const { return m_camera; }
    SoType GetCameraType() const { return m_cameraType; }
    SoSeparator *GetViewerRoot() const { return m_root; }
    bool IsHeadlight() const { return m_headlight; }
    // The box of the world shown, worked out by the caller, that ViewAll and
    // the clipping planes take instead of reading the world's box, until it
    // is set back to nullptr (the caller keeps it).
    void SetWorldBox(const SbXfBox3f *box) { m_worldBox = box; }
    void SetAutoClipping(bool on) { m_autoClipping = on; }
    bool IsAutoClipping() const { return m_autoClipping; }
    int GetBufferingType() const { return m_bufferingType; }

    // Draw styles: which 0 still, 1 interactive.
    void SetDrawStyle(int which, int style);
    int GetDrawStyle(int which) const { return which == 0 ? m_stillStyle : m_interactiveStyle; }
    void ApplyDrawStyle(int style);
    // The style last applied to the override nodes.
    int GetAppliedStyle() const { return m_appliedStyle; }
    bool IsInteracting() const { return m_interacting; }

    // The interaction count: start callbacks run when it leaves 0, finish
    // callbacks when it returns to 0; it never goes below 0.
    void InteractiveCountInc();
    void InteractiveCountDec();
    int GetInteractiveCount() const { return m_interactionCount; }

    // Navigation as the views drive it; positions in scene-library window
    // coordinates (y up).
    int GetNavigationState() const { return m_navState; }
    // Entering state 1 (spinning) projects the anchor onto the sphere sheet.
    void SetNavigationState(int state);
    void SetAnchor(const SbVec2s &pos) { m_anchor = pos; }
    void SetCurrentPosition(const SbVec2s &pos) { m_current = pos; }
    const SbVec2s &GetAnchor() const { return m_anchor; }
    const SbVec2s &GetCurrentPosition() const { return m_current; }
    // Spins the camera about its focal point to the normalized position.
    void SpinCamera(const SbVec2f &normalizedPos);
    void MoveForward(float a);
    void MoveRight(float a);
    void MoveUp(float a);
    void Turn(float angle);
    // A pan begins at `pos`: a perspective camera pans at the depth of the
    // point there, or at its focal distance over empty space.
    void StartPan(const SbVec2s &pos);
    // Slides the camera so that what lies at the pan's depth moves by
    // (dx, dy) window pixels (y up) with the pointer.
    void PanBy(int dx, int dy);

    // Bindables.
    void BindNode(SoNode *node);
    void ShowBindable(SoNode *node, bool shown);
    void BindBackground(SoNode *node);
    void BindViewpoint(SoNode *node);
    void BindFog(SoNode *node);
    MwViewpoint *GetBoundViewpoint() const { return m_boundViewpoint; }
    MwFog *GetBoundFog() const { return m_boundFog; }
    KvsBackGroundSep *GetBackgroundSeparator() const { return m_backgroundSep; }
    SoGroup *GetEnvironmentGroup() const { return m_envGroup; }
    // The cursor of the present viewer mode (also set on the window).
    QCursor SetModeCursor();

private:
    void slideCamera(int axis, float a);
    void setHeadlightPlaced(bool on);
    void installCamera(SoCamera *camera);
    void interactionStarted();
    void interactionFinished();
    bool hiddenLineDue() const;
    void renderStyled();
    const SbViewportRegion &viewport() const;
    void placeAtViewpoint();
    SbVec3f viewpointPosition();
    static void startCB(void *data, void *);
    static void finishCB(void *data, void *);
    static void seekSensorCB(void *data, SoSensor *);

    SoSeparator *m_root;
    SoNode *m_userScene = nullptr;
    SoCamera *m_camera = nullptr;
    SoType m_cameraType;
    bool m_ownCamera = false;
    short m_paneKind = PaneMain;
    int m_mode = 1;
    bool m_viewing = true;
    short m_speed = 1;
    int m_navState = NavIdle;
    SbVec2s m_anchor{0, 0};
    SbVec2s m_current{0, 0};
    float m_panDepth = 0;
    int m_interactionCount = 0;
    SoCallbackList *m_startCallbacks;
    SoCallbackList *m_finishCallbacks;

    int m_stillStyle = StyleAsIs;
    int m_interactiveStyle = StyleSameAsStill;
    int m_appliedStyle = StyleAsIs;
    bool m_interacting = false;
    SoSwitch *m_styleSwitch;
    SoDrawStyle *m_drawStyle;
    SoLightModel *m_lightModel;
    SoBaseColor *m_baseColor;
    SoComplexity *m_complexity;

    bool m_headlight = false;
    SoGroup *m_headlightGroup;
    SoRotation *m_headlightRotation;

    KvsBackGroundSep *m_backgroundSep;
    SoGroup *m_envGroup;
    MwViewpoint *m_boundViewpoint = nullptr;
    SbVec3f m_positionOffset{0, 0, 0};
    SbRotation m_orientationOffset;
    MwFog *m_boundFog = nullptr;

    SbVec3f m_homePosition{0, 0, 0};
    SbRotation m_homeOrientation;
    float m_homeNear = 0, m_homeFar = 0, m_homeFocal = 0, m_homeHeight = 0;

    bool m_autoClipping = true;
    const SbXfBox3f *m_worldBox = nullptr;
    bool m_drawInParts = false;
    int m_bufferingType = 1;
    SoGetBoundingBoxAction *m_bboxAction;
    SbSphereSheetProjector *m_projector;

    float m_seekDistance = 50.0f;
    float m_seekAnimationTime = 2.0f;
    SbTime m_seekStartTime;
    SoFieldSensor *m_seekSensor;
    SbVec3f m_seekStartPosition, m_seekTargetPosition;
    SbRotation m_seekStartOrientation, m_seekTargetOrientation;
};
