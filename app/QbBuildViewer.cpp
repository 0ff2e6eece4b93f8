/*
 * Shows one world in a pane and lets the user move about in it. The graph under m_root is kept in
 * drawing order: style overrides, camera, headlight when on, background, environment, then the
 * world. SetSceneGraph makes the camera and binds the first viewpoint, background and fog that
 * BindableSearch meets; until there is a camera, the moves do nothing. RenderScene then settles
 * camera, clipping planes and headlight before drawing. While a viewpoint is bound, the user's
 * moves are kept as offsets from it, so the camera can follow a viewpoint that moves.
 */
#include "app/QbBuildViewer.h"

#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwFog.h"
#include "nodes/MwViewpoint.h"
#include "platform/AppGlobals.h"
#include "res/Art.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SbXfBox3f.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/lists/SoCallbackList.h>
#include <Inventor/nodekits/SoBaseKit.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoEnvironment.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoResetTransform.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/projectors/SbSphereSheetProjector.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

const float kPi = 3.14159265358979f;
// The clipping planes the views draw with, whatever the world's size.
const float kNearDistance = 0.35f;
const float kFarDistance = 50000.0f;

bool isPerspective(const SoCamera *c) { return c && c->isOfType(SoPerspectiveCamera::getClassTypeId()); }
bool isOrthographic(const SoCamera *c) { return c && c->isOfType(SoOrthographicCamera::getClassTypeId()); }

// Sets a field only when the value differs, so that drawing does not
// schedule another redraw.
template <class F, class V>
void setIfDifferent(F &field, const V &value)
{
    if (!(field.getValue() == value))
        field.setValue(value);
}

}  // namespace

QbBuildViewer::QbBuildViewer()
    : m_cameraType(SoPerspectiveCamera::getClassTypeId()), m_startCallbacks(new SoCallbackList),
      m_finishCallbacks(new SoCallbackList)
{
    // The viewer's own reference keeps m_root, and with it the child nodes below that get no ref
    // of their own, alive until the destructor lets go.
    m_root = new SoSeparator;
    m_root->ref();
    m_root->renderCaching = SoSeparator::OFF;
    m_root->renderCulling = SoSeparator::OFF;

    // The style nodes sit in a switch, which unlike a separator lets their state reach the
    // siblings after it. With SO_SWITCH_NONE nothing is overridden and the world draws as
    // authored.
    m_styleSwitch = new SoSwitch;
    m_styleSwitch->whichChild = SO_SWITCH_NONE;
    m_drawStyle = new SoDrawStyle;
    m_drawStyle->pointSize = 3.0f;
    m_drawStyle->lineWidth.setIgnored(TRUE);
    m_drawStyle->linePattern.setIgnored(TRUE);
    m_lightModel = new SoLightModel;
    m_baseColor = new SoBaseColor;
    m_complexity = new SoComplexity;
    m_complexity->value = 0.3f;
    // A texture quality of 0 turns texturing off. The field is not set to ignored in
    // ApplyDrawStyle, so every style that opens the switch draws without textures.
    m_complexity->textureQuality = 0.0f;
    for (SoNode *n : {static_cast<SoNode *>(m_drawStyle), static_cast<SoNode *>(m_lightModel),
                      static_cast<SoNode *>(m_baseColor), static_cast<SoNode *>(m_complexity)}) {
        // Override makes these nodes win over the same properties set deeper in the world. A field
        // marked as ignored is left out of that, which is how ApplyDrawStyle picks what to force.
        n->setOverride(TRUE);
        m_styleSwitch->addChild(n);
    }

    // Held by its own reference because the group leaves and re-enters the graph as the headlight
    // goes off and on; without it, removal would delete the group.
    m_headlightGroup = new SoGroup;
    m_headlightGroup->ref();
    m_headlightRotation = new SoRotation;
    SoDirectionalLight *light = new SoDirectionalLight;
    light->direction.setValue(0.2f, -0.2f, -0.9797959f);
    m_headlightGroup->addChild(m_headlightRotation);
    m_headlightGroup->addChild(light);
    // A plain group does not restore state, so the headlight's rotation would turn everything
    // drawn after it. The reset puts the transform back to identity for the background and the
    // world.
    m_headlightGroup->addChild(new SoResetTransform);

    m_backgroundSep = new KvsBackGroundSep;
    m_backgroundSep->ref();
    m_envGroup = new SoGroup;
    m_envGroup->addChild(new SoEnvironment);

    m_root->addChild(m_styleSwitch);
    m_root->addChild(m_backgroundSep);
    m_root->addChild(m_envGroup);

    m_bboxAction = new SoGetBoundingBoxAction(SbViewportRegion(1, 1));
    // The projector works in a fixed volume from -1 to 1, not in the camera's, so the rotation it
    // gives is in the pane's own space; SpinCamera applies it before the camera's orientation.
    // Outside the ball of radius 0.7 the sheet takes over, so a drag that runs past the ball still
    // turns the view.
    m_projector = new SbSphereSheetProjector(SbSphere(SbVec3f(0, 0, 0), 0.7f), TRUE);
    SbViewVolume vv;
    vv.ortho(-1, 1, -1, 1, -10, 10);
    m_projector->setViewVolume(vv);

    m_seekSensor = new SoFieldSensor(&QbBuildViewer::seekSensorCB, this);
    m_startCallbacks->addCallback(&QbBuildViewer::startCB, this);
    m_finishCallbacks->addCallback(&QbBuildViewer::finishCB, this);
}

// The scene goes first, since that takes the camera and headlight out of m_root while the graph is
// still whole. The scene manager is then stopped and loses the graph before m_root is released, so
// nothing draws from nodes that are going away. m_headlightGroup has a separate reference and is
// released separately.
QbBuildViewer::~QbBuildViewer()
{
    if (m_userScene)
        SetSceneGraph(nullptr, m_paneKind);
    m_sceneManager->deactivate();
    m_sceneManager->setSceneGraph(nullptr);
    if (m_camera)
        m_camera->unref();
    m_backgroundSep->setBackground(nullptr);
    m_backgroundSep->setSceneAndCamera(nullptr, nullptr);
    m_backgroundSep->unref();
    m_root->unref();
    delete m_seekSensor;
    delete m_bboxAction;
    delete m_startCallbacks;
    delete m_finishCallbacks;
    m_headlightGroup->unref();
    delete m_projector;
    if (m_boundViewpoint)
        m_boundViewpoint->unref();
    if (m_boundFog)
        m_boundFog->unref();
}

// The reference points into the render action, so it shows the current size after a resize; copy
// it if the value has to stay the same.
const SbViewportRegion &QbBuildViewer::viewport() const
{
    return m_sceneManager->getGLRenderAction()->getViewportRegion();
}

// --- scene and camera -------------------------------------------------------

namespace {
// Takes the new reference before dropping the old one. ViewAll and ResetToHomePosition bind the
// viewpoint that is already bound, and with the steps swapped that node could be deleted while it
// is being kept.
template <class T>
void holdBound(T *&slot, T *node)
{
    if (node)
        node->ref();
    if (slot)
        slot->unref();
    slot = node;
}
}  // namespace

// --- the bindables' search -------------------------------------------------------------------

namespace {
// Bits, so that one byte can say several things about a type: a switch is both KindGroup and
// KindSwitch. KindKnown is set on each type looked at, so 0 in the table means the type has not
// been tested yet, even when it is of no interest.
enum : unsigned char {
    KindKnown = 1, KindViewpoint = 2, KindBackground = 4, KindFog = 8, KindGroup = 16, KindSwitch = 32
};
}  // namespace

// Looks at the root itself and queues its children; the rest waits for Run. The root is kept by
// reference since the search can be spread over several calls. A null root leaves the stack empty.
BindableSearch::BindableSearch(SoNode *root) : m_root(root)
{
    if (!root)
        return;
    root->ref();
    m_stack.reserve(64);
    visit(root);
}

BindableSearch::~BindableSearch()
{
    for (SoNode *n : m_found)
        if (n)
            n->unref();
    if (m_root)
        m_root->unref();
}

// Type tests are done once per type and kept in m_kinds under the type's key, so a world with
// thousands of nodes pays for them just a few times. The reference into the table is taken after
// the resize, which may move the storage.
unsigned char BindableSearch::kindOf(SoNode *node)
{
    const SoType type = node->getTypeId();
    const size_t key = size_t(type.getKey());
    if (key >= m_kinds.size())
        m_kinds.resize(key + 1, 0);
    unsigned char &kind = m_kinds[key];
    if (!kind) {
        kind = KindKnown;
        if (type.isDerivedFrom(MwViewpoint::getClassTypeId()))
            kind |= KindViewpoint;
        if (type.isDerivedFrom(MwBackground::getClassTypeId()))
            kind |= KindBackground;
        if (type.isDerivedFrom(MwFog::getClassTypeId()))
            kind |= KindFog;
        // A node kit is not stepped into, whatever it holds: its parts are not searched for
        // bindables.
        if (!type.isDerivedFrom(SoBaseKit::getClassTypeId()) && type.isDerivedFrom(SoGroup::getClassTypeId()))
            kind |= type.isDerivedFrom(SoSwitch::getClassTypeId()) ? KindGroup | KindSwitch : KindGroup;
    }
    return kind;
}

// Takes what `node` is, and steps into its children when they are searched.
void BindableSearch::visit(SoNode *node)
{
    if (!node)
        return;
    Take(node);
    const unsigned char kind = kindOf(node);
    if (!(kind & KindGroup))
        return;
    SoGroup *group = static_cast<SoGroup *>(node);
    // The qualified call reads SoGroup's own child list and goes past any override in a derived
    // class; Run fetches the children the same way, so the indices agree.
    const int n = group->SoGroup::getNumChildren();
    int first = 0, end = n;
    if (kind & KindSwitch) {
        const int which = static_cast<SoSwitch *>(node)->whichChild.getValue();
        if (which != SO_SWITCH_ALL) {
            // Only the chosen child, and none when there is no such child.
            const bool chosen = which >= 0 && which < n;
            // With 5 children, whichChild 2 gives the range 2 to 3, so one child is searched. With
            // whichChild 7 or SO_SWITCH_NONE the range is 0 to 0 and no frame is pushed.
            first = chosen ? which : 0;
            end = chosen ? which + 1 : 0;
        }
    }
    if (first < end)
        m_stack.push_back({group, first, end});
}

// The first node of a kind to arrive is kept and later ones are passed over, so the order of the
// visit decides which is bound. The order of `bindable` has to match the slots in m_found. Each
// kept node is referenced until the search is destroyed.
void BindableSearch::Take(SoNode *node)
{
    if (!node || complete())
        return;
    const unsigned char kind = kindOf(node);
    const unsigned char bindable[3] = {KindViewpoint, KindBackground, KindFog};
    for (int i = 0; i < 3; i++)
        if (!m_found[i] && (kind & bindable[i])) {
            m_found[i] = node;
            node->ref();
        }
}

// Tells whether the search would go from `parent` to its child at `index`. Groups other than
// switches let every child through; a switch lets through its chosen child, or all of them with
// SO_SWITCH_ALL.
bool BindableSearch::Follows(SoNode *parent, int index)
{
    if (!parent->isOfType(SoSwitch::getClassTypeId()))
        return true;
    const int which = static_cast<SoSwitch *>(parent)->whichChild.getValue();
    return which == SO_SWITCH_ALL || which == index;
}

// Walks the graph depth first, with its own stack in place of recursion, so it can stop midway:
// false means the time is used up and another call goes on from the same place. A negative budget
// runs to the end.
bool BindableSearch::Run(double budgetMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int steps = 0;
    while (!Done()) {
        // The clock is read on every 64th step, as reading it for each node would cost time of its
        // own. A run can therefore overshoot its budget by up to 64 steps.
        if (budgetMs >= 0 && ++steps % 64 == 0
            && std::chrono::duration<double, std::milli>(Clock::now() - start).count() > budgetMs)
            return false;
        Frame &f = m_stack.back();
        // The child count is read again because the graph may have lost children since the frame
        // was pushed, possibly between two calls of Run.
        if (f.next >= f.end || f.next >= f.group->SoGroup::getNumChildren()) {
            m_stack.pop_back();
            continue;
        }
        // The index moves on before visit is entered. visit may push a frame and so move the
        // stack's storage, after which `f` must not be used.
        visit(f.group->SoGroup::getChild(f.next++));
    }
    m_stack.clear();
    return true;
}

// --- the scene ----------------------------------------------------------------------------------

void QbBuildViewer::SetSceneGraph(SoNode *scene, short paneKind, const BindableSearch *found)
{
    // The render area is given m_root once; later worlds are exchanged beneath it, so the styles,
    // background and environment stay in place.
    if (!SoMfcRenderArea::GetSceneGraph())
        SoMfcRenderArea::SetSceneGraph(m_root);
    if (m_userScene) {
        // The old camera goes while the old world is still in the graph. SetCamera also takes the
        // headlight out but leaves m_headlight as it was, which is how the new camera below knows
        // to get it back.
        SetCamera(nullptr);
        m_root->removeChild(m_userScene);
    }
    m_userScene = scene;
    SetDrawnInParts(m_drawInParts ? scene : nullptr, m_backgroundSep);
    if (!scene) {
        m_backgroundSep->setSceneAndCamera(nullptr, nullptr);
        return;
    }
    m_paneKind = paneKind;
    m_root->addChild(scene);

    SoCamera *camera;
    if (paneKind == PaneMain) {
        camera = new SoPerspectiveCamera;
        camera->position.setValue(0, 1.6f, 5);
    } else {
        camera = new SoOrthographicCamera;
    }
    m_cameraType = camera->getTypeId();
    // Place 1 is right after the style switch and ahead of the background, environment and world,
    // so all three are drawn through this camera. The headlight then goes in at place 2.
    m_root->insertChild(camera, 1);
    m_camera = camera;
    m_camera->ref();
    m_ownCamera = true;
    // The headlight follows the new camera when it was on.
    if (m_headlight)
        setHeadlightPlaced(true);

    holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
    std::unique_ptr<BindableSearch> own;
    // A search handed in is used if it ran on this very scene and got to its end; otherwise a full
    // one is run here without a time limit. `own` is declared outside the block because it holds
    // the references to the nodes bound below.
    if (!found || found->Root() != scene || !found->Done()) {
        own = std::make_unique<BindableSearch>(scene);
        own->Run(-1);
        found = own.get();
    }
    if (SoNode *vp = found->Viewpoint()) {
        // BindViewpoint lets go of the viewpoint when set_bind is off, so the first one in the
        // world is switched on before the call. The fog below is treated the same way, while a
        // background is shown just when its own set_bind is on.
        static_cast<MwViewpoint *>(vp)->set_bind = TRUE;
        BindViewpoint(vp);
    }
    // Saved after the viewpoint has been applied, so that home is the view the world opens with
    // and not the camera's starting values.
    SaveHomePosition();
    if (SoNode *bg = found->Background())
        BindBackground(bg);
    if (SoNode *fog = found->Fog()) {
        static_cast<MwFog *>(fog)->set_bind = TRUE;
        BindFog(fog);
    }
    m_backgroundSep->setSceneAndCamera(scene, m_camera);
    updateActivation();
}

// A world given through the render area's own entry shows as in the main pane.
void QbBuildViewer::SetSceneGraph(SoNode *scene) { SetSceneGraph(scene, PaneMain); }

// Swaps the camera in use without adding the new one to the graph; SetSceneGraph and
// ToggleCameraType place theirs themselves. The headlight is taken out and put back around the
// change, and it is put back if the new camera can be found under m_root. Null leaves the viewer
// without a camera. A camera given here is moved to (0, 1.6, 5), and that becomes home.
void QbBuildViewer::SetCamera(SoCamera *camera)
{
    if (camera == m_camera)
        return;
    const bool headlight = m_headlight, viewing = m_viewing;
    if (m_camera) {
        if (headlight)
            setHeadlightPlaced(false);
        m_viewing = false;
        // A camera the viewer did not place belongs to whoever put it in the graph, so it stays
        // there and merely loses this reference.
        if (m_ownCamera)
            m_root->removeChild(m_camera);
        m_camera->unref();
        m_camera = nullptr;
        m_ownCamera = false;
    }
    m_camera = camera;
    if (camera) {
        camera->ref();
        camera->position.setValue(0, 1.6f, 5);
        if (headlight)
            setHeadlightPlaced(true);
        SaveHomePosition();
        if (m_userScene)
            m_backgroundSep->setSceneAndCamera(m_userScene, camera);
    }
    m_viewing = viewing;
}

// Records the type and leaves the current camera alone. Types that are neither perspective nor
// orthographic are ignored.
void QbBuildViewer::SetCameraType(SoType type)
{
    if (type.isDerivedFrom(SoPerspectiveCamera::getClassTypeId()) ||
        type.isDerivedFrom(SoOrthographicCamera::getClassTypeId()))
        m_cameraType = type;
}

// In the main pane a bound viewpoint decides the view, so showing everything means going back to
// it and dropping the user's offsets. Otherwise the camera is fitted to the world's box, taken
// from m_worldBox when there is one, as that spares a walk through the whole world.
void QbBuildViewer::ViewAll()
{
    if (!m_camera)
        return;
    if (m_paneKind == PaneMain && m_boundViewpoint) {
        BindViewpoint(m_boundViewpoint);
        return;
    }
    if (m_userScene) {
        SbBox3f box;
        if (m_worldBox) {
            box = m_worldBox->project();
        } else {
            // A pane that has no room of its own yet (a layout folds it away)
            // still has the size it had before: its camera fits the world as
            // for a square pane, not for a passing shape.
            const bool sized = window() && window()->isVisible() && surfaceWidth() > 0 && surfaceHeight() > 0;
            m_bboxAction->setViewportRegion(sized || !window() ? viewport() : SbViewportRegion(1, 1));
            m_bboxAction->apply(m_userScene);
            box = m_bboxAction->getBoundingBox();
        }
        // An empty world leaves the camera where it is.
        if (!box.isEmpty()) {
            m_camera->viewBoundingBox(box, m_camera->aspectRatio.getValue(), 1.0f);
            if (isOrthographic(m_camera)) {
                // The library puts an orthographic camera on the scene's bounding
                // sphere, so the near plane (0.35, see AdjustCameraClippingPlanes)
                // would cut away whatever faces the camera. Stepping back along
                // the view does not change an orthographic picture.
                const float back = 1.0f;
                SbVec3f dir;
                m_camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
                m_camera->position = m_camera->position.getValue() - dir * back;
                // The focal distance grows by the same step, so the focal point stays put. A
                // camera at z = 8 looking down -Z with focal distance 8 goes to z = 9 with
                // distance 9, and both look at z = 0. SpinCamera turns about that point.
                m_camera->focalDistance = m_camera->focalDistance.getValue() + back;
            }
        }
    }
    // Fitting the box also sets near and far planes to suit that box; this puts the fixed
    // distances back.
    AdjustCameraClippingPlanes();
    m_camera->touch();
}

// m_homeHeight holds an angle in radians for a perspective camera and a height in world units for
// an orthographic one, so the value is meaningful just for the type it was read from.
void QbBuildViewer::SaveHomePosition()
{
    if (!m_camera)
        return;
    m_homePosition = m_camera->position.getValue();
    m_homeOrientation = m_camera->orientation.getValue();
    m_homeNear = m_camera->nearDistance.getValue();
    m_homeFar = m_camera->farDistance.getValue();
    m_homeFocal = m_camera->focalDistance.getValue();
    if (isPerspective(m_camera))
        m_homeHeight = static_cast<SoPerspectiveCamera *>(m_camera)->heightAngle.getValue();
    else if (isOrthographic(m_camera))
        m_homeHeight = static_cast<SoOrthographicCamera *>(m_camera)->height.getValue();
}

// A bound viewpoint counts as home and is bound again, which clears the offsets built up by
// moving. The saved values are used when there is none.
void QbBuildViewer::ResetToHomePosition()
{
    if (!m_camera)
        return;
    if (m_boundViewpoint) {
        BindViewpoint(m_boundViewpoint);
        return;
    }
    m_camera->position = m_homePosition;
    m_camera->orientation = m_homeOrientation;
    if (isPerspective(m_camera))
        static_cast<SoPerspectiveCamera *>(m_camera)->heightAngle = m_homeHeight;
    else if (isOrthographic(m_camera))
        static_cast<SoOrthographicCamera *>(m_camera)->height = m_homeHeight;
    AdjustCameraClippingPlanes();
    m_camera->touch();
}

// Moves the headlight group in or out of the graph and leaves m_headlight to the caller. Switching
// on finds the camera's parent and inserts right behind the camera: with the camera at index 1 the
// light lands at 2. The findChild test keeps it from being inserted twice. If the node searched
// for is absent or has no parent, nothing changes.
void QbBuildViewer::setHeadlightPlaced(bool on)
{
    SoSearchAction sa;
    sa.setNode(on ? static_cast<SoNode *>(m_camera) : static_cast<SoNode *>(m_headlightGroup));
    sa.apply(m_root);
    SoPath *path = sa.getPath();
    if (!path || path->getLength() < 2)
        return;
    SoGroup *parent = static_cast<SoGroup *>(path->getNodeFromTail(1));
    if (on) {
        if (parent->findChild(m_headlightGroup) < 0)
            parent->insertChild(m_headlightGroup, path->getIndexFromTail(0) + 1);
    } else {
        parent->removeChild(m_headlightGroup);
    }
}

void QbBuildViewer::SetHeadlight(bool on)
{
    // Without a camera there is nowhere to put the light, so the wish is just remembered and
    // SetSceneGraph acts on it later. With a camera, the flag changes only when the place in the
    // graph is found, so flag and graph agree.
    if (!m_camera || on == m_headlight) {
        m_headlight = on;
        return;
    }
    SoSearchAction sa;
    sa.setNode(on ? static_cast<SoNode *>(m_camera) : static_cast<SoNode *>(m_headlightGroup));
    sa.apply(m_root);
    if (!sa.getPath())
        return;
    m_headlight = on;
    setHeadlightPlaced(on);
}

void QbBuildViewer::SetBufferingType(int type) { m_bufferingType = type; }

void QbBuildViewer::SetDoubleBuffer(bool on) { SetBufferingType(on ? 1 : 0); }

void QbBuildViewer::SetViewing(bool on) { m_viewing = on; }

void QbBuildViewer::SetViewerMode(int mode)
{
    m_mode = mode;
    SetViewing(mode == 3);
}

// Copies the values field by field, so each pane keeps its own camera node. The types must be
// equal, because the last field, an angle or a height, exists in one kind or the other. The saved
// home is not changed.
void QbBuildViewer::ChangeCameraValues(SoCamera *camera)
{
    if (!m_camera || !camera || camera->getTypeId() != m_camera->getTypeId())
        return;
    m_camera->position = camera->position.getValue();
    m_camera->orientation = camera->orientation.getValue();
    m_camera->nearDistance = camera->nearDistance.getValue();
    m_camera->farDistance = camera->farDistance.getValue();
    m_camera->focalDistance = camera->focalDistance.getValue();
    if (isPerspective(camera))
        static_cast<SoPerspectiveCamera *>(m_camera)->heightAngle =
            static_cast<SoPerspectiveCamera *>(camera)->heightAngle.getValue();
    else if (isOrthographic(camera))
        static_cast<SoOrthographicCamera *>(m_camera)->height =
            static_cast<SoOrthographicCamera *>(camera)->height.getValue();
}

void QbBuildViewer::ToggleCameraType()
{
    if (!m_camera)
        return;
    const float f = m_camera->focalDistance.getValue();
    SoCamera *camera;
    if (isPerspective(m_camera)) {
        auto *ortho = new SoOrthographicCamera;
        const float a = static_cast<SoPerspectiveCamera *>(m_camera)->heightAngle.getValue();
        ortho->height = 2.0f * f * std::tan(a / 2.0f);
        camera = ortho;
    } else if (isOrthographic(m_camera)) {
        auto *persp = new SoPerspectiveCamera;
        const float h = static_cast<SoOrthographicCamera *>(m_camera)->height.getValue();
        persp->heightAngle = 2.0f * std::atan((h / 2.0f) / f);
        camera = persp;
    } else {
        return;
    }
    camera->ref();
    camera->viewportMapping = m_camera->viewportMapping.getValue();
    camera->position = m_camera->position.getValue();
    camera->orientation = m_camera->orientation.getValue();
    camera->aspectRatio = m_camera->aspectRatio.getValue();
    camera->nearDistance = m_camera->nearDistance.getValue();
    camera->farDistance = m_camera->farDistance.getValue();
    camera->focalDistance = f;
    const int index = m_root->findChild(m_camera);
    // Replacing in place keeps the camera behind the style nodes and ahead of the headlight and
    // background.
    if (index >= 0)
        m_root->replaceChild(index, camera);
    m_camera->unref();
    m_camera = camera;
    m_ownCamera = true;
    m_cameraType = camera->getTypeId();
    // The background is drawn with the camera in use.
    if (m_userScene)
        m_backgroundSep->setSceneAndCamera(m_userScene, camera);
}

void QbBuildViewer::AdjustCameraClippingPlanes()
{
    if (!m_camera)
        return;
    // The planes are only ever set to the same two distances: once both
    // hold, the box could change nothing, and with thousands of top-level
    // nodes reading it costs tens of milliseconds after every edit.
    if (m_camera->nearDistance.getValue() == kNearDistance && m_camera->farDistance.getValue() == kFarDistance)
        return;
    // `m` goes from world to camera space: move the camera to the origin first, then undo its
    // orientation. In the other order the translation would be turned too.
    SbMatrix m;
    m.setTranslate(-m_camera->position.getValue());
    SbMatrix r;
    r.setRotate(m_camera->orientation.getValue().inverse());
    m.multRight(r);
    // TRUE when some of `xf` lies in front of the camera.
    const auto inFront = [&m](SbXfBox3f xf) {
        if (xf.isEmpty())
            return false;
        xf.transform(m);
        // The camera looks down -Z, so the box's smallest z is its farthest point in front. A box
        // from z -20 to 3 gives 20 and counts as in front; one from 2 to 8 gives -2 and lies
        // wholly behind.
        return !(-xf.project().getMin()[2] < 0);
    };
    // The world is part of what the pane shows: in front of the camera, it
    // sets the planes without the rest.
    if (!(m_worldBox && inFront(*m_worldBox))) {
        m_bboxAction->setViewportRegion(viewport());
        m_bboxAction->apply(m_root);
        if (!inFront(m_bboxAction->getXfBoundingBox()))
            return;   // nothing, or wholly behind the camera
    }
    setIfDifferent(m_camera->nearDistance, kNearDistance);
    setIfDifferent(m_camera->farDistance, kFarDistance);
}

void QbBuildViewer::PlacePaneCamera()
{
    if (!m_camera)
        return;
    switch (m_paneKind) {
    case PaneMain:
        if (m_boundViewpoint) {
            m_boundViewpoint->set_bind = TRUE;
            BindViewpoint(m_boundViewpoint);
            return;
        }
        {
            // ViewAll may move the camera sideways, so x is read first. If the fit leaves the
            // camera closer than z = 10, it stands at its former x, at height 1.6 and z = 10.
            const float x = m_camera->position.getValue()[0];
            ViewAll();
            if (m_camera->position.getValue()[2] < 10)
                m_camera->position.setValue(x, 1.6f, 10);
        }
        break;
    case PaneTop:
        // The top, right and remaining panes drop the viewpoint, as RenderScene would otherwise
        // pull the camera back to it on the next frame.
        holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
        ViewAll();
        if (m_camera->position.getValue()[2] < 10)
            m_camera->position.setValue(0, 10, 0);
        // A quarter turn of -1.5708 about X takes the view direction from -Z to -Y, so from (0,
        // 10, 0) the camera looks straight down.
        m_camera->orientation = SbRotation(SbVec3f(1, 0, 0), -1.5708f);
        break;
    case PaneRight:
        holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
        // Called for the size of the view; the position and orientation it leaves are replaced
        // right after. From x = 10 a quarter turn about Y makes the camera look along -X.
        ViewAll();
        m_camera->position.setValue(10, 0, 0);
        m_camera->orientation = SbRotation(SbVec3f(0, 1, 0), 1.5708f);
        break;
    default:
        holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
        m_camera->position.setValue(0, 0, 10);
        break;
    }
    SaveHomePosition();
}

// --- drawing ----------------------------------------------------------------

void QbBuildViewer::SetDrawInParts(bool on)
{
    // The choice is kept so that SetSceneGraph can apply it to the next world; with no world yet,
    // null is passed on.
    m_drawInParts = on;
    SetDrawnInParts(on ? m_userScene : nullptr, m_backgroundSep);
}

// Follows a viewpoint that may have moved since the last frame. The offsets are taken off the
// camera to get the viewpoint's own placing, getWorldPosition updates that, and the offsets go
// back on. If the result is the same as before, the camera is not written and no further redraw is
// scheduled. Needs both a camera and a bound viewpoint.
void QbBuildViewer::placeAtViewpoint()
{
    SbRotation orientation = m_camera->orientation.getValue() * m_orientationOffset.inverse();
    SbVec3f position = m_camera->position.getValue() - m_positionOffset;
    m_boundViewpoint->getWorldPosition(orientation, position, m_userScene, viewport());
    setIfDifferent(m_camera->orientation, orientation * m_orientationOffset);
    setIfDifferent(m_camera->position, position + m_positionOffset);
}

void QbBuildViewer::RenderScene()
{
    // A later part of a frame is drawn as the first part set it up: one
    // camera for the whole frame, and the world's box (for the clipping
    // planes) worked out once.
    if (ContinuesFrame()) {
        renderStyled();
        return;
    }
    // The order matters: the clipping planes and the headlight both read the camera, so it has to
    // be in its final place first. The headlight copies the camera's orientation and so keeps
    // shining along the view.
    if (m_boundViewpoint && m_camera)
        placeAtViewpoint();
    if (m_autoClipping)
        AdjustCameraClippingPlanes();
    if (m_headlight && m_camera)
        setIfDifferent(m_headlightRotation->rotation, m_camera->orientation.getValue());
    renderStyled();
}

bool QbBuildViewer::hiddenLineDue() const
{
    const int i = m_interactiveStyle;
    if (m_stillStyle == StyleHiddenLine && (!m_interacting || i == 2 || i == 3 || i == 9))
        return true;
    return m_interacting && i == StyleHiddenLine;
}

// Hidden lines take two passes. The first fills the shapes in the background colour, which shows
// nothing but leaves their depth; the second draws the edges over it, and the depth test drops
// those behind a filled face.
void QbBuildViewer::renderStyled()
{
    if (!m_camera || !hiddenLineDue()) {
        renderFrame(clearBeforeRender, !GetNoDepthTest());
        return;
    }
    // The gap that lifts edges above their own faces: with the usual planes it is 0.35 / (50000 *
    // 40), about 0.000000175. Faces use the depth range from z to 1 and edges that from 0 to 1 -
    // z, so an edge lying in a face comes out slightly nearer and wins.
    const float z = m_camera->nearDistance.getValue() / (m_camera->farDistance.getValue() * 40.0f);
    // The passes change the override nodes without scheduling a redraw.
    const SbBool styleNotify = m_drawStyle->style.enableNotify(FALSE);
    const SbBool rgbNotify = m_baseColor->rgb.enableNotify(FALSE);
    m_drawStyle->style = SoDrawStyle::FILLED;
    m_baseColor->rgb = m_sceneManager->getBackgroundColor();
    m_baseColor->rgb.setIgnored(FALSE);
    takeGLState();
    glDepthRange(z, 1);
    m_sceneManager->render(clearBeforeRender, TRUE);
    m_drawStyle->style = SoDrawStyle::LINES;
    m_baseColor->rgb.setIgnored(TRUE);
    glDepthRange(0, 1 - z);
    // Neither the picture nor the depth buffer is cleared here, because this pass depends on the
    // depths left by the fill. The colour override is already ignored again, so edges keep the
    // world's own colours.
    m_sceneManager->render(FALSE, FALSE);
    glDepthRange(0, 1);
    m_drawStyle->style.enableNotify(styleNotify);
    m_baseColor->rgb.enableNotify(rgbNotify);
}

// Works from the style in force at the moment: the interactive one during an interaction, unless
// that is set to follow the still style.
bool QbBuildViewer::GetNoDepthTest()
{
    const int style = (m_interacting && m_interactiveStyle != StyleSameAsStill) ? m_interactiveStyle : m_stillStyle;
    return style == StyleBoundingBox || style == StyleLowResLines || style == StyleLowResPoints;
}

// --- draw styles ------------------------------------------------------------

void QbBuildViewer::ApplyDrawStyle(int style)
{
    if (style == StyleSameAsStill)
        style = m_stillStyle;
    m_appliedStyle = style;
    if (style == StyleAsIs) {
        m_styleSwitch->whichChild = SO_SWITCH_NONE;
        return;
    }
    m_styleSwitch->whichChild = SO_SWITCH_ALL;
    const bool lines = style == StyleLines || style == StyleBoundingBox || style == StyleLowResLines;
    const bool points = style == StylePoints || style == StyleLowResPoints;
    const bool shaded = style == StyleNoTexture || style == StyleLowComplexity;

    m_drawStyle->style.setIgnored(shaded ? TRUE : FALSE);
    if (lines)
        m_drawStyle->style = SoDrawStyle::LINES;
    else if (points)
        m_drawStyle->style = SoDrawStyle::POINTS;
    m_drawStyle->pointSize.setIgnored(points ? FALSE : TRUE);

    m_lightModel->model.setIgnored(shaded ? TRUE : FALSE);
    if (!shaded)
        m_lightModel->model = SoLightModel::BASE_COLOR;
    // The background colour is forced just for the first hidden-line pass, and renderStyled lifts
    // the ignore flag for that.
    m_baseColor->rgb.setIgnored(TRUE);

    const bool lowRes = style == StyleLowResLines || style == StyleLowResPoints;
    if (style == StyleBoundingBox)
        m_complexity->type = SoComplexity::BOUNDING_BOX;
    else if (lowRes)
        m_complexity->type = SoComplexity::OBJECT_SPACE;
    m_complexity->type.setIgnored(style == StyleBoundingBox || lowRes ? FALSE : TRUE);
    m_complexity->value.setIgnored(style == StyleLowComplexity || lowRes ? FALSE : TRUE);
}

// `which` 0 sets the style for a view at rest, anything else the one used during interaction. A
// change takes effect at once if that style is in force now, and otherwise when the interaction
// starts or ends. The still style cannot be set to StyleSameAsStill, which would refer to itself.
// StyleNoTexture as interactive style gives way to the still style unless that is 0.
void QbBuildViewer::SetDrawStyle(int which, int style)
{
    if (which == 0) {
        if (style == m_stillStyle || style == StyleSameAsStill)
            return;
        m_stillStyle = style;
        if (!m_interacting)
            ApplyDrawStyle(style);
        else if (m_interactiveStyle == StyleSameAsStill || (m_interactiveStyle == StyleNoTexture && style != 0))
            ApplyDrawStyle(style);
        else if (m_interactiveStyle == StyleNoTexture)
            ApplyDrawStyle(StyleNoTexture);
        return;
    }
    if (style == m_interactiveStyle)
        return;
    m_interactiveStyle = style;
    if (m_interacting) {
        if (style == StyleSameAsStill || (style == StyleNoTexture && m_stillStyle != 0))
            ApplyDrawStyle(m_stillStyle);
        else
            ApplyDrawStyle(style);
    }
}

// Changes the style just when the interactive one would look different from the still one.
// interactionFinished makes the same test, so a start that changed nothing is not followed by a
// needless change back. The two are reached through the callbacks registered in the constructor.
void QbBuildViewer::interactionStarted()
{
    m_interacting = true;
    const int i = m_interactiveStyle;
    if (!(i == StyleSameAsStill || i == m_stillStyle || (i == StyleNoTexture && m_stillStyle != 0)))
        ApplyDrawStyle(i);
}

void QbBuildViewer::interactionFinished()
{
    m_interacting = false;
    const int i = m_interactiveStyle;
    if (!(i == StyleSameAsStill || i == m_stillStyle || (i == StyleNoTexture && m_stillStyle != 0)))
        ApplyDrawStyle(m_stillStyle);
}

void QbBuildViewer::startCB(void *data, void *) { static_cast<QbBuildViewer *>(data)->interactionStarted(); }

void QbBuildViewer::finishCB(void *data, void *) { static_cast<QbBuildViewer *>(data)->interactionFinished(); }

// Interactions can overlap, so they are counted: a second one inside the first takes the count
// from 1 to 2 and back without any callback. The start callbacks run on the step from 0 to 1 and
// the finish callbacks on the step back to 0. Every increment needs its decrement, or the view
// stays in the interactive style.
void QbBuildViewer::InteractiveCountInc()
{
    if (++m_interactionCount == 1)
        m_startCallbacks->invokeCallbacks(this);
}

void QbBuildViewer::InteractiveCountDec()
{
    if (m_interactionCount == 0)
        return;
    if (--m_interactionCount == 0)
        m_finishCallbacks->invokeCallbacks(this);
}

// --- navigation -------------------------------------------------------------

void QbBuildViewer::ProcessEvent(const SoEvent *event)
{
    // In mode 3 events still go to the scene although SetViewerMode has turned viewing on. In
    // other modes they are held back while viewing is on.
    if (!m_viewing || m_mode == 3)
        SoMfcRenderArea::ProcessEvent(event);
}

void QbBuildViewer::SetNavigationState(int state)
{
    // On entering a spin the projector is given the point where it began, so the first SpinCamera
    // measures its turn from there and the view does not jump. Positions are fractions of the
    // pane: (100, 50) in a pane of 400 by 200 becomes (0.25, 0.25). A size of 0 counts as 1 to
    // avoid dividing by it.
    if (state == NavSpinning && m_navState != NavSpinning) {
        const SbVec2s size = viewport().getViewportSizePixels();
        m_projector->project(SbVec2f(float(m_anchor[0]) / float(size[0] > 0 ? size[0] : 1),
                                     float(m_anchor[1]) / float(size[1] > 0 ? size[1] : 1)));
    }
    m_navState = state;
}

// Where the bound viewpoint is now, without the user's offset. Needs a camera and a bound
// viewpoint, so callers check for both.
SbVec3f QbBuildViewer::viewpointPosition()
{
    SbRotation orientation;
    SbVec3f position = m_camera->position.getValue() - m_positionOffset;
    m_boundViewpoint->getWorldPosition(orientation, position, m_userScene, viewport());
    return position;
}

void QbBuildViewer::SpinCamera(const SbVec2f &normalizedPos)
{
    if (!m_camera)
        return;
    SbRotation rot;
    m_projector->projectAndGetRotation(normalizedPos, rot);
    // Dragging should turn the world with the pointer, but it is the camera that moves, so it
    // takes the opposite rotation.
    rot.invert();
    const float f = m_camera->focalDistance.getValue();
    const SbRotation oldOrientation = m_camera->orientation.getValue();
    SbVec3f dir;
    oldOrientation.multVec(SbVec3f(0, 0, -1), dir);
    // The camera swings round its focal point at an unchanged distance. From (0, 0, 5) with focal
    // distance 5 the point is the origin; after a quarter turn to look along -X the camera stands
    // at (5, 0, 0).
    const SbVec3f focalPoint = m_camera->position.getValue() + f * dir;
    const SbRotation newOrientation = rot * oldOrientation;
    newOrientation.multVec(SbVec3f(0, 0, -1), dir);
    const SbVec3f newPosition = focalPoint - f * dir;
    // The offsets are worked out anew from the viewpoint's present placing, so that
    // placeAtViewpoint arrives at exactly this orientation and position. Without this the next
    // frame would undo the spin.
    if (m_boundViewpoint) {
        SbRotation vpOrientation = oldOrientation * m_orientationOffset.inverse();
        SbVec3f vpPosition = m_camera->position.getValue() - m_positionOffset;
        m_boundViewpoint->getWorldPosition(vpOrientation, vpPosition, m_userScene, viewport());
        m_orientationOffset = vpOrientation.inverse() * newOrientation;
        m_positionOffset = newPosition - vpPosition;
    }
    m_camera->orientation = newOrientation;
    m_camera->position = newPosition;
}

// Moves the camera by `a` along one of its own axes (row 0 right, 1 up,
// 2 backwards of its orientation matrix); with a bound viewpoint the move is
// kept as an offset from it.
void QbBuildViewer::slideCamera(int axis, float a)
{
    SbMatrix mx;
    mx.setRotate(m_camera->orientation.getValue());
    const SbVec3f delta = a * SbVec3f(mx[axis][0], mx[axis][1], mx[axis][2]);
    if (m_boundViewpoint) {
        m_positionOffset += delta;
        m_camera->position = viewpointPosition() + m_positionOffset;
    } else {
        m_camera->position = m_camera->position.getValue() + delta;
    }
}

void QbBuildViewer::MoveForward(float a)
{
    if (!m_camera)
        return;
    // Moving an orthographic camera along its view would not change the picture, so the height is
    // scaled instead. Here a positive `a` widens the view: 1 doubles the height and -1 halves it.
    if (isOrthographic(m_camera)) {
        auto *ortho = static_cast<SoOrthographicCamera *>(m_camera);
        ortho->height = ortho->height.getValue() * std::pow(2.0f, a);
        return;
    }
    // Row 2 of the orientation points backwards, hence the minus sign.
    slideCamera(2, -a);
}

void QbBuildViewer::MoveRight(float a)
{
    if (m_camera)
        slideCamera(0, a);
}

void QbBuildViewer::MoveUp(float a)
{
    if (m_camera)
        slideCamera(1, a);
}

// Finds how deep the grabbed point lies so that PanBy can keep it under the pointer. A depth of 0
// means nothing was hit, and PanBy then uses the focal distance. An orthographic view needs no
// depth, as its scale is the same everywhere.
void QbBuildViewer::StartPan(const SbVec2s &pos)
{
    m_panDepth = 0;
    if (!m_camera || !isPerspective(m_camera))
        return;
    SoRayPickAction pick(viewport());
    pick.setPoint(pos);
    pick.setRadius(1.0f);
    pick.apply(m_root);
    if (SoPickedPoint *picked = pick.getPickedPoint()) {
        SbVec3f dir;
        m_camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
        // The depth is measured along the view direction, not as the straight distance, since that
        // is what sets the scale in perspective. From z = 10 looking down -Z, a hit at (3, 0, 2)
        // has depth 8.
        m_panDepth = (picked->getPoint() - m_camera->position.getValue()).dot(dir);
    }
}

void QbBuildViewer::PanBy(int dx, int dy)
{
    const SbVec2s size = viewport().getViewportSizePixels();
    if (!m_camera || size[1] <= 0 || (dx == 0 && dy == 0))
        return;
    // The height of the view at the depth that moves with the pointer, as
    // the camera fits it to the window (a narrow window widens the view
    // instead).
    const float aspect = viewport().getViewportAspectRatio();
    float height;
    if (isOrthographic(m_camera)) {
        height = static_cast<SoOrthographicCamera *>(m_camera)->height.getValue();
    } else if (isPerspective(m_camera)) {
        const float depth = m_panDepth > 0 ? m_panDepth : m_camera->focalDistance.getValue();
        height = 2.0f * depth * std::tan(static_cast<SoPerspectiveCamera *>(m_camera)->heightAngle.getValue() / 2.0f);
    } else {
        return;
    }
    if (aspect < 1.0f && aspect > 0.0f)
        height /= aspect;
    // World units per pixel: a view 10 high in a pane of 500 pixels gives 0.02, so a drag of 50
    // pixels to the right moves the camera 1 unit to the left and the world appears to follow the
    // pointer.
    const float perPixel = height / float(size[1]);
    slideCamera(0, -dx * perPixel);
    slideCamera(1, -dy * perPixel);
}

// A positive angle turns the view to the right. The rotation is applied before the camera's
// orientation, so it is about the camera's own up axis. With a bound viewpoint just the offset
// changes here, and placeAtViewpoint brings it to the camera on the next frame.
void QbBuildViewer::Turn(float angle)
{
    if (!m_camera)
        return;
    const SbRotation rot(SbVec3f(0, -1, 0), angle);
    if (m_boundViewpoint)
        m_orientationOffset = rot * m_orientationOffset;
    else
        m_camera->orientation = rot * m_camera->orientation.getValue();
}

bool QbBuildViewer::OnTimer(int timerId)
{
    // Setting ViewSuspendCount to 99 makes the next 101 ticks do nothing: each raises it by one,
    // and the tick that finds 199 sets it back to 0. This comes before the timer is identified, so
    // ticks of any timer count.
    if (ViewSuspendCount >= 99 && ViewSuspendCount <= 199) {
        ViewSuspendCount = ViewSuspendCount == 199 ? 0 : ViewSuspendCount + 1;
        return false;
    }
    if (timerId != FlyTimerId)
        return SoMfcRenderArea::OnTimer(timerId);
    if (!m_camera)
        return true;
    const float v = float(m_anchor[1] - m_current[1]);
    const float h = float(m_anchor[0] - m_current[0]);
    // The speed grows with the square of the drag, for fine control near the anchor, and v * |v|
    // keeps the sign. With m_speed 1, a drag of 10 pixels gives 0.02 per tick, one of 100 gives 2,
    // and one of -100 gives -2.
    const float F = m_speed * 0.002f * 0.1f * v * std::fabs(v);
    const float S = m_speed * 0.002f * 0.2f * h;
    const bool main = m_paneKind == PaneMain;
    switch (m_mode) {
    case 0:
        if (!main)
            MoveForward(F);
        break;
    case 1:
        if (main) {
            MoveForward(-F);
            // The division takes the speed back out of S, so turning does not depend on m_speed,
            // which must not be 0. Dragging 100 pixels to the right makes h -100 and turns the
            // view 0.04 radians to the right per tick.
            Turn(-S / m_speed);
        } else {
            MoveForward(F);
        }
        break;
    case 2:
        // Panning follows the pointer as it moves (PanBy), not the time
        // the button is held.
        break;
    default:
        break;
    }
    return true;
}

// --- seeking ----------------------------------------------------------------

void QbBuildViewer::SetSeekMode(bool on)
{
    if (!m_viewing)
        return;
    // An attached sensor is the sign of a seek under way. Ending it gives back one interaction
    // count, so whoever attaches the sensor must have raised the count; the test keeps a second
    // call from lowering it again.
    if (!on && m_seekSensor->getAttachedField()) {
        m_seekSensor->detach();
        m_seekSensor->unschedule();
        InteractiveCountDec();
    }
    m_navState = on ? NavSeek : NavIdle;
}

void QbBuildViewer::InterpolateSeek(float t)
{
    if (!m_camera)
        return;
    // Eases in and out: t of 0, 0.25, 0.5 and 1 give about 0, 0.15, 0.5 and 1. Position and
    // orientation share the fraction, so both arrive together.
    const float f = 0.5f - 0.5f * std::cos(kPi * t);
    m_camera->position = m_seekStartPosition + f * (m_seekTargetPosition - m_seekStartPosition);
    m_camera->orientation = SbRotation::slerp(m_seekStartOrientation, m_seekTargetOrientation, f);
}

void QbBuildViewer::seekSensorCB(void *data, SoSensor *)
{
    auto *viewer = static_cast<QbBuildViewer *>(data);
    const double elapsed = (SbTime::getTimeOfDay() - viewer->m_seekStartTime).getValue();
    float t = float(elapsed / viewer->m_seekAnimationTime);
    // With no time measured yet, a small first step is taken so that the camera starts to move and
    // the seek continues.
    if (elapsed <= 0)
        t = 1.0f / 72.0f;
    // Values within 0.0001 of the end are set to exactly 1. The camera thus lands on the target
    // itself, and the comparison with 1.0f below is reliable.
    if (t > 1.0f || t + 0.0001f > 1.0f)
        t = 1.0f;
    viewer->InterpolateSeek(t);
    if (t == 1.0f)
        viewer->SetSeekMode(false);
}

// --- bindable nodes ---------------------------------------------------------

void QbBuildViewer::BindNode(SoNode *node)
{
    if (!node)
        return;
    if (node->isOfType(MwBackground::getClassTypeId()))
        BindBackground(node);
    else if (node->isOfType(MwViewpoint::getClassTypeId()))
        BindViewpoint(node);
    else if (node->isOfType(MwFog::getClassTypeId()))
        BindFog(node);
}

// A null node, one of another type, or a background whose set_bind is off all clear the
// background. The camera is touched to ask for a redraw.
void QbBuildViewer::BindBackground(SoNode *node)
{
    MwBackground *bg = node && node->isOfType(MwBackground::getClassTypeId()) ? static_cast<MwBackground *>(node)
                                                                              : nullptr;
    m_backgroundSep->setBackground(bg && bg->set_bind.getValue() ? bg : nullptr);
    if (m_camera)
        m_camera->touch();
}

// Binding puts the camera at the viewpoint and clears the offsets, so that earlier moves are not
// added to the new place. An orthographic camera cannot take a viewpoint: the request is passed
// over and any present binding stays. A null node, another type or set_bind off releases what is
// bound.
void QbBuildViewer::BindViewpoint(SoNode *node)
{
    MwViewpoint *vp = node && node->isOfType(MwViewpoint::getClassTypeId()) ? static_cast<MwViewpoint *>(node)
                                                                            : nullptr;
    if (vp && m_camera) {
        if (vp->set_bind.getValue()) {
            if (isPerspective(m_camera)) {
                vp->applyToCamera(m_userScene, m_camera, viewport());
                m_positionOffset.setValue(0, 0, 0);
                m_orientationOffset = SbRotation::identity();
                holdBound(m_boundViewpoint, vp);
            }
        } else {
            holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
        }
    } else {
        holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
    }
    if (m_camera)
        m_camera->touch();
}

// The group holds one environment at a time, so the old one is removed before the new one goes in.
// Unbinding puts a plain SoEnvironment in its place, but just when the node is the fog now bound;
// switching off some other fog changes nothing.
void QbBuildViewer::BindFog(SoNode *node)
{
    MwFog *fog = node && node->isOfType(MwFog::getClassTypeId()) ? static_cast<MwFog *>(node) : nullptr;
    if (fog && fog->set_bind.getValue()) {
        m_envGroup->removeAllChildren();
        SoEnvironment *env = fog->getEnvironment();
        // The three factors are squared, linear and constant, so light does not weaken with
        // distance.
        env->attenuation.setValue(0, 0, 1);
        m_envGroup->addChild(env);
        holdBound(m_boundFog, fog);
    } else if (fog && fog == m_boundFog) {
        m_envGroup->removeAllChildren();
        SoEnvironment *env = new SoEnvironment;
        env->attenuation.setValue(0, 0, 1);
        m_envGroup->addChild(env);
        holdBound(m_boundFog, static_cast<MwFog *>(nullptr));
    }
    if (m_camera)
        m_camera->touch();
}

// Reads set_bind but does not change it, so a node that is hidden and shown again can take up its
// former binding.
void QbBuildViewer::ShowBindable(SoNode *node, bool shown)
{
    if (!node)
        return;
    if (node->isOfType(MwBackground::getClassTypeId())) {
        auto *bg = static_cast<MwBackground *>(node);
        if (shown || bg != m_backgroundSep->getBackground()) {
            if (bg->set_bind.getValue())
                m_backgroundSep->setBackground(bg);
        } else {
            m_backgroundSep->setBackground(nullptr);
        }
    } else if (node->isOfType(MwViewpoint::getClassTypeId())) {
        if (shown)
            BindViewpoint(node);
        else
            holdBound(m_boundViewpoint, static_cast<MwViewpoint *>(nullptr));
    } else if (node->isOfType(MwFog::getClassTypeId())) {
        auto *fog = static_cast<MwFog *>(node);
        if (shown && fog->set_bind.getValue()) {
            m_envGroup->removeAllChildren();
            m_envGroup->addChild(fog->getEnvironment());
            holdBound(m_boundFog, fog);
        } else if (!shown && fog == m_boundFog) {
            m_envGroup->removeAllChildren();
            m_envGroup->addChild(new SoEnvironment);
            holdBound(m_boundFog, static_cast<MwFog *>(nullptr));
        }
    }
    if (m_camera)
        m_camera->touch();
}

// Outside the main pane modes 0 and 1 share one cursor, just as OnTimer does the same thing for
// both there. Modes not listed keep id 0. The cursor is returned as well, so it is available even
// when there is no window to set it on.
QCursor QbBuildViewer::SetModeCursor()
{
    const bool main = m_paneKind == PaneMain;
    int id = 0;
    switch (m_mode) {
    case 0: id = main ? 231 : 230; break;
    case 1: id = main ? 229 : 230; break;
    case 2: id = 228; break;
    case 4: id = 286; break;
    case 5: id = 287; break;
    default: break;
    }
    const QCursor cursor = qbCursor(id);
    if (window())
        window()->setCursor(cursor);
    return cursor;
}
