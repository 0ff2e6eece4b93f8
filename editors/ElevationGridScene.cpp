/*
 * Builds and drives the scene in which an elevation grid is viewed, reshaped and painted. Build
 * puts the camera, trackball, grid, height dragger, frame lines and markers together once. After
 * that a mouse press picks a vertex or face into the current index, and the mode and sub-mode
 * decide whether it is lifted, painted, sampled or zoomed on. The grid node holds the real data:
 * after a field change or a restored snapshot, RefreshGrid brings the helper nodes back in line
 * with it. ReleaseScene ends the scene's life, and Build does nothing afterwards.
 */
#include "editors/ElevationGridScene.h"

#include "nodes/MwColor.h"
#include "nodes/MwElevationGrid.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPath.h>
#include <Inventor/lists/SoPickedPointList.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/details/SoLineDetail.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/draggers/SoRotateSphericalDragger.h>
#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/nodes/SoAntiSquish.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSurroundScale.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>

namespace {
// How far the grid is turned towards the viewer when the view is reset: a
// grid lies in the x-z plane, and looked at straight along z it would show
// only its edge.
const float kOpeningTilt = 1.0f;
// The part of the window's width or height the grid takes after ViewAll.
const float kFill = 0.8f;
// The most vertices that get markers (a grid of 64 by 64).
const int64_t kMostMarkers = 64 * 64;
// Marks vertices added with a control press; clearSelection puts kMarker back.
const SbColor kSelected(0.0f, 1.0f, 1.0f);
}  // namespace

// Only creates and references the nodes; Build links them. The separate references let
// ReleaseScene empty each switch whether or not Build ever put it under the root. Without a grid
// the history and the stretch tool stay empty, which the methods using them test for.
ElevationGridScene::ElevationGridScene(MwElevationGrid *grid)
    : m_grid(grid),
      m_root(new SoSeparator),
      m_modelTransform(new SoTransform),
      m_modelSwitch(new SoSwitch),
      m_frameSwitch(new SoSwitch),
      m_draggerSwitch(new SoSwitch)
{
    if (m_grid) {
        m_grid->ref();
        m_history = std::make_unique<GridUndoHistory>(m_grid, 1);
        m_stretch = std::make_unique<GridStretchTool>(m_grid);
    }
    m_root->ref();
    m_modelTransform->ref();
    m_modelSwitch->ref();
    m_frameSwitch->ref();
    m_draggerSwitch->ref();
}

ElevationGridScene::~ElevationGridScene() { ReleaseScene(); }

void ElevationGridScene::ReleaseScene()
{
    // The stretch tool and the history were both made with the grid pointer, so they go before the
    // grid's reference does.
    m_stretch.reset();
    m_history.reset();
    if (m_grid) {
        m_grid->unref();
        m_grid = nullptr;
    }
    if (m_root) {
        m_modelTransform->rotation.disconnect();
        m_modelSwitch->removeAllChildren();
        m_draggerSwitch->removeAllChildren();
        m_root->unref();
        m_frameSwitch->unref();
        m_modelTransform->unref();
        m_modelSwitch->unref();
        m_draggerSwitch->unref();
        // A null root marks the scene as released, so a second call, such as the destructor's
        // after an explicit one, skips the nodes.
        m_root = nullptr;
    }
    m_dragging = false;
    m_built = false;
}

void ElevationGridScene::Build(const SbViewportRegion &viewport)
{
    if (m_built || !m_grid || !m_root)
        return;
    m_viewport = viewport;
    auto *style = new SoDrawStyle;
    style->pointSize = 7;
    style->lineWidth = 2;
    m_root->addChild(style);
    m_camera = new SoPerspectiveCamera;
    m_camera->aspectRatio = viewport.getViewportAspectRatio();
    m_root->addChild(m_camera);
    addLights(m_root);
    m_root->addChild(m_modelSwitch);

    auto *ballGroup = new SoSeparator;
    m_surround = new SoSurroundScale;
    // Counted upwards from the scale node: 1 is the ball's own separator, 3 is the root. The
    // bounds are taken under the root but start afresh after the ball's separator, so the ball is
    // sized to the model that follows it. Another group in between, or the model placed first,
    // would upset this.
    m_surround->numNodesUpToContainer = 3;
    m_surround->numNodesUpToReset = 1;
    ballGroup->addChild(m_surround);
    auto *squish = new SoAntiSquish;
    squish->sizing = SoAntiSquish::BIGGEST_DIMENSION;
    ballGroup->addChild(squish);
    m_trackball = new SoRotateSphericalDragger;
    ballGroup->addChild(m_trackball);
    // From here on the model's rotation is the trackball's: to turn the model, set the trackball,
    // as ResetViewer does.
    m_modelTransform->rotation.connectFrom(&m_trackball->rotation);

    auto *model = new SoSeparator;
    model->addChild(m_modelTransform);
    model->addChild(m_grid);
    // The separator keeps the dragger's scaling and turns away from the frame and markers that
    // follow.
    auto *draggerGroup = new SoSeparator;
    draggerGroup->addChild(m_draggerSwitch);
    model->addChild(draggerGroup);
    model->addChild(m_frameSwitch);
    m_modelSwitch->addChild(ballGroup);
    m_modelSwitch->addChild(model);
    m_modelSwitch->whichChild = 1;

    m_draggerScale = new SoTransform;
    m_draggerUnscale = new SoTransform;
    m_dragger = new SoTranslate1Dragger;
    auto *turn = new SoRotationXYZ;
    // The dragger slides along its own x axis; a quarter turn about z points that axis up the
    // grid's y. A grid point (x, y, z) is therefore (y, -x, z) to the dragger, the order
    // PlaceDragger writes.
    turn->axis = SoRotationXYZ::Z;
    turn->angle = float(M_PI / 2);
    auto *back = new SoRotationXYZ;
    back->axis = SoRotationXYZ::Z;
    back->angle = float(-M_PI / 2);
    m_draggerSwitch->addChild(m_draggerScale);
    m_draggerSwitch->addChild(turn);
    m_draggerSwitch->addChild(m_dragger);
    m_draggerSwitch->addChild(back);
    m_draggerSwitch->addChild(m_draggerUnscale);
    m_draggerSwitch->whichChild = SO_SWITCH_ALL;

    auto *overall = new SoMaterialBinding;
    overall->value = SoMaterialBinding::OVERALL;
    auto *red = new SoBaseColor;
    red->rgb = SbColor(0.8f, 0.0f, 0.0f);
    m_frameLines = new SoIndexedLineSet;
    auto *perVertex = new SoMaterialBinding;
    perVertex->value = SoMaterialBinding::PER_VERTEX;
    m_markerColours = new SoBaseColor;
    m_markers = new SoPointSet;
    for (SoNode *n : {static_cast<SoNode *>(overall), static_cast<SoNode *>(red),
                      static_cast<SoNode *>(m_frameLines), static_cast<SoNode *>(perVertex),
                      static_cast<SoNode *>(m_markerColours), static_cast<SoNode *>(m_markers)})
        m_frameSwitch->addChild(n);
    m_frameSwitch->whichChild = SO_SWITCH_ALL;

    m_built = true;
    m_grid->rebuildGeometry();
    // The mean spacing, used as the dragger's size and for the pick tolerance: spacings of 1 and 3
    // give 2.
    m_unit = (m_grid->xSpacing.getValue() + m_grid->zSpacing.getValue()) / 2;
    // Before the dragger is placed: unscaled, its translation (a point over
    // u) would put it, and the scene's bounds with it, far off a grid whose
    // spacing is not 1.
    setDraggerScale();
    setFrameIndices();
    setMarkerColours(true);
    ResetViewer();
    ViewAll();
    const int X = m_grid->xDimension.getValue(), Z = m_grid->zDimension.getValue();
    // Starts at the middle vertex: on a 5 by 5 grid, 2 + 5 * 2 = 12. The view is framed again
    // afterwards because moving the dragger changes the bounds of the root.
    m_currentVertex = X / 2 + X * (Z / 2);
    PlaceDragger(m_currentVertex);
    ViewAll();
    SetMode(ModeModel);
}

// Reuses the faces' index lists as polylines. A face set closes its polygons by itself and a line
// set does not, so one segment per row is added to draw the edge along column 0: with X = 3 and Z
// = 3 these are 0-3 and 3-6.
void ElevationGridScene::setFrameIndices()
{
    if (!m_frameLines || !m_grid)
        return;
    const SoMFInt32 &ci = m_grid->getFaceSet()->coordIndex;
    const int X = m_grid->xDimension.getValue(), Z = m_grid->zDimension.getValue();
    const int quadPart = ci.getNum();
    // Without columns, a second row or any faces there is no edge to add, and the copy alone is
    // kept, possibly empty.
    const int rows = X >= 1 && Z >= 2 && quadPart > 0 ? Z - 1 : 0;
    m_frameLines->coordIndex.setNum(quadPart + 3 * rows);
    int32_t *out = m_frameLines->coordIndex.startEditing();
    std::copy(ci.getValues(0), ci.getValues(0) + quadPart, out);
    for (int r = 0; r < rows; r++) {
        out[quadPart + 3 * r] = r * X;
        out[quadPart + 3 * r + 1] = (r + 1) * X;
        out[quadPart + 3 * r + 2] = -1;
    }
    m_frameLines->coordIndex.finishEditing();
}

void ElevationGridScene::setMarkerColours(bool force)
{
    if (!m_markerColours || !m_grid)
        return;
    // Past some thousands of vertices the markers would cover the surface:
    // they are left out, and a vertex is picked as the one nearest the point
    // of the surface under the cursor.
    if (m_markers) {
        // For a point set -1 means all the coordinates and 0 means none.
        const int drawn = markersLeftOut() ? 0 : -1;
        if (m_markers->numPoints.getValue() != drawn)
            m_markers->numPoints = drawn;
    }
    const int n = std::max(m_grid->getFaceSet()->coordIndex.getNum(), m_grid->getCoordinates()->point.getNum());
    resetMarkerColours(m_markerColours, n, force);
}

void ElevationGridScene::clearSelection()
{
    if (!m_stretch)
        return;
    // The markers are repainted first, while the list still says which ones they were. An index
    // beyond the colours is passed over.
    for (int v : m_stretch->selection())
        if (m_markerColours && v >= 0 && v < m_markerColours->rgb.getNum())
            m_markerColours->rgb.set1Value(v, kMarker);
    m_stretch->ClearSelection();
}

void ElevationGridScene::SetMode(int mode)
{
    switch (mode) {
    case ModePaintVertex:
    case ModePaintFace:
        m_modelSwitch->whichChild = 1;
        m_draggerSwitch->whichChild = SO_SWITCH_NONE;
        // When this returns true the remembered element is dropped. ApplyAtCurrent and
        // PaintAtCurrent both ignore -1, so nothing is painted until the next pick.
        if (gridops::PrepareColoring(m_grid, mode))
            m_currentElement = -1;
        break;
    case ModeEyedropper:
    case ModeZoom:
        m_modelSwitch->whichChild = 1;
        m_draggerSwitch->whichChild = SO_SWITCH_NONE;
        break;
    case ModeSelect:
        m_modelSwitch->whichChild = 1;
        // The height dragger shows only with the geometry page. SetSubMode leaves this switch
        // alone, so a new sub-mode shows here only once SetMode is called after it.
        m_draggerSwitch->whichChild = m_subMode == 0 ? SO_SWITCH_ALL : SO_SWITCH_NONE;
        break;
    case ModeModel:
        m_modelSwitch->whichChild = SO_SWITCH_ALL;
        m_draggerSwitch->whichChild = SO_SWITCH_NONE;
        break;
    default:
        break;
    }
    m_mode = mode;
    changed(CursorChanged);
}

void ElevationGridScene::SetSubMode(int subMode)
{
    m_subMode = subMode;
    gridops::EnsureColorNode(m_grid);
}

void ElevationGridScene::ShowFrame(bool on) { m_frameSwitch->whichChild = on ? SO_SWITCH_ALL : SO_SWITCH_NONE; }

void ElevationGridScene::ResetViewer()
{
    if (!m_built)
        return;
    // A new transform supplies the default values. The rotation is left out because it comes from
    // the trackball, which is set below; the tilt of 1 radian is about 57 degrees.
    SoTransform *fresh = new SoTransform;
    fresh->ref();
    m_modelTransform->translation = fresh->translation.getValue();
    m_modelTransform->scaleFactor = fresh->scaleFactor.getValue();
    m_modelTransform->scaleOrientation = fresh->scaleOrientation.getValue();
    m_modelTransform->center = fresh->center.getValue();
    fresh->unref();
    m_trackball->rotation = SbRotation(SbVec3f(1, 0, 0), kOpeningTilt);
    resetCamera();
    ViewAll();
}

void ElevationGridScene::ViewAll()
{
    if (!m_built)
        return;
    const int shown = m_modelSwitch->whichChild.getValue();
    // In model mode the ball is drawn too and would count in the bounds, so it is hidden while the
    // camera is placed; the switch is put back at the end.
    if (m_mode == ModeModel)
        m_modelSwitch->whichChild = 1;
    SoGetBoundingBoxAction box(m_viewport);
    // Applied to the grid alone, this gives the box in the grid's own space, before the model
    // transform.
    box.apply(m_grid);
    // The model turns about the grid's centre: placed there first, so that
    // the camera frames the grid where it is drawn.
    const SbBox3f b = box.getBoundingBox();
    if (!b.isEmpty())
        m_modelTransform->center = b.getCenter();
    m_camera->viewAll(m_root, m_viewport, 1.0f);
    if (!b.isEmpty())
        fitCamera(b);
    // The limit Zoom keeps to, measured from the origin: a camera framed at distance 10 may go out
    // to 50.
    m_maxCameraDistance = m_camera->position.getValue().length() * 5.0f;
    m_modelSwitch->whichChild = shown;
    m_surround->invalidate();
    updateClippingPlanes();
}

// viewAll frames the grid's bounding sphere, which leaves a flat grid small:
// the camera is moved, keeping its direction, until the grid's box as drawn
// takes kFill of the window and sits in its middle.
void ElevationGridScene::fitCamera(const SbBox3f &box)
{
    SbMatrix model;
    model.setTransform(m_modelTransform->translation.getValue(), m_modelTransform->rotation.getValue(),
                       m_modelTransform->scaleFactor.getValue(), m_modelTransform->scaleOrientation.getValue(),
                       m_modelTransform->center.getValue());
    SbVec3f corners[8];
    const SbVec3f lo = box.getMin(), hi = box.getMax();
    // Bits 0, 1 and 2 of i choose the high or low side in x, y and z: i = 5 is high x, low y, high
    // z.
    for (int i = 0; i < 8; i++)
        model.multVecMatrix(SbVec3f(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]), corners[i]);
    SbVec3f centre;
    model.multVecMatrix(box.getCenter(), centre);
    const float aspect = m_viewport.getViewportAspectRatio();
    // With perspective, moving the camera also changes the box's outline, so one step is only
    // close; each further step corrects what is left.
    for (int step = 0; step < 12; step++) {
        const SbViewVolume vv = m_camera->getViewVolume(aspect);
        const SbVec3f eye = m_camera->position.getValue();
        SbVec3f look;
        m_camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), look);
        const float depth = (centre - eye).dot(look);
        if (!(depth > 0))
            return;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const SbVec3f &c : corners) {
            // A corner level with or behind the eye has no usable projection. The camera then
            // stays where the last step put it.
            if ((c - eye).dot(look) <= 0)
                return;
            SbVec3f s;
            vv.projectToScreen(c, s);
            x0 = std::min(x0, s[0]);
            x1 = std::max(x1, s[0]);
            y0 = std::min(y0, s[1]);
            y1 = std::max(y1, s[1]);
        }
        const float extent = std::max(x1 - x0, y1 - y0);
        if (!(extent > 0))
            return;
        // Across: the box's middle as drawn goes to the window's middle.
        const SbVec3f off = vv.getPlanePoint(depth, SbVec2f((x0 + x1) / 2, (y0 + y1) / 2)) -
                            vv.getPlanePoint(depth, SbVec2f(0.5f, 0.5f));
        // Along the view: the drawn size goes with one over the distance.
        const float closer = depth - depth * extent / kFill;
        // At depth 10 with the box filling 0.4 of the window, closer is 10 - 10 * 0.4 / 0.8 = 5,
        // so the camera goes halfway in. At 1.6 it is -10 and the camera backs off to 20. At
        // exactly kFill it is 0.
        m_camera->position = eye + off + look * closer;
        m_camera->focalDistance = depth - closer;
    }
}

void ElevationGridScene::updateClippingPlanes()
{
    if (!m_built)
        return;
    SoGetBoundingBoxAction box(m_viewport);
    box.apply(m_root);
    const SbBox3f b = box.getBoundingBox();
    if (b.isEmpty())
        return;
    SbVec3f inCamera;
    m_camera->orientation.getValue().inverse().multVec(b.getCenter() - m_camera->position.getValue(), inCamera);
    // A camera looks along its own negative z, so the sign is turned to make the distance ahead
    // positive. A centre at depth 10 gives a far plane of 20; with the centre behind the camera
    // the planes stay as they are.
    const float depth = -inCamera[2];
    if (depth >= 0) {
        // Writing a field notifies the scene even when the value is the same, so equal values are
        // not written.
        if (m_camera->farDistance.getValue() != 2 * depth)
            m_camera->farDistance = 2 * depth;
        if (m_camera->nearDistance.getValue() != 0.25f)
            m_camera->nearDistance = 0.25f;
    }
}

void ElevationGridScene::setDraggerScale()
{
    m_draggerScale->scaleFactor = SbVec3f(m_unit, m_unit, m_unit);
    m_draggerUnscale->scaleFactor = SbVec3f(1 / m_unit, 1 / m_unit, 1 / m_unit);
}

// Cancels the scale's effect on height, so that the dragger's first translation component is the
// vertex's true height. With a unit of 2 and y = 3 the scale alone would draw the dragger at 6;
// the lift of 3 * (1 - 2) = -3 brings it back to 3.
void ElevationGridScene::setDraggerTranslations(float y)
{
    const float lift = y * (1 - m_unit);
    m_draggerScale->translation = SbVec3f(0, lift, 0);
    m_draggerUnscale->translation = SbVec3f(0, -lift, 0);
}

void ElevationGridScene::PlaceDragger(int vertex)
{
    if (!m_built || !m_grid)
        return;
    const SoMFVec3f &points = m_grid->getCoordinates()->point;
    if (vertex < 0 || vertex >= points.getNum())
        return;
    const SbVec3f p = points[vertex];
    // x and z are divided by the unit because the scale multiplies them again, while the height
    // goes in as it is. For a vertex at (4, 3, 6) and a unit of 2 this is (3, -2, 3).
    m_dragger->translation = SbVec3f(p[1], -p[0] / m_unit, p[2] / m_unit);
    setDraggerTranslations(p[1]);
}

void ElevationGridScene::ApplyDragHeight()
{
    if (!m_built || !m_stretch)
        return;
    const SbVec3f t = m_dragger->translation.getValue();
    // The lift depends on the height, so it is renewed at each move; otherwise the dragger would
    // drift off its vertex whenever the unit is not 1.
    setDraggerTranslations(t[0]);
    m_stretch->SetHeight(m_currentVertex, t[0]);
}

bool ElevationGridScene::draggerActive() const
{
    return m_dragger && m_draggerSwitch->whichChild.getValue() != SO_SWITCH_NONE && m_dragger->isActive.getValue();
}

// Expects m_unit to match the grid's spacing already; RestoreState and ApplyChanges see to that
// first.
void ElevationGridScene::RefreshGrid()
{
    if (!m_built || !m_grid)
        return;
    setDraggerScale();
    setFrameIndices();
    setMarkerColours(false);
    int &index = currentIndex();
    if (index != -1) {
        const int last = m_grid->xDimension.getValue() * m_grid->zDimension.getValue() - 1;
        // After shrinking from 5 by 5 to 3 by 3, vertex 12 lies past the last one, 8, and the
        // index falls back to 0.
        if (index > last)
            index = 0;
        PlaceDragger(index);
    }
    m_surround->invalidate();
    updateClippingPlanes();
}

void ElevationGridScene::SetStretch(float tolerance, int radius)
{
    if (!m_stretch)
        return;
    // Written as a negated comparison so that a NaN also ends up at the lower limit.
    m_stretch->tolerance = !(tolerance >= 0.001f) ? 0.001f : std::min(tolerance, 1000.0f);
    m_stretch->radius = std::clamp(radius, 0, 1000);
}

// ---------------------------------------------------------------------------
// History

void ElevationGridScene::SaveUndoState()
{
    if (m_history)
        m_history->SaveUndoState();
}

void ElevationGridScene::Undo() { restoreFrom(m_history ? m_history->TakeUndo() : nullptr); }

void ElevationGridScene::Redo() { restoreFrom(m_history ? m_history->TakeRedo() : nullptr); }

// Takes over the caller's reference to the copy and releases it once its fields are in the grid.
// Null means there was no step to take.
void ElevationGridScene::restoreFrom(MwElevationGrid *copy)
{
    if (!copy)
        return;
    RestoreState(copy);
    copy->unref();
}

void ElevationGridScene::ClearUndoRedo()
{
    if (m_history)
        m_history->Clear();
}

void ElevationGridScene::GetUndoRedoCounts(int *undo, int *redo) const
{
    if (undo)
        *undo = m_history ? m_history->undoCount() : 0;
    if (redo)
        *redo = m_history ? m_history->redoCount() : 0;
}

void ElevationGridScene::RestoreState(MwElevationGrid *snapshot)
{
    if (!m_grid || !snapshot)
        return;
    // Compared before copyFrom, after which the two would be equal. Only a change of size or
    // spacing frames the view again; undoing a height or a colour leaves the camera alone.
    const bool sizeChanged = m_grid->xDimension.getValue() != snapshot->xDimension.getValue() ||
                             m_grid->zDimension.getValue() != snapshot->zDimension.getValue() ||
                             m_grid->xSpacing.getValue() != snapshot->xSpacing.getValue() ||
                             m_grid->zSpacing.getValue() != snapshot->zSpacing.getValue();
    m_grid->copyFrom(snapshot);
    m_unit = (m_grid->xSpacing.getValue() + m_grid->zSpacing.getValue()) / 2;
    RefreshGrid();
    if (sizeChanged)
        ViewAll();
}

// ---------------------------------------------------------------------------
// Field changes

void ElevationGridScene::ApplyChanges(const GridChangeRequest &request)
{
    if (!m_grid)
        return;
    // The history must take its copy before the request touches the grid, or Undo would bring back
    // the new values.
    SaveUndoState();
    changed(UndoRedoChanged);
    bool spacing = false;
    const bool resized = gridops::ApplyRequest(m_grid, request, &spacing);
    if (spacing) {
        m_unit = (m_grid->xSpacing.getValue() + m_grid->zSpacing.getValue()) / 2;
        // RefreshGrid places the dragger only when there is a current index, so its lift is
        // renewed here for the new unit. The height itself, the first component, does not depend
        // on the spacing.
        if (m_built)
            setDraggerTranslations(m_dragger->translation.getValue()[0]);
    }
    RefreshGrid();
    if (resized) {
        changed(CursorChanged);
        ViewAll();
    }
}

// ---------------------------------------------------------------------------
// Picking

float ElevationGridScene::pickTolerance() const
{
    // This is compared with a squared distance. With a unit of 3 it is 1, so a hit may be 1 away
    // from the vertex; the fixed 0.02 allows about 0.14.
    return m_subMode == 1 || m_mode == ModeZoom ? m_unit * 0.33333334f : 0.02f;
}

// The caller owns the pick action because the detail handed back belongs to one of its picked
// points: the action must outlive any use of the detail.
bool ElevationGridScene::rayPick(int x, int y, SbVec3f &point, const SoDetail **detail, SoRayPickAction &pick)
{
    const short h = m_viewport.getViewportSizePixels()[1];
    // Window y runs down from the top and the pick's y runs up from the bottom: y = 100 in a
    // window 400 high becomes 300.
    pick.setPoint(SbVec2s(short(x), short(h - y)));
    pick.setRadius(3.0f);
    // The nearest point of the grid, its frame or its markers. A press on
    // the height dragger is the dragger's own: it picks nothing (its points
    // are not in the grid's space, and read as such they would name some
    // other vertex).
    pick.setPickAll(TRUE);
    pick.apply(m_root);
    const SoPickedPoint *pp = nullptr;
    const SoPickedPointList &all = pick.getPickedPointList();
    // The points come nearest first. A dragger in front ends the search, while the trackball is
    // passed over so that the grid inside it can still be picked.
    for (int i = 0; i < all.getLength() && !pp; i++) {
        const SoPath *path = all[i]->getPath();
        if (path->containsNode(m_draggerSwitch))
            return false;
        if (!path->containsNode(m_trackball))
            pp = all[i];
    }
    if (!pp)
        return false;
    point = pp->getObjectPoint();
    if (detail)
        *detail = pp->getDetail();
    return true;
}

void ElevationGridScene::PickVertex(int x, int y)
{
    if (!m_built || !m_grid)
        return;
    // When the colours belong to faces, the eyedropper has to find a face too.
    if (m_mode == ModePaintFace || (m_mode == ModeEyedropper && !m_grid->colorPerVertex.getValue())) {
        PickFace(x, y);
        return;
    }
    // On the colour page a miss must leave nothing to paint. On the geometry page a miss keeps the
    // vertex picked before, so a press beside it can still drag it.
    if (m_subMode == 1)
        m_currentElement = -1;
    const float tol = pickTolerance();
    SoRayPickAction pick(m_viewport);
    SbVec3f hit;
    if (!rayPick(x, y, hit, nullptr, pick))
        return;
    const SoMFVec3f &points = m_grid->getCoordinates()->point;
    const int n = points.getNum();
    const SbVec3f *p = points.getValues(0);
    int found = -1;
    // Takes the first vertex within the tolerance, which need not be the nearest.
    for (int i = 0; i < n && found < 0; i++)
        if ((p[i] - hit).sqrLength() <= tol)
            found = i;
    if (found < 0 && markersLeftOut()) {
        const int X = m_grid->xDimension.getValue(), Z = m_grid->zDimension.getValue();
        const float dx = m_grid->xSpacing.getValue(), dz = m_grid->zSpacing.getValue();
        if (dx > 0 && dz > 0) {
            // Column and row come from rounding: x = 7.6 at a spacing of 2 gives column 4. With
            // row 2 and X = 100 the vertex is 204. The clamp keeps hits at the rim inside the
            // grid.
            const int column = std::clamp(int(std::lround(hit[0] / dx)), 0, X - 1);
            const int row = std::clamp(int(std::lround(hit[2] / dz)), 0, Z - 1);
            if (row * X + column < n)
                found = row * X + column;
        }
    }
    if (found < 0)
        return;
    currentIndex() = found;
    if (m_subMode == 0 && m_mode == ModeSelect)
        PlaceDragger(found);
}

bool ElevationGridScene::markersLeftOut() const
{
    // Multiplied in 64 bits, since the product of two large dimensions can overflow an int. A grid
    // of exactly 64 by 64 still has its markers.
    return m_grid && int64_t(m_grid->xDimension.getValue()) * m_grid->zDimension.getValue() > kMostMarkers;
}

void ElevationGridScene::PickFace(int x, int y)
{
    SoRayPickAction pick(m_viewport);
    SbVec3f hit;
    const SoDetail *detail = nullptr;
    if (!rayPick(x, y, hit, &detail, pick) || !detail)
        return;
    int v;
    if (detail->isOfType(SoFaceDetail::getClassTypeId())) {
        // A hit on the surface names its face directly; a frame line or a marker gives only a
        // vertex, which is turned into a neighbouring face below.
        currentIndex() = static_cast<const SoFaceDetail *>(detail)->getFaceIndex();
        return;
    } else if (detail->isOfType(SoLineDetail::getClassTypeId())) {
        v = static_cast<const SoLineDetail *>(detail)->getPoint0()->getCoordinateIndex();
    } else if (detail->isOfType(SoPointDetail::getClassTypeId())) {
        v = static_cast<const SoPointDetail *>(detail)->getCoordinateIndex();
    } else {
        return;
    }
    const int X = m_grid->xDimension.getValue();
    if (X < 2)
        return;
    if (v <= X) {
        currentIndex() = v;
        return;
    }
    // Each row has X - 1 faces. With X = 5, vertex 12 is column 2 of row 2 and gives face 4 * 1 +
    // 2 = 6; vertex 14, in the last column, has no face to its right and takes the one before it,
    // 7.
    const int c = v % X;
    currentIndex() = (X - 1) * (v / X - 1) + c - (c == X - 1 ? 1 : 0);
}

void ElevationGridScene::Zoom(bool in)
{
    if (!m_built || !m_grid)
        return;
    const int index = currentIndex();
    const SoMFVec3f &points = m_grid->getCoordinates()->point;
    if (index < 0 || index >= points.getNum())
        return;
    SbMatrix m, inv;
    m_modelTransform->getTranslationSpaceMatrix(m, inv);
    SbVec3f target;
    m.multVecMatrix(points[index], target);
    const SbVec3f p = m_camera->position.getValue();
    const float d = std::fabs(p[2] - target[2]);
    float factor;
    // With the camera at z = 10 and the target at 0, zooming in goes to about 1.87 and zooming out
    // to 22.3. Closer than 1, zooming in stops.
    if (d >= 1)
        factor = in ? -0.8130081f : 1.23f;
    else if (in)
        return;
    else
        factor = 1.23f;
    const SbVec3f next(target[0], target[1], p[2] + d * factor);
    if (next.length() > m_maxCameraDistance)
        return;
    m_camera->position = next;
    m_surround->invalidate();
    updateClippingPlanes();
    changed(RedrawNeeded);
}

// ---------------------------------------------------------------------------
// Mouse

// The height under a window point along the vertical through the current
// vertex, in the grid's space; FALSE when the view cannot tell.
bool ElevationGridScene::heightUnderPointer(int x, int y, float &height) const
{
    const SoMFVec3f &points = m_grid->getCoordinates()->point;
    if (m_currentVertex < 0 || m_currentVertex >= points.getNum())
        return false;
    SbMatrix model, inverse;
    model.setTransform(m_modelTransform->translation.getValue(), m_modelTransform->rotation.getValue(),
                       m_modelTransform->scaleFactor.getValue(), m_modelTransform->scaleOrientation.getValue(),
                       m_modelTransform->center.getValue());
    inverse = model.inverse();
    SbVec3f base, up;
    model.multVecMatrix(points[m_currentVertex], base);
    // Transformed as a direction, so the model's translation does not enter into it.
    model.multDirMatrix(SbVec3f(0, 1, 0), up);
    const SbVec2s size = m_viewport.getViewportSizePixels();
    if (size[0] < 1 || size[1] < 1 || up.length() <= 0)
        return false;
    SbLine ray;
    m_camera->getViewVolume(m_viewport.getViewportAspectRatio())
        .projectPointToLine(SbVec2f(float(x) / size[0], 1.0f - float(y) / size[1]), ray);
    // Seen straight along the vertical the pointer says nothing of height.
    if (std::fabs(ray.getDirection().dot(up) / up.length()) > 0.999f)
        return false;
    // The ray seldom meets the vertical exactly, so the point of the vertical closest to the ray
    // is used, taken back into the grid's space to read its height.
    SbVec3f onAxis, onRay;
    if (!SbLine(base, base + up).getClosestPoints(ray, onAxis, onRay))
        return false;
    SbVec3f inGrid;
    inverse.multVecMatrix(onAxis, inGrid);
    height = inGrid[1];
    return true;
}

// A press of the select tool takes hold of the current vertex's height: the
// drag moves it with the pointer whether or not the press fell on the
// dragger's own handle, which on a big grid is a few pixels long.
void ElevationGridScene::startPointerDrag(int x, int y)
{
    // Cleared first, so that a press whose height cannot be read leaves followPointer idle.
    m_pointerDrag = false;
    if (!m_built || m_currentVertex < 0 || m_currentVertex >= m_grid->getCoordinates()->point.getNum())
        return;
    float h;
    if (!heightUnderPointer(x, y, h))
        return;
    m_pointerDrag = true;
    m_dragStartPointer = h;
    m_dragStartHeight = m_grid->getCoordinates()->point[m_currentVertex][1];
}

void ElevationGridScene::followPointer(int x, int y)
{
    // While the dragger's own handle is held it moves itself, and setting its translation here as
    // well would work against it.
    if (!m_pointerDrag || !m_built || m_dragger->isActive.getValue())
        return;
    float h;
    if (!heightUnderPointer(x, y, h))
        return;
    SbVec3f t = m_dragger->translation.getValue();
    // Moves by the difference since the press, so the vertex does not jump to the pointer: pressed
    // at 2.0 with the vertex at 1.5, a pointer now at 2.7 gives 2.2. The grid changes only when
    // ApplyAtCurrent reads this translation.
    t[0] = m_dragStartHeight + (h - m_dragStartPointer);
    m_dragger->translation = t;
}

void ElevationGridScene::ApplyAtCurrent()
{
    if ((m_subMode == 0 ? m_currentVertex : m_currentElement) == -1)
        return;
    if (m_subMode == 0)
        ApplyDragHeight();
    else
        PaintAtCurrent();
}

void ElevationGridScene::PaintAtCurrent()
{
    const int i = m_currentElement;
    if (!m_grid || i < 0)
        return;
    if (m_mode == ModePaintVertex || m_mode == ModePaintFace) {
        gridops::PaintColor(m_grid, i, paintColor);
        return;
    }
    MwColor *col = gridops::colorNode(m_grid);
    if (!col || i >= col->color.getNum())
        return;
    // Stored before the notice goes out, so that whoever receives it finds the new colour.
    paintColor = col->color[i];
    changed(ColorPicked);
}

void ElevationGridScene::LeftDown(int x, int y, bool control)
{
    if (!m_grid || !m_built)
        return;
    if (!control && m_subMode == 0)
        clearSelection();
    m_dragging = true;
    switch (m_mode) {
    case ModeSelect:
        // Saved once at the press, before any change: the moves up to the release add no history
        // of their own, so a whole drag is undone in one step.
        SaveUndoState();
        changed(UndoRedoChanged);
        if (control) {
            const int before = m_currentVertex;
            // Set to -1 to tell a miss from a hit on the same vertex; after a miss the former
            // vertex becomes current again.
            m_currentVertex = -1;
            PickVertex(x, y);
            if (m_currentVertex == -1) {
                m_currentVertex = before;
            } else if (m_stretch->AddVertex(m_currentVertex) && m_currentVertex < m_markerColours->rgb.getNum()) {
                m_markerColours->rgb.set1Value(m_currentVertex, kSelected);
            }
        } else {
            PickVertex(x, y);
        }
        startPointerDrag(x, y);
        break;
    case ModeModel:
        changed(CursorChanged);
        break;
    case ModeZoom:
        PickVertex(x, y);
        Zoom(true);
        break;
    case ModePaintVertex:
    case ModePaintFace:
        SaveUndoState();
        changed(UndoRedoChanged);
        PickVertex(x, y);
        ApplyAtCurrent();
        break;
    case ModeEyedropper:
        PickVertex(x, y);
        ApplyAtCurrent();
        break;
    default:
        break;
    }
}

void ElevationGridScene::LeftUp()
{
    if (!m_dragging)
        return;
    // Applies the dragger's final position, which may have changed since the last move was
    // handled.
    if (m_mode == ModeSelect)
        ApplyAtCurrent();
    m_dragging = false;
    m_pointerDrag = false;
    changed(CursorChanged);
}

void ElevationGridScene::RightDown(int x, int y)
{
    if (!m_grid || !m_built)
        return;
    m_dragging = true;
    if (m_mode == ModeZoom) {
        PickVertex(x, y);
        Zoom(false);
    }
}

void ElevationGridScene::RightUp() { m_dragging = false; }

void ElevationGridScene::MouseMove(int x, int y)
{
    if (!m_dragging)
        return;
    switch (m_mode) {
    case ModePaintVertex:
    case ModePaintFace:
        // Picks afresh at each move, so a stroke colours what it passes over and paints nothing
        // where the pick misses. The select tool below does not pick again: the drag stays with
        // the vertex it started on.
        PickVertex(x, y);
        ApplyAtCurrent();
        break;
    case ModeSelect:
        followPointer(x, y);
        ApplyAtCurrent();
        break;
    default:
        if (draggerActive())
            ApplyDragHeight();
        break;
    }
}

int ElevationGridScene::CursorId() const { return toolCursor(m_dragging); }

