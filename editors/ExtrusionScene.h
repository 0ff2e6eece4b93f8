// What one of the Extrusion editor's small windows shows and does, without the
// widget: a camera over the drawing plane, lights, the unpickable ground grid,
// and the edited curve (its polyline, its points and the current point) built
// from the node after every change. The four kinds: the cross-section and
// spine windows edit their curve; the spine select window only picks a spine
// point; the cross-section preview shows the outline scaled and turned by an
// extra transform and ignores the mouse. The window feeds it mouse input in
// window pixels (y downwards) and draws its root.
#pragma once

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>

#include <functional>
#include <memory>

class EditorGridNode;
class ExtrusionCurve;
class MwExtrusion;
class SoCoordinate3;
class SoIndexedLineSet;
class SoPerspectiveCamera;
class SoPointSet;
class SoSeparator;
class SoTransform;

class ExtrusionScene {
public:
    enum Kind { CrossSection, Spine, SpineSelect, CrossSectionPreview };
    enum Mode { ModeSelect = 0, ModeModel = 1, ModeConnect = 4, ModeInsert = 5, ModeRemoveOther = 6,
                ModeZoom = 7, ModeDelete = 9, ModeInert = 10 };

    // Takes the curves' copies of the node now ("Undo changes" returns there).
    ExtrusionScene(Kind kind, MwExtrusion *node);
    ~ExtrusionScene();
    ExtrusionScene(const ExtrusionScene &) = delete;
    ExtrusionScene &operator=(const ExtrusionScene &) = delete;

    // Asks the window to draw again.
    std::function<void()> redraw;
    // The select window picked spine point `index` (it has a scale value).
    std::function<void(int index)> spinePointSelected;

    // Builds the scene for a window of this viewport and shows it all.
    void Build(const SbViewportRegion &viewport);
    bool built() const { return m_root != nullptr; }
    void SetViewport(const SbViewportRegion &viewport);
    const SbViewportRegion &viewport() const { return m_viewport; }
    // Takes another node (the curves' copies are taken again).
    void SetExtrusion(MwExtrusion *node);

    Kind kind() const { return m_kind; }
    int mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool zoomArmed() const { return m_mode == ModeZoom; }
    // The cursor resource of the mode: 0 the arrow, -1 the system's.
    int CursorId() const;

    // The display rebuilt from the node's curve.
    void RebuildDisplay();
    // "Reset Viewer": the whole drawing in view, camera z at least 8.
    void ViewAll();
    // Back to the camera of the first view.
    void RestoreHomeView();
    // The clipping planes around the scene.
    void UpdateClipping();
    bool Zoom(bool in, int x, int y);
    // The window point on the drawing plane, in curve coordinates.
    SbVec3f ScreenToPlane(int x, int y) const;
    // The curve point or segment under window point (x, y): its point in
    // world coordinates, and after a segment the index right after its first
    // point.
    bool PickPoint(SbVec3f &point, int x, int y, int &index);
    // Into curve coordinates: undoes the spine drawing's turn.
    SbVec3f ToCurveSpace(const SbVec3f &p) const;

    void LeftDown(int x, int y);
    void LeftUp(int x, int y);
    void RightUp(int x, int y);
    void MouseMove(int x, int y);

    // Runs a curve command, then shows its result. A command that starts the
    // curve afresh (a shape) also turns the drawing back and puts the
    // markers on the first point.
    void Apply(const std::function<void(ExtrusionCurve &)> &command, bool startsAfresh = false);
    // "Undo changes": the curve as it was when the window took the node.
    void UndoChanges();

    ExtrusionCurve *curve() const { return m_curve.get(); }
    MwExtrusion *node() const { return m_node; }
    SoSeparator *root() const { return m_root; }
    SoPerspectiveCamera *camera() const { return m_camera; }
    SoTransform *viewTransform() const { return m_viewTransform; }
    // The preview's transform (the preview kind only).
    SoTransform *previewTransform() const { return m_extra; }
    SoCoordinate3 *displayPoints() const { return m_points; }
    SoIndexedLineSet *polyline() const { return m_polyline; }
    SoPointSet *currentPoint() const { return m_currentPoint; }
    SoPointSet *endMarker() const { return m_endMarker; }
    EditorGridNode *grid() const { return m_grid; }
    float maxDistance() const { return m_maxDistance; }
    int dragState() const { return m_drag; }

private:
    bool isSpine() const { return m_kind == Spine || m_kind == SpineSelect; }
    void showCurrent();
    void UpdateEndMarker(const SbVec3f &p);
    void rebuildGrid();
    void changed()
    {
        if (redraw)
            redraw();
    }

    Kind m_kind;
    MwExtrusion *m_node = nullptr;
    std::unique_ptr<ExtrusionCurve> m_curve;
    SbViewportRegion m_viewport;
    int m_mode = ModeSelect;
    int m_drag = 0;
    bool m_buttonDown = false;
    int m_pressX = 0, m_pressY = 0;
    SbRotation m_savedRotation;
    SbVec3f m_home;
    float m_maxDistance = 0;

    SoSeparator *m_root = nullptr;
    SoSeparator *m_gridSeparator = nullptr;
    SoPerspectiveCamera *m_camera = nullptr;
    SoCoordinate3 *m_points = nullptr;
    SoTransform *m_viewTransform = nullptr;
    SoTransform *m_extra = nullptr;
    SoIndexedLineSet *m_polyline = nullptr;
    SoPointSet *m_allPoints = nullptr;
    SoPointSet *m_currentPoint = nullptr;
    SoPointSet *m_endMarker = nullptr;
    EditorGridNode *m_grid = nullptr;
};
