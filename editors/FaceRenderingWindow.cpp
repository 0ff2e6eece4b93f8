/*
 * Fits a FaceSetScene into the common scene editor window. Create opens the scene on a node,
 * buildScene builds it later from inside a paint, and sceneShown then brings window and page in
 * line with its tools. Tool changes that come before the build are dropped, which is why
 * sceneShown asks the page to activate its tools again. The other methods pass through to the
 * scene or its model and give a neutral answer when there is no scene, as before Create or after a
 * failed build.
 */
#include "editors/FaceRenderingWindow.h"

#include "kit/SoMfcRenderArea.h"
#include "editors/RenderingPropPage.h"
#include "nodes/MwIndexedFaceSet.h"
#include "platform/Ui.h"

FaceRenderingWindow::FaceRenderingWindow(QWidget *parent) : SceneEditorWindow(parent) {}

// Done here because virtual calls made from the base destructor would no longer reach this class's
// overrides.
FaceRenderingWindow::~FaceRenderingWindow() { FaceRenderingWindow::ReleaseScene(); }

bool FaceRenderingWindow::Create(QWidget *parent, MwIndexedFaceSet *node, SoNode *activeScene)
{
    if (!node)
        return false;
    m_scene = std::make_unique<FaceSetScene>();
    // The window joins the parent only once the scene has opened; a failure leaves m_scene null.
    if (!m_scene->Open(node, activeScene)) {
        m_scene.reset();
        return false;
    }
    adopt(parent);
    return true;
}

bool FaceRenderingWindow::buildScene()
{
    try {
        m_scene->Build(windowRegion());
    } catch (...) {
        // Building runs inside a paint: the window stays empty rather than
        // letting the failure unwind through the event loop.
        showMessage(QStringLiteral("Constructing face rendering window"), MsgIcon::Stop, MsgOk);
        // Dropping the half-built scene makes later calls behave as if none had been opened.
        m_scene.reset();
        return false;
    }
    return true;
}

void FaceRenderingWindow::sceneShown()
{
    // The scene's own starting tool is taken over first, so the page's choice below can still
    // replace it.
    m_mode = m_scene->mode();
    m_subMode = m_scene->subMode();
    // A page shown before the first paint could not set its tool yet.
    if (RenderingPropPage *p = page())
        p->ActivateTools();
}

void FaceRenderingWindow::SetMode(int mode)
{
    // Window and scene change together or not at all, so m_mode does not get ahead of a scene that
    // cannot take the tool yet.
    if (m_scene && m_scene->built()) {
        m_mode = mode;
        m_scene->SetMode(mode);
    }
}

void FaceRenderingWindow::SetSubMode(int subMode)
{
    if (m_scene && m_scene->built()) {
        m_subMode = subMode;
        m_scene->SetSubMode(subMode);
    }
}

void FaceRenderingWindow::ShowFaces(bool show)
{
    if (m_scene)
        m_scene->ShowFaces(show);
}

void FaceRenderingWindow::OnWindowPlaced()
{
    // Queued, so the signal goes out after the current event is finished; with this as context, Qt
    // drops the call if the window is gone by then.
    if (m_scene && !m_scene->model().pointsOwn() && parentWidget())
        QMetaObject::invokeMethod(this, [this] { emit windowPlacedReply(); }, Qt::QueuedConnection);
}

bool FaceRenderingWindow::PaintToolReplacesColors(int mode)
{
    return m_scene && m_scene->built() && m_scene->model().PaintBindingReplacesColors(mode);
}

void FaceRenderingWindow::SetCreateNewFaces(bool on)
{
    if (m_scene)
        m_scene->SetCreateNewFaces(on);
}

bool FaceRenderingWindow::ApplyPrimitive(int type)
{
    // FALSE means either that there is no scene or that the scene refused.
    return m_scene && m_scene->ApplyPrimitive(type);
}

FaceSetProperties FaceRenderingWindow::GetProperties() const
{
    // Without a scene the defaults are returned: crease angle "-1" and all flags false.
    return m_scene ? m_scene->model().GetProperties() : FaceSetProperties();
}

void FaceRenderingWindow::SetProperties(const FaceSetProperties &in)
{
    if (m_scene)
        m_scene->SetProperties(in);
}

void FaceRenderingWindow::FinishEditing(MwIndexedFaceSet *node)
{
    if (m_scene)
        m_scene->model().FinishEditing(node);
}

void FaceRenderingWindow::Cancel()
{
    if (m_scene)
        m_scene->model().Cancel();
}

MwIndexedFaceSet *FaceRenderingWindow::GetNode() const
{
    return m_scene ? m_scene->node() : nullptr;
}

MwIndexedFaceSet *FaceRenderingWindow::GetBackup() const
{
    return m_scene ? m_scene->model().GetBackup() : nullptr;
}

bool FaceRenderingWindow::pointsOwn() const
{
    return m_scene && m_scene->model().pointsOwn();
}
