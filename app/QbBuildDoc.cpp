#include "app/QbBuildDoc.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/QbBuildApp.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "core/MwRuntime.h"
#include "platform/AppGlobals.h"
#include "platform/Ui.h"

QbBuildDoc::QbBuildDoc() = default;

QbBuildDoc::~QbBuildDoc()
{
    if (m_root)
        m_root->unref();
}

void QbBuildDoc::setRoot(SoSeparator *root)
{
    if (root)
        root->ref();
    if (m_root)
        m_root->unref();
    m_root = root;
}

bool QbBuildDoc::OnNewDocument()
{
    setRoot(new SoSeparator);
    if (QbBuildApp *app = QbBuildApp::instance())
        if (QbMainFrame *f = app->mainFrame())
            f->setCurrentDoc(this);
    return true;
}

bool QbBuildDoc::OnOpenDocument(const QString &path)
{
    m_readJobPath = path;
    setPathName(path);
    if (childFrame)
        childFrame->setWindowTitle(path);
    setRoot(new SoSeparator);
    if (QbBuildApp *app = QbBuildApp::instance())
        if (QbMainFrame *f = app->mainFrame())
            f->setCurrentDoc(this);
    return true;
}

bool QbBuildDoc::SaveModified()
{
    if (!isModified())
        return true;
    const int saved = ViewSuspendCount;
    ViewSuspendCount = 99;
    const QString name = pathName().isEmpty() ? QStringLiteral("VRML") : title();
    const int answer = showMessage(QStringLiteral("Save changes to %1?").arg(name),
                                   MsgIcon::Exclamation, MsgYesNoCancel);
    ViewSuspendCount = saved;
    return answer != IdCancel;
}

void QbBuildDoc::OnCloseDocument()
{
    QbBuildApp::documentClosing = 1;
    if (QbBuildApp *app = QbBuildApp::instance())
        if (QbMainFrame *f = app->mainFrame())
        {
            if (f->currentDoc() == this)
                f->setCurrentDoc(nullptr);
            if (keyFrameView && f->keyFrameView == keyFrameView)
                f->keyFrameView = nullptr;
        }
    if (childFrame) {
        QbChildFrame *frame = childFrame.data();
        childFrame = nullptr;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->hide();
        frame->deleteLater();
    }
    QbBuildApp::documentClosing = 0;
    Document::OnCloseDocument();
}

bool QbBuildDoc::hasShapeNode() const
{
    if (!m_root)
        return false;
    SoType shape = MwRuntime::typeFromVrmlName("Shape");
    if (shape.isBad())
        return false;
    SoSearchAction search;
    search.setType(shape, TRUE);
    search.setInterest(SoSearchAction::FIRST);
    search.setSearchingAll(TRUE);
    search.apply(m_root);
    return search.getPath() != nullptr;
}
