// What the IndexedFaceSet editor's window shows and does, without the widget:
// the scene (camera, lights, the face set with its wire frame, point markers,
// the point dragger, the reference grid and the outline of a new face), the
// tools of both pages (select, model, zoom, cut, paint, eyedropper), picking
// and hovering. The edits themselves are FaceSetEditModel's. The window feeds
// it mouse input in window pixels (y downwards) and draws its root.
#pragma once

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>

#include "editors/EditorScene.h"
#include "editors/FaceSetOperations.h"
#include "editors/FaceSetShading.h"

class EditorGridNode;
class MwIndexedFaceSet;
class SoBaseColor;
class SoDetail;
class SoDragPointDragger;
class SoDrawStyle;
class SoIndexedLineSet;
class SoPickStyle;
class SoRayPickAction;
class SoScale;
class SoSeparator;
class SoSwitch;
class SoTransform;

class FaceSetScene : public EditorScene {
public:
    enum Mode {
        ModePaintVertex = 1, ModePaintFace = 2, ModeEyedropper = 3, ModeSelect = 4, ModeModel = 5, ModeZoom = 6,
        ModeCut = 7
    };

    FaceSetScene();
    ~FaceSetScene();

    // Opens the model on the node (see FaceSetEditModel::Open).
    bool Open(MwIndexedFaceSet *node, SoNode *activeScene);
    FaceSetEditModel &model() { return m_model; }
    MwIndexedFaceSet *node() const { return m_model.GetNode(); }

    void Build(const SbViewportRegion &viewport);

    void SetMode(int mode);
    void SetSubMode(int subMode);
    int subMode() const { return m_model.subMode; }
    void ShowFaces(bool show);
    void ShowFrame(bool show);
    void ResetViewer();
    void FitView();
    void UpdateNearFar();

    // Tools of the face page.
    bool ApplyPrimitive(int type);
    void SetProperties(const FaceSetProperties &in);
    void SetCreateNewFaces(bool on);
    void CommitNewFace(bool refresh);

    void SaveUndoState();
    void Undo();
    void Redo();
    void ClearUndoRedo();
    void GetUndoRedoCounts(int *undo, int *redo) const;

    void LeftDown(int x, int y, bool control);
    void LeftUp(int x, int y);
    void RightDown(int x, int y);
    void RightUp();
    void MouseMove(int x, int y, bool buttonHeld);
    bool buttonDown() const { return m_buttonDown; }

    // TRUE when something was picked.
    bool PickAtPoint(int x, int y);
    bool PickVertex(int x, int y);
    void SelectClick(int x, int y);
    void Hover(int x, int y);
    void ClearHover();
    void ApplyDrag();
    bool Zoom(const SbVec3f &modelPoint, bool in);
    void RotateModel(int x, int y);
    SbVec3f WindowPointToPlane(int x, int y) const;

    // Overlays.
    void BuildEdges();
    void ResetMarkerColors(bool force);
    void ClearMarks();
    void SelectLastPoint();
    void Refresh();
    void UpdateMarkerScale();
    void MoveDraggerTo(const SbVec3f &p);
    void MoveDraggerToSelection();
    // Points closer on the screen than their markers are wide would hide
    // the surface under the yellow of the markers and the red of the edges:
    // the markers and edges of such a set are not drawn (they are still
    // picked), only the markers marked, selected or under the cursor.
    // Follows the view and the points.
    void UpdateMarkerDensity();
    bool markersThinned() const { return m_thinMarkers; }
    // The markers drawn while thinned: the points whose marker is not the
    // plain yellow.
    void ShowColouredMarkers();
    class SoIndexedPointSet *shownMarkers() const { return m_shownMarkers; }

    int CursorId() const;

    // The normals the face set is drawn with, brought up to its points and
    // faces (a drag does it itself; anything else before the next frame).
    void UpdateShading() { m_shading.update(); }
    const FaceSetShading &shading() const { return m_shading; }

    SoSeparator *root() const { return m_root; }
    SoIndexedLineSet *edgeLines() const { return m_edgeLines; }
    SoIndexedLineSet *outlineLines() const { return m_outlineLines; }
    SoBaseColor *markerColors() const { return m_markerColors; }
    SoBaseColor *edgeColors() const { return m_edgeColors; }
    SoSwitch *overlaySwitch() const { return m_overlaySwitch; }
    SoSwitch *draggerSwitch() const { return m_draggerSwitch; }
    SoDragPointDragger *dragger() const { return m_dragger; }
    SoDrawStyle *faceStyle() const { return m_faceStyle; }
    float markerScale() const { return m_markerScale; }
    int hoverKind() const { return m_hoverKind; }
    int hoverIndex() const { return m_hoverIndex; }

private:
    // The nearest hit; with `preferMarkers` a point marker under the cursor
    // wins over the edges and faces around it.
    const SoDetail *pick(int x, int y, SoRayPickAction &action, SbVec3f *objectPoint = nullptr,
                         bool preferMarkers = false) const;
    void HighlightFaceOutline(const class SoFaceDetail *face);
    const class SoPickedPoint *nearestMarker(const class SoPickedPointList &all, int x, int y,
                                             const SoPickedPoint *none) const;
    void syncPointSource();
    void afterAttach();
    // The steps of Build: the node's faces, the edge and marker overlays, the grid.
    SoSeparator *buildFaces();
    void buildOverlays();
    void buildGrid();
    static void draggerMoved(void *data, class SoDragger *);
    static void markerColoursChanged(void *data, class SoSensor *);

    FaceSetEditModel m_model;
    FaceSetShading m_shading;
    float m_markerScale = 1.0f;
    bool m_buttonDown = false;
    int m_startX = 0, m_startY = 0;
    SbRotation m_startRotation;
    int m_lastX = -1, m_lastY = -1, m_lastFlags = -1;
    int m_hoverKind = 0;
    int m_hoverIndex = -1;
    bool m_movingDragger = false;

    SoSeparator *m_root = nullptr;
    SoSeparator *m_modelSeparator = nullptr;
    SoTransform *m_modelTransform = nullptr;
    SoIndexedLineSet *m_edgeLines = nullptr;
    SoIndexedLineSet *m_outlineLines = nullptr;
    SoBaseColor *m_markerColors = nullptr;
    SoBaseColor *m_edgeColors = nullptr;
    SoDragPointDragger *m_dragger = nullptr;
    SoDrawStyle *m_faceStyle = nullptr;
    SoDrawStyle *m_markerStyle = nullptr;
    class SoIndexedPointSet *m_shownMarkers = nullptr;
    class SoFieldSensor *m_markerColourSensor = nullptr;
    bool m_thinMarkers = false;
    SoScale *m_markerScaleNode = nullptr;
    SoScale *m_inverseScaleNode = nullptr;
    SoPickStyle *m_facePick = nullptr;
    SoPickStyle *m_overlayPick = nullptr;
    SoPickStyle *m_gridPick = nullptr;
    SoSwitch *m_draggerSwitch = nullptr;
    SoSwitch *m_overlaySwitch = nullptr;
    EditorGridNode *m_grid = nullptr;
    SoSeparator *m_gridSeparator = nullptr;
};
