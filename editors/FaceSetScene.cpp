/*
 * Shows the face set with its edges, markers, grid and dragger, and turns mouse input into calls
 * on the edit model. Open has to succeed before Build, which makes the scene graph once; most
 * methods do nothing until then. A press goes by the current mode to a pick, which stores the
 * selection in the model, and from there to an edit. After a change of points or faces the edge
 * lines and marker colours are rebuilt, and the marker scale and the dragger follow the selected
 * point. The changed calls tell the outside what to update.
 */
#include "editors/FaceSetScene.h"

#include "editors/EditorGridNode.h"
#include "editors/EditorViewMath.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/SbBox2f.h>
#include <Inventor/SbBox3f.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/lists/SoPickedPointList.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoCubeDetail.h>
#include <Inventor/details/SoCylinderDetail.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/details/SoLineDetail.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/draggers/SoDragPointDragger.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedPointSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cmath>

namespace {
const SbColor kEdge(0.8f, 0, 0);
const SbColor kMarked(0, 1, 1);
const SbColor kHover(0, 0.2f, 8.0f);

// Takes a reference for a node that is also held in a member. Each member set through this has to
// appear in the destructor's list, or its node is leaked.
template <class T>
T *kept(T *node)
{
    node->ref();
    return node;
}
}  // namespace

FaceSetScene::FaceSetScene() = default;

FaceSetScene::~FaceSetScene()
{
    // Without a Build none of the nodes or the sensor exist.
    if (!m_built)
        return;
    // The sensor is attached to a field of m_markerColors and calls back into this object, as the
    // motion callback does. Both go first, so that releasing the nodes cannot reach a half
    // destroyed scene.
    delete m_markerColourSensor;
    m_dragger->removeMotionCallback(&FaceSetScene::draggerMoved, this);
    for (SoNode *n : {static_cast<SoNode *>(m_root), static_cast<SoNode *>(m_modelSeparator),
                      static_cast<SoNode *>(m_modelTransform), static_cast<SoNode *>(m_edgeLines),
                      static_cast<SoNode *>(m_outlineLines), static_cast<SoNode *>(m_camera),
                      static_cast<SoNode *>(m_markerColors), static_cast<SoNode *>(m_edgeColors),
                      static_cast<SoNode *>(m_dragger), static_cast<SoNode *>(m_faceStyle),
                      static_cast<SoNode *>(m_markerScaleNode), static_cast<SoNode *>(m_inverseScaleNode),
                      static_cast<SoNode *>(m_facePick), static_cast<SoNode *>(m_overlayPick),
                      static_cast<SoNode *>(m_gridPick), static_cast<SoNode *>(m_draggerSwitch),
                      static_cast<SoNode *>(m_overlaySwitch), static_cast<SoNode *>(m_grid),
                      static_cast<SoNode *>(m_gridSeparator), static_cast<SoNode *>(m_markerStyle),
                      static_cast<SoNode *>(m_shownMarkers)})
        n->unref();
}

bool FaceSetScene::Open(MwIndexedFaceSet *node, SoNode *activeScene)
{
    return m_model.Open(node, activeScene);
}

SoSeparator *FaceSetScene::buildFaces()
{
    auto *faces = new SoSeparator;
    // The overlays come earlier under the same separator, and a switch does not keep their colours
    // to itself. A fresh material puts the defaults back for the faces.
    faces->addChild(new SoMaterial);
    m_faceStyle = kept(new SoDrawStyle);
    m_faceStyle->style = SoDrawStyle::FILLED;
    m_faceStyle->pointSize = 7;
    m_faceStyle->lineWidth = 2;
    faces->addChild(m_faceStyle);
    m_facePick = kept(new SoPickStyle);
    m_facePick->style = SoPickStyle::SHAPE;
    faces->addChild(m_facePick);
    faces->addChild(node());
    return faces;
}

// Child 0 of the overlay switch is the frame with edges and markers, child 1 the outline of the
// face under the cursor. SetMode, SetSubMode and LeftDown select them by these numbers, so the
// order has to stay.
void FaceSetScene::buildOverlays()
{
    auto lines = [] {
        auto *s = new SoDrawStyle;
        s->style = SoDrawStyle::LINES;
        s->pointSize = 7;
        s->lineWidth = 2;
        return s;
    };
    auto binding = [](SoMaterialBinding::Binding b) {
        auto *m = new SoMaterialBinding;
        m->value = b;
        return m;
    };
    auto *frame = new SoGroup;
    frame->addChild(lines());
    m_overlayPick = kept(new SoPickStyle);
    m_overlayPick->style = SoPickStyle::SHAPE;
    frame->addChild(m_overlayPick);
    // Drawn, or not drawn but still picked while the markers are thinned.
    m_markerStyle = kept(lines());
    frame->addChild(m_markerStyle);
    frame->addChild(binding(SoMaterialBinding::PER_PART));
    m_edgeColors = kept(new SoBaseColor);
    frame->addChild(m_edgeColors);
    m_edgeLines = kept(new SoIndexedLineSet);
    frame->addChild(m_edgeLines);
    frame->addChild(binding(SoMaterialBinding::PER_PART));
    m_markerColors = kept(new SoBaseColor);
    frame->addChild(m_markerColors);
    frame->addChild(new SoPointSet);
    // While the markers are thinned, the coloured ones over the rest (the
    // style, as the group's first, is also what the dragger after it gets).
    frame->addChild(lines());
    // With this binding a point in m_shownMarkers takes the colour at its own point index, so it
    // can share m_markerColors with the full set of markers.
    frame->addChild(binding(SoMaterialBinding::PER_VERTEX_INDEXED));
    m_shownMarkers = kept(new SoIndexedPointSet);
    // A new index list holds one entry, 0, and would draw the first point.
    m_shownMarkers->coordIndex.setNum(0);
    frame->addChild(m_shownMarkers);
    m_overlaySwitch->addChild(frame);
    // The sensor keeps the list of coloured markers up to date, so code that writes a marker
    // colour need not call ShowColouredMarkers itself.
    m_markerColourSensor = new SoFieldSensor(&FaceSetScene::markerColoursChanged, this);
    m_markerColourSensor->attach(&m_markerColors->rgb);
    auto *outline = new SoGroup;
    outline->addChild(lines());
    outline->addChild(binding(SoMaterialBinding::OVERALL));
    auto *hover = new SoBaseColor;
    hover->rgb = kHover;
    outline->addChild(hover);
    m_outlineLines = kept(new SoIndexedLineSet);
    m_outlineLines->coordIndex.setNum(0);
    outline->addChild(m_outlineLines);
    m_overlaySwitch->addChild(outline);
    m_overlaySwitch->whichChild = 0;
}

// Needs the grid node, the camera and m_viewport to be set. The grid starts out unpickable;
// SetMode makes it pickable for zooming.
void FaceSetScene::buildGrid()
{
    m_gridPick = kept(new SoPickStyle);
    m_gridPick->style = SoPickStyle::UNPICKABLE;
    auto *gridStyle = new SoDrawStyle;
    gridStyle->style = SoDrawStyle::LINES;
    gridStyle->linePattern = 0xFFFF;
    gridStyle->lineWidth = 0;
    {
        FaceSetExtentProvider extent(node());
        m_grid->build(extent, m_camera->getViewVolume(m_viewport.getViewportAspectRatio()), m_gridPick, gridStyle);
    }
    m_grid->whichChild = SO_SWITCH_ALL;
}

// The order under m_modelSeparator matters: the transform is first and applies to what follows,
// and the point source has to stay child 1, where syncPointSource replaces it and from where the
// edges and markers read their points.
void FaceSetScene::Build(const SbViewportRegion &viewport)
{
    if (m_built || !node())
        return;
    m_viewport = viewport;
    m_root = kept(new SoSeparator);
    m_camera = kept(new SoPerspectiveCamera);
    m_camera->aspectRatio = viewport.getViewportAspectRatio();
    m_root->addChild(m_camera);
    addLights(m_root);
    m_modelSeparator = kept(new SoSeparator);
    m_root->addChild(m_modelSeparator);

    m_modelTransform = kept(new SoTransform);
    m_modelSeparator->addChild(m_modelTransform);
    m_modelSeparator->addChild(new SoCoordinate3);   // the point source, set below
    m_overlaySwitch = kept(new SoSwitch);
    m_modelSeparator->addChild(m_overlaySwitch);
    m_gridSeparator = kept(new SoSeparator);
    m_grid = kept(new EditorGridNode);
    m_gridSeparator->addChild(m_grid);
    m_modelSeparator->addChild(m_gridSeparator);
    m_draggerSwitch = kept(new SoSwitch);
    m_markerScaleNode = kept(new SoScale);
    m_dragger = kept(new SoDragPointDragger);
    m_inverseScaleNode = kept(new SoScale);
    // The dragger is drawn at marker scale. A switch does not restore the state after its
    // children, so the inverse scale has to follow, or the builder and the faces behind it would
    // be scaled as well.
    m_draggerSwitch->addChild(m_markerScaleNode);
    m_draggerSwitch->addChild(m_dragger);
    m_draggerSwitch->addChild(m_inverseScaleNode);
    m_draggerSwitch->whichChild = SO_SWITCH_ALL;
    m_modelSeparator->addChild(m_draggerSwitch);
    m_modelSeparator->addChild(m_model.builderSwitch());
    m_modelSeparator->addChild(buildFaces());
    buildOverlays();
    buildGrid();
    m_dragger->addMotionCallback(&FaceSetScene::draggerMoved, this);

    // Set before the calls below, which return at once while it is false.
    m_built = true;
    m_shading.attach(node());
    syncPointSource();
    Refresh();
    SelectLastPoint();
    ResetViewer();
    SetMode(ModeModel);
    SetSubMode(0);
    SelectLastPoint();
}

// Keeps the overlays on the same points as the face set after its coord node was exchanged. It has
// to run before anything is drawn or picked from the new points. The child is replaced only when
// it differs, which spares a needless change of the scene.
void FaceSetScene::syncPointSource()
{
    if (!m_built)
        return;
    SoNode *source = m_model.pointSource();
    if (!source)
        source = new SoCoordinate3;
    if (m_modelSeparator->getChild(1) != source)
        m_modelSeparator->replaceChild(1, source);
}

void FaceSetScene::SetMode(int mode)
{
    if (!m_built)
        return;
    // The mode settles three things: which overlay is shown, whether the dragger is there, and
    // what a pick can hit. Selecting makes the faces unpickable, so that edges and markers behind
    // them can be reached; cutting makes the overlays unpickable, so that the face is hit.
    const bool sub0 = m_model.subMode == 0;
    int overlay = -2;   // unchanged
    bool dragger = false;
    int overlayPick = SoPickStyle::SHAPE, facePick = SoPickStyle::SHAPE, gridPick = SoPickStyle::UNPICKABLE;
    switch (mode) {
    case ModePaintVertex:
    case ModePaintFace:
        if (faceset::colorNode(node())) {
            const bool perVertex = mode == ModePaintVertex;
            // The mode number is passed straight on, here and to PaintOrPick, and the model acts
            // on 1 for per vertex and 2 for per face. The two paint modes have to keep these
            // values.
            if (node()->colorPerVertex.getValue() != perVertex)
                m_model.SetPaintBinding(mode);
        }
        break;
    case ModeEyedropper:
        break;
    case ModeSelect:
        overlay = 0;
        dragger = true;
        facePick = SoPickStyle::UNPICKABLE;
        break;
    case ModeZoom:
        overlay = 0;
        gridPick = SoPickStyle::SHAPE;
        break;
    case ModeCut:
        overlay = 1;
        overlayPick = SoPickStyle::UNPICKABLE;
        break;
    default:
        if (sub0)
            overlay = 0;
        break;
    }
    if (overlay != -2)
        m_overlaySwitch->whichChild = overlay;
    m_draggerSwitch->whichChild = dragger ? SO_SWITCH_ALL : SO_SWITCH_NONE;
    m_overlayPick->style = overlayPick;
    m_facePick->style = facePick;
    m_gridPick->style = gridPick;
    m_mode = mode;
    changed(CursorChanged);
    changed(RedrawNeeded);
}

void FaceSetScene::SetSubMode(int subMode)
{
    if (!m_built)
        return;
    // Any value but 1 becomes 0, which keeps subMode a valid index into the selection arrays of
    // two.
    m_model.subMode = subMode == 1 ? 1 : 0;
    if (m_model.subMode == 0) {
        UpdateMarkerScale();
        MoveDraggerToSelection();
        m_overlaySwitch->whichChild = 0;
    }
}

void FaceSetScene::ShowFaces(bool show)
{
    if (!m_built)
        return;
    m_grid->whichChild = SO_SWITCH_ALL;
    // The invisible style stops the drawing but not the picking.
    m_faceStyle->style = show ? SoDrawStyle::FILLED : SoDrawStyle::INVISIBLE;
    changed(RedrawNeeded);
}

void FaceSetScene::ShowFrame(bool show)
{
    if (!m_built)
        return;
    m_faceStyle->style = SoDrawStyle::FILLED;
    m_overlaySwitch->whichChild = show ? SO_SWITCH_ALL : SO_SWITCH_NONE;
    m_grid->whichChild = show ? SO_SWITCH_ALL : SO_SWITCH_NONE;
    changed(RedrawNeeded);
}

void FaceSetScene::ResetViewer()
{
    if (!m_built)
        return;
    SoTransform *fresh = new SoTransform;
    fresh->ref();
    // Copying from a new transform resets all its fields while the node itself stays in the scene
    // and in m_modelTransform.
    m_modelTransform->copyFieldValues(fresh);
    fresh->unref();
    resetCamera();
    // Set before FitView, because viewAll keeps the orientation and moves the camera along it.
    m_camera->orientation = SbRotation::identity();
    FitView();
}

void FaceSetScene::FitView()
{
    if (!m_built)
        return;
    // Fits the face set alone, so the grid, the markers and the dragger do not widen the view. The
    // distance set next limits zooming out: a camera 4 units from the origin may go as far as 20.
    m_camera->viewAll(node(), m_viewport, 1.0f);
    m_maxCameraDistance = 5.0f * m_camera->position.getValue().length();
    UpdateMarkerScale();
    MoveDraggerToSelection();
    FaceSetExtentProvider extent(node());
    m_grid->rebuild(extent, m_camera->getViewVolume(m_viewport.getViewportAspectRatio()));
    // Comes after the grid was rebuilt, because the grid is part of the box that sets the far
    // plane.
    UpdateNearFar();
    changed(RedrawNeeded);
}

// The near and far planes follow the scene seen from the camera.
void FaceSetScene::UpdateNearFar()
{
    SoGetBoundingBoxAction box(m_viewport);
    box.apply(m_root);
    const SbBox3f b = box.getBoundingBox();
    if (!b.isEmpty()) {
        const SbVec3f c = m_camera->position.getValue();
        SbRotation inverse = m_camera->orientation.getValue().inverse();
        // The camera looks along its negative z axis, so the corner with the smallest z is the
        // farthest. Corners at -3 and -12 give a depth of 12 and a far plane at 12.012; the small
        // margin keeps the farthest corner from being cut off.
        float zmin = 0.0f;
        const SbVec3f lo = b.getMin(), hi = b.getMax();
        for (int k = 0; k < 8; k++) {
            SbVec3f corner((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]), v;
            inverse.multVec(corner - c, v);
            zmin = std::min(zmin, v[2]);
        }
        const float depth = -zmin;
        if (depth >= 0) {
            // The fields are written only when the value differs, since each write notifies the
            // scene.
            if (m_camera->nearDistance.getValue() != 0.25f)
                m_camera->nearDistance = 0.25f;
            if (m_camera->farDistance.getValue() != depth * 1.001f)
                m_camera->farDistance = depth * 1.001f;
        }
    }
}

// The action comes from the caller because it owns the picked points: the returned detail is valid
// only as long as that action lives and is not applied again. The result is null when nothing was
// hit.
const SoDetail *FaceSetScene::pick(int x, int y, SoRayPickAction &action, SbVec3f *objectPoint, bool preferMarkers) const
{
    const short h = m_viewport.getViewportSizePixels()[1];
    // Window y runs downwards, while the action counts it from the bottom.
    action.setPoint(SbVec2s(short(x), short(h - y)));
    action.setRadius(6.0f);
    // A corner's marker is drawn where its edges meet and the face ends: all
    // of them are hit at about the same depth, and the nearest of them is a
    // matter of rounding. A click there means the marker.
    action.setPickAll(preferMarkers ? TRUE : FALSE);
    action.apply(m_root);
    const SoPickedPoint *pp = action.getPickedPoint();
    if (preferMarkers)
        pp = nearestMarker(action.getPickedPointList(), x, y, pp);
    if (!pp)
        return nullptr;
    if (objectPoint)
        *objectPoint = pp->getObjectPoint();
    return pp->getDetail();
}

// Of the markers hit, the one drawn nearest the window point: where points
// lie close together several markers are within the pick's radius.
const SoPickedPoint *FaceSetScene::nearestMarker(const SoPickedPointList &all, int x, int y,
                                                 const SoPickedPoint *none) const
{
    // Sends a ray through the centre of the pixel and compares the markers with it in world space.
    // If no marker was hit, the caller's fallback is returned.
    const SbVec2s size = m_viewport.getViewportSizePixels();
    SbLine line;
    m_camera->getViewVolume(m_viewport.getViewportAspectRatio())
        .projectPointToLine(SbVec2f((x + 0.5f) / size[0], 1.0f - (y + 0.5f) / size[1]), line);
    const SoPickedPoint *best = none;
    float bestDistance = 0;
    bool found = false;
    for (int i = 0; i < all.getLength(); i++) {
        const SoDetail *d = all[i]->getDetail();
        if (!d || !d->isOfType(SoPointDetail::getClassTypeId()))
            continue;
        const SbVec3f p = all[i]->getPoint();
        // Dividing by the distance along the view compares the markers by how far they look from
        // the cursor, not by their true distance. One 0.02 off at distance 2 gives 0.01 and beats
        // one 0.05 off at distance 4, which gives 0.0125. The lower bound prevents a division by
        // zero.
        const float distance = (line.getClosestPoint(p) - p).length() / std::max(1e-6f, (p - line.getPosition()).length());
        if (!found || distance < bestDistance) {
            best = all[i];
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

// Stores what lies under the window point in the current page's selection. A face gives the face
// and its corner nearest to the hit, kept as a position in coordIndex; a marker gives a point
// index. vertexIsPoint tells the two apart, so it must be checked before selectedVertex is used as
// either.
bool FaceSetScene::PickAtPoint(int x, int y)
{
    if (!m_built)
        return false;
    const int sub = m_model.subMode;
    const int oldVertex = m_model.selectedVertex[sub];
    const bool oldIsPoint = m_model.vertexIsPoint[sub];
    m_model.selectedVertex[sub] = -1;
    m_model.selectedFace[sub] = -1;
    SoRayPickAction action(m_viewport);
    SbVec3f p;
    const SoDetail *d = pick(x, y, action, &p, true);
    bool result = false;
    MwCoordinate *points = m_model.pointSource();
    if (d && d->isOfType(SoFaceDetail::getClassTypeId()) && points) {
        auto *face = static_cast<const SoFaceDetail *>(d);
        m_model.selectedFace[sub] = face->getFaceIndex();
        int best = -1;
        float bestDistance = 0;
        for (int i = 0; i < face->getNumPoints(); i++) {
            const int v = face->getPoint(i)->getCoordinateIndex();
            if (v < 0 || v >= points->point.getNum())
                continue;
            const SbVec3f q = points->point[v] - p;
            const float dist = std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(q[2]);
            if (best < 0 || dist < bestDistance) {
                best = v;
                bestDistance = dist;
            }
        }
        // The corner's place in coordIndex, from the start of the face on.
        const SoMFInt32 &ci = node()->coordIndex;
        // The search starts at the picked face because other faces can use the same point. In 0 1
        // 2 -1 2 1 3 -1 a hit on face 1 nearest to point 1 gives start 4 and position 5, not the 1
        // in face 0.
        int start = 0;
        for (int ends = 0; start < ci.getNum() && ends < face->getFaceIndex(); start++)
            if (ci[start] == -1)
                ends++;
        for (int i = start; i < ci.getNum() && best >= 0; i++)
            if (ci[i] == best) {
                m_model.selectedVertex[sub] = i;
                m_model.vertexIsPoint[sub] = false;
                break;
            }
        result = true;
    } else if (d && d->isOfType(SoPointDetail::getClassTypeId()) && points) {
        const int v = static_cast<const SoPointDetail *>(d)->getCoordinateIndex();
        // An outline under construction has points of its own, whose indices mean nothing in this
        // list. The hit therefore has to lie on the point with that index. The tolerance is a
        // squared distance, so 0.02 allows about 0.14 units.
        if (v >= 0 && v < points->point.getNum() && points->point[v].equals(p, 0.02f)) {
            m_model.selectedVertex[sub] = v;
            m_model.vertexIsPoint[sub] = true;
            result = true;
        }
    }
    // On page 0 a miss brings the old vertex back, so that the dragger keeps its place, but the
    // face selection stays cleared. On page 1 a miss leaves nothing selected, and PaintOrPick then
    // does nothing.
    if (sub == 0) {
        if (!result) {
            m_model.selectedVertex[sub] = oldVertex;
            m_model.vertexIsPoint[sub] = oldIsPoint;
        }
        if (m_mode == ModeSelect) {
            UpdateMarkerScale();
            MoveDraggerToSelection();
        }
    }
    return result;
}

// Picks and marks a point for the selection to be moved. After a miss on page 0 the restored old
// vertex is marked again, though the result is FALSE. A hit on a face returns FALSE, since its
// selection is a corner position and not a point.
bool FaceSetScene::PickVertex(int x, int y)
{
    const bool result = PickAtPoint(x, y);
    const int sub = m_model.subMode;
    const int v = m_model.selectedVertex[sub];
    if (v < 0 || !m_model.vertexIsPoint[sub])
        return false;
    if (m_model.marks().Add(v) && v < m_markerColors->rgb.getNum())
        m_markerColors->rgb.set1Value(v, kMarked);
    return result;
}

// Tries the possible targets in a fixed order: a marker, the dragger, the outline being drawn, an
// edge to split, and last, when new faces are being made, the free plane. Each step returns when
// it has used the click, so moving one changes what wins where targets overlap.
void FaceSetScene::SelectClick(int x, int y)
{
    NewFaceBuilder &outline = m_model.builder();
    const float t = m_markerScale * 1.065f;
    const bool create = m_model.createNewFaces();
    MwCoordinate *points = m_model.pointSource();
    if (create) {
        ClearUndoRedo();
        changed(UndoRedoDisabled);
    }
    if (outline.pointCount() > 0 && points && PickVertex(x, y)) {
        const int v = m_model.selectedVertex[m_model.subMode];
        outline.AddPoint(points->point[v], true);
        if (outline.ClosesAgainstEdge(node(), m_edgeLines, v)) {
            CommitNewFace(true);
            // The commit has recoloured the markers, so the marks are cleared and the clicked
            // vertex is picked again to be marked. The outline is cleared after the commit, which
            // still reads it.
            ClearMarks();
            PickVertex(x, y);
            outline.Clear();
        }
        return;
    }
    if (points && PickVertex(x, y)) {
        const int v = m_model.selectedVertex[m_model.subMode];
        if (!create) {
            // A press on a marker may be the start of a drag, so the state is saved before the
            // dragger can move the vertex.
            SaveUndoState();
            changed(UndoRedoChanged);
        } else {
            outline.AddPoint(points->point[v], true);
        }
        return;
    }
    SoRayPickAction first(m_viewport);
    const SoDetail *d = pick(x, y, first);
    // Details of cubes and cylinders come from the dragger, which handles the click itself.
    if (d && (d->isOfType(SoCubeDetail::getClassTypeId()) || d->isOfType(SoCylinderDetail::getClassTypeId())))
        return;
    if (outline.pointCount() > 0) {
        SoRayPickAction again(m_viewport);
        SbVec3f p;
        const SoDetail *od = pick(x, y, again, &p);
        // The outline's polyline runs through its points: a hit on it at a
        // point counts as the point.
        const bool onOutline =
            od && (od->isOfType(SoPointDetail::getClassTypeId()) || od->isOfType(SoLineDetail::getClassTypeId()));
        if (onOutline && outline.HitTest(p, t, false)) {
            if (outline.IsClosingPoint(p, t)) {
                // The refresh is left out of the commit here and done once the outline has been
                // cleared.
                CommitNewFace(false);
                ClearMarks();
                PickVertex(x, y);
                outline.Clear();
                Refresh();
            } else {
                outline.AddPoint(p, false);
                UpdateMarkerScale();
                MoveDraggerTo(p);
            }
            return;
        }
    }
    SoSwitch *builder = m_model.builderSwitch();
    const int shown = builder->whichChild.getValue();
    // With the builder hidden, a line hit belongs to the face set's own edges and not to the
    // outline. The old value is put back on both ways out.
    builder->whichChild = SO_SWITCH_NONE;
    SoRayPickAction edges(m_viewport);
    SbVec3f p;
    const SoDetail *ed = pick(x, y, edges, &p);
    if (ed && ed->isOfType(SoLineDetail::getClassTypeId())) {
        auto *line = static_cast<const SoLineDetail *>(ed);
        const int a = line->getPoint0()->getCoordinateIndex();
        const int b = line->getPoint1()->getCoordinateIndex();
        builder->whichChild = shown;
        ClearMarks();
        // The split renumbers the edge segments, so a highlight remembered by its number has to be
        // removed first.
        if (m_hoverIndex != -1)
            ClearHover();
        m_model.SplitEdgeAt(a, b, p);
        Refresh();
        PickVertex(x, y);
        MoveDraggerToSelection();
        if (create && points) {
            // SplitEdgeAt appends its point, so the new one is the last in the list.
            const int k = points->point.getNum() - 1;
            outline.AddPoint(points->point[k], true);
            if (outline.ClosesAgainstEdge(node(), m_edgeLines, k)) {
                CommitNewFace(true);
                PickVertex(x, y);
                outline.Clear();
            }
        }
        changed(RedrawNeeded);
        return;
    }
    builder->whichChild = shown;
    if (create) {
        const SbVec3f q = WindowPointToPlane(x, y);
        outline.AddPoint(q, false);
        UpdateMarkerScale();
        MoveDraggerTo(q);
    }
}

void FaceSetScene::Hover(int x, int y)
{
    if (!m_built)
        return;
    if (m_hoverIndex != -1)
        ClearHover();
    // One pick of everything under the cursor, nearest first, answers the
    // three questions: over the dragger; a marker (before the edges and
    // faces that meet there) or a point of the outline; the nearest edge of
    // the face set itself. Each pick runs over every face, edge and marker,
    // which on a big face set is most of what a move of the mouse costs.
    SoRayPickAction action(m_viewport);
    const short h = m_viewport.getViewportSizePixels()[1];
    action.setPoint(SbVec2s(short(x), short(h - y)));
    action.setRadius(6.0f);
    action.setPickAll(TRUE);
    action.apply(m_root);
    const SoPickedPointList &all = action.getPickedPointList();
    if (all.getLength() == 0)
        return;
    const SoDetail *d = all[0]->getDetail();
    if (d && (d->isOfType(SoCubeDetail::getClassTypeId()) || d->isOfType(SoCylinderDetail::getClassTypeId())))
        return;
    const SoPickedPoint *edge = nullptr;
    SoSwitch *builder = m_model.builderSwitch();
    // The nearest hit that is not part of the outline. Only if this is a line is an edge
    // highlighted, so a face in front of an edge hides it.
    for (int i = 0; i < all.getLength() && !edge; i++)
        if (!all[i]->getPath()->containsNode(builder))
            edge = all[i];
    const SoPickedPoint *nearest = nearestMarker(all, x, y, all[0]);
    const SoDetail *d2 = nearest->getDetail();
    const SbVec3f p = nearest->getObjectPoint();
    MwCoordinate *points = m_model.pointSource();
    if (d2 && d2->isOfType(SoPointDetail::getClassTypeId())) {
        const int v = static_cast<const SoPointDetail *>(d2)->getCoordinateIndex();
        // The same test as in PickAtPoint: an index that does not fit the hit position belongs to
        // the outline, which is asked next.
        if (points && v >= 0 && v < points->point.getNum() && points->point[v].equals(p, 0.02f)) {
            if (v < m_markerColors->rgb.getNum())
                m_markerColors->rgb.set1Value(v, kHover);
            m_hoverKind = 0;
            m_hoverIndex = v;
        } else if (m_model.builder().pointCount() > 0 && m_model.builder().HitTest(p, m_markerScale * 1.065f, true)) {
            m_hoverKind = 1;
            m_hoverIndex = m_model.builder().highlightedPoint();
        }
        changed(RedrawNeeded);
        return;
    }
    const SoDetail *ed = edge ? edge->getDetail() : nullptr;
    if (ed && ed->isOfType(SoLineDetail::getClassTypeId())) {
        // The part index counts segments through the whole line set, in the order in which
        // BuildEdges made their colours.
        const int part = static_cast<const SoLineDetail *>(ed)->getPartIndex();
        if (part >= 0 && part < m_edgeColors->rgb.getNum()) {
            m_edgeColors->rgb.set1Value(part, kHover);
            m_hoverKind = 2;
            m_hoverIndex = part;
        }
        changed(RedrawNeeded);
        return;
    }
    if (d2 && d2->isOfType(SoFaceDetail::getClassTypeId()))
        HighlightFaceOutline(static_cast<const SoFaceDetail *>(d2));
    changed(RedrawNeeded);
}

// Looks for the face's indices as an unbroken run in the closed edge list and copies them to the
// outline, with the first one again at the end. In 0 1 2 0 -1 0 2 3 0 -1 the face 0 2 3 is found
// at position 5 and gives 0 2 3 0. If there is no such run, nothing is highlighted.
void FaceSetScene::HighlightFaceOutline(const SoFaceDetail *face)
{
    const int n = face->getNumPoints();
    if (n <= 0)
        return;
    const SoMFInt32 &e = m_edgeLines->coordIndex;
    for (int i = 0; i + n <= e.getNum() && i <= e.getNum() - 2; i++) {
        int k = 0;
        while (k < n && e[i + k] == face->getPoint(k)->getCoordinateIndex())
            k++;
        if (k < n)
            continue;
        m_hoverKind = 3;
        m_hoverIndex = 0;
        m_outlineLines->coordIndex.setNum(0);
        for (int j = 0; j < n; j++)
            m_outlineLines->coordIndex.set1Value(j, e[i + j]);
        m_outlineLines->coordIndex.set1Value(n, e[i]);
        m_edgeLines->coordIndex.touch();
        return;
    }
}

void FaceSetScene::ClearHover()
{
    if (!m_built)
        return;
    const int sub = m_model.subMode;
    // The kinds set by Hover and HighlightFaceOutline: 0 a marker, 1 a point of the outline being
    // drawn, 2 an edge segment, 3 a face outline. The index is checked against the colour list,
    // which may have become shorter since.
    switch (m_hoverKind) {
    case 0:
        if (m_hoverIndex >= 0 && m_hoverIndex < m_markerColors->rgb.getNum()) {
            // A selected vertex goes back to the marked colour and not to the plain one.
            const bool selected = m_model.vertexIsPoint[sub] && m_model.selectedVertex[sub] == m_hoverIndex;
            m_markerColors->rgb.set1Value(m_hoverIndex, selected ? kMarked : kMarker);
        }
        break;
    case 1:
        m_model.builder().Unhighlight();
        break;
    case 2:
        if (m_hoverIndex >= 0 && m_hoverIndex < m_edgeColors->rgb.getNum())
            m_edgeColors->rgb.set1Value(m_hoverIndex, kEdge);
        break;
    case 3:
        m_outlineLines->coordIndex.setNum(0);
        break;
    default:
        break;
    }
    m_hoverIndex = -1;
}

void FaceSetScene::ApplyDrag()
{
    if (m_model.subMode == 1) {
        if (m_model.PaintOrPick(m_mode))
            changed(ColorPicked);
        changed(RedrawNeeded);
        return;
    }
    if (m_mode == ModeSelect) {
        // The dragger sits under the marker scale, so its translation has to be scaled to give a
        // model position: 5 at a scale of 0.2 is 1. MoveDraggerTo does the reverse.
        m_model.MoveSelection(m_dragger->translation.getValue() * m_markerScale);
        m_shading.update();
    } else if (m_mode == ModeCut) {
        if (m_model.DeleteSelectedFace()) {
            changed(UndoRedoChanged);
            Refresh();
            MoveDraggerToSelection();
        }
    }
    changed(RedrawNeeded);
}

void FaceSetScene::draggerMoved(void *data, SoDragger *)
{
    auto *self = static_cast<FaceSetScene *>(data);
    // Moves made by MoveDraggerTo are ignored, so that placing the dragger on a vertex does not
    // move the vertex.
    if (self->m_mode == ModeSelect && self->m_model.subMode == 0 && !self->m_movingDragger)
        self->ApplyDrag();
}

void FaceSetScene::LeftDown(int x, int y, bool control)
{
    if (!m_built || !node())
        return;
    // With control held the marks stay, and the picked vertex joins them.
    if (!control)
        ClearMarks();
    m_buttonDown = true;
    m_lastX = x;
    m_lastY = y;
    m_lastFlags = control ? 1 : 0;
    switch (m_mode) {
    case ModeSelect:
        if (control)
            PickVertex(x, y);
        else
            SelectClick(x, y);
        break;
    case ModeModel:
        // The rotation during the drag is worked out from this starting point and not from the
        // last move, so rounding does not add up.
        m_startX = x;
        m_startY = y;
        m_startRotation = m_modelTransform->rotation.getValue();
        changed(CursorChanged);
        break;
    case ModeZoom:
        if (Zoom(WindowPointToPlane(x, y), true)) {
            UpdateMarkerScale();
            MoveDraggerToSelection();
        }
        break;
    case ModeCut:
        changed(CursorChanged);
        // The overlays are hidden during the pick, so that it finds the face, and the outline
        // overlay is shown again before the deletion.
        m_overlaySwitch->whichChild = SO_SWITCH_NONE;
        PickAtPoint(x, y);
        m_overlaySwitch->whichChild = 1;
        ApplyDrag();
        break;
    case ModePaintVertex:
    case ModePaintFace:
        // Saved once at the press. MouseMove paints on without saving, so one undo takes back the
        // whole stroke.
        SaveUndoState();
        changed(UndoRedoChanged);
        PickAtPoint(x, y);
        ApplyDrag();
        break;
    case ModeEyedropper:
        PickAtPoint(x, y);
        ApplyDrag();
        break;
    default:
        break;
    }
}

void FaceSetScene::MouseMove(int x, int y, bool buttonHeld)
{
    // A report of the same position again is dropped, which saves a pick over the whole scene.
    if (!m_built || (x == m_lastX && y == m_lastY))
        return;
    m_lastX = x;
    m_lastY = y;
    // A button that went down elsewhere is held but not in m_buttonDown, and then neither painting
    // nor turning starts.
    if (buttonHeld && m_buttonDown) {
        if (m_mode == ModePaintVertex || m_mode == ModePaintFace) {
            PickAtPoint(x, y);
            ApplyDrag();
        } else if (m_mode == ModeModel) {
            RotateModel(x, y);
        }
    } else if (!buttonHeld && (m_mode == ModeSelect || m_mode == ModeCut)) {
        Hover(x, y);
    }
}

void FaceSetScene::LeftUp(int, int)
{
    m_buttonDown = false;
    // With -1 as the last position, the next move is handled even if the cursor has not left the
    // spot.
    m_lastX = m_lastY = m_lastFlags = -1;
    changed(CursorChanged);
}

void FaceSetScene::RightDown(int x, int y)
{
    if (m_built && m_mode == ModeZoom && Zoom(WindowPointToPlane(x, y), false)) {
        UpdateMarkerScale();
        MoveDraggerToSelection();
    }
}

void FaceSetScene::RightUp()
{
    m_lastX = m_lastY = m_lastFlags = -1;
    m_buttonDown = false;
}

bool FaceSetScene::Zoom(const SbVec3f &p, bool in)
{
    if (!m_built)
        return false;
    SbVec3f q;
    // The point is given in model coordinates, while the camera does not turn with the model, so
    // the rotation is applied first. FALSE means the step was refused, and callers then leave the
    // markers as they are.
    m_modelTransform->rotation.getValue().multVec(p, q);
    if (!editorZoomStep(m_camera, q, std::fabs(m_camera->position.getValue()[2] - q[2]), in, m_maxCameraDistance))
        return false;
    UpdateNearFar();
    m_grid->fitToView(m_camera->getViewVolume(m_viewport.getViewportAspectRatio()));
    changed(RedrawNeeded);
    return true;
}

void FaceSetScene::RotateModel(int x, int y)
{
    m_modelTransform->rotation = editorDragTurn(x - m_startX, y - m_startY, m_viewport.getViewportSizePixels(),
                                                m_startRotation);
    // Turning the model changes both its depth as seen from the camera and the area its markers
    // cover.
    UpdateNearFar();
    UpdateMarkerDensity();
    changed(RedrawNeeded);
}

SbVec3f FaceSetScene::WindowPointToPlane(int x, int y) const
{
    const SbVec3f hit = editorWindowToPlane(m_camera, m_viewport, x, y, SbVec3f(0, 0, 0));
    SbVec3f model;
    // Undoes the model's rotation, the one part of the transform that is changed here. If the
    // model were ever moved or scaled, this and Zoom would have to account for that too.
    m_modelTransform->rotation.getValue().inverse().multVec(hit, model);
    return model;
}

void FaceSetScene::BuildEdges()
{
    if (!m_built)
        return;
    // The edge colours are sized by the returned count, since the binding takes one colour for
    // each segment. Refilling them also removes an edge highlight.
    const int segments = faceset::BuildEdges(node()->coordIndex, m_edgeLines->coordIndex);
    m_edgeColors->rgb.setNum(segments);
    SbColor *c = m_edgeColors->rgb.startEditing();
    std::fill(c, c + segments, kEdge);
    m_edgeColors->rgb.finishEditing();
}

void FaceSetScene::ResetMarkerColors(bool force)
{
    if (!m_built)
        return;
    resetMarkerColours(m_markerColors, faceset::pointCount(node()), force);
}

void FaceSetScene::ClearMarks()
{
    // The colours go back first, while the marks still tell which markers to change.
    if (m_built)
        for (int32_t v : m_model.marks().indices())
            if (v >= 0 && v < m_markerColors->rgb.getNum())
                m_markerColors->rgb.set1Value(v, kMarker);
    m_model.marks().Clear();
}

void FaceSetScene::SelectLastPoint()
{
    m_model.SelectLastPoint();
    // The scale comes before the dragger, whose translation is divided by it.
    UpdateMarkerScale();
    MoveDraggerToSelection();
}

void FaceSetScene::Refresh()
{
    ResetMarkerColors(true);
    BuildEdges();
    UpdateMarkerScale();
    changed(RedrawNeeded);
}

// Keeps the dragger the same size on screen by scaling it with the camera's distance from the
// current point: the outline's if there is one, else the selected vertex. The dragger's
// translation is in scaled units, so a caller has to place the dragger again afterwards.
void FaceSetScene::UpdateMarkerScale()
{
    if (!m_built)
        return;
    const NewFaceBuilder &outline = m_model.builder();
    MwCoordinate *points = m_model.pointSource();
    const int sub = m_model.subMode;
    int v = m_model.selectedVertex[sub];
    // After a face was picked the selection is a position in coordIndex, and the point index is
    // read from there.
    if (v >= 0 && !m_model.vertexIsPoint[sub])
        v = v < node()->coordIndex.getNum() ? node()->coordIndex[v] : -1;
    float d = 21.0f * m_markerScale;
    if (outline.pointCount() > 0 && outline.currentPoint() >= 0)
        d = (m_camera->position.getValue() - outline.point(outline.currentPoint())).length();
    else if (points && v >= 0 && v < points->point.getNum())
        d = (m_camera->position.getValue() - points->point[v]).length();
    // The factor is 1 / 21, so a distance of 10.5 gives a scale of 0.5. Without a point d is 21
    // times the old scale, which leaves the scale as it was.
    const float s = d * 0.04761905f;
    // A camera exactly on the point would give a scale of 0 and an infinite inverse, so the old
    // scale is kept.
    if (s <= 0.0f)
        return;
    m_markerScale = s;
    m_markerScaleNode->scaleFactor = SbVec3f(s, s, s);
    m_inverseScaleNode->scaleFactor = SbVec3f(1 / s, 1 / s, 1 / s);
    UpdateMarkerDensity();
}

void FaceSetScene::markerColoursChanged(void *data, SoSensor *)
{
    static_cast<FaceSetScene *>(data)->ShowColouredMarkers();
}

void FaceSetScene::ShowColouredMarkers()
{
    if (!m_built)
        return;
    SoMFInt32 &shown = m_shownMarkers->coordIndex;
    int n = 0;
    if (m_thinMarkers) {
        const int count = std::min(m_markerColors->rgb.getNum(), faceset::pointCount(node()));
        const SbColor *c = m_markerColors->rgb.getValues(0);
        // The first pass counts and the second fills, so the list is resized only when its length
        // changes. If just points 2 and 5 have a colour other than the plain one, it becomes 2 5.
        for (int i = 0; i < count; i++)
            n += c[i] != kMarker;
        if (n != shown.getNum())
            shown.setNum(n);
        int32_t *out = shown.startEditing();
        for (int i = 0, k = 0; i < count; i++)
            if (c[i] != kMarker)
                out[k++] = i;
        shown.finishEditing();
    } else if (shown.getNum() != 0) {
        shown.setNum(0);
    }
}

void FaceSetScene::UpdateMarkerDensity()
{
    if (!m_built)
        return;
    // Each marker is a square of the style's point size; thinned when the
    // markers would cover more than a quarter of the set's drawn extent.
    const float side = m_markerStyle->pointSize.getValue();
    const int n = faceset::pointCount(node());
    MwCoordinate *points = m_model.pointSource();
    bool thin = false;
    const SbVec2s size = m_viewport.getViewportSizePixels();
    // A cheap test against the window spares small sets the projection below. At a point size of 7
    // a marker counts 196 pixels, so in a window of 800 by 600 sets of up to 2448 points are not
    // thinned.
    if (points && n > 0 && float(n) * side * side * 4 > float(size[0]) * size[1]) {
        SbBox3f box;
        const SbVec3f *p = points->point.getValues(0);
        for (int i = 0; i < n; i++)
            box.extendBy(p[i]);
        const SbViewVolume vv = m_camera->getViewVolume(m_viewport.getViewportAspectRatio());
        const SbRotation turn = m_modelTransform->rotation.getValue();
        const SbVec3f lo = box.getMin(), hi = box.getMax();
        SbBox2f drawn;
        bool behind = false;
        for (int k = 0; k < 8; k++) {
            SbVec3f corner((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]), world, screen;
            turn.multVec(corner, world);
            SbVec3f inCamera;
            m_camera->orientation.getValue().inverse().multVec(world - m_camera->position.getValue(), inCamera);
            // A corner level with the camera or behind it has no usable place on the screen, so
            // the markers are not thinned then.
            behind = behind || inCamera[2] >= 0;
            vv.projectToScreen(world, screen);
            drawn.extendBy(SbVec2f(screen[0] * size[0], screen[1] * size[1]));
        }
        float w, h;
        drawn.getSize(w, h);
        // With 10000 markers of size 7 the sum is 1960000: drawn over 1000 by 1000 pixels they are
        // thinned, and zoomed in to 1500 by 1500 they are all drawn again.
        thin = !behind && float(n) * side * side * 4 > w * h;
    }
    if (thin != m_thinMarkers) {
        m_thinMarkers = thin;
        m_markerStyle->style = thin ? SoDrawStyle::INVISIBLE : SoDrawStyle::LINES;
        ShowColouredMarkers();
    }
}

void FaceSetScene::MoveDraggerTo(const SbVec3f &p)
{
    if (!m_built)
        return;
    // The flag is read by draggerMoved, and it has to be set for the whole write of the
    // translation.
    m_movingDragger = true;
    m_dragger->translation = p / m_markerScale;
    m_movingDragger = false;
}

void FaceSetScene::MoveDraggerToSelection()
{
    MwCoordinate *points = m_model.pointSource();
    const int sub = m_model.subMode;
    int v = m_model.selectedVertex[sub];
    if (v >= 0 && !m_model.vertexIsPoint[sub])
        v = node() && v < node()->coordIndex.getNum() ? node()->coordIndex[v] : -1;
    if (points && v >= 0 && v < points->point.getNum())
        MoveDraggerTo(points->point[v]);
}

void FaceSetScene::afterAttach()
{
    // The point source is matched first, since the restored node may have another coord node than
    // the one the overlays read.
    syncPointSource();
    ClearMarks();
    Refresh();
    MoveDraggerToSelection();
}

bool FaceSetScene::ApplyPrimitive(int type)
{
    if (!m_model.ApplyPrimitive(type))
        return false;
    ClearMarks();
    ResetMarkerColors(false);
    syncPointSource();
    BuildEdges();
    FitView();
    // ClearMarks has also removed the mark that the model set on the last point, so the point is
    // selected anew, now with the fitted camera.
    SelectLastPoint();
    changed(RedrawNeeded);
    return true;
}

void FaceSetScene::SetProperties(const FaceSetProperties &in)
{
    m_model.SetProperties(in);
    syncPointSource();
    changed(RedrawNeeded);
}

void FaceSetScene::SetCreateNewFaces(bool on)
{
    // Asked before the model is told, because the model clears the outline.
    const bool had = m_model.builder().pointCount() > 0;
    m_model.SetCreateNewFaces(on);
    if (had && !on) {
        ResetMarkerColors(true);
        SelectLastPoint();
    }
    changed(UndoRedoDisabled);
}

void FaceSetScene::CommitNewFace(bool refresh)
{
    m_model.CommitNewFace();
    changed(UndoRedoChanged);
    if (refresh)
        Refresh();
}

void FaceSetScene::SaveUndoState()
{
    if (m_built)
        m_model.SaveUndoState();
}

void FaceSetScene::Undo()
{
    if (node() && m_model.Undo())
        afterAttach();
}

void FaceSetScene::Redo()
{
    if (node() && m_model.Redo())
        afterAttach();
}

void FaceSetScene::ClearUndoRedo()
{
    m_model.ClearUndoRedo();
}

void FaceSetScene::GetUndoRedoCounts(int *undo, int *redo) const
{
    if (undo)
        *undo = m_model.undoCount();
    if (redo)
        *redo = m_model.redoCount();
}

int FaceSetScene::CursorId() const
{
    // The answer depends on m_buttonDown, which is why a press in this mode and each release
    // report a changed cursor.
    if (m_mode == ModeCut)
        return m_buttonDown ? 410 : 407;
    return toolCursor(m_buttonDown);
}

