/*
 * Keeps an Open Inventor scene in step with an extrusion's spine or cross section and turns mouse
 * input into edits of that curve. A mouse position becomes a point on the camera's focal plane,
 * the curve object changes, RebuildDisplay copies its points into the scene nodes, UpdateClipping
 * adapts the camera, and changed() tells the owner. The current mode and the drag state set on a
 * press decide what later moves do. Build has to run once before the mouse and view methods have
 * an effect; until then they return early.
 */
#include "editors/ExtrusionScene.h"

#include <Inventor/SbBox.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoLineDetail.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "editors/EditorGridNode.h"
#include "editors/EditorViewMath.h"
#include "editors/ExtrusionCurves.h"
#include "nodes/MwExtrusion.h"

namespace {

// New Inventor nodes start with a count of zero. This reference keeps a node alive for the scene
// object even when it leaves its parent, and the destructor gives it back.
template <class T>
T *held(T *node)
{
    node->ref();
    return node;
}

void release(SoNode *&node)
{
    if (node)
        node->unref();
    node = nullptr;
}

SoBaseColor *colour(float r, float g, float b)
{
    auto *c = new SoBaseColor;
    c->rgb = SbColor(r, g, b);
    return c;
}

SoLightModel *lightModel(int model)
{
    auto *m = new SoLightModel;
    m->model = model;
    return m;
}

SoDirectionalLight *light(const SbVec3f &direction)
{
    auto *l = new SoDirectionalLight;
    l->direction = direction;
    l->intensity = 0.65f;
    return l;
}

}  // namespace

// Nothing is drawn yet: SetExtrusion ends in RebuildDisplay, which returns because the point node
// does not exist before Build.
ExtrusionScene::ExtrusionScene(Kind kind, MwExtrusion *node) : m_kind(kind)
{
    if (kind == CrossSectionPreview)
        m_mode = ModeInert;
    SetExtrusion(node);
}

ExtrusionScene::~ExtrusionScene()
{
    // Some entries can be null, since the end marker is made just for a Spine and the extra
    // transform just for a preview; release skips them.
    SoNode *nodes[] = {m_root, m_gridSeparator, m_camera, m_points, m_viewTransform, m_extra,
                       m_polyline, m_allPoints, m_currentPoint, m_endMarker, m_grid};
    for (SoNode *&n : nodes)
        release(n);
    // The curve works on the node, so it goes before the node's reference is dropped.
    m_curve.reset();
    if (m_node)
        m_node->unref();
}

// The new node is referenced before the old one is released, so passing the same node again is
// harmless. With a count of 1 it goes to 2 and back to 1, not to 0 and deletion.
void ExtrusionScene::SetExtrusion(MwExtrusion *node)
{
    if (node)
        node->ref();
    m_curve.reset();
    if (m_node)
        m_node->unref();
    m_node = node;
    if (!node)
        return;
    // Later code casts m_curve to SpineCurve for the Spine and SpineSelect kinds, so this choice
    // must agree with those casts.
    if (isSpine())
        m_curve = std::make_unique<SpineCurve>(node);
    else
        m_curve = std::make_unique<CrossSectionCurve>(node);
    RebuildDisplay();
}

// Creates the held nodes, fills them from the curve, then assembles the tree. A second call does
// nothing.
void ExtrusionScene::Build(const SbViewportRegion &viewport)
{
    if (built())
        return;
    m_viewport = viewport;
    m_root = held(new SoSeparator);
    m_gridSeparator = held(new SoSeparator);
    m_camera = held(new SoPerspectiveCamera);
    m_points = held(new SoCoordinate3);
    m_viewTransform = held(new SoTransform);
    m_polyline = held(new SoIndexedLineSet);
    m_allPoints = held(new SoPointSet);
    m_currentPoint = held(new SoPointSet);
    m_grid = held(new EditorGridNode);
    if (m_kind == Spine)
        m_endMarker = held(new SoPointSet);
    if (m_kind == CrossSectionPreview)
        m_extra = held(new SoTransform);

    RebuildDisplay();
    auto *inner = new SoSeparator;
    // Inventor applies properties to the siblings that follow, so the order counts: camera,
    // coordinates, lights and view transform come before the shapes, and a colour stands right
    // before the shape it paints.
    inner->addChild(m_camera);
    auto *empty = new SoSeparator;
    empty->addChild(new SoCoordinate3);
    inner->addChild(empty);
    inner->addChild(lightModel(SoLightModel::PHONG));
    inner->addChild(m_points);
    inner->addChild(lightModel(SoLightModel::PHONG));
    inner->addChild(light(SbVec3f(0.556f, -0.623f, -0.551f)));
    inner->addChild(light(SbVec3f(-0.556f, -0.623f, -0.551f)));
    inner->addChild(m_viewTransform);
    // The grid follows the view transform, so it turns with the curve, and its separator keeps its
    // own light model from reaching the shapes. The preview's transform comes after it and so
    // scales the cross section but not the grid.
    inner->addChild(m_gridSeparator);
    if (m_extra)
        inner->addChild(m_extra);
    inner->addChild(colour(0.8f, 0, 0));
    auto *style = new SoDrawStyle;
    style->pointSize = 6;
    style->lineWidth = 2;
    inner->addChild(style);
    inner->addChild(m_polyline);
    inner->addChild(colour(0.7f, 0.7f, 0));
    inner->addChild(m_allPoints);
    inner->addChild(colour(0, 0, 0.8f));
    inner->addChild(m_currentPoint);
    if (m_endMarker) {
        inner->addChild(colour(0.7f, 0.8f, 0.7f));
        inner->addChild(m_endMarker);
    }
    // Starting values, needed because the grid is built from the view volume before ViewAll places
    // the camera.
    m_camera->position = SbVec3f(0, 0, 5);
    m_camera->nearDistance = 0.1f;
    m_camera->farDistance = 20000000.0f;
    m_camera->focalDistance = 5;
    m_camera->aspectRatio = m_viewport.getViewportAspectRatio();
    m_root->addChild(inner);

    // The grid can never be picked.
    auto *unpickable = new SoPickStyle;
    unpickable->style = SoPickStyle::UNPICKABLE;
    m_grid->whichChild = SO_SWITCH_ALL;
    CoordinateExtentProvider extent(m_node);
    m_grid->build(extent, m_camera->getViewVolume(m_viewport.getViewportAspectRatio()), unpickable);
    m_gridSeparator->addChild(lightModel(SoLightModel::BASE_COLOR));
    m_gridSeparator->addChild(m_grid);

    ViewAll();
    // Taken after ViewAll, so RestoreHomeView returns to the fitted position.
    m_home = m_camera->position.getValue();
}

void ExtrusionScene::SetViewport(const SbViewportRegion &viewport)
{
    m_viewport = viewport;
    if (m_camera)
        m_camera->aspectRatio = viewport.getViewportAspectRatio();
}

int ExtrusionScene::CursorId() const
{
    switch (m_mode) {
    case ModeModel: return m_buttonDown ? 234 : 231;
    case ModeZoom: return 367;
    case ModeInert: return -1;
    default: return 0;
    }
}

// Copies the curve into the scene nodes; call it after any change of points or of the current
// index. It does nothing without a curve or before Build.
void ExtrusionScene::RebuildDisplay()
{
    if (!m_points || !m_curve)
        return;
    const int n = m_curve->count();
    // Setting the count first drops leftover points when the curve has become shorter.
    m_points->point.setNum(n);
    for (int i = 0; i < n; i++)
        m_points->point.set1Value(i, m_curve->point(i));
    // A cross section always closes back to its first point; a spine when
    // it is closed, its closing copy drawn once.
    const bool closed = isSpine() ? m_curve->IsClosed() : true;
    std::vector<int32_t> index;
    // One point gives no line. Three points give 0, 1, 2, -1 when open and 0, 1, 2, 0, -1 when
    // closed, where -1 ends the polyline.
    if (n >= 2) {
        for (int i = 0; i < n; i++)
            index.push_back(i);
        if (closed)
            index.push_back(0);
        index.push_back(-1);
    }
    m_polyline->coordIndex.setNum(int(index.size()));
    if (!index.empty())
        m_polyline->coordIndex.setValues(0, int(index.size()), index.data());
    m_allPoints->startIndex = 0;
    // A closed spine ends with a copy of its first point, so five stored points get four markers.
    m_allPoints->numPoints = isSpine() && closed && n >= 2 ? n - 1 : n;
    if (m_endMarker) {
        m_endMarker->numPoints = n > 0 ? 1 : 0;
        // Points may have been removed, so the index is pulled back into range: 6 with four points
        // left becomes 3. The inner max keeps the upper bound at 0 for an empty curve.
        m_endMarker->startIndex = std::clamp(m_endMarker->startIndex.getValue(), 0, std::max(n - 1, 0));
    }
    showCurrent();
}

void ExtrusionScene::showCurrent()
{
    const int n = m_curve ? m_curve->count() : 0;
    m_currentPoint->startIndex = std::clamp(m_curve ? m_curve->currentIndex : 0, 0, std::max(n - 1, 0));
    m_currentPoint->numPoints = n > 0 ? 1 : 0;
}

void ExtrusionScene::UpdateEndMarker(const SbVec3f &p)
{
    if (!m_endMarker || !m_curve)
        return;
    const int end = static_cast<SpineCurve *>(m_curve.get())->nearerEnd(p);
    // Writing a field notifies the scene even when the value is the same, so an unchanged index is
    // not written.
    if (m_endMarker->startIndex.getValue() != end)
        m_endMarker->startIndex = end;
}

void ExtrusionScene::rebuildGrid()
{
    CoordinateExtentProvider extent(m_node);
    m_grid->rebuild(extent, m_camera->getViewVolume(m_viewport.getViewportAspectRatio()));
}

// Fits the camera to the curve, then rebuilds the grid for the new view and resets the view
// transform.
void ExtrusionScene::ViewAll()
{
    if (!built())
        return;
    // The grid does not count.
    const int shown = m_grid->whichChild.getValue();
    m_grid->whichChild = SO_SWITCH_NONE;
    m_camera->viewAll(m_root, m_viewport, 1.0f);
    SbVec3f position = m_camera->position.getValue();
    // Small drawings are seen from at least z = 8; a fitted z of 3 becomes 8.
    position[2] = std::max(position[2], 8.0f);
    m_camera->position = position;
    // For a camera looking along -z this puts the focal plane at z = 0, the plane on which
    // ScreenToPlane finds its points.
    m_camera->focalDistance = position[2];
    // Limits later zooming: a camera at (0, 0, 8) gets a limit of 40.
    m_maxDistance = 5.0f * position.length();
    m_grid->whichChild = shown;
    rebuildGrid();
    m_viewTransform->setToDefaults();
    UpdateClipping();
    changed();
}

// Restores the camera position and focal distance, not its orientation, and clears the curve's
// changed state.
void ExtrusionScene::RestoreHomeView()
{
    if (!built())
        return;
    m_camera->position = m_home;
    m_camera->focalDistance = m_home[2];
    UpdateClipping();
    RebuildDisplay();
    rebuildGrid();
    if (m_curve)
        m_curve->changed = 0;
    changed();
}

// Moves the far plane beyond the farthest corner of the scene's bounding box. An empty box leaves
// the planes as they are.
void ExtrusionScene::UpdateClipping()
{
    if (!m_camera)
        return;
    SoGetBoundingBoxAction action(m_viewport);
    action.apply(m_root);
    const SbBox3f box = action.getBoundingBox();
    if (box.isEmpty())
        return;
    const SbRotation toCamera = m_camera->orientation.getValue().inverse();
    const SbVec3f eye = m_camera->position.getValue();
    const SbVec3f lo = box.getMin(), hi = box.getMax();
    float nearest = std::numeric_limits<float>::max();
    for (int c = 0; c < 8; c++) {
        // The three bits of c choose low or high per axis: c = 5 gives high x, low y, high z.
        const SbVec3f corner(c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]);
        SbVec3f seen;
        toCamera.multVec(corner - eye, seen);
        // The camera looks along -z, so the smallest z belongs to the corner farthest away.
        nearest = std::min(nearest, seen[2]);
    }
    const float far = -nearest;
    // A negative distance means the whole box lies behind the camera.
    if (far < 0)
        return;
    if (m_camera->nearDistance.getValue() != 0.25f)
        m_camera->nearDistance = 0.25f;
    // A farthest corner at 30 gives (30 + 20) * 1.001 = 50.05.
    const float wanted = (far + 20.0f) * 1.001f;
    if (m_camera->farDistance.getValue() != wanted)
        m_camera->farDistance = wanted;
}

bool ExtrusionScene::Zoom(bool in, int x, int y)
{
    if (!built())
        return false;
    const SbVec3f p = ScreenToPlane(x, y);
    // Without points the drawing lies in the plane z = 0.
    const float firstZ = m_points->point.getNum() > 0 ? m_points->point[0][2] : 0.0f;
    const float depth = std::fabs(m_camera->position.getValue()[2] - firstZ);
    // A refused step leaves the view as it was, and no redraw is requested.
    if (!editorZoomStep(m_camera, p, depth, in, m_maxDistance))
        return false;
    UpdateClipping();
    m_grid->fitToView(m_camera->getViewVolume(m_viewport.getViewportAspectRatio()));
    changed();
    return true;
}

// The spine is shown turned by the view transform, so a point from the screen is turned back
// before it is compared with or stored in the curve. A cross section passes through unchanged.
SbVec3f ExtrusionScene::ToCurveSpace(const SbVec3f &p) const
{
    if (!isSpine() || !m_viewTransform)
        return p;
    SbVec3f out;
    m_viewTransform->rotation.getValue().inverse().multVec(p, out);
    return out;
}

SbVec3f ExtrusionScene::ScreenToPlane(int x, int y) const
{
    SbVec3f dir;
    m_camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
    // The plane goes through the point at focal distance straight ahead: a camera at (0, 0, 8)
    // with distance 8 gives the origin. The camera must exist, so callers check built() first.
    const SbVec3f focal = m_camera->position.getValue() + dir * m_camera->focalDistance.getValue();
    return ToCurveSpace(editorWindowToPlane(m_camera, m_viewport, x, y, focal));
}

bool ExtrusionScene::PickPoint(SbVec3f &point, int x, int y, int &index)
{
    if (!built())
        return false;
    SoRayPickAction pick(m_viewport);
    // Window y grows downwards and Inventor's grows upwards: y = 30 in a window 200 high becomes
    // 170.
    pick.setPoint(SbVec2s(short(x), short(m_viewport.getWindowSize()[1] - y)));
    pick.setRadius(3);
    pick.apply(m_root);
    const SoPickedPoint *picked = pick.getPickedPoint();
    if (!picked || !picked->getDetail())
        return false;
    // Segment k runs from point k to k + 1, so a hit on segment 2 gives 3, the place for a point
    // inserted between them. On other hits index keeps the caller's value.
    if (picked->getDetail()->isOfType(SoLineDetail::getClassTypeId()))
        index = static_cast<const SoLineDetail *>(picked->getDetail())->getPartIndex() + 1;
    point = picked->getPoint();
    return true;
}

void ExtrusionScene::LeftDown(int x, int y)
{
    if (m_mode == ModeInert || !m_curve || !built())
        return;
    const bool pointEditing = m_mode != ModeModel && !zoomArmed();
    SbVec3f p;
    int index = 0;
    // The value decides what MouseMove drags: a cross section moves with any value but 0, the
    // other kinds just with 2.
    m_drag = 0;
    const bool picked = PickPoint(p, x, y, index);
    p = ToCurveSpace(p);
    m_pressX = x;
    m_pressY = y;
    // Turning starts from this rotation on each move, so the result depends on the distance from
    // the press and small errors do not add up.
    m_savedRotation = m_viewTransform->rotation.getValue();
    if (pointEditing) {
        switch (m_kind) {
        case CrossSection:
            if (picked) {
                m_curve->SelectOrInsert(p, index, 0.02f);
                m_drag = 1;
            }
            break;
        case Spine:
            if (picked) {
                m_curve->SelectOrInsert(p, index, 0.002f);
                m_drag = 2;
            } else if (!m_curve->closedFlag) {
                // A click on empty space extends the nearer end.
                static_cast<SpineCurve *>(m_curve.get())->AppendAtNearerEnd(ScreenToPlane(x, y));
                // With 1 and not 2, the newly appended spine point stays where it was clicked
                // while the button is held.
                m_drag = 1;
            }
            break;
        case SpineSelect: {
            // This kind selects existing points and never inserts one; a miss leaves the selection
            // alone.
            const int found = picked ? m_curve->findPoint(p, 0.02f) : -1;
            if (found >= 0) {
                m_curve->currentIndex = found;
                m_drag = 1;
                // A point without its own scale is still highlighted, but the listener is not
                // told.
                if (static_cast<SpineCurve *>(m_curve.get())->hasOwnScale(found) && spinePointSelected)
                    spinePointSelected(found);
            }
            break;
        }
        case CrossSectionPreview:
            break;
        }
    }
    m_buttonDown = true;
    RebuildDisplay();
    changed();
}

void ExtrusionScene::LeftUp(int x, int y)
{
    if (m_mode == ModeInert)
        return;
    m_drag = 0;
    m_buttonDown = false;
    // Zooming happens on release: the left button zooms in, the right one out.
    if (zoomArmed())
        Zoom(true, x, y);
}

void ExtrusionScene::RightUp(int x, int y)
{
    if (zoomArmed())
        Zoom(false, x, y);
}

void ExtrusionScene::MouseMove(int x, int y)
{
    if (m_mode == ModeInert || !m_curve || !built())
        return;
    const bool moving = m_kind == CrossSection ? m_drag != 0 : m_drag == 2;
    if (moving) {
        const SbVec3f p = ScreenToPlane(x, y);
        // The marker is updated from the mouse position before the point moves, so nearerEnd still
        // sees the old curve.
        UpdateEndMarker(p);
        m_curve->MovePoint(m_curve->currentIndex, p);
        RebuildDisplay();
        UpdateClipping();
        changed();
    } else if (isSpine() && m_buttonDown && m_mode == ModeModel) {
        m_viewTransform->rotation =
            editorDragTurn(x - m_pressX, y - m_pressY, m_viewport.getWindowSize(), m_savedRotation);
        UpdateClipping();
        changed();
    } else if (m_endMarker) {
        // Without a drag the marker follows the nearer end, and a redraw is requested just when it
        // jumps to the other one.
        const int before = m_endMarker->startIndex.getValue();
        UpdateEndMarker(ScreenToPlane(x, y));
        if (m_endMarker->startIndex.getValue() != before)
            changed();
    }
}

// Runs a command on the curve and refreshes the display. It also works before Build, since the
// refresh steps then return early. With startsAfresh the view turn is dropped and the end marker
// goes back to the first point.
void ExtrusionScene::Apply(const std::function<void(ExtrusionCurve &)> &command, bool startsAfresh)
{
    if (!m_curve)
        return;
    command(*m_curve);
    if (startsAfresh && built()) {
        m_viewTransform->setToDefaults();
        if (m_endMarker)
            m_endMarker->startIndex = 0;
    }
    // After a deletion or thinning the marker shows the end nearer to the
    // point that is current now.
    if ((m_mode == ModeDelete || m_mode == ModeRemoveOther) && m_curve->count() > 0)
        UpdateEndMarker(m_curve->point(std::clamp(m_curve->currentIndex, 0, m_curve->count() - 1)));
    RebuildDisplay();
    UpdateClipping();
    changed();
}

void ExtrusionScene::UndoChanges()
{
    Apply([](ExtrusionCurve &c) { c.UndoChanges(); }, true);
    // Comes last because it clears the curve's changed state, whatever the undo did to it.
    RestoreHomeView();
}
