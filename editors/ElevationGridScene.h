// What the ElevationGrid editor's window shows and does, without the widget:
// the scene (camera, lights, trackball, the grid with its wire frame, vertex
// markers and height dragger), the tools of both pages (stretch, paint,
// eyedropper, rotate, zoom), picking, and the undo history. The window feeds
// it mouse input in window pixels and draws its root.
#pragma once

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>

#include <memory>

#include "editors/EditorScene.h"
#include "editors/GridOperations.h"

class MwElevationGrid;
class SoBaseColor;
class SoCoordinate3;
class SoIndexedLineSet;
class SoPointSet;
class SoRotateSphericalDragger;
class SoSeparator;
class SoSurroundScale;
class SoSwitch;
class SoTransform;
class SoTranslate1Dragger;

class ElevationGridScene : public EditorScene {
public:
    // Tools.
    enum Mode { ModePaintVertex = 1, ModePaintFace = 2, ModeEyedropper = 3, ModeSelect = 4, ModeModel = 5, ModeZoom = 6 };
    explicit ElevationGridScene(MwElevationGrid *grid);
    ~ElevationGridScene();

    // Builds the scene (the window's first paint); the view is the window's.
    void Build(const SbViewportRegion &viewport);

    void SetMode(int mode);
    void SetSubMode(int subMode);
    int subMode() const { return m_subMode; }
    void ShowFrame(bool on);
    void ResetViewer();
    void ViewAll();

    void SaveUndoState();
    void Undo();
    void Redo();
    void ClearUndoRedo();
    void RestoreState(MwElevationGrid *snapshot);
    void GetUndoRedoCounts(int *undo, int *redo) const;

    // The page's fields.
    void ApplyChanges(const GridChangeRequest &request);
    GridChangeRequest GetReadouts() const { return gridops::Readouts(m_grid); }
    // Stretch parameters (clamped: tolerance 0.001..1000, radius 0..1000).
    void SetStretch(float tolerance, int radius);
    GridStretchTool *stretchTool() const { return m_stretch.get(); }

    // Mouse input in window pixels (y downwards), with Control held or not.
    // The window then hands the same event to the scene's draggers.
    void LeftDown(int x, int y, bool control);
    void LeftUp();
    void RightDown(int x, int y);
    void RightUp();
    void MouseMove(int x, int y);
    bool dragging() const { return m_dragging; }
    // The height dragger is being dragged.
    bool draggerActive() const;

    // Picks the vertex (or face) under a window point and makes it current.
    void PickVertex(int x, int y);
    void PickFace(int x, int y);
    void Zoom(bool in);
    void ApplyAtCurrent();
    void ApplyDragHeight();
    void PlaceDragger(int vertex);
    void RefreshGrid();
    void PaintAtCurrent();

    // The cursor resource of the current mode (0 the arrow).
    int CursorId() const;

    MwElevationGrid *grid() const { return m_grid; }
    SoSeparator *root() const { return m_root; }
    SoTransform *modelTransform() const { return m_modelTransform; }
    SoSwitch *modelSwitch() const { return m_modelSwitch; }
    SoSwitch *frameSwitch() const { return m_frameSwitch; }
    SoPointSet *markers() const { return m_markers; }
    // A grid too big for markers on every vertex has none.
    bool markersLeftOut() const;
    SoSwitch *draggerSwitch() const { return m_draggerSwitch; }
    SoTranslate1Dragger *heightDragger() const { return m_dragger; }
    SoIndexedLineSet *frameLines() const { return m_frameLines; }
    SoBaseColor *markerColours() const { return m_markerColours; }
    float unit() const { return m_unit; }
    int currentVertex() const { return m_currentVertex; }
    int currentElement() const { return m_currentElement; }
    void setCurrentVertex(int v) { m_currentVertex = v; }
    void setCurrentElement(int e) { m_currentElement = e; }
    SbColor paintColor;
    // The pick tolerance (squared distance) of the current mode.
    float pickTolerance() const;

    void ReleaseScene();

private:
    int &currentIndex() { return m_subMode == 0 ? m_currentVertex : m_currentElement; }
    // Restores a copy taken off the history and releases it.
    void restoreFrom(MwElevationGrid *copy);
    void setFrameIndices();
    void setMarkerColours(bool force);
    void clearSelection();
    // The dragger's scale (u) and unscale (1/u) around it.
    void setDraggerScale();
    void setDraggerTranslations(float y);
    void updateClippingPlanes();
    void fitCamera(const class SbBox3f &box);
    bool heightUnderPointer(int x, int y, float &height) const;
    void startPointerDrag(int x, int y);
    void followPointer(int x, int y);
    bool rayPick(int x, int y, SbVec3f &point, const class SoDetail **detail, class SoRayPickAction &pick);

    MwElevationGrid *m_grid;
    std::unique_ptr<GridStretchTool> m_stretch;
    std::unique_ptr<GridUndoHistory> m_history;
    int m_subMode = 0;
    int m_currentVertex = -1;
    int m_currentElement = -1;
    bool m_dragging = false;
    // A select-tool drag that moves the current vertex with the pointer.
    bool m_pointerDrag = false;
    float m_dragStartPointer = 0.0f;
    float m_dragStartHeight = 0.0f;
    float m_unit = 1.0f;

    SoSeparator *m_root;
    SoTransform *m_modelTransform;
    SoSwitch *m_modelSwitch;
    SoSwitch *m_frameSwitch;
    SoSwitch *m_draggerSwitch;
    SoIndexedLineSet *m_frameLines = nullptr;
    SoPointSet *m_markers = nullptr;
    SoBaseColor *m_markerColours = nullptr;
    SoTranslate1Dragger *m_dragger = nullptr;
    SoSurroundScale *m_surround = nullptr;
    SoTransform *m_draggerScale = nullptr;
    SoTransform *m_draggerUnscale = nullptr;
    SoRotateSphericalDragger *m_trackball = nullptr;
};
