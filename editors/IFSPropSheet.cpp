/*
 * Gives the general property sheet its face-set parts: the page, the editing window and the calls
 * that finish or cancel an edit. The accessors cast the base class's pointers unchecked, relying
 * on this class having created the page and the window itself.
 */
#include "editors/IFSPropSheet.h"

#include "editors/FaceRenderingWindow.h"
#include "editors/IFSFacePage.h"
#include "nodes/MwIndexedFaceSet.h"
#include "platform/Ui.h"

std::function<SoNode *()> IFSPropSheet::activeViewScene;

IFSPropSheet::IFSPropSheet(const QString &caption, MwIndexedFaceSet *node, QWidget *parent, int selectPage,
                           SoNode *activeScene)
    : EditorPropertySheet(caption, QStringLiteral("IFSPropSheet"), node, new IFSFacePage, parent, selectPage),
      m_activeScene(activeScene)
{
    // A scene passed in wins; otherwise the function is asked once, here.
    if (!m_activeScene && activeViewScene)
        m_activeScene = activeViewScene();
}

// Done here because, once the base destructor runs, virtual calls no longer reach this class's
// overrides.
IFSPropSheet::~IFSPropSheet() { DestroyEditor(); }

MwIndexedFaceSet *IFSPropSheet::node() const { return static_cast<MwIndexedFaceSet *>(m_node); }

FaceRenderingWindow *IFSPropSheet::window() const { return static_cast<FaceRenderingWindow *>(m_window); }

IFSFacePage *IFSPropSheet::facePage() const { return static_cast<IFSFacePage *>(m_shape); }

EditorWindow *IFSPropSheet::createWindow(SoNode *node)
{
    auto *window = new FaceRenderingWindow;
    if (window->Create(this, static_cast<MwIndexedFaceSet *>(node), m_activeScene))
        return window;
    // A window that could not be set up is deleted at once, so the caller gets either a working
    // window or nullptr.
    delete window;
    return nullptr;
}

SoNode *IFSPropSheet::windowNode() const { return window()->GetNode(); }

void IFSPropSheet::DestroyEditor()
{
    OnDestroy();
    releaseNode();
}

void IFSPropSheet::finishEditing() { window()->FinishEditing(window()->GetNode()); }

void IFSPropSheet::cancelEditing() { window()->Cancel(); }
