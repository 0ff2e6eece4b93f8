/*
 * Writes a node, path or path list as scene text, puts it on the clipboard with a picture, and
 * reads such text back. The public Copy overloads note their argument in m_copyType and the
 * matching pointer, then call the text overload, which calls PlaceBitmapOnClipboard while those
 * notes still stand; they are cleared afterwards. Paste parses the clipboard's bytes into paths
 * and rewrites them as m_ascii. GetBinaryBuffer derives the binary form from m_ascii on demand, so
 * code that changes m_ascii must also clear m_binary.
 */
#include "kit/SoMfcClipboardHelper.h"

#include "kit/SoMfcRenderArea.h"

#include <Inventor/SbColor.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/nodes/SoNode.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <memory>

const char *const SoMfcClipboardHelper::FormatName = "TKG Inventor Scene";

namespace {

// SoOutput calls this when its buffer is full; realloc may move the block, so the pointer first
// given to setBuffer can go stale.
void *growBuffer(void *ptr, size_t size) { return std::realloc(ptr, size); }

// Scene text written by the library's write action.
std::string writeScene(bool binary, const std::function<void(SoWriteAction &)> &apply)
{
    SoOutput out;
    out.setBuffer(std::malloc(1024), 1024, growBuffer);
    out.setBinary(binary ? TRUE : FALSE);
    {
        SoWriteAction wa(&out);
        apply(wa);
    }
    // Asks for the buffer's present address, since growBuffer may have moved it; this is the block
    // to free below.
    void *buf = nullptr;
    size_t size = 0;
    out.getBuffer(buf, size);
    // The explicit size matters for binary output, which may hold zero bytes.
    std::string text(static_cast<const char *>(buf), size);
    out.resetBuffer();
    std::free(buf);
    return text;
}

std::string writePaths(const SoPathList &paths, bool binary)
{
    return writeScene(binary, [&paths](SoWriteAction &wa) { wa.apply(paths); });
}

// Reads scene text back; every top-level node becomes a path of its own.
std::unique_ptr<SoPathList> readPaths(const std::string &text)
{
    auto list = std::make_unique<SoPathList>();
    SoInput in;
    in.setBuffer(text.data(), text.size());
    for (;;) {
        SoBase *base = nullptr;
        // A read error ends the loop just as the end of input does; the paths read before it stay
        // in the list.
        if (!SoDB::read(&in, base) || !base)
            break;
        if (base->isOfType(SoPath::getClassTypeId())) {
            list->append(static_cast<SoPath *>(base));
        } else if (base->isOfType(SoNode::getClassTypeId())) {
            list->append(new SoPath(static_cast<SoNode *>(base)));
        } else {
            // A new object has no references; this pair takes the count back to zero, which
            // deletes it.
            base->ref();
            base->unref();
        }
    }
    return list;
}

}  // namespace

SoMfcClipboardHelper::SoMfcClipboardHelper(SoMfcRenderArea *view, SoGLRenderAction *action)
    : m_view(view), m_action(action)
{
}

SoMfcClipboardHelper::~SoMfcClipboardHelper() { delete m_action; }

void SoMfcClipboardHelper::Copy(SoNode *node)
{
    if (!node)
        return;
    m_copyType = 1;
    m_copyNode = node;
    // Holds the node while the write and picture actions ref and unref it; unrefNoDelete then
    // gives the count back without deleting a node that came in with no references.
    node->ref();
    Copy(writeScene(false, [node](SoWriteAction &wa) { wa.apply(node); }));
    node->unrefNoDelete();
    m_copyType = 0;
    m_copyNode = nullptr;
}

void SoMfcClipboardHelper::Copy(SoPath *path)
{
    if (!path || path->getLength() == 0)
        return;
    m_copyType = 2;
    m_copyPath = path;
    path->ref();
    Copy(writeScene(false, [path](SoWriteAction &wa) { wa.apply(path); }));
    path->unrefNoDelete();
    m_copyType = 0;
    m_copyPath = nullptr;
}

void SoMfcClipboardHelper::Copy(SoPathList *paths)
{
    if (!paths || paths->getLength() == 0)
        return;
    m_copyType = 3;
    m_copyList = paths;
    Copy(writePaths(*paths, false));
    m_copyType = 0;
    m_copyList = nullptr;
}

void SoMfcClipboardHelper::Copy(const std::string &text)
{
    if (text.empty())
        return;
    m_ascii = text;
    m_binary.clear();
    auto *mime = new QMimeData;
    const QByteArray bytes(text.data(), int(text.size()));
    mime->setData(QString::fromLatin1(FormatName), bytes);
    mime->setText(QString::fromLatin1(bytes));
    m_snapshot = PlaceBitmapOnClipboard();
    if (!m_snapshot.isNull())
        mime->setImageData(m_snapshot);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool SoMfcClipboardHelper::Paste(PasteCallback callback, void *userData)
{
    m_callback = callback;
    m_userData = userData;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(FormatName);
    if (!mime || !mime->hasFormat(format))
        return false;
    const QByteArray bytes = mime->data(format);
    std::unique_ptr<SoPathList> paths = readPaths(std::string(bytes.constData(), size_t(bytes.size())));
    // Written anew from the parsed paths, so m_ascii may differ from the clipboard's bytes.
    m_ascii = writePaths(*paths, false);
    m_binary.clear();
    if (callback)
        callback(userData, paths.get());
    return true;
}

const std::string &SoMfcClipboardHelper::GetBinaryBuffer()
{
    if (m_binary.empty() && !m_ascii.empty()) {
        std::unique_ptr<SoPathList> paths = readPaths(m_ascii);
        m_binary = writePaths(*paths, true);
    }
    return m_binary;
}

QImage SoMfcClipboardHelper::PlaceBitmapOnClipboard()
{
    if (!m_view)
        return QImage();
    SoSceneManager *sm = m_view->GetSceneManager();
    const SbViewportRegion &region = sm->getGLRenderAction()->getViewportRegion();
    int w = m_view->surfaceWidth(), h = m_view->surfaceHeight();
    // Without a usable surface size the picture takes the window size of the view's viewport
    // region.
    if (w <= 0 || h <= 0) {
        w = region.getWindowSize()[0];
        h = region.getWindowSize()[1];
    }
    SoNode *scene = sm->getSceneGraph();
    SoMfcGLBase base(m_view->GetNoDepthTest());
    if (!scene || !base.CreateMemory(w, h))
        return QImage();
    base.InitGL();
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits)
        glDepthFunc(GL_LEQUAL);
    const SbVec2s origin = region.getViewportOriginPixels(), size = region.getViewportSizePixels();
    glViewport(origin[0], origin[1], size[0], size[1]);
    const SbColor &bg = sm->getBackgroundColor();
    glClearColor(bg[0], bg[1], bg[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | (depthBits ? GL_DEPTH_BUFFER_BIT : 0));

    if (!m_action)
        m_action = new SoGLRenderAction(region);
    m_action->setViewportRegion(region);
    // Render caches belong to a GL context, so the action must be told which one it draws in.
    m_action->setCacheContext(base.cacheContext());

    // Draws the path from the scene to each copied node that the scene holds.
    auto drawNode = [this, scene](SoNode *node) {
        if (!node)
            return;
        // The search stops at the first path found, so a node used several times is drawn once.
        // Starting at the scene's root brings in the camera, lights and transforms before it; a
        // node outside the scene draws nothing.
        SoSearchAction sa;
        sa.setNode(node);
        sa.apply(scene);
        if (SoPath *found = sa.getPath()) {
            found->ref();
            m_action->apply(found);
            found->unref();
        }
    };
    if (m_copyType == 1)
        drawNode(m_copyNode);
    else if (m_copyType == 2)
        drawNode(m_copyPath->getTail());
    else if (m_copyType == 3)
        for (int i = 0; i < m_copyList->getLength(); i++)
            drawNode((*m_copyList)[i]->getTail());
    glFinish();
    QImage image = base.GrabMemoryImage();
    base.DeleteContext();
    // The off-screen context was the current one; later GL calls for the view need its own back.
    if (m_view->hasContext())
        m_view->MakeCurrent();
    return image;
}
